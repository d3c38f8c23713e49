#pragma once
// The three instruments a keyboard can be built as, chosen by myapp.kbdType.
#include <string>

namespace hm {

struct Instrument {
    int kbdType;             // 1 silver vibraphone, 2 gold vibraphone, 3 marimba
    std::string name;
    std::string sampleDir;   // "audio/notes/vibe2/": bar i plays "<i>.wav" from here
    std::string barImage;    // "images/keySilver.png"
};

// The instrument of a kbdType; a value outside 1..3 gives the silver vibraphone.
const Instrument& instrumentFor(int kbdType);

// Resource name of bar i's sample: "audio/notes/vibe2/1.wav".
std::string sampleName(const Instrument& inst, int bar);

}  // namespace hm
