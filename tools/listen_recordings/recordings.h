#pragma once
// Recordings to listen to, made here: a plan of strikes (voicings from the chord map and a few
// smaller sets of notes), written as a MIDI file for fluidsynth to render with a General MIDI
// sound font, or rendered from the app's own samples with room noise and a small room; the plan
// is the truth the listener's answers are judged against.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace hm::rec {

struct PlannedStrike {
    double onsetS = 0;
    std::vector<int> notes;       // MIDI, ascending
    std::vector<int> velocities;  // one per note
    std::string name;             // the chord name line of the entry played, or "-"
};

struct PlanOptions {
    uint32_t seed = 1;
    int count = 60;
    double firstS = 0.75;
    double everyS = 1.5;  // one strike every 1.5 s
    double heldS = 1.2;   // each held 1.2 s
    int velocityLow = 70, velocityHigh = 120;
    // Out of every 100 strikes, how many are one, two and three notes (the rest are voicings).
    int singles = 6, pairs = 6, triples = 6;
};

std::vector<PlannedStrike> planStrikes(const PlanOptions& o);

// A standard MIDI file of the plan on channel 1 with the given program (0-based: 11 the
// vibraphone, 12 the marimba).
std::string planMidi(const std::vector<PlannedStrike>& plan, const PlanOptions& o, int program);

struct OwnRenderOptions {
    int instrument = 2;       // 1 silver vibraphone, 2 gold vibraphone, 3 marimba
    double noiseDb = -30;     // room noise against the playing's level; above 0: none
    bool reverb = true;       // a small room
    uint32_t seed = 1;
};
// Renders the plan with the app's samples from resourceDir into a mono 48 kHz WAV.
bool renderOwn(const std::vector<PlannedStrike>& plan, const PlanOptions& po, const OwnRenderOptions& o,
               const std::string& resourceDir, const std::string& wavPath, std::string& error);

// The plan as lines of "onset<TAB>notes<TAB>name", as harmolin-cli listen prints them.
void writeTruth(const std::vector<PlannedStrike>& plan, std::ostream& out);

struct HeardStrike {
    double onsetS = 0;
    std::vector<int> notes;
    std::string name;
};
// Reads lines as harmolin-cli listen prints them; nullopt on a line it cannot read.
std::optional<std::vector<HeardStrike>> readHeard(std::istream& in, std::string* error = nullptr);

struct Judgement {
    int strikes = 0;    // planned
    int exact = 0;      // heard with exactly their notes and their onset within 20 ms
    int wrongNotes = 0; // heard near their onset with other notes
    int late = 0;       // right notes, onset off by more than 20 ms
    int missed = 0;     // not heard at all
    int invented = 0;   // heard where nothing was struck
    double worstOnsetMs = 0;  // of the strikes heard with their notes
    std::vector<std::string> faults;  // one line per strike not heard exactly
    double exactShare() const { return strikes ? static_cast<double>(exact) / strikes : 0; }
    double inventedPer100() const { return strikes ? 100.0 * invented / strikes : 0; }
};
inline constexpr double kOnsetToleranceS = 0.020;
Judgement judge(const std::vector<PlannedStrike>& plan, const std::vector<HeardStrike>& heard);
std::string summary(const Judgement& j);

}  // namespace hm::rec
