/*
 * Looks up an instrument's fixed data by its number and composes the resource names of its bar
 * samples.
 */
#include "instrument/instruments.h"

#include <array>

namespace hm {

const Instrument& instrumentFor(int kbdType) {
    static const std::array<Instrument, 3> table{{
        {1, "silver vibraphone", "audio/notes/vibe2/", "images/keySilver.png"},
        {2, "gold vibraphone", "audio/notes/vibe/", "images/keyGold.png"},
        {3, "marimba", "audio/notes/marimba/", "images/keyWood.png"},
    }};
    // Type 3 reads table[2]; 0 or 4 falls back to table[0], so the subtraction below stays within
    // the array.
    if (kbdType < 1 || kbdType > 3) return table[0];
    return table[static_cast<size_t>(kbdType - 1)];
}

std::string sampleName(const Instrument& inst, int bar) {
    return inst.sampleDir + std::to_string(bar) + ".wav";
}

}  // namespace hm
