#pragma once
// The sound generators: tuned-bar instruments, drum kits, clicks and the intro phrase.
#include <array>
#include <string>

#include "dsp.h"

namespace hm::gen {

enum class Instrument { GoldVibe, SilverVibe, Marimba };

constexpr int kBars = 37;
constexpr int kLowestMidi = 53;  // bar 1 is F, MIDI 52 + 1

// Peak levels. A five-note chord, eight drums and the click summed at unit gain stay below
// full scale with these (the asset tests check the mix).
constexpr double kNotePeakDb = -17.0;
constexpr double kClickPeakDb = -16.0;

// Bar `bar` (1..37) struck once, peak-normalised and trimmed at -60 dB.
Buffer renderNote(Instrument inst, int bar);
const char* instrumentFolder(Instrument inst);  // "vibe", "vibe2", "marimba"

constexpr int kKits = 7;
constexpr int kDrums = 8;
extern const std::array<const char*, kKits> kKitNames;
extern const std::array<const char*, kDrums> kDrumFiles;
// kit 0..6 (Roland_TR707 .. Percussions), drum 0..7 (hh1 .. kick1).
Buffer renderDrum(int kit, int drum);

Buffer renderClick(bool downbeat);

// The splash phrase on the gold vibraphone, interleaved stereo.
Buffer renderIntro();

}  // namespace hm::gen
