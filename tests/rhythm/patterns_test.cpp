/*
 * Checks the drum machine's tempo rule, its factory patterns and the playing of single steps. The
 * functions under test work on an AppState that holds the grid, the step counter, the loop length
 * and the lamps, so the tests set those fields, make a call and read them back. One call of
 * runBeatBoxStep plays the step at the counter, moves the lamps, advances the counter and returns
 * the step number. The counter starts at 0, while returned steps and the indices of patterns, kits
 * and signatures start at 1.
 */
#include "rhythm/patterns.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes.h"

namespace hm {
namespace {

using testing::FakeLamp;
using testing::RecordingAudio;

// The rows fit 30 + 1.7 x position with the fraction cut: position 52 gives 118.4 and so 118,
// position 53 gives 120.1 and so 120. Positions outside 0..100 are held at the nearest end.
TEST(TempoRule, SliderPositionsGiveTheDocumentedTempi) {
    struct Case {
        int position, bpm;
    } cases[] = {{0, 30}, {1, 31}, {52, 118}, {53, 120}, {100, 200}, {-5, 30}, {140, 200}};
    for (auto c : cases) EXPECT_EQ(bpmForSlider(c.position), c.bpm) << "position " << c.position;
}

// The way back cuts the fraction as well: (120 - 30) / 1.7 is 52.9 and so 52. Setting the slider
// from a tempo and reading it again can therefore lose a little, as 120 goes to 52 and 52 gives
// 118.
TEST(TempoRule, SliderIsPlacedFromTheTempo) {
    struct Case {
        int bpm, position;
    } cases[] = {{120, 52}, {30, 0}, {200, 100}, {31, 0}, {118, 51}};
    for (auto c : cases) EXPECT_EQ(sliderForBpm(c.bpm), c.position) << "bpm " << c.bpm;
}

TEST(TempoRule, TextShowsTempoAndSignature) {
    AppState a;
    EXPECT_EQ(tempoText(a), "120 bpm 4/ 4");
    a.setBpm(90);
    // Signatures count from 1, so 11 is the last of the eleven.
    a.timeSign = 11;
    EXPECT_EQ(tempoText(a), "90 bpm 12/ 8");
}

TEST(FactoryPatterns, SixtyFourRecordsWithGridsAsLongAsTheirSignature) {
    AppState a;
    const auto& list = factoryPatterns();
    ASSERT_EQ(list.size(), 64u);
    std::set<int> signatures, kits;
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& p = list[i];
        SCOPED_TRACE("pattern " + std::to_string(i + 1) + " " + p.name);
        // These range checks must stop the test, because timeSign - 1 indexes a.bar below and a 0
        // would turn into a huge size_t.
        ASSERT_GE(p.timeSign, 1);
        ASSERT_LE(p.timeSign, 11);
        ASSERT_GE(p.kit, 1);
        ASSERT_LE(p.kit, 7);
        EXPECT_EQ(static_cast<int>(p.grid.size()), a.bar[static_cast<size_t>(p.timeSign - 1)].slots);
        int hits = 0;
        for (const auto& step : p.grid)
            for (int v : step) hits += v > 0;
        EXPECT_GT(hits, 0);
        EXPECT_FALSE(p.name.empty());
        signatures.insert(p.timeSign);
        kits.insert(p.kit);
        names.insert(p.name);
    }
    // With the ranges checked above, 11 and 7 different values mean that every signature and every
    // kit is used by some pattern.
    EXPECT_EQ(signatures.size(), 11u);
    EXPECT_EQ(kits.size(), 7u);
    EXPECT_EQ(names.size(), list.size()) << "names are unique";
}

TEST(FactoryPatterns, FirstFiveAreExactlyTheTable) {
    using Rows = std::array<std::vector<int>, 8>;
    // The table is written by drum, eight rows that each list the steps they sound on, counted
    // from 1. The grid is stored the other way round, step first, so the {15} in the second row of
    // "4/4 Beat" stands for grid[14][1].
    struct Case {
        const char* name;
        int sign, kit;
        Rows rows;
    } cases[] = {
        {"4/4 Beat", 3, 1, {{{3, 7, 11}, {15}, {1, 5, 9, 13}, {}, {}, {}, {5, 13}, {1, 9}}}},
        {"Blues", 8, 6, {{{3, 4, 5, 9, 11}, {1, 7}, {2, 3, 11}, {}, {}, {9, 10}, {7}, {1, 5, 6}}}},
        {"Samba", 3, 7,
         {{{1, 7, 8, 14, 15}, {3, 5, 10, 12}, {1, 2, 4, 6, 8, 10, 12, 14, 15}, {1}, {1, 4, 5, 8, 9, 12, 13},
           {3, 6, 7, 11}, {13}, {14, 15}}}},
        {"Beat 1", 3, 3, {{{5, 13}, {16}, {2, 6, 10, 15}, {}, {16}, {14}, {5, 13}, {1, 3, 8, 9, 11}}}},
        {"HipClap", 3, 3, {{{1, 3, 5, 9, 11, 14}, {15}, {2, 5}, {7, 15, 16}, {9}, {10}, {5, 13}, {1, 3, 8, 11}}}},
    };
    for (size_t i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        const auto& p = factoryPatterns()[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.timeSign, c.sign);
        EXPECT_EQ(p.kit, c.kit);
        // Turns the grid back into the table's form, one drum at a time, adding 1 to each step
        // index.
        for (int d = 0; d < 8; ++d) {
            std::vector<int> steps;
            for (size_t s = 0; s < p.grid.size(); ++s)
                if (p.grid[s][static_cast<size_t>(d)] > 0) steps.push_back(static_cast<int>(s + 1));
            EXPECT_EQ(steps, c.rows[static_cast<size_t>(d)]) << "row " << d + 1;
        }
    }
    EXPECT_EQ(defaultPattern(), factoryPatterns()[0].grid);
}

// The number counts from 1, so 0 and 65 lie just outside the 64 records and must give an empty
// name rather than index the list.
TEST(FactoryPatterns, NamesOutsideTheListAreEmpty) {
    EXPECT_EQ(factoryPatternName(2), "Blues");
    EXPECT_EQ(factoryPatternName(0), "");
    EXPECT_EQ(factoryPatternName(65), "");
}

TEST(ChoosePattern, BluesSetsSixEightJazzKitAndTwelveSteps) {
    AppState a;
    a.beat = defaultPattern();
    // One choice changes five things together: the pattern index, the signature, the kit, the grid
    // and the loop length. Kit 6 is drumSets[5].
    ASSERT_TRUE(chooseFactoryPattern(a, 2));
    EXPECT_EQ(a.drumPattIdx, 2);
    EXPECT_EQ(a.timeSign, 8);
    EXPECT_EQ(a.signature().id, "6/ 8");
    EXPECT_EQ(a.drumSets[static_cast<size_t>(a.drumSetIdx - 1)], "Jazz_1");
    EXPECT_EQ(a.beat->size(), 12u);
    EXPECT_EQ(a.bar_slots, 12);
}

TEST(ChoosePattern, CurrentPatternIsNotResetAndCopiesAreIndependent) {
    AppState a;
    ASSERT_TRUE(chooseFactoryPattern(a, 3));
    (*a.beat)[0][7] = 1;  // edit the Beat Box
    a.drumSetIdx = 2;
    // Pattern 3 is already the current one, so the call returns false and keeps both the edited
    // cell and the changed kit. Without that rule, picking the same entry again would wipe the
    // user's edits.
    EXPECT_FALSE(chooseFactoryPattern(a, 3));
    EXPECT_EQ((*a.beat)[0][7], 1);
    EXPECT_EQ(a.drumSetIdx, 2);
    EXPECT_EQ(factoryPatterns()[2].grid[0][7], 0) << "the factory record is untouched";
    // Numbers outside the list are refused with false, and the index stays at 3.
    EXPECT_FALSE(chooseFactoryPattern(a, 0));
    EXPECT_FALSE(chooseFactoryPattern(a, 99));
    EXPECT_EQ(a.drumPattIdx, 3);
}

TEST(AdaptPattern, FourFourToThreeFourAndBackBringsTheLastStepsBackEmpty) {
    AppState a;
    a.beat = factoryPatterns()[0].grid;
    // A lamp is put in first so that the empty list below proves adaptPattern let go of it.
    a.ledsOn.push_back(std::make_shared<FakeLamp>());
    adaptPattern(a, 12);
    EXPECT_TRUE(a.ledsOn.empty());
    EXPECT_EQ(a.bar_slots, 12);
    ASSERT_EQ(a.beat->size(), 12u);
    // Shortening to 12 really drops the last four steps, so growing again can only add empty ones.
    adaptPattern(a, 16);
    ASSERT_EQ(a.beat->size(), 16u);
    EXPECT_EQ(a.bar_slots, 16);
    for (size_t s = 12; s < 16; ++s) EXPECT_EQ((*a.beat)[s], DrumStep{}) << "step " << s + 1;
    // Step 15 had the open hi-hat; it is gone. Steps 1..12 are kept.
    for (size_t s = 0; s < 12; ++s) EXPECT_EQ((*a.beat)[s], factoryPatterns()[0].grid[s]);
}

struct StepFixture : ::testing::Test {
    AppState a;
    RecordingAudio audio;
    LedRun leds;
    void SetUp() override {
        // Gives each sample an id that tells its origin: kit 6, drum 3 becomes 63. The tests read
        // the kit back as id / 10 and the drum as id % 10, which works because drums stay below
        // 10.
        for (size_t k = 0; k < a.drumSetSounds.size(); ++k)
            for (size_t d = 0; d < 8; ++d) a.drumSetSounds[k][d] = static_cast<SampleId>(10 * (k + 1) + d + 1);
        a.playBB = true;
    }
    // Drums (1..8) sounded by the plays recorded since index from.
    std::vector<int> drumsSince(size_t from) const {
        std::vector<int> out;
        for (size_t i = from; i < audio.plays.size(); ++i) out.push_back(audio.plays[i].id % 10);
        return out;
    }
};

TEST_F(StepFixture, CounterAtFourteenUnderThreeFourPlaysRowFifteenThenRowOne) {
    a.beat = factoryPatterns()[0].grid;  // 16 steps; row 15 holds the open hi-hat
    // The counter already lies beyond the loop of 12. The step is played before the wrap is
    // tested, so row 15 still sounds, and then 15 >= 12 sends the counter to 0.
    a.beatCnt = 14;
    a.bar_slots = 12;
    EXPECT_EQ(runBeatBoxStep(a, &audio, leds, 1000.0), 15);
    EXPECT_EQ(drumsSince(0), std::vector<int>({2}));
    EXPECT_EQ(a.beatCnt, 0);
    size_t before = audio.plays.size();
    EXPECT_EQ(runBeatBoxStep(a, &audio, leds, 1125.0), 1);
    EXPECT_EQ(drumsSince(before), std::vector<int>({3, 8}));  // rim and kick of step 1
}

TEST_F(StepFixture, DrumsOfAStepSoundTogetherOnTheDueTimeFromTheChosenKit) {
    a.beat = factoryPatterns()[0].grid;
    a.drumSetIdx = 6;
    a.bar_slots = 16;
    runBeatBoxStep(a, &audio, leds, 2031.25);
    ASSERT_EQ(audio.plays.size(), 2u);
    // Both drums of step 1, ids 63 and 68, carry the due time exactly as passed in, so they start
    // together.
    for (const auto& p : audio.plays) {
        EXPECT_EQ(p.id / 10, 6);
        EXPECT_DOUBLE_EQ(p.dueMs, 2031.25);
        EXPECT_EQ(p.channel, 0) << "drums never take the click's channels";
    }
}

TEST_F(StepFixture, StepValueTwoSoundsAndMissingStepsAreSilent) {
    // The grid has two steps but the loop has four. Steps 3 and 4 have no row and stay silent, yet
    // they are still counted, so the fourth call brings the counter back to 0. Any value above 0
    // sounds, not just 1.
    a.beat = DrumGrid(2, DrumStep{});
    (*a.beat)[0][6] = 2;
    a.bar_slots = 4;
    for (int i = 0; i < 4; ++i) runBeatBoxStep(a, &audio, leds, i * 125.0);
    EXPECT_EQ(drumsSince(0), std::vector<int>({7}));
    EXPECT_EQ(a.beatCnt, 0);
}

// The counter moves on even in silence, so switching the sound back on picks up at the running
// position instead of at step 1.
TEST_F(StepFixture, SilentWhenTheBeatBoxIsOffButTheCounterRuns) {
    a.beat = factoryPatterns()[0].grid;
    a.playBB = false;
    runBeatBoxStep(a, &audio, leds, 0);
    EXPECT_TRUE(audio.plays.empty());
    EXPECT_EQ(a.beatCnt, 1);
}

TEST_F(StepFixture, LoopLoweredBelowTheCounterWrapsAtTheNextStep) {
    a.beat = factoryPatterns()[0].grid;
    // Step 11 is played and the counter becomes 11, which never equals 8. The wrap must therefore
    // test for "at or beyond" the loop length, otherwise the counter would run on.
    a.beatCnt = 10;
    a.bar_slots = 8;
    EXPECT_EQ(runBeatBoxStep(a, &audio, leds, 0), 11);
    EXPECT_EQ(a.beatCnt, 0);
    EXPECT_EQ(runBeatBoxStep(a, &audio, leds, 0), 1);
}

TEST_F(StepFixture, LedRunLightsHitsRedAndReturnsThePreviousOnesToGold) {
    a.beat = DrumGrid(3, DrumStep{});
    (*a.beat)[0][0] = 1;
    (*a.beat)[0][7] = 1;
    (*a.beat)[1][6] = 1;
    a.bar_slots = 4;
    a.isBBOn = true;
    // The test keeps its own pointers to the same lamps it hands to the app, because the colour
    // and visibility it reads are fields of FakeLamp.
    std::vector<std::vector<std::shared_ptr<FakeLamp>>> cells(4);
    std::vector<std::shared_ptr<FakeLamp>> run;
    for (int s = 0; s < 4; ++s) {
        // The screen built LEDs for 4 steps while the grid has 3: step 4 has a marker only.
        run.push_back(std::make_shared<FakeLamp>());
        a.runLeds.push_back(run.back());
        a.ledsGrid.emplace_back();
        for (int d = 0; d < 8; ++d) {
            cells[static_cast<size_t>(s)].push_back(std::make_shared<FakeLamp>());
            a.ledsGrid.back().push_back(cells[static_cast<size_t>(s)].back());
        }
    }
    runBeatBoxStep(a, &audio, leds, 0);
    EXPECT_TRUE(run[0]->visible);
    EXPECT_TRUE(testing::isRed(cells[0][0]->color));
    EXPECT_TRUE(testing::isRed(cells[0][7]->color));
    EXPECT_EQ(a.ledsOn.size(), 2u);

    // The order inside a step matters: the lamps in ledsOn from the step before go back to the
    // picker colour, and the list is then filled with the new hits, here a single one.
    runBeatBoxStep(a, &audio, leds, 0);
    EXPECT_FALSE(run[0]->visible);
    EXPECT_TRUE(run[1]->visible);
    EXPECT_EQ(cells[0][0]->color.g, a.pickerColor.g) << "back to the colour of a set cell";
    EXPECT_TRUE(testing::isRed(cells[1][6]->color));
    ASSERT_EQ(a.ledsOn.size(), 1u);

    runBeatBoxStep(a, &audio, leds, 0);  // step 3: no hits, the previous one returns to gold
    EXPECT_TRUE(a.ledsOn.empty());
    EXPECT_EQ(cells[1][6]->color.g, a.pickerColor.g);

    runBeatBoxStep(a, &audio, leds, 0);  // step 4 is beyond the grid: marker moves, cells stay
    EXPECT_TRUE(run[3]->visible);
    EXPECT_FALSE(run[2]->visible);
    EXPECT_EQ(a.beatCnt, 0);
}

TEST_F(StepFixture, GridWiderThanTheScreensCellsNeverReadsPastThem) {
    a.beat = factoryPatterns()[0].grid;
    a.isBBOn = true;  // the screen has built no cells at all
    // The grid has hits but there are no lamps to match, so lamp access has to be limited by the
    // lamp lists and not by the grid's size. No lamp may end up in ledsOn.
    for (int i = 0; i < 20; ++i) runBeatBoxStep(a, &audio, leds, 0);
    EXPECT_TRUE(a.ledsOn.empty());
}

}  // namespace
}  // namespace hm
