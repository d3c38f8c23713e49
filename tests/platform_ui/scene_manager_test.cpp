/*
 * Drives a real SceneManager and Display by hand, a sixtieth of a second at a time, and checks the
 * order of lifecycle calls, the values handed to scenes, the course of transitions and who
 * receives a touch. The fixture registers one probe class under three ids; the probes note what
 * they are handed and add their touches to a list the fixture owns. A test opens scenes, advances
 * frames, taps, and then compares that list or the manager's lifecycle log. Transition::None
 * finishes inside the call, while a timed transition needs frames before its end state can be
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/context.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"

namespace hm {
namespace {

// In milliseconds, about 16.67, so 12 frames make 200 ms and 30 frames outlast the 400 ms
// transitions used here.
constexpr double kFrame = 1000.0 / 60;

// What the probes are handed.
struct Probe {
    // The 0 is what a scene reads when it is opened by its id alone.
    int n = 0;
};
// A key ties a scene's id to the type it is handed. There is none for "b", which the tests open by
// plain id.
constexpr SceneKey<Probe> kA{"a"}, kOver{"over"};

// A scene with a pad over the left half named "<id>.pad" and, while shown, a screen listener.
class ProbeScene : public SceneWith<Probe> {
public:
    explicit ProbeScene(std::vector<std::string>* touches) : touches_(touches) {}
    void create(const SceneParams&) override {
        createdWith = handover().n;
        // Centred on x = 300 and 600 wide, it covers x 0 to 600: a tap at 100 lands on it and one
        // at 900 misses.
        auto* pad = view().addRect(300, 400, 600, 800);
        pad->setName(id() + ".pad");
        // Returning true for the press keeps it from the screen listener. Noting just the Began
        // phase makes a tap, which is two events, one entry in the list.
        pad->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            if (e.phase == TouchPhase::Began) touches_->push_back(id() + ".pad");
            return true;
        });
    }
    // Runs twice for a showing. Will records the value handed over, building a history of
    // openings; Did keeps the latest and adds the screen listener, which has to be added again at
    // the next showing because hiding drops it.
    void show(ScenePhase ph, const SceneParams&) override {
        if (ph == ScenePhase::Will) shownWith.push_back(handover().n);
        if (ph == ScenePhase::Did) {
            lastParam = handover().n;
            addScreenTouch([this](const TouchEvent& e) {
                if (e.phase == TouchPhase::Began) touches_->push_back(id() + ".screen");
                return true;
            });
        }
    }
    void overlayEnded(const std::string& name) override {
        // The overlay is still on screen: its hide has only begun.
        overlayStillShowing = scenes().overlay() != nullptr;
        endedBy = name;
    }
    std::vector<std::string>* touches_;
    // Starts at -1, as createdWith does, so a probe that was never shown differs from one shown
    // with the default 0.
    int64_t lastParam = -1;
    int createdWith = -1;
    std::vector<int> shownWith;
    std::string endedBy;
    bool overlayStillShowing = false;
};

struct Fixture {
    Display display;
    AppContext ctx;
    // Declared after the display and the context because it is built from them: members are
    // constructed in this order and destroyed in reverse.
    SceneManager sm{display, ctx};
    std::vector<std::string> touches;
    double now = 0;
    Fixture() {
        for (const char* id : {"a", "b", "over"})
            sm.registerScene(id, [this] { return std::make_unique<ProbeScene>(&touches); });
    }
    // Time moves on first, then the scenes and the display are updated with the same value, so
    // both see one clock.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += kFrame;
            sm.update(now);
            display.update(now);
        }
    }
    // Press and release go out at the same point with no frame between them, so the result can be
    // checked at once.
    void tap(float x, float y) {
        TouchEvent e;
        e.x = x;
        e.y = y;
        e.phase = TouchPhase::Began;
        display.dispatchTouch(e);
        e.phase = TouchPhase::Ended;
        display.dispatchTouch(e);
    }
    // The cast holds because the factories above build nothing but ProbeScene.
    ProbeScene* scene(const std::string& id) { return static_cast<ProbeScene*>(sm.find(id)); }
};

TEST(SceneManager, LifecycleOrderOfGotoAndRemove) {
    Fixture f;
    f.sm.gotoScene("a", Transition::Fade, 400);
    f.frames(30);
    f.sm.gotoScene("b", Transition::CrossFade, 400);
    f.frames(30);
    f.sm.removeScene("a");
    f.sm.removeScene("b");  // current: kept
    // The new scene is created before the old one starts to hide. Both get their "will" before
    // either gets its "did", and "a:destroy" comes from removeScene alone, not from hiding.
    EXPECT_EQ(f.sm.lifecycleLog(),
              (std::vector<std::string>{"a:create", "a:show:will", "a:show:did", "b:create", "a:hide:will",
                                        "b:show:will", "a:hide:did", "b:show:did", "a:destroy"}));
    EXPECT_FALSE(f.sm.isAlive("a"));
    EXPECT_TRUE(f.sm.isAlive("b"));
    f.sm.clearLifecycleLog();
    f.sm.gotoScene("a", Transition::None, 0);  // built afresh
    EXPECT_EQ(f.sm.lifecycleLog(), (std::vector<std::string>{"a:create", "b:hide:will", "a:show:will",
                                                              "b:hide:did", "a:show:did"}));
}

TEST(SceneManager, AHiddenSceneIsKeptAndNotCreatedAgain) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    f.sm.gotoScene("b", Transition::None, 0);
    f.sm.clearLifecycleLog();
    f.sm.gotoScene(kA, Probe{7}, Transition::None, 0);
    // Were the scene built again, "a:create" would stand first, as it does after a removal.
    EXPECT_EQ(f.sm.lifecycleLog().front(), "b:hide:will");
    EXPECT_EQ(f.scene("a")->lastParam, 7);
    EXPECT_FALSE(f.sm.gotoScene("a"));        // already current
    EXPECT_FALSE(f.sm.gotoScene("missing"));  // unknown id
    EXPECT_EQ(f.sm.currentId(), "a");
}

TEST(SceneManager, EachOpeningHandsItsOwnValueAndAnOpeningWithoutOneLeavesTheDefault) {
    Fixture f;
    f.sm.gotoScene(kA, Probe{5}, Transition::None, 0);
    EXPECT_EQ(f.scene("a")->createdWith, 5) << "create sees the hand-over";
    f.sm.gotoScene("b", Transition::None, 0);
    f.sm.gotoScene(kA, Probe{6}, Transition::None, 0);
    f.sm.gotoScene("b", Transition::None, 0);
    // Coming back by id alone (a Back, a script) hands nothing: nothing of an earlier opener's.
    f.sm.gotoScene("a", Transition::None, 0);
    // One entry for each opening of "a": 5, 6, then 0 for the one by id alone, not a leftover 6.
    EXPECT_EQ(f.scene("a")->shownWith, (std::vector<int>{5, 6, 0}));
    EXPECT_EQ(f.scene("a")->createdWith, 5) << "created once";
}

TEST(SceneManager, CrossFadeAndSlidesInterpolatePerFrame) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    f.sm.gotoScene("b", Transition::CrossFade, 400);
    Group& a = f.sm.find("a")->view();
    Group& b = f.sm.find("b")->view();
    f.frames(1);   // the transition clock starts
    f.frames(12);  // 200 ms
    // 200 of 400 ms is half way, so both scenes stand near 0.5, one falling and one rising.
    EXPECT_NEAR(a.opacity(), 0.5, 0.05);
    EXPECT_NEAR(b.opacity(), 0.5, 0.05);
    EXPECT_TRUE(f.sm.inTransition());
    // With the 12 before, these make 25 frames, about 417 ms, which is past the end.
    f.frames(13);
    EXPECT_FALSE(f.sm.inTransition());
    EXPECT_FLOAT_EQ(b.opacity(), 1);
    EXPECT_FALSE(a.visible());

    // Slide from the bottom: the new scene rises from y = 800 to 0, steadily.
    f.sm.gotoScene("a", Transition::SlideFromBottom, 400);
    f.frames(1);
    std::vector<float> ys;
    // A 400 ms slide takes 24 frames, so the limit of 30 just keeps a transition that never ends
    // from hanging the test.
    for (int i = 0; i < 30 && f.sm.inTransition(); ++i) {
        f.frames(1);
        ys.push_back(a.y());
    }
    // Too few samples would let the comparison of neighbours below pass while showing nothing.
    ASSERT_GT(ys.size(), 10u);
    EXPECT_GT(ys.front(), 700);
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]);
    EXPECT_FLOAT_EQ(a.y(), 0);
    EXPECT_FLOAT_EQ(b.y(), 0);  // the old one is put back for its next showing

    f.sm.gotoScene("b", Transition::SlideFromTop, 400);
    // One frame starts the clock and 12 bring it half way, near y = -400 on the way from -800 to
    // 0; the limits below are wide on purpose.
    f.frames(13);
    EXPECT_LT(b.y(), -100);
    EXPECT_GT(b.y(), -700);
}

TEST(SceneManager, NothingIsTouchedDuringATransition) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    f.sm.gotoScene("b", Transition::Fade, 400);
    f.frames(3);
    f.tap(100, 100);
    EXPECT_TRUE(f.touches.empty());
    f.frames(30);
    f.tap(100, 100);
    EXPECT_EQ(f.touches, (std::vector<std::string>{"b.pad"}));
}

TEST(SceneManager, ModalOverlayBlocksTheParentAndHandsOverOnHide) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    f.tap(100, 100);  // a's pad
    f.tap(900, 100);  // nothing there: a's screen listener
    ASSERT_EQ(f.touches, (std::vector<std::string>{"a.pad", "a.screen"}));
    f.touches.clear();

    // The overlay's own pad covers the left half; the right half is empty overlay space.
    f.sm.showOverlay(kOver, Probe{3}, Transition::Fade, 400);
    // The fade starts from nothing within the call itself, before a frame has run, so the overlay
    // cannot flash up at full strength.
    EXPECT_EQ(f.sm.find("over")->view().opacity(), 0);
    f.frames(30);
    EXPECT_EQ(f.sm.overlayId(), "over");
    EXPECT_EQ(f.scene("over")->parent(), f.sm.current());
    EXPECT_EQ(f.scene("over")->lastParam, 3);
    f.tap(100, 100);
    f.tap(900, 100);  // reaches neither a's objects nor a's screen listener
    EXPECT_EQ(f.touches, (std::vector<std::string>{"over.pad", "over.screen"}));
    f.touches.clear();

    f.sm.clearLifecycleLog();
    f.sm.hideOverlay(Transition::Fade, 400);
    // The parent is told inside hideOverlay, with no frame in between, while "over:hide:did" waits
    // for the fade to finish.
    EXPECT_EQ(f.scene("a")->endedBy, "over");
    EXPECT_TRUE(f.scene("a")->overlayStillShowing);
    EXPECT_EQ(f.sm.lifecycleLog(), (std::vector<std::string>{"over:hide:will", "a:overlayEnded:over"}));
    f.frames(30);
    EXPECT_EQ(f.sm.lifecycleLog().back(), "over:hide:did");
    EXPECT_EQ(f.sm.overlay(), nullptr);
    f.tap(100, 100);
    EXPECT_EQ(f.touches, (std::vector<std::string>{"a.pad"}));

    // Removed, the overlay is built afresh at its next opening.
    f.sm.removeScene("over");
    f.sm.clearLifecycleLog();
    f.sm.showOverlay("over", Transition::None, 0);
    EXPECT_EQ(f.sm.lifecycleLog().front(), "over:create");
}

TEST(SceneManager, GotoWhileAnOverlayIsShownHidesItFirst) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    f.sm.showOverlay("over", Transition::None, 0);
    f.sm.clearLifecycleLog();
    f.sm.gotoScene("b", Transition::None, 0);
    // The overlay's hiding is complete, down to its "did", before "b" is even created.
    EXPECT_EQ(f.sm.lifecycleLog(),
              (std::vector<std::string>{"over:hide:will", "a:overlayEnded:over", "over:hide:did", "b:create",
                                        "a:hide:will", "b:show:will", "a:hide:did", "b:show:did"}));
    EXPECT_EQ(f.sm.overlay(), nullptr);
    f.tap(100, 100);
    EXPECT_EQ(f.touches, (std::vector<std::string>{"b.pad"}));
}

TEST(SceneManager, ScreenListenersStopWhenTheSceneHides) {
    Fixture f;
    f.sm.gotoScene("a", Transition::None, 0);
    // The count covers the whole display, so a listener left behind by "a" would show as 2 after
    // the change to "b".
    EXPECT_EQ(f.display.screenTouchListenerCount(), 1u);
    f.sm.gotoScene("b", Transition::None, 0);
    EXPECT_EQ(f.display.screenTouchListenerCount(), 1u);  // only b's
    f.tap(900, 100);
    EXPECT_EQ(f.touches, (std::vector<std::string>{"b.screen"}));
}

TEST(SceneManager, ShowingAnOverlayNeedsACurrentScene) {
    Fixture f;
    // With nothing to stand on, showing is refused by a false return, and hiding with no overlay
    // is too.
    EXPECT_FALSE(f.sm.showOverlay("over"));
    EXPECT_FALSE(f.sm.hideOverlay());
}

}  // namespace
}  // namespace hm
