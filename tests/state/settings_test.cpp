// Every stored key through the one settings table: its default when absent, a damaged value
// (wrong kind, not a whole number, NaN) and an out-of-range value each give the default,
// which is then stored, and a good value comes back as it was saved.
#include "state/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "fakes/memory_store.h"

namespace hm {
namespace {

using test::MemoryStore;

// What a read of the key gives, as a Value of the key's stored kind.
Value readBack(PreferenceStore& store, const SettingSpec& s) {
    // The value is built in the kind the store keeps: a switch becomes the number 1 or 0, a flag a
    // boolean. Reading also writes when the stored value is absent or bad, so this call can change
    // the store.
    switch (s.kind) {
    case SettingKind::Whole: return Value(readWhole(store, s.key));
    case SettingKind::Switch: return Value(readSwitch(store, s.key) ? 1 : 0);
    case SettingKind::Flag: return Value(readFlagSetting(store, s.key));
    case SettingKind::Presets: return presetsToValue(readPresets(store, s.key));
    case SettingKind::Pattern: return drumGridToValue(readPattern(store, s.key));
    case SettingKind::Text: return Value(readText(store, s.key));
    }
    return {};
}

// Builds the expected default from the table's def, or from defaultUserPresets and defaultBeat for
// the lists, in the same kinds as readBack gives, so the two compare directly.
Value defaultOf(const SettingSpec& s) {
    switch (s.kind) {
    case SettingKind::Whole: return Value(s.def);
    case SettingKind::Switch: return Value(static_cast<int>(s.def));
    case SettingKind::Flag: return Value(s.def == 1);
    case SettingKind::Presets: return presetsToValue(defaultUserPresets());
    case SettingKind::Pattern: return drumGridToValue(defaultBeat());
    case SettingKind::Text: return Value(std::string());
    }
    return {};
}

// Stored values that are damaged for the key's kind.
std::vector<Value> damagedFor(const SettingSpec& s) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (s.kind) {
    case SettingKind::Whole:
    case SettingKind::Switch:
        // Text, a boolean, a list, NaN and a fraction. With lo = 0 the last is 0.5, which lies
        // between two whole numbers, so being fractional is what rules it out.
        return {Value("7"), Value(true), Value::list({1}), Value(nan), Value(static_cast<double>(s.lo) + 0.5)};
    case SettingKind::Flag: return {Value(1), Value("true"), Value(nan)};
    case SettingKind::Presets:
        // Not a list, a list with no presets, and one preset whose first number is NaN while its
        // two lists of four are good.
        return {Value(3), Value::list(), Value::list({Value::list({"User_1", Value::list({nan, Value::list({1, 2, 3, 4}),
                                                                                       Value::list({1, 2, 3, 4})})})})};
    case SettingKind::Pattern: return {Value("x"), Value::list(), Value::list({Value::list({1, 0, 1})})};
    case SettingKind::Text: return {Value(3), Value(true), Value::list({"a"}), Value("two\nlines"), Value("bell\a")};
    }
    return {};
}

std::vector<Value> outOfRangeFor(const SettingSpec& s) {
    switch (s.kind) {
    case SettingKind::Whole:
    case SettingKind::Switch: return {Value(s.lo - 1), Value(s.hi + 1)};
    case SettingKind::Presets:  // an interval past +12
        return {Value::list({Value::list({"User_1", Value::list({13, Value::list({1, 2, 3, 4}), Value::list({1, 2, 3, 4})})})})};
    case SettingKind::Pattern: {  // more steps than the widest bar has
        // Each step has the eight cells of a good one, so the number of steps is the only thing
        // wrong.
        List steps(29, Value::list({0, 0, 0, 0, 0, 0, 0, 0}));
        return {Value::list(steps)};
    }
    case SettingKind::Flag: return {};
    // For text, hi is the greatest length, so hi + 1 plain letters are one too many.
    case SettingKind::Text: return {Value(std::string(static_cast<size_t>(s.hi) + 1, 'x'))};
    }
    return {};
}

TEST(Settings, TheTableHasEveryStoredKeyOnce) {
    std::set<std::string> keys;
    size_t screens = 0, drill = 0;
    for (const auto& s : settingsTable()) {
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        if (std::string(s.owner) == kDrillOwner) {
            ++drill;
            EXPECT_EQ(std::string(s.key).rfind("drill", 0), 0u) << s.key;
        } else if (std::string(s.owner) != kMidiOwner && std::string(s.owner) != kAudioInOwner) {
            ++screens;
        }
    }
    EXPECT_EQ(screens, 24u) << "the screens' documented keys and the Coach's Listen";
    EXPECT_EQ(drill, 15u) << "the chord drill's";
    // 24 and 15 make 39, which leaves four keys for the MIDI and microphone owners. Adding a
    // setting changes this total and, for a screen or drill key, its own count above.
    EXPECT_EQ(keys.size(), 43u) << "and the MIDI ports and drums, and the microphone";
    EXPECT_THROW(settingSpec("noSuchKey"), std::out_of_range);
    // bpm is a whole number in the table. Asking for it as a switch is a mistake in the calling
    // code and throws, whereas a damaged stored value is replaced without an exception.
    EXPECT_THROW(readSwitch(*std::make_unique<MemoryStore>(), "bpm"), std::logic_error);
}

TEST(Settings, EveryKeyGivesItsDefaultWhenAbsentAndStoresIt) {
    for (const auto& s : settingsTable()) {
        MemoryStore store;
        EXPECT_EQ(readBack(store, s), defaultOf(s)) << s.key;
        ASSERT_EQ(store.writtenKeys(), std::vector<std::string>{s.key}) << "a read writes only its own key";
        EXPECT_EQ(store.values.at(s.key), defaultOf(s)) << s.key;
        // The next read finds the stored default and writes nothing.
        store.forget();
        EXPECT_EQ(readBack(store, s), defaultOf(s)) << s.key;
        EXPECT_TRUE(store.writes.empty()) << s.key;
    }
}

TEST(Settings, EveryKeyRefusesDamagedAndOutOfRangeValues) {
    for (const auto& s : settingsTable()) {
        std::vector<Value> bad = damagedFor(s);
        for (const Value& v : outOfRangeFor(s)) bad.push_back(v);
        for (const Value& v : bad) {
            MemoryStore store;
            // Set straight into the map, because a writer may refuse a bad value, as writeText
            // does with control characters.
            store.values[s.key] = v;
            Value got = readBack(store, s);
            // Presets are repaired and not simply replaced, so the result need not equal the
            // default; it has to be readable and start with User_1.
            if (s.kind == SettingKind::Presets) {
                // A damaged list keeps what can be read of it, behind "User_1".
                ASSERT_TRUE(presetsFromValue(got).has_value()) << s.key;
                EXPECT_EQ(presetsFromValue(got)->front().name, "User_1");
            } else {
                EXPECT_EQ(got, defaultOf(s)) << s.key << " = " << v.debugString();
            }
            EXPECT_EQ(store.values.at(s.key), got) << "the repaired value is stored: " << s.key;
        }
    }
}

TEST(Settings, GoodValuesComeBackAsSaved) {
    MemoryStore store;
    writeWhole(store, "bpm", 97);
    writeSwitch(store, "isLoop", false);
    writeFlagSetting(store, "playClick", true);
    std::vector<Preset> two = defaultUserPresets();
    two.push_back({"User_2", {-3, {1, 2, 3, 4}, {-12, 12, 0, 5}}});
    writePresets(store, "userPresets", two);
    DrumGrid g(12, DrumStep{});
    // The last cell of the last step is set, so a grid cut short or shifted on the way would not
    // compare equal.
    g[11][7] = 1;
    writePattern(store, "beat", g);
    EXPECT_EQ(readWhole(store, "bpm"), 97);
    EXPECT_FALSE(readSwitch(store, "isLoop"));
    EXPECT_EQ(store.values.at("isLoop"), Value(0)) << "switches are stored as the number 0 or 1";
    EXPECT_TRUE(readFlagSetting(store, "playClick"));
    EXPECT_EQ(readPresets(store, "userPresets"), two);
    EXPECT_EQ(readPattern(store, "beat"), g);
    EXPECT_TRUE(writeText(store, "midiOut", "Synth:in 1"));
    EXPECT_EQ(readText(store, "midiOut"), "Synth:in 1");
    EXPECT_FALSE(writeText(store, "midiOut", "a\nb")) << "a control character is refused";
    EXPECT_EQ(readText(store, "midiOut"), "Synth:in 1") << "and nothing is stored";
    // A whole number stored as a real that is exactly whole is accepted.
    store.values["timeSign"] = Value(8.0);
    EXPECT_EQ(readWhole(store, "timeSign"), 8);
}

TEST(Settings, ANarrowerBoundRefusesWhatTheTableWouldAllow) {
    MemoryStore store;
    store.values["pickIndex2"] = Value(7);
    // The extra argument is an upper bound for this read: 7 is over 4 and gives 1.
    EXPECT_EQ(readWhole(store, "pickIndex2", 4), 1);
    store.values["userPresetIndx"] = Value(3);
    // The bound itself is allowed: 3 passes with bound 3, and the same 3 with bound 2 gives 1.
    EXPECT_EQ(readWhole(store, "userPresetIndx", 3), 3);
    EXPECT_EQ(readWhole(store, "userPresetIndx", 2), 1);
}

TEST(Settings, UnreadablePresetsAreDroppedAndTheRestKept) {
    MemoryStore store;
    Value good = presetToValue({"User_2", {1, {1, 1, 1, 1}, {2, 2, 2, 2}}});
    Value fraction = presetToValue({"User_3", {1, {1, 1, 1, 1}, {2, 2, 2, 2}}});
    // Index 1 is the part after the name and index 0 its first number, so the interval 1 becomes
    // 1.5 and the rest of User_3 stays good.
    fraction[1][0] = Value(1.5);
    store.values["userPresets"] = Value::list({good, fraction});
    std::vector<Preset> got = readPresets(store, "userPresets");
    // Only User_2 can be read from the stored list, yet two come back, because the reader puts the
    // missing User_1 in front.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "User_1");
    EXPECT_EQ(got[1].name, "User_2");
}

}  // namespace
}  // namespace hm
