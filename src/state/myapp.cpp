/*
 * Fills the shared state with its starting tables and derives the values that depend on them.
 * Presets, signatures and quantize grids are chosen by 1-based indexes that clampedRow forces into
 * range, so a bad index still yields a row. checkInvariants changes nothing and returns a line of
 * text for each rule it finds broken, including indexes that the lookups would hide; an empty list
 * means that its tests all passed.
 */
#include "state/myapp.h"

#include <algorithm>
#include <cmath>

namespace hm {

namespace {
Preset P(const char* name, int par, std::array<int, 4> v1, std::array<int, 4> v2) {
    return Preset{name, PresetBody{par, v1, v2}};
}
template <class T>
const T& clampedRow(const std::vector<T>& table, int index1) {
    // With 11 rows, index 0 gives the first row and 12 the last. The table must not be empty,
    // since the clamp would then have its upper bound below its lower one.
    int i = std::clamp(index1, 1, static_cast<int>(table.size()));
    return table[static_cast<size_t>(i - 1)];
}
}  // namespace

double tempoMsFor(int bpm, int res) { return 60000.0 / bpm / res; }
// The result is in microseconds per quarter note, whatever the name suggests: 120 bpm at 16 ticks
// gives 31.25 ms a tick, and 31.25 * 16 * 1000 = 500000. Fractions are dropped, so 70 bpm gives
// 857142.
int64_t beatLenFor(int bpm, int res) {
    return static_cast<int64_t>(std::floor(tempoMsFor(bpm, res) * res * 1000.0));
}

RotatorState::RotatorState() {
    factoryPresets = {
        P("Rotator 1", 4, {2, 7, -7, 7}, {-9, 7, 5, 7}),
        P("Rotator 2", -1, {6, 9, -8, 4}, {7, 3, -5, 3}),
        P("Rotator 3", 7, {4, 5, -7, 5}, {4, 5, -3, 7}),
        P("Sorvek 1", 7, {-8, -5, -7, -1}, {5, 7, -5, -12}),
        P("Sorvek 2", 4, {2, 5, -6, 11}, {2, 5, -6, 11}),
        P("EWI 1", 7, {4, 5, 2, 5}, {4, 5, 2, 5}),
        P("EWI 2", 7, {9, 10, 9, 5}, {9, 10, 9, 5}),
        P("HLRotor 1", 7, {11, 5, 12, 4}, {7, 4, 9, 12}),
        P("HLRotor 2", 9, {-3, 5, -2, 2}, {3, 8, 0, 5}),
        P("HLRotor 3", 7, {4, 6, 4, 3}, {3, 5, 3, 2}),
        P("HLRotor 4", 5, {-2, -2, -2, -3}, {7, 9, 12, 2}),
        P("HLRotor 5", 10, {3, 2, 5, 2}, {-3, -2, -3, -2}),
        P("HLRotor 6", 11, {4, 2, 6, 2}, {-4, -2, -4, -2}),
        P("HLRotor 7", 4, {-2, 1, 0, 7}, {2, 6, 3, 8}),
        P("HLRotor 8", 12, {2, 3, 5, 7}, {-2, -3, -2, 2}),
        P("HLRotor 9", 12, {2, 4, 5, 7}, {-2, -3, -2, 2}),
    };
    userPresetsDef = {P("User_1", 4, {2, 7, -7, 7}, {-9, 7, 5, 7})};
}

const Preset& RotatorState::selectedPreset() const {
    // An empty user list falls back to the built-in user preset, which also keeps clampedRow from
    // being handed an empty table.
    if (!isFactory && !userPresets.empty()) return clampedRow(userPresets, userPresetIndx);
    if (!isFactory) return clampedRow(userPresetsDef, 1);
    return clampedRow(factoryPresets, presetIndx);
}
PresetBody RotatorState::selectedPresetBody() const { return selectedPreset().body; }

TempoState::TempoState() {
    // The numbers are beats, subdivisions of a quarter note per beat, and sixteenths per bar. They
    // must agree: 6/8 has 6 beats of half a quarter, so 6 * 4 / 2 = 12 slots.
    bar = {
        {"2/ 4", 2, 1, 8},  {"3/ 4", 3, 1, 12}, {"4/ 4", 4, 1, 16},  {"5/ 4", 5, 1, 20},
        {"6/ 4", 6, 1, 24}, {"7/ 4", 7, 1, 28}, {"5/ 8", 5, 2, 10},  {"6/ 8", 6, 2, 12},
        {"7/ 8", 7, 2, 14}, {"9/ 8", 9, 2, 18}, {"12/ 8", 12, 2, 24},
    };
    // Grids are in ticks and assume 16 to the quarter note, so an eighth is 8. "Off" is one tick,
    // the same as 1/64.
    quantizeTab = {{"Off", 1}, {"1/ 8", 8}, {"1/ 16", 4}, {"1/ 32", 2}, {"1/ 64", 1}};
    setBpm(bpm);
    // signature() reads bar, so the table has to be filled before this line.
    bar_slots = signature().slots;
}

// Sets the three tempo fields together so that they agree. newBpm must be above zero, as it is a
// divisor and is not checked here.
void TempoState::setBpm(int newBpm) {
    bpm = newBpm;
    tempoMS = tempoMsFor(bpm, res);
    beat_len_ms = beatLenFor(bpm, res);
}

const BarSignature& TempoState::signature() const { return clampedRow(bar, timeSign); }
int TempoState::ticksPerBeat() const { return res / signature().subdivisions; }
// Multiplies before dividing to stay in whole ticks: 6/8 gives 6 * 16 / 2 = 48.
int TempoState::ticksPerBar() const { return signature().beats * res / signature().subdivisions; }
int TempoState::quantizeGrid() const { return clampedRow(quantizeTab, quantizeIdx).grid; }

RhythmState::RhythmState() {
    drumSources = {"hh1.wav",  "hh2.wav",  "rim1.wav",   "sticks1.wav",
                   "tom2.wav", "tom1.wav", "snare1.wav", "kick1.wav"};
    drumSets = {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1",
                "Acoustic_2",   "Jazz_1",      "Percussions"};
    // One row per drum set and one id per drum, all 0 until samples are loaded; it must be sized
    // after both name lists are filled.
    drumSetSounds.assign(drumSets.size(), std::vector<SampleId>(drumSources.size(), 0));
}

LibraryState::LibraryState() {
    midiHLFnames = {
        {"3 Progressions.mid", 27},   {"Cycle of V.mid", 28},     {"Chromatic_Progression.mid", 29},
        {"HL_DEMO_Blues.mid", 2},     {"HL_DEMO_Samba.mid", 3},   {"HL_DEMO_AcdJazz.mid", 4},
        {"HL_DEMO_Fusion1.mid", 5},   {"HL_DEMO_Fusion2.mid", 6}, {"HL_DEMO_Fusion3.mid", 7},
        {"HL_DEMO_7thRound.mid", 6},  {"HL_DEMO_Rotor1.mid", 8},  {"HL_DEMO_Rotor2.mid", 13},
    };
}

int LibraryState::demoPatternFor(const std::string& fileName) const {
    for (const auto& [name, pattern] : midiHLFnames)
        if (name == fileName) return pattern;
    return 0;
}

std::string chooseLanguage(const std::string& localeCode) {
    // The match is exact, so a code with a region such as "it_IT" also becomes "en".
    return (localeCode == "en" || localeCode == "it") ? localeCode : "en";
}

std::vector<std::string> checkInvariants(const AppState& a) {
    std::vector<std::string> broken;
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) broken.push_back(what);
    };
    auto inside = [&](int v, int lo, int hi, const char* name) {
        need(v >= lo && v <= hi, std::string(name) + " = " + std::to_string(v) + " is outside " +
                                     std::to_string(lo) + ".." + std::to_string(hi));
    };
    need(a.language == "en" || a.language == "it", "language is \"" + a.language + "\"");
    inside(a.kbdType, 1, 3, "kbdType");
    inside(a.pickIndex, 1, 8, "pickIndex");
    inside(a.presetIndx, 1, static_cast<int>(a.factoryPresets.size()), "presetIndx");
    if (!a.userPresets.empty())
        inside(a.userPresetIndx, 1, static_cast<int>(a.userPresets.size()), "userPresetIndx");
    inside(a.rotorCnt, 0, 4, "rotorCnt");
    need(a.res == 16, "res is " + std::to_string(a.res));
    inside(a.bpm, 1, 1000, "bpm");
    if (a.bpm > 0) {
        // A loaded file may carry a tempo that is not a whole bpm: then tempoMS comes from the
        // file and bpm is its floor, so allow the tick length of any tempo in [bpm, bpm + 1).
        const double hi = tempoMsFor(a.bpm, a.res), lo = tempoMsFor(a.bpm + 1, a.res);
        // A file at 120.5 bpm has ticks of about 31.12 ms, which lies between 30.99 for 121 bpm
        // and 31.25 for 120.
        need(a.tempoMS <= hi + 1e-9 && a.tempoMS > lo - 1e-9,
             "tempoMS " + std::to_string(a.tempoMS) + " does not agree with bpm " + std::to_string(a.bpm));
        // Rounding can leave the product just under a whole number, where floor drops one more
        // microsecond; either result is accepted.
        need(a.beat_len_ms == static_cast<int64_t>(std::floor(a.tempoMS * a.res * 1000.0 + 1e-6)) ||
                 a.beat_len_ms == static_cast<int64_t>(std::floor(a.tempoMS * a.res * 1000.0)),
             "beat_len_ms " + std::to_string(a.beat_len_ms) + " does not agree with tempoMS");
    }
    inside(a.timeSign, 1, static_cast<int>(a.bar.size()), "timeSign");
    // signature() clamps a bad timeSign to some row, so comparing slots then would only add a
    // misleading second message.
    if (a.timeSign >= 1 && a.timeSign <= static_cast<int>(a.bar.size()))
        need(a.bar_slots == a.signature().slots, "bar_slots " + std::to_string(a.bar_slots) +
                                                     " does not match the signature's " +
                                                     std::to_string(a.signature().slots));
    inside(a.quantizeIdx, 1, static_cast<int>(a.quantizeTab.size()), "quantizeIdx");
    inside(a.stopRecAfter, 0, 48, "stopRecAfter");
    inside(a.drumSetIdx, 1, static_cast<int>(a.drumSets.size()), "drumSetIdx");
    // A signature change may leave the counter past the new loop until its next step wraps it.
    inside(a.beatCnt, 0, 28, "beatCnt");
    if (!a.isBBOn)
        need(a.ledsGrid.empty() && a.runLeds.empty() && a.ledsOn.empty(),
             "Beat Box lamps are held while the Beat Box is not shown");
    return broken;
}

}  // namespace hm
