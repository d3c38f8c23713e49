// The Coach's settings, read without the scene.
#include "keyboard/coach_settings.h"

#include <gtest/gtest.h>

#include "state/rotator.h"
#include "fakes/memory_store.h"
#include "harmony/chordsmap.h"

namespace hm {
namespace {

using test::MemoryStore;

// The empty store makes every read fall back, and each fallback is written at once, so the key
// order also pins the order of loading. The scene's own test expects isListen after these ten.
TEST(CoachSettings, FirstRunWritesEveryDefaultInItsOrder) {
    MemoryStore store;
    RotatorState rot;
    CoachSettings s = loadCoachSettings(store, rot, "en");
    EXPECT_TRUE(s.mallets);
    EXPECT_FALSE(s.flats);
    EXPECT_FALSE(s.hold);
    EXPECT_EQ(s.family, 2);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.disposition, 1);
    EXPECT_EQ(store.writtenKeys(), (std::vector<std::string>{"hasMallet", "hasBemoll", "isHold", "pickIndex",
                                                             "pickIndex2", "pickIndex3", "isFactory", "userPresets",
                                                             "presetIndx", "userPresetIndx"}));
    EXPECT_EQ(store.values.at("hasMallet"), Value(1));
    EXPECT_EQ(store.values.at("isFactory"), Value(true));
    // Loading fills the rotator state as well as the returned settings; the opening line below
    // takes its preset from there.
    EXPECT_EQ(rot.rotCurrentPreset, rot.factoryPresets[0].body);
    EXPECT_EQ(coachOpeningLine(s, rot, "en"), "ROTATOR Factory Preset: Rotator 1");
}

TEST(CoachSettings, AStoredSelectionIsCheckedAgainstTheListsItIndexes) {
    const ChordMap& map = chordsmap("en");
    struct Case {
        int family, type, disposition;
        int wantType, wantDisposition;
    };
    // The limits are read from the chord map, so the cases stay on the edge when its lists change.
    // Indexes count from 1: size is the last valid one, size + 1 the first bad one.
    const int majorTypes = static_cast<int>(map.family(3)->types.size());
    const int disps = static_cast<int>(map.type(3, 1)->dispositions.size());
    // A bad type or disposition falls back to 1 while the family stays. Family 1 with type 2 shows
    // that the limit is the chosen family's own.
    for (Case c : {Case{3, 1, disps, 1, disps}, Case{3, majorTypes + 1, 1, 1, 1}, Case{3, 1, disps + 1, 1, 1},
                   Case{1, 2, 1, 1, 1}}) {
        MemoryStore store;
        store.values["pickIndex"] = Value(c.family);
        store.values["pickIndex2"] = Value(c.type);
        store.values["pickIndex3"] = Value(c.disposition);
        RotatorState rot;
        CoachSettings s = loadCoachSettings(store, rot, "en");
        EXPECT_EQ(s.family, c.family);
        EXPECT_EQ(s.type, c.wantType) << c.family << "/" << c.type;
        EXPECT_EQ(s.disposition, c.wantDisposition) << c.family << "/" << c.type << "/" << c.disposition;
    }
}

TEST(CoachSettings, OpeningLineJoinsTheSelectionWithTwoBlanks) {
    RotatorState rot;
    CoachSettings s;
    // Only the family is set, so the match with (3, 1, 1) also pins type and disposition 1 as the
    // defaults.
    s.family = 3;
    EXPECT_EQ(coachOpeningLine(s, rot, "en"), chordsmap("en").selectionText(3, 1, 1));
    EXPECT_NE(coachOpeningLine(s, rot, "en").find("  "), std::string::npos);
}

}  // namespace
}  // namespace hm
