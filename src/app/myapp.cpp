/*
 * Fills the shared state with its start-up tables, derives tempo, bar and preset values from them,
 * and turns presets and drum grids into stored Values and back. The tempo fields are cached, so a
 * new bpm has to go through setBpm; ticks, grid and preset are worked out from the current indices
 * at each call. The readers of stored data give up on the whole value at the first malformed part.
 */
#include "app/myapp.h"

#include <algorithm>
#include <cmath>

namespace hm {

namespace {
Preset P(const char* name, int par, std::array<int, 4> v1, std::array<int, 4> v2) {
    return Preset{name, PresetBody{par, v1, v2}};
}
// The table must not be empty, since the clamp needs an upper bound of at least 1. Index 0 or less
// gives the first row and one past the end the last. The reference points into the table, so it
// lasts only until the table changes.
template <class T>
const T& clampedRow(const std::vector<T>& table, int index1) {
    int i = std::clamp(index1, 1, static_cast<int>(table.size()));
    return table[static_cast<size_t>(i - 1)];
}
}  // namespace

// Milliseconds per tick, with res ticks to a quarter: 60000 / 120 / 16 = 31.25. bpm and res must
// not be 0.
double tempoMsFor(int bpm, int res) { return 60000.0 / bpm / res; }
// Microseconds per quarter, rounded down: 120 bpm gives 500000, 90 bpm gives 666666.
int64_t beatLenFor(int bpm, int res) {
    return static_cast<int64_t>(std::floor(tempoMsFor(bpm, res) * res * 1000.0));
}

AppState::AppState() {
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

    bar = {
        {"2/ 4", 2, 1, 8},  {"3/ 4", 3, 1, 12}, {"4/ 4", 4, 1, 16},  {"5/ 4", 5, 1, 20},
        {"6/ 4", 6, 1, 24}, {"7/ 4", 7, 1, 28}, {"5/ 8", 5, 2, 10},  {"6/ 8", 6, 2, 12},
        {"7/ 8", 7, 2, 14}, {"9/ 8", 9, 2, 18}, {"12/ 8", 12, 2, 24},
    };
    quantizeTab = {{"Off", 1}, {"1/ 8", 8}, {"1/ 16", 4}, {"1/ 32", 2}, {"1/ 64", 1}};
    drumSources = {"hh1.wav",  "hh2.wav",  "rim1.wav",   "sticks1.wav",
                   "tom2.wav", "tom1.wav", "snare1.wav", "kick1.wav"};
    drumSets = {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1",
                "Acoustic_2",   "Jazz_1",      "Percussions"};
    // Sized from the two lists just filled, so it has to follow them: 7 kits of 8 drums, all 0.
    drumSetSounds.assign(drumSets.size(), std::vector<SampleId>(drumSources.size(), 0));
    midiHLFnames = {
        {"3 Progressions.mid", 27},   {"Cycle of V.mid", 28},     {"Chromatic_Progression.mid", 29},
        {"HL_DEMO_Blues.mid", 2},     {"HL_DEMO_Samba.mid", 3},   {"HL_DEMO_AcdJazz.mid", 4},
        {"HL_DEMO_Fusion1.mid", 5},   {"HL_DEMO_Fusion2.mid", 6}, {"HL_DEMO_Fusion3.mid", 7},
        {"HL_DEMO_7thRound.mid", 6},  {"HL_DEMO_Rotor1.mid", 8},  {"HL_DEMO_Rotor2.mid", 13},
    };
    setBpm(bpm);
    // signature() reads the bar table, so this works only once the table is filled. timeSign 3
    // picks the 4/4 row and its 16 slots.
    bar_slots = signature().slots;
}

void AppState::setBpm(int newBpm) {
    bpm = newBpm;
    tempoMS = tempoMsFor(bpm, res);
    // Kept in step with tempoMS here; writing bpm directly would leave both at the old tempo.
    beat_len_ms = beatLenFor(bpm, res);
}

const BarSignature& AppState::signature() const { return clampedRow(bar, timeSign); }
// res counts ticks per quarter, so with 16 a beat of 4/4 has 16 ticks and a beat of 6/8 has 8.
int AppState::ticksPerBeat() const { return res / signature().subdivisions; }
// For 7/8 this is 7 * 16 / 2 = 56 ticks.
int AppState::ticksPerBar() const { return signature().beats * res / signature().subdivisions; }
int AppState::quantizeGrid() const { return clampedRow(quantizeTab, quantizeIdx).grid; }

// With user presets chosen but none saved, the default user preset stands in. The reference is
// into one of the preset lists and lasts only until that list changes; selectedPresetBody() hands
// out a copy instead.
const Preset& AppState::selectedPreset() const {
    if (!isFactory && !userPresets.empty()) return clampedRow(userPresets, userPresetIndx);
    if (!isFactory) return clampedRow(userPresetsDef, 1);
    return clampedRow(factoryPresets, presetIndx);
}
PresetBody AppState::selectedPresetBody() const { return selectedPreset().body; }

// The name must match exactly, upper and lower case included.
int AppState::demoPatternFor(const std::string& fileName) const {
    for (const auto& [name, pattern] : midiHLFnames)
        if (name == fileName) return pattern;
    return 0;
}

std::string chooseLanguage(const std::string& localeCode) {
    return (localeCode == "en" || localeCode == "it") ? localeCode : "en";
}

// The result is the same for portrait and landscape input. One side stays at its base size and the
// other grows or shrinks with the screen's ratio: 1920 x 1080 gives 1423 x 800, and 1024 x 768
// gives 1200 x 900.
LogicalSize drawingArea(int pixelsW, int pixelsH) {
    double longSide = std::max(pixelsW, pixelsH);
    double shortSide = std::min(pixelsW, pixelsH);
    // Without a usable size the 3:2 area is taken, which also avoids a division by zero.
    if (shortSide <= 0) return {1200, 800};
    double r = longSide / shortSide;
    // Compare in integers so that an exact 3:2 screen takes the middle column.
    long lhs = static_cast<long>(longSide) * 2, rhs = static_cast<long>(shortSide) * 3;
    if (lhs == rhs) return {1200, 800};
    // The small subtraction keeps floating-point noise just above a whole number from being
    // rounded up to one unit more.
    if (lhs < rhs) return {1200, static_cast<int>(std::ceil(1200.0 / r - 1e-9))};
    return {static_cast<int>(std::ceil(800.0 * r - 1e-9)), 800};
}

// ---- stored forms ----

Value presetToValue(const Preset& p) {
    auto four = [](const std::array<int, 4>& a) { return Value::list({a[0], a[1], a[2], a[3]}); };
    return Value::list({p.name, Value::list({p.body.parallel, four(p.body.voice1), four(p.body.voice2)})});
}

std::optional<Preset> presetFromValue(const Value& v) {
    auto interval = [](const Value& x) -> std::optional<int> {
        if (!x.isNumber()) return std::nullopt;
        double d = x.asReal();
        // The range is an octave either way, tested on the real value before it is narrowed to
        // int.
        if (d < -12 || d > 12) return std::nullopt;
        return static_cast<int>(x.asInt());
    };
    auto four = [&](const Value& x, std::array<int, 4>& out) {
        if (!x.isList() || x.size() != 4) return false;
        for (size_t i = 0; i < 4; ++i) {
            auto n = interval(x[i]);
            if (!n) return false;
            out[i] = *n;
        }
        return true;
    };
    if (!v.isList() || v.size() != 2 || !v[0].isText() || !v[1].isList() || v[1].size() != 3)
        return std::nullopt;
    Preset p;
    p.name = v[0].asText();
    auto par = interval(v[1][0]);
    // A voice may be half filled when a later number is refused; that does no harm, since p is
    // then dropped.
    if (!par || !four(v[1][1], p.body.voice1) || !four(v[1][2], p.body.voice2)) return std::nullopt;
    p.body.parallel = *par;
    return p;
}

Value presetsToValue(const std::vector<Preset>& list) {
    Value out = Value::list();
    for (const auto& p : list) out.push(presetToValue(p));
    return out;
}

// One bad preset refuses the whole list, and so does an empty list, so a result that holds a value
// has at least one preset.
std::optional<std::vector<Preset>> presetsFromValue(const Value& v) {
    if (!v.isList() || v.size() == 0) return std::nullopt;
    std::vector<Preset> out;
    for (size_t i = 0; i < v.size(); ++i) {
        auto p = presetFromValue(v[i]);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

Value drumGridToValue(const DrumGrid& g) {
    List rows;
    rows.reserve(g.size());
    for (const auto& step : g) {
        List row(step.begin(), step.end());
        rows.push_back(Value::list(std::move(row)));
    }
    return Value::list(std::move(rows));
}

// Unlike the preset list, an empty list is accepted and gives a grid without steps. Each row must
// hold exactly kDrums numbers.
std::optional<DrumGrid> drumGridFromValue(const Value& v) {
    if (!v.isList()) return std::nullopt;
    DrumGrid g;
    for (size_t i = 0; i < v.size(); ++i) {
        const Value& row = v[i];
        if (!row.isList() || row.size() != kDrums) return std::nullopt;
        DrumStep s{};
        for (size_t j = 0; j < kDrums; ++j) {
            if (!row[j].isNumber()) return std::nullopt;
            // Hits are normalised on reading: 5 or 0.5 becomes 1, while 0 and negative numbers
            // become 0.
            s[j] = row[j].asReal() > 0 ? 1 : 0;
        }
        g.push_back(s);
    }
    return g;
}

}  // namespace hm
