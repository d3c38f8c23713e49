// The vertical scroll view: it grows with its content, drags with a rubber band, coasts,
// answers the wheel and the keys, and shows its indicator while it moves.
#include "platform/ui/controls/scroll_view.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

class ScrollViewTest : public ControlsTest {
protected:
    ScrollView* make(float scrollHeight) {
        ScrollViewOptions o;
        o.name = "sv";
        o.left = 10;
        o.top = 10;
        o.width = 1000;
        o.height = 600;
        o.scrollHeight = scrollHeight;
        return view().add<ScrollView>(o);
    }
    void rest(ScrollView* sv) { h().stepUntil([&] { return !sv->scrolling(); }); }
};

TEST_F(ScrollViewTest, ItGrowsWithItsContent) {
    ScrollView* sv = make(1500);
    EXPECT_FLOAT_EQ(sv->contentHeight(), 1500);
    EXPECT_FLOAT_EQ(sv->maxScroll(), 900);
    // An image whose bottom lies at 2600, well past the initial height.
    sv->content().addRect(500, 2500, 400, 200, Color{1, 0, 0, 1})->setName("deep");
    h().step();
    EXPECT_FLOAT_EQ(sv->contentHeight(), 2600);
    sv->scrollTo(5000);
    EXPECT_FLOAT_EQ(sv->scrollY(), 2000);
    EXPECT_NEAR(centre("deep").y, 10 + 2500 - 2000, 0.01);
    // Content that fits does not scroll.
    ScrollView* small = make(100);
    small->scrollTo(300);
    EXPECT_FLOAT_EQ(small->scrollY(), 0);
}

TEST_F(ScrollViewTest, ADragMovesTheContentAndPastTheTopItSpringsBack) {
    ScrollView* sv = make(2500);
    slowDrag({500, 500}, {500, 200});
    rest(sv);
    EXPECT_NEAR(sv->scrollY(), 300, 1);
    // Pulled down past the top: it gives a little, then returns to 0.
    sv->scrollTo(0);
    h().touch(500, 200, TouchPhase::Began);
    h().step();
    h().touch(500, 500, TouchPhase::Moved);
    h().step();
    EXPECT_LT(sv->scrollY(), 0);
    EXPECT_GT(sv->scrollY(), -200);
    EXPECT_LT(centre("sv.content").y, 10000);  // the content follows down
    h().stepMs(200);
    h().touch(500, 500, TouchPhase::Ended);
    rest(sv);
    EXPECT_FLOAT_EQ(sv->scrollY(), 0);
}

TEST_F(ScrollViewTest, AFlickCoastsOnAndStopsInsideTheContent) {
    ScrollView* sv = make(2500);
    h().swipe(500, 500, 500, 380, 33);
    h().step(4);
    EXPECT_TRUE(sv->scrolling());
    EXPECT_GT(sv->scrollY(), 120) << "still going after the lift";
    rest(sv);
    EXPECT_GT(sv->scrollY(), 500);
    EXPECT_LE(sv->scrollY(), sv->maxScroll());
    // A throw past the end comes back to it.
    for (int i = 0; i < 3; ++i) {
        h().swipe(500, 550, 500, 150, 33);
        rest(sv);
    }
    EXPECT_FLOAT_EQ(sv->scrollY(), sv->maxScroll());
}

TEST_F(ScrollViewTest, TheWheelAndTheKeysScroll) {
    ScrollView* sv = make(3000);
    h().scroll(500, 300, -3);  // three notches towards the user: down the page
    rest(sv);
    EXPECT_FLOAT_EQ(sv->scrollY(), 120);
    h().scroll(500, 300, 10);
    rest(sv);
    EXPECT_FLOAT_EQ(sv->scrollY(), 0);
    h().scroll(1200, 700, -3);  // outside the view
    rest(sv);
    EXPECT_FLOAT_EQ(sv->scrollY(), 0);

    ASSERT_TRUE(sv->focus());
    struct Key {
        const char* key;
        unsigned mods;
        float expected;
    };
    for (Key k : {Key{"Down", 0, 40}, Key{"PageDown", 0, 600}, Key{"Up", 0, 560}, Key{"Space", 0, 1120},
                  Key{"Space", kModShift, 560}, Key{"End", 0, 2400}, Key{"PageDown", 0, 2400}, Key{"Home", 0, 0}}) {
        h().pressKey(k.key, k.mods);
        rest(sv);
        EXPECT_FLOAT_EQ(sv->scrollY(), k.expected) << k.key;
    }
}

TEST_F(ScrollViewTest, TheIndicatorShowsWhileItMovesAndFadesAfter) {
    ScrollView* sv = make(2400);  // the window shows a quarter
    ASSERT_NE(sv->indicator(), nullptr);
    EXPECT_FLOAT_EQ(h().opacityOf("sv.indicator"), 0);
    h().scroll(500, 300, -15);
    h().step(3);
    EXPECT_GT(h().opacityOf("sv.indicator"), 0.5f);
    EXPECT_FLOAT_EQ(sv->indicator()->height(), 150);
    rest(sv);
    h().stepMs(600);
    EXPECT_FLOAT_EQ(h().opacityOf("sv.indicator"), 0);
    // Its place tells how far down the window is: at the end, at the bottom.
    sv->scrollTo(sv->maxScroll());
    Bounds b = sv->indicator()->stageBounds();
    EXPECT_NEAR(b.yMax, 10 + 600, 0.5);
    // Content that fits shows none.
    ScrollView* small = make(0);
    h().scroll(500, 300, -3);
    h().step(3);
    EXPECT_FLOAT_EQ(small->indicator()->opacity(), 0);
}

TEST_F(ScrollViewTest, ContentOutsideTheWindowTakesNoTouches) {
    ScrollView* sv = make(2000);
    int hits = 0;
    Rect* r = sv->content().addRect(500, 900, 200, 100, Color{0, 1, 0, 1});  // below the window
    r->setTouchHandler([&](DisplayObject&, const TouchEvent&) { return ++hits, true; });
    // The stage point where it would be drawn is outside the clip; nothing there.
    h().tap(510, 10 + 900);
    EXPECT_EQ(hits, 0);
    sv->scrollTo(500);
    h().tap(510, 10 + 400);
    EXPECT_EQ(hits, 2);  // began and ended
}

}  // namespace
}  // namespace hm
