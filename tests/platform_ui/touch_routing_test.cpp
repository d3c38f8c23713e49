/*
 * Builds small display trees in memory, feeds them made-up touches and times, and checks who was
 * told and in what order. The routing tests share one pattern: handlers append a text entry to a
 * single list, so comparing that list with the expected one proves both the receivers and their
 * order, and also that nobody else was called. A handler that returns true ends the routing, one
 * that returns false lets the touch go on to what lies beneath and at last to the screen
 * listeners. The tree tests drive fades and posted work through update with explicit milliseconds,
 * so no real clock takes part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/display.h"

namespace hm {
namespace {

TouchEvent touchAt(TouchPhase ph, float x, float y) {
    TouchEvent e;
    e.phase = ph;
    e.x = x;
    e.y = y;
    return e;
}

// Two overlapping squares on a 1200 x 800 stage; "top" covers 100..300, "bottom" 200..400.
struct Stage {
    Display d;
    std::vector<std::string> calls;
    // The handlers read these flags when they run, not when they are installed, so a test may
    // change them after the Stage is built.
    bool topConsumes = true, bottomConsumes = true, screenConsumes = true;
    Rect* bottom;
    Rect* top;
    // addRect takes a centre and a size here: 300 with a width of 200 gives 200..400. "bottom" has
    // to be added first, because later children lie above earlier ones and are asked first. The
    // handlers capture this, so a Stage must not be copied or moved once built.
    Stage() {
        bottom = d.sceneLayer().addRect(300, 300, 200, 200);
        bottom->setName("bottom");
        top = d.sceneLayer().addRect(200, 200, 200, 200);
        top->setName("top");
        bottom->setTouchHandler([this](DisplayObject& o, const TouchEvent& e) {
            calls.push_back("bottom:" + std::string(phaseName(e.phase)));
            return bottomConsumes;
        });
        top->setTouchHandler([this](DisplayObject& o, const TouchEvent& e) {
            calls.push_back("top:" + std::string(phaseName(e.phase)));
            return topConsumes;
        });
        d.addScreenTouchListener([this](const TouchEvent& e) {
            calls.push_back("screen:" + std::string(phaseName(e.phase)));
            return screenConsumes;
        });
    }
    void touch(TouchPhase ph, float x, float y) { d.dispatchTouch(touchAt(ph, x, y)); }
};

TEST(TouchRouting, TopmostFirstAndConsumedGoesNoFurther) {
    struct Case {
        bool topConsumes, bottomConsumes;
        float x, y;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, 250, 250, {"top:began"}},                   // overlap, top consumes
        {false, true, 250, 250, {"top:began", "bottom:began"}},  // passes beneath
        {false, false, 250, 250, {"top:began", "bottom:began", "screen:began"}},
        {true, true, 350, 350, {"bottom:began"}},                // only bottom there
        {true, true, 150, 150, {"top:began"}},                   // only top there
        {true, true, 900, 700, {"screen:began"}},                // on nothing
    };
    for (const Case& c : cases) {
        // A new Stage for each row, since calls only grows and the press sent below is never
        // ended.
        Stage s;
        s.topConsumes = c.topConsumes;
        s.bottomConsumes = c.bottomConsumes;
        s.touch(TouchPhase::Began, c.x, c.y);
        EXPECT_EQ(s.calls, c.expected) << "at " << c.x << "," << c.y;
    }
}

// A move goes to whatever lies under the finger now, not to the object that took the press. "top"
// gets neither a move nor an end here, so a handler cannot count on seeing Ended after Began
// unless it takes the focus.
TEST(TouchRouting, SlidingOntoAnotherObjectGivesItMoved) {
    Stage s;
    s.touch(TouchPhase::Began, 150, 150);  // top only
    s.touch(TouchPhase::Moved, 380, 380);  // bottom only
    s.touch(TouchPhase::Ended, 380, 380);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"top:began", "bottom:moved", "bottom:ended"}));
}

// The point lies on "top", whose handler would record anything it got, so the empty list comes
// from the missing Began and not from a miss. The screen listener stays silent as well.
TEST(TouchRouting, MovesWithoutAPressAreIgnored) {
    Stage s;
    s.touch(TouchPhase::Moved, 150, 150);
    s.touch(TouchPhase::Ended, 150, 150);
    EXPECT_TRUE(s.calls.empty());
}

TEST(TouchRouting, HiddenAndTransparentObjectsGetNothing) {
    Stage s;
    s.top->setVisible(false);
    s.touch(TouchPhase::Began, 250, 250);
    s.touch(TouchPhase::Ended, 250, 250);
    // Visibility is restored before the opacity goes to 0, so the second pair of touches tests
    // opacity alone.
    s.top->setVisible(true);
    s.top->setOpacity(0);
    s.touch(TouchPhase::Began, 250, 250);
    s.touch(TouchPhase::Ended, 250, 250);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"bottom:began", "bottom:ended", "bottom:began", "bottom:ended"}));
}

TEST(TouchRouting, BlockingObjectStopsEverythingBeneathItAndTheScreenListeners) {
    Stage s;
    s.bottomConsumes = false;
    // Only the fill colour is transparent. The object's own opacity is left alone, so it still
    // takes part in hit tests, unlike an object with setOpacity(0).
    auto* modal = s.d.sceneLayer().addRect(0, 0, 600, 800, Color{0, 0, 0, 0});
    // With this anchor the position is the corner, giving 0..600 x 0..800. Around a centre the
    // same numbers would cover only -300..300 across.
    modal->setAnchor(0, 0);
    modal->setBlocksTouches(true);
    // Added after the blocker and so above it, covering 480..520 both ways. Its handler records no
    // phase, which is why the press and the release at 505 show up as two equal entries.
    auto* onModal = s.d.sceneLayer().addRect(500, 500, 40, 40);
    onModal->setTouchHandler([&](DisplayObject&, const TouchEvent&) {
        s.calls.push_back("popup");
        return true;
    });
    s.touch(TouchPhase::Began, 250, 250);  // under the blocker: nothing
    s.touch(TouchPhase::Ended, 250, 250);
    s.touch(TouchPhase::Began, 505, 505);  // the popup's own content still works
    s.touch(TouchPhase::Ended, 505, 505);
    s.touch(TouchPhase::Began, 900, 100);  // outside the blocker: the screen listener
    EXPECT_EQ(s.calls, (std::vector<std::string>{"popup", "popup", "screen:began"}));
}

// A finger that slides onto a blocker (a popup's panel) and is lifted there: what lies beneath
// gets nothing, but the touch still ends for the screen listeners (the keyboard lets its
// chord go), unless it began on that blocker.
TEST(TouchRouting, ATouchLiftedOnABlockerItDidNotBeginOnStillEndsForTheScreen) {
    struct Case {
        const char* what;
        float beganX, beganY;
        std::vector<std::string> expected;
    };
    // The blocker covers 700..1100 x 0..400 and lies over "beneath" (a handler that passes).
    const Case cases[] = {
        {"began on an object", 150, 150, {"top:began", "screen:ended"}},
        {"began on nothing", 900, 700, {"screen:began", "screen:ended"}},
        {"began on the blocker", 900, 200, {}},
    };
    for (const Case& c : cases) {
        Stage s;
        // The listener declines the press, so the second row also shows that it hears the end of a
        // touch it did not consume.
        s.screenConsumes = false;
        auto* beneath = s.d.sceneLayer().addRect(900, 200, 400, 400);
        beneath->setTouchHandler([&](DisplayObject&, const TouchEvent& e) {
            s.calls.push_back("beneath:" + std::string(phaseName(e.phase)));
            return false;
        });
        auto* panel = s.d.sceneLayer().addRect(900, 200, 400, 400, Color{0, 0, 0, 0});
        panel->setBlocksTouches(true);
        s.touch(TouchPhase::Began, c.beganX, c.beganY);
        // This point is on the blocker in all rows. The move is dropped for the screen listener
        // too: no row expects a "moved" entry, only the end gets through.
        s.touch(TouchPhase::Moved, 950, 250);
        s.touch(TouchPhase::Ended, 950, 250);
        EXPECT_EQ(s.calls, c.expected) << c.what;
    }
}

TEST(TouchRouting, FocusedObjectGetsTheWholeTouchWherever) {
    Stage s;
    // Takes the place of the handler set by Stage. Focus is set while Began is being handled, and
    // from then on "top" receives the moves at 380, where "bottom" lies, and at 1000, where
    // nothing lies.
    s.top->setTouchHandler([&](DisplayObject& o, const TouchEvent& e) {
        s.calls.push_back("top:" + std::string(phaseName(e.phase)));
        if (e.phase == TouchPhase::Began) s.d.setFocus(&o);
        return true;
    });
    s.touch(TouchPhase::Began, 150, 150);
    s.touch(TouchPhase::Moved, 380, 380);
    s.touch(TouchPhase::Moved, 1000, 700);
    s.touch(TouchPhase::Ended, 1000, 700);
    // The test never clears the focus itself, so "bottom" getting this press shows that the
    // display drops it on Ended.
    s.touch(TouchPhase::Began, 380, 380);  // focus is gone after the end
    EXPECT_EQ(s.calls,
              (std::vector<std::string>{"top:began", "top:moved", "top:moved", "top:ended", "bottom:began"}));
}

// A group is hit only through its children. The child is asked first, and because it returns false
// the touch climbs to the group.
TEST(TouchRouting, GroupGetsTouchesOnItsChildrenAfterThem) {
    Display d;
    std::vector<std::string> calls;
    Group* g = d.sceneLayer().addGroup();
    g->setPosition(100, 100);
    Rect* child = g->addRect(50, 50, 20, 20);  // stage 140..160
    child->setTouchHandler([&](DisplayObject&, const TouchEvent&) {
        calls.push_back("child");
        return false;
    });
    g->setTouchHandler([&](DisplayObject&, const TouchEvent&) {
        calls.push_back("group");
        return true;
    });
    d.dispatchTouch(touchAt(TouchPhase::Began, 150, 150));
    d.dispatchTouch(touchAt(TouchPhase::Ended, 150, 150));
    d.dispatchTouch(touchAt(TouchPhase::Began, 120, 120));  // the group's area holds no child there
    EXPECT_EQ(calls, (std::vector<std::string>{"child", "group", "child", "group"}));
}

TEST(TouchRouting, RotationIsHonouredByHitTests) {
    Display d;
    // A long thin bar, rotated 90 degrees about its centre: it now stands upright.
    Rect* bar = d.sceneLayer().addRect(500, 400, 400, 20);
    // Unrotated, the bar covers 300..700 x 390..410; after the quarter turn it covers 490..510 x
    // 200..600. So (500, 250) is inside only when rotated and (650, 400) only when not, and the
    // two checks fail if the angle is ignored.
    bar->setRotation(90);
    EXPECT_TRUE(bar->hitTest(500, 250));
    EXPECT_FALSE(bar->hitTest(650, 400));
    Bounds b = bar->stageBounds();
    EXPECT_NEAR(b.xMin, 490, 0.01);
    EXPECT_NEAR(b.yMin, 200, 0.01);
}

TEST(TouchRouting, ListenerMayRemoveItsOwnObject) {
    Stage s;
    s.top->setTouchHandler([&](DisplayObject& o, const TouchEvent&) {
        // The object leaves the tree while the display is still routing this touch, and the lambda
        // uses its capture afterwards. Routing must therefore keep the running handler alive until
        // it returns, and still find "bottom" next.
        o.removeSelf();
        s.calls.push_back("top");
        return false;
    });
    s.touch(TouchPhase::Began, 250, 250);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"top", "bottom:began"}));
    EXPECT_EQ(s.d.find("top"), nullptr);
}

TEST(DisplayTree, FindByNameAndAnchors) {
    Display d;
    Group* g = d.sceneLayer().addGroup();
    g->setName("panel");
    g->setPosition(100, 50);
    Rect* r = g->addRect(0, 0, 40, 20);
    r->setName("cell");
    // Puts the corner, not the centre, at the group's origin: 100 + 0 to 100 + 40 across. Centred,
    // the cell would begin at 80.
    r->setAnchor(0, 0);
    EXPECT_EQ(d.find("cell"), r);
    EXPECT_EQ(g->find("cell"), r);
    EXPECT_EQ(d.find("nothing"), nullptr);
    Bounds b = r->stageBounds();
    EXPECT_FLOAT_EQ(b.xMin, 100);
    EXPECT_FLOAT_EQ(b.yMin, 50);
    EXPECT_FLOAT_EQ(b.xMax, 140);
    EXPECT_FLOAT_EQ(b.yMax, 70);
    Point local = r->stageToLocal({110, 55});
    EXPECT_NEAR(local.x, 10, 1e-4);
    EXPECT_NEAR(local.y, 5, 1e-4);
}

TEST(DisplayTree, FadeReachesItsTargetAndCallsCompletionOnce) {
    Display d;
    Rect* r = d.sceneLayer().addRect(0, 0, 10, 10);
    r->setOpacity(0);
    int done = 0;
    r->fadeTo(0.9f, 400, [&] { ++done; });
    double t = 0;
    // The clock of a fade starts at the first update after fadeTo. Steps of 16.67 ms then reach
    // 400 after about 24 frames, and rounding may cost one more, hence the tolerance of one frame
    // below.
    d.update(t);  // the fade starts here
    float mid = -1;
    // The limit of 1000 keeps the loop finite if the completion never comes. The sampling window
    // holds just one frame, the twelfth at 200 ms, where half of 0.9 is due.
    while (done == 0 && t < 1000) {
        t += 1000.0 / 60;
        d.update(t);
        if (t > 190 && t < 210) mid = r->opacity();
    }
    EXPECT_NEAR(t, 400, 1000.0 / 60);
    EXPECT_NEAR(mid, 0.45f, 0.05f);
    EXPECT_FLOAT_EQ(r->opacity(), 0.9f);
    d.update(t + 100);
    EXPECT_EQ(done, 1);
}

TEST(DisplayTree, ANewFadeReplacesTheRunningOne) {
    Display d;
    Rect* r = d.sceneLayer().addRect(0, 0, 10, 10);
    int first = 0, second = 0;
    r->fadeTo(0, 400, [&] { ++first; });
    d.update(0);
    d.update(100);
    // A duration of 0 finishes on an update. The run goes on to 600, past the 400 at which the
    // replaced fade would have ended, to show that its completion is dropped and not merely late.
    r->fadeTo(1, 0, [&] { ++second; });
    d.update(120);
    d.update(600);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(r->opacity(), 1);
}

// Posted work never runs inside post itself, and it leaves the queue once run, so the second
// update does not repeat it.
TEST(DisplayTree, PostedWorkRunsOnTheNextUpdate) {
    Display d;
    int n = 0;
    d.post([&] { ++n; });
    EXPECT_EQ(n, 0);
    d.update(0);
    EXPECT_EQ(n, 1);
    d.update(1);
    EXPECT_EQ(n, 1);
}

TEST(DisplayTree, ImageSheetFramesAreClamped) {
    Image img("sheet.png", 40, 40);
    // Five frames, starting on the third. Frames count from 1, so 9 is held at 5 and 0 at 1.
    img.setSheet(5, 3);
    EXPECT_EQ(img.frame(), 3);
    img.setFrame(9);
    EXPECT_EQ(img.frame(), 5);
    img.setFrame(0);
    EXPECT_EQ(img.frame(), 1);
}

}  // namespace
}  // namespace hm
