// What the drill drills, through the settings table: defaults on a first run, each choice
// back as saved, and a stored set of chord types read as the types of the chord map.
#include "practice/choice.h"

#include <gtest/gtest.h>

#include "fakes/memory_store.h"
#include "harmony/chordsmap.h"

namespace hm::practice {
namespace {

using test::MemoryStore;

// Positions follow from the family sizes: the 10 major types take 0 to 9, so {4, 1} is at 10, and
// 12 minor ones later {5, 1} is at 22. {4, 5} is the fifth minor type, hence 10 + 4 = 14. Families
// 1 and 2 have no position and give -1.
TEST(DrillChoice, TheDrillableTypesAreFamiliesThreeToEightInMapOrder) {
    const auto& all = drillableTypes();
    ASSERT_EQ(all.size(), 44u);  // 10 major, 12 minor, 16 dominant, 2 + 2 + 2
    EXPECT_EQ(all.front(), (TypeRef{3, 1}));
    EXPECT_EQ(all[10], (TypeRef{4, 1}));
    EXPECT_EQ(all[22], (TypeRef{5, 1}));
    EXPECT_EQ(all.back(), (TypeRef{8, 2}));
    EXPECT_EQ(typeIndex({1, 1}), -1);
    EXPECT_EQ(typeIndex({2, 1}), -1);
    EXPECT_EQ(typeIndex({4, 5}), 14);
}

TEST(DrillChoice, AFirstRunGivesTheDefaultsAndStoresEveryKey) {
    MemoryStore store;
    const DrillChoice c = loadDrillChoice(store);
    EXPECT_EQ(c.types, (std::vector<TypeRef>{{3, 3}, {4, 5}, {5, 1}}));  // Major 7, Minor 7, 7th
    EXPECT_EQ(c.keys, kAllKeys);
    EXPECT_EQ(c.order, KeyOrder::Fifths);
    EXPECT_EQ(c.rule, Rule::Exact);
    EXPECT_EQ(c.input, DrillInput::Touch);
    EXPECT_EQ(c.bpm, 60);
    EXPECT_EQ(c.findBeats, 2);
    EXPECT_EQ(c.strikeBeats, 2);
    EXPECT_TRUE(c.click);
    EXPECT_EQ(c.pattern, 0);
    EXPECT_FALSE(c.wait);
    EXPECT_EQ(c.rampStep, 0);
    EXPECT_EQ(c.rampTop, 120);
    EXPECT_EQ(store.values.size(), 15u);
    // Bit n stands for the type at position n of drillableTypes(): {3, 3} is bit 2, {4, 5} bit 14,
    // {5, 1} bit 22. Reordering that list would change what a stored number means.
    EXPECT_EQ(store.values.at("drillTypes"), Value(int64_t{(1 << 2) | (1 << 14) | (1 << 22)}));
}

// The thirteen fields checked on a first run all get another value here, so a setting that was not
// saved or not read would come back as its default and fail the comparison.
TEST(DrillChoice, EveryChoiceComesBackAsSaved) {
    DrillChoice c;
    c.types = {{3, 1}, {5, 16}, {8, 2}};
    c.keys = 0b100000000101;  // C, D, B
    c.order = KeyOrder::TwoFiveOne;
    c.rule = Rule::GuideTones;
    c.input = DrillInput::Microphone;
    c.bpm = 173;
    c.findBeats = 4;
    c.strikeBeats = 1;
    c.click = false;
    c.pattern = 7;
    c.wait = true;
    c.rampStep = 10;
    c.rampTop = 200;
    c.hintNotes = true;
    c.hintMallets = true;
    MemoryStore store;
    saveDrillChoice(store, c);
    EXPECT_EQ(store.writes.size(), 15u);
    EXPECT_EQ(loadDrillChoice(store), c);
    EXPECT_TRUE(c.hasKey(0) && c.hasKey(2) && c.hasKey(11) && !c.hasKey(1));
}

// An empty set would leave the drill without cards, so it must not survive a save and a load.
TEST(DrillChoice, NoTypeOrKeyAtAllIsStoredAsTheDefaultsSet) {
    DrillChoice c;
    c.types.clear();
    c.keys = 0;
    MemoryStore store;
    saveDrillChoice(store, c);
    const DrillChoice back = loadDrillChoice(store);
    EXPECT_EQ(back.types.size(), 3u);
    EXPECT_EQ(back.keys, kAllKeys);
}

TEST(DrillChoice, TypeBitsAndTypesAreEachOthersInverse) {
    const auto& all = drillableTypes();
    EXPECT_EQ(typesOfBits(typeBits(all)), all);
    // 44 types fill bits 0 to 43, more than a 32-bit int holds, so the shift starts from an
    // int64_t.
    EXPECT_EQ(typeBits(all), (int64_t{1} << 44) - 1);
    EXPECT_EQ(typeBits({{2, 1}, {4, 99}}), 0);  // not drillable, not in the map
    EXPECT_TRUE(typesOfBits(0).empty());
}

}  // namespace
}  // namespace hm::practice
