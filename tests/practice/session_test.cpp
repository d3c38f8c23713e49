// A session of passes: the results of a pass as its cards become final, the ramp only after a
// pass with every card right, and the key order going on from one pass to the next.
#include "practice/session.h"

#include <gtest/gtest.h>

namespace hm::practice {
namespace {

// Plays every card of the pass: right when `right`, else nothing.
void playPass(DrillSession& s, bool right) {
    Drill& d = s.drill();
    double t = 1000;
    const double beat = s.beatMs();
    for (int i = 0; i < s.cards(); ++i) {
        for (int b = 0; b < s.choice().beatsPerCard(); ++b) {
            d.advance(t);
            d.beat(t);
            if (right && b == s.choice().findBeats) d.strike(t, cardNotes(d.card(i).card));
            t += beat;
        }
    }
    d.advance(t);
    d.beat(t);
    d.advance(t + 1000);
}

TEST(DrillSession, TheRampAndTheRecordPassByPass) {
    DrillChoice c;
    c.types = {{3, 3}, {4, 5}};
    c.keys = 0b101;  // C, D
    c.bpm = 100;
    c.rampStep = 7;
    c.rampTop = 110;
    DrillSession s(c, 3, 5);
    ASSERT_EQ(s.cards(), 4);
    playPass(s, true);
    ASSERT_TRUE(s.passOver());
    const auto rows = s.collect(42, "2024-05-17");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].instrument, 3);
    EXPECT_EQ(rows[0].tempo, 100);
    EXPECT_EQ(rows[0].atMs, 42);
    EXPECT_TRUE(s.summary().allRight());
    s.nextPass();
    EXPECT_EQ(s.pass(), 1);
    EXPECT_EQ(s.tempo(), 107);
    EXPECT_TRUE(s.passResults().empty());
    playPass(s, false);
    s.collect(43, "2024-05-17");
    EXPECT_EQ(s.summary().missed, 4);
    s.nextPass();
    EXPECT_EQ(s.tempo(), 107) << "not after a pass with a card missed";
    playPass(s, true);
    s.collect(44, "2024-05-17");
    s.nextPass();
    EXPECT_EQ(s.tempo(), 110) << "up to the ceiling";
    // A pass stopped early is not all right, however right its cards.
    s.drill().advance(0);
    s.nextPass();
    EXPECT_EQ(s.tempo(), 110);
}

TEST(DrillSession, RandomKeysNeverRepeatAcrossPassesAndWaitModeHasNoTempo) {
    DrillChoice c;
    c.types = {{5, 1}};
    c.order = KeyOrder::Random;
    c.wait = true;
    DrillSession s(c, 2, 11);
    int last = -1;
    for (int pass = 0; pass < 50; ++pass) {
        const auto& cards = s.drill().cards();
        ASSERT_EQ(cards.size(), 12u);
        EXPECT_NE(cards.front().card.key, last);
        last = cards.back().card.key;
        EXPECT_EQ(s.summary().tempo, 0);
        s.nextPass();
    }
}

}  // namespace
}  // namespace hm::practice
