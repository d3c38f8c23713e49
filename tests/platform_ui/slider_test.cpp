// Sliders, horizontal and vertical, 0 to 100: the thumb, the track, the ends, keys, wheel.
#include "platform/ui/controls/slider.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

// Works a Slider with simulated touches, keys and wheel turns, then checks the value it holds and
// the changes it reports. Tests place sliders through make(), whose handler adds a phase:value
// string to the log, so a missing, extra or misordered report shows up. Touch points come from the
// slider's own pointOf(), which ties the drawn positions to the values that touches give.
class SliderTest : public ControlsTest {
protected:
    Slider* make(Orientation o, int value) {
        SliderOptions so;
        so.name = "s";
        so.x = 600;
        so.y = 400;
        so.length = 530;  // the thumb travels 500 units: 5 units a step
        so.thumbSize = 30;
        so.orientation = o;
        so.value = value;
        so.onChange = [this](Slider&, const SliderEvent& e) {
            log.push_back(std::string(phaseName(e.phase)) + ":" + std::to_string(e.value));
        };
        return view().add<Slider>(so);
    }
};

TEST_F(SliderTest, ATouchOnTheThumbThatDoesNotMoveKeepsTheValue) {
    // Off-centre on the thumb, too: it is grabbed where it is.
    for (float offset : {0.0f, 9.0f, -12.0f}) {
        log.clear();
        Slider* s = make(Orientation::Horizontal, 52);
        Point p = s->pointOf(52);
        // At 5 units a step, a thumb that re-centred under the finger would read 54 for offset 9
        // and 50 for offset -12.
        h().tap(p.x + offset, p.y);
        EXPECT_EQ(s->value(), 52) << offset;
        EXPECT_EQ(log, (std::vector<std::string>{"began:52", "ended:52"})) << offset;
        // The next pass puts a slider of the same name in the same place, so this one has to go
        // first.
        s->removeSelf();
    }
}

TEST_F(SliderTest, ATouchOnTheTrackJumpsAndADragFollowsToTheEnds) {
    Slider* s = make(Orientation::Horizontal, 50);
    Point at20 = s->pointOf(20), at0 = s->pointOf(0), at100 = s->pointOf(100);
    EXPECT_NEAR(at100.x - at0.x, 500, 0.01);
    h().tap(at20.x, at20.y);
    EXPECT_EQ(s->value(), 20);
    // Dragged far past both ends: clamped.
    h().drag({{at20.x, at20.y}, {at20.x - 400, at20.y + 80}});
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(log.back(), "ended:0");
    Point t = s->pointOf(0);
    // 250 units at 5 a step is 50; the last point would be 400 and is held at 100.
    h().drag({{t.x, t.y}, {t.x + 250, t.y}, {t.x + 2000, t.y}});
    EXPECT_EQ(s->value(), 100);
    // Stops the test here if the log is too short, since end() - 4 would then point before its
    // start.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"began:0", "moved:50", "moved:100", "ended:100"}));
}

TEST_F(SliderTest, AVerticalSliderHasItsTopAt100) {
    Slider* s = make(Orientation::Vertical, 0);
    Point top = s->pointOf(100), bottom = s->pointOf(0);
    EXPECT_LT(top.y, bottom.y);
    EXPECT_FLOAT_EQ(top.x, bottom.x);
    // Five units above the point for 100 would be 101, so this also checks the clamp.
    h().tap(top.x, top.y - 5);
    EXPECT_EQ(s->value(), 100);
    Point mid = s->pointOf(40);
    h().tap(mid.x, mid.y);
    EXPECT_EQ(s->value(), 40);
    EXPECT_FLOAT_EQ(centre("s.thumb").y, mid.y);
}

TEST_F(SliderTest, KeysAndTheWheelStep) {
    Slider* s = make(Orientation::Horizontal, 50);
    ASSERT_TRUE(s->focus());
    struct Step {
        const char* key;
        int expected;
    };
    // Each row starts from the value the row before it left. Arrows step by 1 and page keys by 10,
    // and an arrow at an end leaves the value there.
    for (Step k : {Step{"Right", 51}, Step{"Up", 52}, Step{"Left", 51}, Step{"PageUp", 61}, Step{"PageDown", 51},
                   Step{"End", 100}, Step{"Right", 100}, Step{"Home", 0}, Step{"Down", 0}}) {
        h().pressKey(k.key);
        EXPECT_EQ(s->value(), k.expected) << k.key;
    }
    EXPECT_EQ(log.back(), "ended:0");
    Point p = s->pointOf(0);
    h().scroll(p.x, p.y, 3);
    EXPECT_EQ(s->value(), 3);
    h().scroll(p.x, p.y, 0.5f);
    h().scroll(p.x, p.y, 0.5f);  // two half notches make one step
    EXPECT_EQ(s->value(), 4);
    // 4 - 10 falls below the range and stops at 0.
    h().scroll(p.x, p.y, -10);
    EXPECT_EQ(s->value(), 0);
}

TEST_F(SliderTest, SetValueIsQuietAndClamped) {
    Slider* s = make(Orientation::Horizontal, 50);
    s->setValue(140);
    EXPECT_EQ(s->value(), 100);
    s->setValue(-3);
    EXPECT_EQ(s->value(), 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace hm
