// The shared gesture code on its own: finger velocity, kinetic scrolling, tap versus swipe.
#include <gtest/gtest.h>

#include "platform/ui/controls/gestures.h"

namespace hm {
namespace {

// One frame at 60 Hz in milliseconds, about 16.67.
constexpr double kFrame = 1000.0 / 60;

TEST(VelocityTracker, RecentSamplesGiveTheSpeedAndARestGivesNone) {
    VelocityTracker v;
    v.add(0, 0);
    v.add(30, 10);
    v.add(60, 20);
    // 60 units in 20 ms make 3 units per ms.
    EXPECT_FLOAT_EQ(v.velocity(20), 3);
    // Nothing moved for longer than the window: the finger rested.
    EXPECT_FLOAT_EQ(v.velocity(20 + VelocityTracker::kWindowMs + 1), 0);
    // A single sample spans no time, so there is no speed to work out and the result must be 0,
    // not a division by zero.
    VelocityTracker one;
    one.add(5, 0);
    EXPECT_FLOAT_EQ(one.velocity(0), 0);
}

// Runs the motion until it rests (or a limit); returns the frames it took.
int settle(Kinetic& k, double& t, int limit = 1000) {
    // The time is passed by reference and keeps moving on, so a later press in the same test
    // carries on from the moment the motion rested.
    for (int i = 0; i < limit; ++i) {
        t += kFrame;
        if (k.advance(t).stopped) return i + 1;
    }
    return limit;
}

TEST(Kinetic, ADragMovesTheContentAgainstTheFingerAndARestedLiftDoesNotThrow) {
    Kinetic k;
    k.setRange(0, 1000);
    double t = 0;
    k.press(500, t);
    // The position grows as the finger's coordinate shrinks: ten moves of 10 take the finger from
    // 500 to 400 and the content from 0 to 100.
    for (int i = 1; i <= 10; ++i) k.drag(500 - 10.0f * i, t += kFrame);  // finger up 100
    EXPECT_FLOAT_EQ(k.position(), 100);
    // The pause outlasts the velocity window, so the lift finds no speed and the position stays at
    // 100.
    t += 300;  // rests
    k.release(t);
    settle(k, t);
    EXPECT_FLOAT_EQ(k.position(), 100);
}

TEST(Kinetic, AThrowCoastsOnAndSlowsDown) {
    Kinetic k;
    k.setRange(0, 10000);
    double t = 0;
    k.press(500, t);
    // Two moves of 30 in two frames are 60 units in 33.3 ms, about 1.8 units per ms, which clears
    // the 1.5 expected below.
    k.drag(470, t += kFrame);
    k.drag(440, t += kFrame);
    k.release(t);
    EXPECT_EQ(k.state(), Kinetic::State::Coasting);
    EXPECT_GT(k.velocity(), 1.5f);
    // Has to be read before settling, as it is the forecast that the real resting place is
    // compared with.
    float projected = k.restTarget();
    settle(k, t);
    // About v times the time constant beyond the lift point.
    EXPECT_GT(k.position(), 60 + 400);
    EXPECT_NEAR(k.position(), projected, 60);
}

TEST(Kinetic, EndsPullWithResistanceAndSpringBackOrStop) {
    struct Case {
        bool bounce;
        float overscroll;
    };
    // Both end styles must meet the same limits: the pull gives less than the overscroll, and the
    // content ends exactly on the range.
    for (Case c : {Case{true, 100}, Case{false, 20}}) {
        KineticOptions o;
        o.bounce = c.bounce;
        o.overscroll = c.overscroll;
        Kinetic k(o);
        k.setRange(0, 500);
        double t = 0;
        k.press(100, t);
        k.drag(400, t += kFrame);  // pulls 300 past the top
        EXPECT_LT(k.position(), 0);
        EXPECT_GT(k.position(), -c.overscroll) << "the give never passes the overscroll";
        // Waiting 200 ms before the lift takes the speed out of it, so only the return to the end
        // of the range moves the content.
        k.release(t += 200);
        settle(k, t);
        EXPECT_FLOAT_EQ(k.position(), 0);
        // A hard throw past the bottom comes to rest on the end.
        k.press(400, t);
        // 200 units in two frames are about 6 units per ms, enough to carry the content from 200
        // at the lift past the end at 500.
        k.drag(300, t += kFrame);
        k.drag(200, t += kFrame);
        k.release(t);
        settle(k, t);
        EXPECT_FLOAT_EQ(k.position(), 500);
    }
}

TEST(Kinetic, SnapsToWholeStepsAndGlidesOnWheelSteps) {
    KineticOptions o;
    o.snap = 30;
    Kinetic k(o);
    k.setRange(0, 300);
    double t = 0;
    k.press(0, t);
    k.drag(-44, t += kFrame);  // 44: nearer 30 than 60
    k.release(t += 200);
    settle(k, t);
    EXPECT_FLOAT_EQ(k.position(), 30);
    k.scrollBy(60);
    // 30 + 60 + 60 = 150. Starting from the current position instead would lose the first step,
    // since no frame has run between the two calls.
    k.scrollBy(60);  // builds on where the first glide goes
    EXPECT_FLOAT_EQ(k.restTarget(), 150);
    settle(k, t);
    EXPECT_FLOAT_EQ(k.position(), 150);
    // 150 + 1000 is far outside the range and is cut to its end, 300.
    k.scrollBy(1000);
    settle(k, t);
    EXPECT_FLOAT_EQ(k.position(), 300);
    // Outside the range the nearest end counts, so -10 gives 0; inside it the nearest multiple of
    // 30 does, so 299 gives 300.
    EXPECT_FLOAT_EQ(k.restPointNear(-10), 0);
    EXPECT_FLOAT_EQ(k.restPointNear(299), 300);
}

TEST(Kinetic, ARangeSmallerThanItsStartHoldsOnePosition) {
    Kinetic k;
    // With the end at -50 below the start at 0, the start wins and is the one position allowed.
    k.setRange(0, -50);
    k.setPosition(40);
    EXPECT_FLOAT_EQ(k.position(), 0);
}

TEST(TapSwipe, TellsTapsSwipesAndDrags) {
    struct Case {
        const char* what;
        float dx, dy;
        double ms;
        Gesture expected;
    };
    // The last row lies between the two limits: 20 units leave the slop, so it is no tap, but are
    // too short for a swipe.
    const Case cases[] = {
        {"still", 0, 0, 50, Gesture::Tap},
        {"wobble inside the slop", 5, -5, 400, Gesture::Tap},
        {"left stroke", -120, 10, 120, Gesture::SwipeLeft},
        {"right stroke", 90, -20, 120, Gesture::SwipeRight},
        {"up stroke", 5, -100, 120, Gesture::SwipeUp},
        {"down stroke", -8, 70, 120, Gesture::SwipeDown},
        {"short sideways move", 20, 0, 120, Gesture::Drag},
    };
    for (const Case& c : cases) {
        TapSwipe g;
        g.begin(500, 400, 0);
        const int steps = 6;
        // Six even moves let the finger leave the slop along the stroke's own direction, which is
        // what fixes the axis.
        for (int i = 1; i <= steps; ++i)
            g.move(500 + c.dx * i / steps, 400 + c.dy * i / steps, c.ms * i / steps);
        EXPECT_EQ(g.end(500 + c.dx, 400 + c.dy, c.ms), c.expected) << c.what;
    }
}

TEST(TapSwipe, TheAxisIsFixedWhereTheFingerLeavesTheSlop) {
    TapSwipe g;
    g.begin(0, 0, 0);
    g.move(0, 12, 10);  // first out downwards
    g.move(80, 14, 20);  // then far sideways
    EXPECT_EQ(g.axis(), Axis::Vertical);
    EXPECT_EQ(g.end(80, 14, 30), Gesture::Drag) << "a vertical gesture that went sideways is no swipe";
}

TEST(TapSwipe, AMinimumSpeedRejectsSlowStrokes) {
    SwipeOptions o;
    o.minVelocity = 0.5f;
    TapSwipe slow(o), fast(o);
    slow.begin(0, 0, 0);
    // This stroke and the fast one both cover 100 units to the left; only the time differs, 1000
    // ms against 33 ms, or 0.1 against about 3 units per ms.
    for (int i = 1; i <= 20; ++i) slow.move(-5.0f * i, 0, 50.0 * i);  // 0.1 units per ms
    EXPECT_EQ(slow.end(-100, 0, 1000), Gesture::Drag);
    fast.begin(0, 0, 0);
    fast.move(-50, 0, 16);
    EXPECT_EQ(fast.end(-100, 0, 33), Gesture::SwipeLeft);
}

}  // namespace
}  // namespace hm
