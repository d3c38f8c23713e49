#include "harmony/mallets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace hm {
namespace {

constexpr double W = 1200, H = 800;
const KeyboardGeometry& geo() {
    static const KeyboardGeometry g = keyboardGeometry(W, H, "Desktop");
    return g;
}
double centre(int bar) { return geo().at(bar).bar.x + geo().width / 2; }
constexpr double kDeg = 180 / std::numbers::pi;

// The keyboard shows mallet 1 before placing when the voicing has fewer than four intervals.
Mallets place(int touched, const std::vector<int>& intervals) {
    Mallets m = createMallets(H);
    m[0].visible = intervals.size() < 4;
    return placeMallets(m, geo(), voice(touched, intervals));
}

TEST(Mallets, CreatedHiddenInARow) {
    const Mallets m = createMallets(H);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(m[k].visible);
        EXPECT_DOUBLE_EQ(m[k].x, 200.0 * (k + 1));
        EXPECT_DOUBLE_EQ(m[k].y, 0.45 * H);
        EXPECT_EQ(m[k].rotation, 0);
    }
}

TEST(Mallets, ThreeIntervalsKeepMalletOneOnTheTouchedBar) {
    // Middle C, Major 7 Chord 1 (4, 7, 11): C, then E, G, B.
    const Mallets m = place(8, {4, 7, 11});
    const int bars[] = {8, 12, 15, 19};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(m[k].visible) << k;
        EXPECT_DOUBLE_EQ(m[k].x, centre(bars[k])) << k;
        EXPECT_DOUBLE_EQ(m[k].y, H / 2 + 50) << k;  // naturals: 50 into the bar
    }
}

TEST(Mallets, SideBySideHeadsTurnToAHandStraightBelowTheirMidpoint) {
    const Mallets m = place(8, {4, 7, 11});
    for (int a : {0, 2}) {
        const MalletPose &A = m[a], &B = m[a + 1];
        ASSERT_DOUBLE_EQ(A.y, B.y);
        const double half = (B.x - A.x) / 2;
        // Each shaft points from its head to the hand, 220 below the midpoint.
        EXPECT_EQ(A.rotation, static_cast<int>(std::floor(-std::atan2(half, 220) * kDeg)));
        EXPECT_EQ(B.rotation, static_cast<int>(std::floor(std::atan2(half, 220) * kDeg)));
        EXPECT_LT(A.rotation, 0);  // leaning towards each other
        EXPECT_GT(B.rotation, 0);
    }
    // C-E and G-B are both four steps apart at W = 1200.
    EXPECT_EQ(m[0].rotation, -15);
    EXPECT_EQ(m[1].rotation, 14);
    EXPECT_EQ(m[2].rotation, -15);
    EXPECT_EQ(m[3].rotation, 14);
}

TEST(Mallets, SecondMalletLeftOfTheFirstTurnsTheOtherWay) {
    // Major 7 Chord 4 B (-1, 4, 7) on C: mallet 2 on the B below, to the left (dx < 0).
    const Mallets m = place(8, {-1, 4, 7});
    EXPECT_DOUBLE_EQ(m[0].x, centre(8));
    EXPECT_DOUBLE_EQ(m[1].x, centre(7));
    EXPECT_LT(m[1].x, m[0].x);
    // theta = 180, so the hand lies at theta - 90 = 90, straight below the midpoint; B and C are
    // two steps apart across the gap. (The other branch, 90 + 0.3 theta, would give 144.)
    EXPECT_EQ(m[0].rotation, 7);
    EXPECT_EQ(m[1].rotation, -8);
    // The right pair (E, G) is side by side as usual.
    EXPECT_LT(m[2].rotation, 0);
    EXPECT_GT(m[3].rotation, 0);
}

TEST(Mallets, FourIntervalsTakeAllFourMallets) {
    // Middle C, Major 6/9 Chord 1 (2, 4, 7, 9): D, E, G, A; C sounds without a mallet.
    const Mallets m = place(8, {2, 4, 7, 9});
    const int bars[] = {10, 12, 15, 17};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(m[k].visible) << k;
        EXPECT_DOUBLE_EQ(m[k].x, centre(bars[k])) << k;
    }
}

TEST(Mallets, HeadsMeasureFromTheTouchedBarsReference) {
    // Touched C# (accidental): naturals sit at (H/2 - 6) + 50, accidentals at (H/2 - 6) - 50.
    const Mallets m = place(9, {3, 7, 10});  // C#: E, G#, B
    EXPECT_DOUBLE_EQ(m[0].y, H / 2 - 6 - 50);
    EXPECT_DOUBLE_EQ(m[1].y, H / 2 - 6 + 50);
    EXPECT_DOUBLE_EQ(m[2].y, H / 2 - 6 - 50);
    EXPECT_DOUBLE_EQ(m[3].y, H / 2 - 6 + 50);
    // Touched C (natural): the accidental head is 6 lower than above.
    const Mallets n = place(8, {1, 4, 7});
    EXPECT_DOUBLE_EQ(n[1].y, H / 2 - 50);
}

TEST(Mallets, NoteOffTheKeyboardGetsNoMallet) {
    // Lowest F, Major 7 Chord 4 B: the -1 falls off; F, A, C sound.
    Mallets before = createMallets(H);
    before[1] = MalletPose{true, 123, 456, 17};  // shown from an earlier chord
    before[0].visible = true;
    const Mallets m = placeMallets(before, geo(), voice(1, {-1, 4, 7}));
    EXPECT_FALSE(m[1].visible);
    EXPECT_DOUBLE_EQ(m[1].x, 123);  // not placed
    EXPECT_TRUE(m[0].visible);
    EXPECT_EQ(m[0].rotation, 0);  // alone in its hand: hangs straight
    EXPECT_DOUBLE_EQ(m[2].x, centre(5));
    EXPECT_DOUBLE_EQ(m[3].x, centre(8));
    EXPECT_LT(m[2].x, m[3].x);

    // Top F, Major Chord 1: every chord note falls off; only mallet 1 remains, on F.
    const Mallets top = place(37, {7, 12, 16});
    EXPECT_TRUE(top[0].visible);
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(top[k].visible);
}

TEST(Mallets, ShowAndSingleNote) {
    Mallets m = createMallets(H);
    showMallets(m, 1);
    for (const auto& p : m) EXPECT_TRUE(p.visible);
    showMallets(m, 0);
    for (const auto& p : m) EXPECT_FALSE(p.visible);
    const MalletPose one = singleNoteMallet(m[0], geo(), 8, 512);
    EXPECT_TRUE(one.visible);
    EXPECT_DOUBLE_EQ(one.x, centre(8) + 4);
    EXPECT_DOUBLE_EQ(one.y, 512);
}

}  // namespace
}  // namespace hm
