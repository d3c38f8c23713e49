// Judging: a strike's notes against the card under each rule, and the card's timeline as a
// table of strikes before, at and after each edge of the window, in time and in wait mode.
#include "practice/judging.h"

#include <gtest/gtest.h>

namespace hm::practice {
namespace {

// C Major 7 Chord 1 (4, 7, 11) on the middle C.
const Card kCmaj7{0, {3, 3}, 1, 8};
const std::vector<int> kRight = {60, 64, 67, 71};        // C4 E4 G4 B4
const std::vector<int> kRightUp = {72, 76, 79, 83};      // the same voicing an octave up
const std::vector<int> kOther = {60, 67, 71, 76};        // Chord 2 (7, 11, 16)
const std::vector<int> kWrong = {60, 63, 67, 71};        // Eb for E
const std::vector<int> kGuides = {64, 71};               // E and B alone
const std::vector<int> kGuidesFar = {59, 72, 88};       // B3, C5, E6

TEST(DrillJudging, NotesUnderEachRule) {
    struct Case {
        const char* name;
        std::vector<int> notes;
        Rule rule;
        Verdict want;
        std::vector<int> extra, missing;
    } cases[] = {
        {"exact voicing", kRight, Rule::Exact, Verdict::Right, {}, {}},
        {"exact voicing an octave up", kRightUp, Rule::Exact, Verdict::Right, {}, {}},
        {"exact voicing, unordered and doubled", {71, 60, 67, 64, 64}, Rule::Exact, Verdict::Right, {}, {}},
        {"another disposition", kOther, Rule::Exact, Verdict::OtherVoicing, {}, {}},
        {"another disposition, any voicing", kOther, Rule::AnyVoicing, Verdict::Right, {}, {}},
        {"another disposition, guide tones", kOther, Rule::GuideTones, Verdict::Right, {}, {}},
        {"a wrong note", kWrong, Rule::Exact, Verdict::Wrong, {63}, {64}},
        {"a wrong note, any voicing", kWrong, Rule::AnyVoicing, Verdict::Wrong, {63}, {64}},
        {"a note missing", {60, 64, 67}, Rule::Exact, Verdict::Wrong, {}, {71}},
        {"a note too many", {60, 64, 67, 71, 74}, Rule::Exact, Verdict::Wrong, {74}, {}},
        {"off the keyboard counts for nothing", {40, 60, 64, 67, 71, 120}, Rule::Exact, Verdict::Right, {}, {}},
        {"the wrong root", {62, 66, 69, 73}, Rule::Exact, Verdict::Wrong, {62, 66, 69, 73}, {60, 64, 67, 71}},
        {"guide tones alone", kGuides, Rule::GuideTones, Verdict::Right, {}, {}},
        {"guide tones in any octave", kGuidesFar, Rule::GuideTones, Verdict::Right, {}, {}},
        {"guide tones alone, exact", kGuides, Rule::Exact, Verdict::Wrong, {}, {60, 67}},
        {"no seventh", {60, 64, 67}, Rule::GuideTones, Verdict::Wrong, {}, {71}},
        {"a flat seventh is not the seventh of Major 7", {64, 70}, Rule::GuideTones, Verdict::Wrong, {}, {71}},
        {"a minor third is not its third", {63, 71}, Rule::GuideTones, Verdict::Wrong, {}, {64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotesJudged j = judgeNotes(kCmaj7, c.rule, c.notes);
        EXPECT_EQ(j.verdict, c.want);
        EXPECT_EQ(j.extra, c.extra);
        EXPECT_EQ(j.missing, c.missing);
    }
}

TEST(DrillJudging, TheGuideTonesOfTheFamilies) {
    struct Case {
        TypeRef type;
        int third, seventh;
    } cases[] = {
        {{3, 3}, 4, 11},  // Major 7
        {{3, 1}, 4, 7},   // Major: no seventh, its fifth
        {{3, 2}, 4, 9},   // Major 6/9: its sixth
        {{4, 5}, 3, 10},  // Minor 7
        {{4, 9}, 3, 11},  // Minor maj7
        {{4, 2}, 3, 9},   // Minor 6
        {{5, 1}, 4, 10},  // 7th
        {{5, 4}, 4, 10},  // 7th #5#9: the #9 is no third
        {{6, 1}, 3, 9},   // diminished: its diminished seventh
        {{7, 1}, 3, 10},  // Minor 7b5
        {{8, 1}, 5, 10},  // Suspended: the fourth for the third
    };
    for (const Case& c : cases) {
        const GuideTones g = guideTones(c.type);
        EXPECT_EQ(g.third, c.third) << c.type.family << "." << c.type.type;
        EXPECT_EQ(g.seventh, c.seventh) << c.type.family << "." << c.type.type;
    }
}

// Two cards of C Major 7 at 120 bpm, two beats to find and two to strike: card 0 begins at
// 1000 ms, its window opens at 1875 (a sixteenth before beat 3 at 2000), closes at 2625 (a
// sixteenth after beat 4 at 2500), and the card ends at 3000, where card 1 begins.
struct Timed {
    Drill d;
    explicit Timed(Rule rule = Rule::Exact) : d({kCmaj7, kCmaj7}, rule, DrillTiming{2, 2, 500, false, 1000, 250}) {}
    // The beats every 500 ms from 1000 up to `until`, then the time at `until`.
    void runTo(double until) {
        while (next_ <= until) {
            d.advance(next_);
            d.beat(next_);
            next_ += 500;
        }
        d.advance(until);
    }
    double next_ = 1000;
};

TEST(DrillJudging, TheTimelineOfACard) {
    Timed t;
    t.runTo(1000);
    EXPECT_EQ(t.d.current(), 0);
    EXPECT_EQ(t.d.beatInCard(), 1);
    EXPECT_DOUBLE_EQ(t.d.windowOpens(0), 1875);
    EXPECT_DOUBLE_EQ(t.d.windowCloses(0), 2625);
    EXPECT_DOUBLE_EQ(t.d.cardEnds(0), 3000);
    t.runTo(2500);
    EXPECT_EQ(t.d.beatInCard(), 4);
    t.runTo(3000);
    EXPECT_EQ(t.d.current(), 1);
    EXPECT_EQ(t.d.beatInCard(), 1);
    EXPECT_DOUBLE_EQ(t.d.card(1).startMs, 3000);
    t.runTo(5000);
    EXPECT_EQ(t.d.current(), 2);
    EXPECT_FALSE(t.d.over());
    t.runTo(5249);
    EXPECT_FALSE(t.d.over());
    t.runTo(5250);
    EXPECT_TRUE(t.d.over());
}

struct Strike {
    double at;
    std::vector<int> notes;
};

// A case of the tables below: the strikes, in order, and what the first card comes to.
struct Case {
    const char* name;
    Rule rule;
    std::vector<Strike> strikes;
    Verdict want;
    std::optional<double> reaction;
    bool flag = true;  // in time: the first strike counted; in wait mode: the card is solved
};

TEST(DrillJudging, StrikesAtAndAroundEachEdgeOfTheWindow) {
    const Case cases[] = {
        {"none at all", Rule::Exact, {}, Verdict::Missed, std::nullopt, false},
        {"right just before the window: a try", Rule::Exact, {{1874, kRight}}, Verdict::Missed, std::nullopt, false},
        {"right as the window opens", Rule::Exact, {{1875, kRight}}, Verdict::Right, -125},
        {"right just inside the opening", Rule::Exact, {{1876, kRight}}, Verdict::Right, -124},
        {"right on the first strike beat", Rule::Exact, {{2000, kRight}}, Verdict::Right, 0},
        {"right on the second strike beat", Rule::Exact, {{2500, kRight}}, Verdict::Right, 500},
        {"right just before the window closes", Rule::Exact, {{2624, kRight}}, Verdict::Right, 624},
        {"right as the window closes", Rule::Exact, {{2625, kRight}}, Verdict::Right, 625},
        {"right just after the window: late", Rule::Exact, {{2626, kRight}}, Verdict::Late, 626},
        {"right at the card's last moment: late", Rule::Exact, {{2999, kRight}}, Verdict::Late, 999},
        {"right at the next card's first beat: that card's try", Rule::Exact, {{3000, kRight}}, Verdict::Missed,
         std::nullopt, false},
        {"another voicing on the beat", Rule::Exact, {{2000, kOther}}, Verdict::OtherVoicing, 0},
        {"another voicing, any voicing right", Rule::AnyVoicing, {{2000, kOther}}, Verdict::Right, 0},
        {"another voicing late, any voicing right", Rule::AnyVoicing, {{2700, kOther}}, Verdict::Late, 700},
        {"guide tones on the beat", Rule::GuideTones, {{2010, kGuides}}, Verdict::Right, 10},
        {"a wrong note on the beat", Rule::Exact, {{2000, kWrong}}, Verdict::Wrong, 0},
        {"a wrong note late is wrong", Rule::Exact, {{2700, kWrong}}, Verdict::Wrong, 700},
        {"a wrong note just before the window: a try", Rule::Exact, {{1874, kWrong}, {2000, kRight}}, Verdict::Right,
         0, false},
        {"the first strike in the window decides", Rule::Exact, {{2000, kWrong}, {2100, kRight}}, Verdict::Wrong, 0},
        {"a try, then right", Rule::Exact, {{1500, kWrong}, {1900, kRight}}, Verdict::Right, -100, false},
        {"right, then wrong changes nothing", Rule::Exact, {{2200, kRight}, {2400, kWrong}}, Verdict::Right, 200},
        {"right in the window, then late", Rule::Exact, {{2600, kRight}, {2800, kRight}}, Verdict::Right, 600},
        {"a strike told note by note is judged whole", Rule::Exact,
         {{2020, {60}}, {2020, {60, 64}}, {2020, {60, 64, 67}}, {2020, kRight}}, Verdict::Right, 20},
        {"a strike that grows a wrong note", Rule::Exact, {{2020, kRight}, {2020, {60, 64, 66, 67, 71}}},
         Verdict::Wrong, 20},
        {"a strike told whole, then another", Rule::Exact, {{2020, {60, 64}}, {2030, kRight}}, Verdict::Wrong, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timed t(c.rule);
        t.runTo(1000);
        bool first = true;
        for (const Strike& s : c.strikes) {
            t.runTo(s.at);
            const bool counted = t.d.strike(s.at, s.notes);
            if (first) {
                EXPECT_EQ(counted, c.flag);
            }
            first = false;
        }
        t.runTo(3250);
        ASSERT_TRUE(t.d.card(0).final);
        EXPECT_EQ(t.d.card(0).verdict, c.want);
        EXPECT_EQ(t.d.card(0).reactionMs, c.reaction);
        // The next card is untouched by the first card's strikes.
        EXPECT_FALSE(t.d.card(1).struck);
    }
}

TEST(DrillJudging, AVerdictIsShownAtOnceAndAMissWhenTheWindowCloses) {
    Timed t;
    t.runTo(2000);
    EXPECT_FALSE(t.d.card(0).verdict.has_value());
    ASSERT_TRUE(t.d.strike(2000, kWrong));
    EXPECT_EQ(t.d.card(0).verdict, Verdict::Wrong);
    EXPECT_EQ(t.d.card(0).judged.extra, std::vector<int>{63});
    EXPECT_FALSE(t.d.card(0).final);

    Timed quiet;
    quiet.runTo(2625);
    EXPECT_FALSE(quiet.d.card(0).verdict.has_value());
    quiet.runTo(2626);
    EXPECT_EQ(quiet.d.card(0).verdict, Verdict::Missed);  // shown, with the answer
    EXPECT_FALSE(quiet.d.card(0).final);
    ASSERT_TRUE(quiet.d.strike(2700, kRight));  // found, late
    EXPECT_EQ(quiet.d.card(0).verdict, Verdict::Late);
}

TEST(DrillJudging, AStrikeThatArrivesAfterItsTimeIsJudgedByItsTime) {
    // In the window, but told after the window closed (a microphone names an onset afterwards).
    Timed mic;
    mic.runTo(2700);
    EXPECT_EQ(mic.d.card(0).verdict, Verdict::Missed);
    ASSERT_TRUE(mic.d.strike(2600, kRight));
    EXPECT_EQ(mic.d.card(0).verdict, Verdict::Right);
    // Late in card 0, told once card 1 has begun: still card 0's.
    Timed late;
    late.runTo(3100);
    ASSERT_EQ(late.d.current(), 1);
    ASSERT_TRUE(late.d.strike(2900, kRight));
    EXPECT_EQ(late.d.card(0).verdict, Verdict::Late);
    EXPECT_FALSE(late.d.card(1).struck);
    // Told after card 0 became final: too late to count.
    Timed final;
    final.runTo(3250);
    ASSERT_TRUE(final.d.card(0).final);
    EXPECT_FALSE(final.d.strike(2900, kRight));
    EXPECT_EQ(final.d.card(0).verdict, Verdict::Missed);
    EXPECT_EQ(final.d.takeFinal(), std::vector<int>{0});
    EXPECT_TRUE(final.d.takeFinal().empty());
}

TEST(DrillJudging, AStoppedPassKeepsTheCardsOverByThen) {
    Timed t;
    t.runTo(3100);
    t.d.strike(3900, kWrong);  // card 1's try
    t.d.close(3100);
    EXPECT_TRUE(t.d.card(0).final);
    EXPECT_EQ(t.d.card(0).verdict, Verdict::Missed);
    EXPECT_FALSE(t.d.card(1).final);
    EXPECT_EQ(t.d.takeFinal(), std::vector<int>{0});
    // In wait mode a card is over once its right chord came.
    Drill w({kCmaj7, kCmaj7}, Rule::Exact, DrillTiming{2, 2, 500, true, 1000, 250});
    w.begin(0);
    w.strike(100, kWrong);
    w.close(200);
    EXPECT_FALSE(w.card(0).final);
    w.strike(300, kRight);
    w.close(400);
    EXPECT_TRUE(w.card(0).final);
    EXPECT_EQ(w.card(0).verdict, Verdict::Wrong);
}

TEST(DrillJudging, BeforeTheFirstBeatAndAfterTheLastCardNothingCounts) {
    Timed t;
    EXPECT_EQ(t.d.current(), -1);
    EXPECT_FALSE(t.d.strike(900, kRight));
    t.runTo(5000);
    EXPECT_EQ(t.d.current(), 2);
    EXPECT_FALSE(t.d.strike(5000, kRight));
    EXPECT_FALSE(t.d.strike(5100, kRight));
}

TEST(DrillJudging, WaitModeWaitsForTheRightChord) {
    const Case cases[] = {
        {"right at once", Rule::Exact, {{1200, kRight}}, Verdict::Right, 1200, true},
        {"wrong, then right: the first strike is kept", Rule::Exact, {{800, kWrong}, {1500, kRight}}, Verdict::Wrong,
         800, true},
        {"another voicing is not yet right", Rule::Exact, {{900, kOther}}, Verdict::OtherVoicing, 900, false},
        {"another voicing, then the card's", Rule::Exact, {{900, kOther}, {1900, kRight}}, Verdict::OtherVoicing, 900,
         true},
        {"another voicing, any voicing right", Rule::AnyVoicing, {{900, kOther}}, Verdict::Right, 900, true},
        {"guide tones", Rule::GuideTones, {{700, kGuides}}, Verdict::Right, 700, true},
        {"wrong only", Rule::Exact, {{700, kWrong}, {800, kWrong}}, Verdict::Wrong, 700, false},
        {"right as its last note comes", Rule::Exact, {{700, {60, 64, 67}}, {700, kRight}}, Verdict::Right, 700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drill d({kCmaj7, kCmaj7}, c.rule, DrillTiming{2, 2, 500, true, 1000, 250});
        d.beat(100);  // the clock means nothing in wait mode
        EXPECT_EQ(d.current(), -1);
        d.begin(0);
        ASSERT_EQ(d.current(), 0);
        for (const Strike& s : c.strikes) {
            d.advance(s.at);
            EXPECT_TRUE(d.strike(s.at, s.notes));
        }
        EXPECT_EQ(d.card(0).verdict, c.want);
        EXPECT_EQ(d.card(0).reactionMs, c.reaction);
        EXPECT_EQ(d.card(0).solvedMs.has_value(), c.flag);
        // The card waits as long as it must: a minute later it is still shown.
        d.advance(60000);
        if (!c.flag) {
            EXPECT_EQ(d.current(), 0);
            EXPECT_FALSE(d.card(0).final);
            d.skip(60000);
        }
        EXPECT_TRUE(d.card(0).final);
        EXPECT_EQ(d.card(0).verdict, c.want);
        EXPECT_EQ(d.current(), 1);
    }
}

TEST(DrillJudging, WaitModeHoldsTheRightChordAMomentThenShowsTheNext) {
    Drill d({kCmaj7, kCmaj7}, Rule::Exact, DrillTiming{2, 2, 500, true, 1000, 250});
    d.begin(0);
    ASSERT_TRUE(d.strike(400, kRight));
    EXPECT_FALSE(d.strike(500, kWrong)) << "held: strikes count for nothing";
    EXPECT_EQ(d.card(0).lastTry->verdict, Verdict::Right);
    d.advance(1399);
    EXPECT_EQ(d.current(), 0);
    d.advance(1400);
    EXPECT_EQ(d.current(), 1);
    EXPECT_DOUBLE_EQ(d.card(1).startMs, 1400);
    EXPECT_EQ(d.takeFinal(), std::vector<int>{0});
    // A skipped card is missed.
    d.skip(2000);
    EXPECT_EQ(d.card(1).verdict, Verdict::Missed);
    EXPECT_TRUE(d.over());
    EXPECT_EQ(d.current(), 2);
    EXPECT_FALSE(d.strike(2100, kRight));
}

TEST(DrillJudging, TheRampRaisesTheTempoOnlyAfterAPassAllRightUpToItsCeiling) {
    struct Case {
        int bpm;
        bool allRight;
        int step, top, want;
    } cases[] = {
        {60, true, 5, 120, 65},   {60, false, 5, 120, 60}, {118, true, 5, 120, 120}, {120, true, 5, 120, 120},
        {60, true, 0, 120, 60},   {130, true, 5, 120, 130}, {195, true, 10, 200, 200}, {30, true, 10, 30, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextTempo(c.bpm, c.allRight, c.step, c.top), c.want) << c.bpm << " +" << c.step << " to " << c.top;
}

}  // namespace
}  // namespace hm::practice
