// The stepper drawn from its five-frame sheet: steps, limits, holding, keys and the wheel.
#include "platform/ui/controls/stepper.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

// Presses, holds, keys and wheel turns are played into a Stepper, and its value, its sheet frame
// and its reports are compared with what is expected. make() logs each report as kind:value, and
// reaching past a limit is a report of its own, so the log also shows attempts that change
// nothing. Touch and lift are sent apart where the pressed frame or the repeat timing matters.
class StepperTest : public ControlsTest {
protected:
    Stepper* make(int min, int max, int value) {
        StepperOptions o;
        o.name = "st";
        o.x = 600;
        o.y = 400;
        o.minimum = min;
        o.maximum = max;
        o.value = value;
        o.onPress = [this](Stepper&, const StepperEvent& e) {
            log.push_back(std::string(stepperKindName(e.kind)) + ":" + std::to_string(e.value));
        };
        return view().add<Stepper>(o);
    }
    // The frame is 100 wide and centred on x = 600, so the middle of each half lies 25 units to
    // either side.
    const Point minus{575, 400}, plus{625, 400};
};

TEST_F(StepperTest, DrawsFromTheFiveFrameSheet) {
    Stepper* s = make(0, 48, 10);
    auto* sheet = dynamic_cast<Image*>(h().find("st.sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->file(), "images/widget-stepper.png");
    EXPECT_EQ(sheet->frameCount(), 5);
    EXPECT_FLOAT_EQ(sheet->width(), 100) << "one frame of the 500-unit sheet";
    EXPECT_EQ(s->frame(), Stepper::kNormal);
}

TEST_F(StepperTest, EachHalfStepsOnceAndReportsTheLimits) {
    Stepper* s = make(0, 2, 1);
    // The step happens on the touch, not on the lift, so the value is already 2 while the finger
    // is down.
    h().touch(plus.x, plus.y, TouchPhase::Began);
    h().step();
    EXPECT_EQ(s->value(), 2);
    EXPECT_EQ(s->frame(), Stepper::kPlusPressed);
    h().touch(plus.x, plus.y, TouchPhase::Ended);
    h().step();
    EXPECT_EQ(s->frame(), Stepper::kPlusDisabled);
    h().tap(plus.x, plus.y);  // at the top
    EXPECT_EQ(s->value(), 2);
    EXPECT_EQ(s->frame(), Stepper::kPlusDisabled) << "a half at its limit shows no press";
    h().tap(minus.x, minus.y);
    h().tap(minus.x, minus.y);
    // From 2 the first two taps reach 0; this third one can only report the limit.
    h().tap(minus.x, minus.y);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(s->frame(), Stepper::kMinusDisabled);
    EXPECT_EQ(log, (std::vector<std::string>{"increment:2", "maxLimit:2", "decrement:1", "decrement:0", "minLimit:0"}));
}

TEST_F(StepperTest, HeldItRepeatsUntilTheLimitAndSlidingOffStopsIt) {
    Stepper* s = make(0, 48, 0);
    h().touch(plus.x, plus.y, TouchPhase::Began);
    h().stepMs(480);
    EXPECT_EQ(s->value(), 1) << "no repeat before the delay";
    // About 980 ms have passed. Repeats near 500, 650, 800 and 950 ms would give 5, and 4 if the
    // first comes one interval later, hence the two bounds.
    h().stepMs(500);  // repeats every 150 ms after the first 500
    EXPECT_GE(s->value(), 4);
    EXPECT_LE(s->value(), 5);
    int v = s->value();
    h().touch(plus.x + 300, plus.y, TouchPhase::Moved);  // off the stepper
    h().stepMs(600);
    EXPECT_EQ(s->value(), v);
    EXPECT_EQ(s->frame(), Stepper::kNormal);
    h().touch(plus.x + 300, plus.y, TouchPhase::Ended);
    h().step();

    s->setValue(46);
    h().touch(plus.x, plus.y, TouchPhase::Began);
    // The touch makes 47 and the first repeat 48; the hold goes on well past that without adding a
    // maxLimit line.
    h().stepMs(1500);
    h().touch(plus.x, plus.y, TouchPhase::Ended);
    h().step();
    EXPECT_EQ(s->value(), 48);
    EXPECT_EQ(log.back(), "increment:48") << "holding stops quietly at the limit";
}

TEST_F(StepperTest, KeysAndTheWheelStep) {
    Stepper* s = make(1, 5, 3);
    ASSERT_TRUE(s->focus());
    h().pressKey("Right");
    h().pressKey("Up");
    EXPECT_EQ(s->value(), 5);
    h().pressKey("Up");
    EXPECT_EQ(log.back(), "maxLimit:5");
    h().pressKey("Left");
    h().pressKey("Down");
    EXPECT_EQ(s->value(), 3);
    h().scroll(600, 400, 1);
    EXPECT_EQ(s->value(), 4);
    // Five notches down from 4 would pass the minimum, so the value stops at 1 and the limit is
    // reported.
    h().scroll(600, 400, -5);
    EXPECT_EQ(s->value(), 1);
    EXPECT_EQ(log.back(), "minLimit:1");
}

TEST_F(StepperTest, ValuesAndRangesAreKeptInOrder) {
    // The ends are swapped to 1 and 5, and the value 9 is then brought down to 5.
    Stepper* s = make(5, 1, 9);  // given the wrong way round
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 5);
    EXPECT_EQ(s->value(), 5);
    s->setRange(1, 11);
    s->setValue(11);
    EXPECT_EQ(s->frame(), Stepper::kPlusDisabled);
    // A range of one value pulls 11 down to 3 and puts both halves at their limit. Neither this
    // nor setValue() adds to the log.
    s->setRange(3, 3);
    EXPECT_EQ(s->value(), 3);
    h().tap(plus.x, plus.y);
    h().tap(minus.x, minus.y);
    EXPECT_EQ(log, (std::vector<std::string>{"maxLimit:3", "minLimit:3"}));
}

}  // namespace
}  // namespace hm
