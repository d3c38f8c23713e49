#pragma once
// Voice leading for four mallets. For each chord of a chart, every (bar, disposition) of its
// type whose notes all fall on the keyboard is a candidate; the chart is voiced by the sequence
// of candidates whose total mallet travel is least, found exactly by dynamic programming. The
// travel between two voicings is the sum over the four mallets of the straight distance each
// head moves, the heads placed as the Coach places them, on the keyboard of the 16:10 drawing
// area (1280 x 800), so a voicing never depends on the window. It is counted in natural bars
// (the distance from C to D), in thousandths, so totals add exactly and ties are real ties.
// A tie goes to the lower register (the smaller sum of the mallets' notes), then to the earlier
// disposition, chord by chord from the first.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charts/symbols.h"
#include "harmony/chordsmap.h"

namespace hm::charts {

inline constexpr int64_t kTravelUnit = 1000;  // thousandths of a natural bar

struct Candidate {
    int bar = 0;  // the touched bar 1..37 (the chord's root)
    int family = 0, type = 0, disposition = 0;
    Voicing voicing;
    std::array<int, 4> malletBars{};  // the bar under mallets 1..4
    std::array<double, 8> heads{};    // x, y of mallets 1..4 on the reference keyboard
    int registerSum = 0;              // sum of the mallets' MIDI notes
    std::vector<int> notes;           // every sounding MIDI note, ascending
    int topNote() const { return notes.empty() ? 0 : notes.back(); }
};

// The candidates of a type on a root pitch class, in tie order: lower register first, then
// the earlier disposition. Only dispositions whose every note falls on the keyboard.
std::vector<Candidate> candidatesFor(int rootClass, int family, int type);
// One candidate, or nullopt when it does not fit the keyboard or the indices are not a voicing.
std::optional<Candidate> candidateAt(int bar, int family, int type, int disposition);

// The travel from one voicing to the next, in thousandths of a natural bar.
int64_t travel(const Candidate& from, const Candidate& to);

struct VoiceOptions {
    std::optional<Candidate> start;  // the first chord takes this voicing
    bool melody = false;             // keep each chord's written top note ("Cmaj7@E")
    bool loop = false;               // the last chord leads back to the first
};

enum class VoiceIssueKind {
    NoCandidate,  // no voicing of the chord fits (with its top note, when kept)
    StartNotOfChord,  // the start voicing's root is not the first chord's
};

struct VoiceIssue {
    VoiceIssueKind kind = VoiceIssueKind::NoCandidate;
    size_t chord = 0;  // index into the chords handed in
};

struct VoicedChord {
    Candidate candidate;
    int64_t travelIn = 0;  // from the voiced chord before (in a loop the first from the last)
};

struct VoiceResult {
    // One per chord handed in; empty for a chord without a voicing (N.C., unknown, no fit).
    std::vector<std::optional<VoicedChord>> chords;
    int64_t total = 0;
    std::vector<VoiceIssue> issues;
};

// Voices the chords (null entries and N.C. are passed over, the hands staying put).
VoiceResult voiceChords(const std::vector<const ChordSymbol*>& chords, const VoiceOptions& options = {});

// The exact least total over given candidate lists, by dynamic programming, and the choice
// made: index into each list, tie order as above. Lists must not be empty.
struct Path {
    std::vector<size_t> choice;
    int64_t total = 0;
};
Path leastTravel(const std::vector<std::vector<Candidate>>& lists, bool loop);

// "12.35": a travel in natural bars, two decimals.
std::string travelText(int64_t travel);

}  // namespace hm::charts
