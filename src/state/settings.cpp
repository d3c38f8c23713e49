/*
 * Reads and writes the stored settings through one table that gives each key its kind, default and
 * range. Each read and write first looks its key up there and throws when the key is unknown or of
 * another kind, so a slip in the calling code shows at once. Reads check what the store returns
 * and may themselves write, because a repaired value is saved on the spot. Of the writes, only
 * writeText checks the value; the others leave it to the next read to replace what does not fit.
 */
#include "state/settings.h"

#include <algorithm>
#include <stdexcept>

#include "state/rotator.h"

namespace hm {

namespace {

// Must equal the name of the first default preset. Otherwise a repaired list would still not start
// with it, and each readPresets would put the defaults in front once more.
constexpr const char* kFirstUser = "User_1";

// Built during static initialisation, so a static initialiser in another source file must not read
// settings: the order between files is not fixed. The zeros in Presets and Pattern rows are
// unused, as those defaults come from defaultUserPresets and defaultBeat. A lower bound of 1 on
// the two bit masks means at least one bit is set. The default of drillTypes is 4 + 16384 +
// 4194304 = 4210692.
const std::vector<SettingSpec> kTable = {
    {"pickIndex", SettingKind::Whole, 2, 1, 8, "Coach"},
    {"pickIndex2", SettingKind::Whole, 1, 1, 99, "Coach"},
    {"pickIndex3", SettingKind::Whole, 1, 1, 99, "Coach"},
    {"isHold", SettingKind::Switch, 0, 0, 1, "Coach"},
    {"hasMallet", SettingKind::Switch, 1, 0, 1, "Coach"},
    {"hasBemoll", SettingKind::Switch, 0, 0, 1, "Coach"},
    {"isListen", SettingKind::Switch, 0, 0, 1, "Coach"},
    {"isFactory", SettingKind::Flag, 1, 0, 1, "Rotator"},
    {"presetIndx", SettingKind::Whole, 1, 1, 16, "Rotator"},
    {"userPresetIndx", SettingKind::Whole, 1, 1, 1000000, "Rotator"},
    {"userPresets", SettingKind::Presets, 0, 0, 0, "Rotator"},
    {"pickIndexSeq", SettingKind::Whole, 2, 1, 8, "Sequencer"},
    {"pickIndex2Seq", SettingKind::Whole, 1, 1, 99, "Sequencer"},
    {"pickIndex3Seq", SettingKind::Whole, 1, 1, 99, "Sequencer"},
    {"bpm", SettingKind::Whole, 120, 30, 200, "Sequencer"},
    {"timeSign", SettingKind::Whole, 3, 1, 11, "Sequencer"},
    {"quantizeIdx", SettingKind::Whole, 2, 1, 5, "Sequencer"},
    {"stopRecAfter", SettingKind::Whole, 4, 0, 48, "Sequencer"},
    {"isLoop", SettingKind::Switch, 1, 0, 1, "Sequencer"},
    {"playClick", SettingKind::Flag, 0, 0, 1, "Sequencer"},
    {"playBB", SettingKind::Flag, 1, 0, 1, "Sequencer"},
    {"beat", SettingKind::Pattern, 0, 0, 0, "Beat Box"},
    {"drumSetIdx", SettingKind::Whole, 1, 1, 7, "Beat Box"},
    {"drumPattIdx", SettingKind::Whole, 1, 1, 64, "Beat Box"},
    // "" listens to every input port; "" sends nowhere.
    {"midiIn", SettingKind::Text, 0, 0, 200, kMidiOwner},
    {"midiOut", SettingKind::Text, 0, 0, 200, kMidiOwner},
    {"midiDrums", SettingKind::Flag, 0, 0, 1, kMidiOwner},
    // The microphone the Coach listens to: "" none, else a capture device's name.
    {"audioIn", SettingKind::Text, 0, 0, 200, kAudioInOwner},
    // The chord drill: what is drilled, how it is judged and paced.
    // Chord types: bit i for the i-th type of families 3 to 8 in the chord map's order; the
    // default is Major 7, Minor 7 and 7th.
    {"drillTypes", SettingKind::Whole, (int64_t{1} << 2) | (int64_t{1} << 14) | (int64_t{1} << 22), 1,
     (int64_t{1} << 44) - 1, kDrillOwner},
    // Keys: bit k for the key k semitones above C; all twelve by default.
    {"drillKeys", SettingKind::Whole, 4095, 1, 4095, kDrillOwner},
    {"drillOrder", SettingKind::Whole, 1, 1, 4, kDrillOwner},   // fifths, chromatic, random, ii-V-I
    {"drillRule", SettingKind::Whole, 1, 1, 3, kDrillOwner},    // exact, any voicing, guide tones
    {"drillInput", SettingKind::Whole, 1, 1, 3, kDrillOwner},   // touch, MIDI, microphone
    {"drillBpm", SettingKind::Whole, 60, 30, 200, kDrillOwner},
    {"drillFindBeats", SettingKind::Whole, 2, 1, 4, kDrillOwner},
    {"drillStrikeBeats", SettingKind::Whole, 2, 1, 3, kDrillOwner},
    {"drillClick", SettingKind::Switch, 1, 0, 1, kDrillOwner},
    {"drillPattern", SettingKind::Whole, 0, 0, 64, kDrillOwner},  // 0: no Beat Box
    {"drillWait", SettingKind::Switch, 0, 0, 1, kDrillOwner},
    {"drillRampStep", SettingKind::Whole, 0, 0, 10, kDrillOwner},
    {"drillRampTop", SettingKind::Whole, 120, 30, 200, kDrillOwner},
    {"drillHintNotes", SettingKind::Switch, 0, 0, 1, kDrillOwner},
    {"drillHintMallets", SettingKind::Switch, 0, 0, 1, kDrillOwner},
};

// The limit counts bytes, not letters: an accented letter takes two bytes in UTF-8. Empty text
// passes.
bool goodText(const std::string& t, int64_t maxBytes) {
    if (static_cast<int64_t>(t.size()) > maxBytes) return false;
    return std::none_of(t.begin(), t.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would fall below 0x20; without
        // the cast, accented letters would be refused.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Both failures are mistakes in the calling code, not in the stored data. std::out_of_range
// derives from std::logic_error, so one handler for the latter catches an unknown key too.
const SettingSpec& expect(const std::string& key, SettingKind kind) {
    const SettingSpec& s = settingSpec(key);
    if (s.kind != kind) throw std::logic_error("setting " + key + " is not of the kind asked for");
    return s;
}

// A stored number that stands exactly for a whole number inside [lo, hi].
bool wholeIn(const Value& v, int64_t lo, int64_t hi, int64_t& out) {
    if (v.isInt()) {
        // Set even when the range test fails, so callers use out only after a true result.
        out = v.asInt();
        return out >= lo && out <= hi;
    }
    if (!v.isReal()) return false;
    double d = v.asReal();
    // The range is tested in its negated form so that NaN, which fails every comparison, is
    // refused. It also stands before the cast to int64_t, which is undefined for NaN or a huge
    // number. 2.0 gives 2; 2.5 is cut to 2, differs and is refused.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != static_cast<double>(static_cast<int64_t>(d)))
        return false;
    out = static_cast<int64_t>(d);
    return true;
}

}  // namespace

const std::vector<SettingSpec>& settingsTable() { return kTable; }

const SettingSpec& settingSpec(const std::string& key) {
    for (const auto& s : kTable)
        if (key == s.key) return s;
    throw std::out_of_range("no setting " + key);
}

const std::vector<Preset>& defaultUserPresets() {
    // RotatorState is built once, on the first call, just to take its default list; the static
    // keeps that list alive for the returned reference.
    static const std::vector<Preset> list = RotatorState().userPresetsDef;
    return list;
}

const DrumGrid& defaultBeat() {
    static const DrumGrid grid = [] {
        DrumGrid g(16, DrumStep{});
        // Takes steps and drums counted from 1, as a player does: hit(2, {15}) sets g[14][1].
        // Steps not named keep the value of DrumStep{}.
        auto hit = [&](int drum, std::initializer_list<int> steps) {
            for (int s : steps) g[static_cast<size_t>(s - 1)][static_cast<size_t>(drum - 1)] = 1;
        };
        hit(1, {3, 7, 11});
        hit(2, {15});
        hit(3, {1, 5, 9, 13});
        hit(7, {5, 13});
        hit(8, {1, 9});
        return g;
    }();
    return grid;
}

int64_t readWhole(PreferenceStore& store, const std::string& key) {
    return readWhole(store, key, settingSpec(key).hi);
}

int64_t readWhole(PreferenceStore& store, const std::string& key, int64_t hi) {
    const SettingSpec& s = expect(key, SettingKind::Whole);
    // The caller's bound can only narrow the range. For pickIndex2 with hi 0, top is 0 and no
    // stored value fits [1, 0]; the max below then lifts the upper bound back to 1, because
    // std::clamp needs ordered bounds, and the result is 1.
    const int64_t top = std::min(hi, s.hi);
    int64_t v = 0;
    // A stored value that fits the table but exceeds the narrowed bound also counts as damaged and
    // is overwritten below.
    if (auto stored = store.read(key); stored && wholeIn(*stored, s.lo, top, v)) return v;
    // Absent or damaged: the default, stored so that the next read is clean.
    const int64_t def = std::clamp(s.def, s.lo, std::max(s.lo, top));
    store.save(key, Value(def));
    return def;
}

bool readSwitch(PreferenceStore& store, const std::string& key) {
    const SettingSpec& s = expect(key, SettingKind::Switch);
    int64_t v = 0;
    if (auto stored = store.read(key); stored && wholeIn(*stored, 0, 1, v)) return v == 1;
    store.save(key, Value(s.def));
    return s.def == 1;
}

bool readFlagSetting(PreferenceStore& store, const std::string& key) {
    const SettingSpec& s = expect(key, SettingKind::Flag);
    // A flag must be stored as a boolean, while a switch goes through wholeIn as a number, so
    // changing a key's kind makes its old value unreadable.
    if (auto stored = store.read(key); stored && stored->isBool()) return stored->asBool();
    store.save(key, Value(s.def == 1));
    return s.def == 1;
}

std::vector<Preset> readPresets(PreferenceStore& store, const std::string& key) {
    expect(key, SettingKind::Presets);
    const std::vector<Preset>& defaults = defaultUserPresets();
    auto stored = store.read(key);
    if (stored) {
        // front() needs no empty check, because presetsFromValue refuses an empty list.
        if (auto list = presetsFromValue(*stored); list && list->front().name == kFirstUser) return *list;
    }
    // Keep every readable preset of a damaged list, behind "User_1".
    std::vector<Preset> out;
    if (stored && stored->isList())
        for (size_t i = 0; i < stored->size(); ++i)
            if (auto p = presetFromValue((*stored)[i])) out.push_back(*p);
    // A stored list of A, a damaged item and B becomes the defaults, A, B. If the first readable
    // preset is already "User_1", nothing is put in front.
    if (out.empty() || out.front().name != kFirstUser) out.insert(out.begin(), defaults.begin(), defaults.end());
    store.save(key, presetsToValue(out));
    return out;
}

DrumGrid readPattern(PreferenceStore& store, const std::string& key) {
    expect(key, SettingKind::Pattern);
    if (auto stored = store.read(key)) {
        // A grid with no steps or more than 28 is replaced by the default, even if it decodes.
        if (auto g = drumGridFromValue(*stored); g && !g->empty() && g->size() <= 28) return *g;
    }
    store.save(key, drumGridToValue(defaultBeat()));
    return defaultBeat();
}

std::string readText(PreferenceStore& store, const std::string& key) {
    const SettingSpec& s = expect(key, SettingKind::Text);
    if (auto stored = store.read(key); stored && stored->isText() && goodText(stored->asText(), s.hi))
        return stored->asText();
    store.save(key, Value(std::string()));
    return {};
}

bool writeText(PreferenceStore& store, const std::string& key, const std::string& text) {
    const SettingSpec& s = expect(key, SettingKind::Text);
    // The same test as in readText, so a text accepted here is not thrown away at the next read.
    if (!goodText(text, s.hi)) return false;
    store.save(key, Value(text));
    return true;
}

// The value is stored unchecked, so the caller keeps it in range: a bpm of 250 would be saved, and
// the next readWhole would replace it with 120.
void writeWhole(PreferenceStore& store, const std::string& key, int64_t v) {
    expect(key, SettingKind::Whole);
    store.save(key, Value(v));
}

void writeSwitch(PreferenceStore& store, const std::string& key, bool on) {
    expect(key, SettingKind::Switch);
    store.save(key, Value(on ? 1 : 0));
}

void writeFlagSetting(PreferenceStore& store, const std::string& key, bool on) {
    expect(key, SettingKind::Flag);
    store.save(key, Value(on));
}

void writePresets(PreferenceStore& store, const std::string& key, const std::vector<Preset>& list) {
    expect(key, SettingKind::Presets);
    // An empty list would be refused on reading, so the defaults are stored in its place. A list
    // that does not start with "User_1" is stored as it is and repaired by the next readPresets.
    store.save(key, presetsToValue(list.empty() ? defaultUserPresets() : list));
}

void writePattern(PreferenceStore& store, const std::string& key, const DrumGrid& grid) {
    expect(key, SettingKind::Pattern);
    store.save(key, drumGridToValue(grid));
}

}  // namespace hm
