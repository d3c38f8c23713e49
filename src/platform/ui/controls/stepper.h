#pragma once
// A stepper: a "-" and a "+" half drawn from a five-frame sheet (normal, minus disabled, plus
// disabled, minus pressed, plus pressed). A press on a half steps once at once and, held,
// again and again; at a limit the press reports the limit instead and the value stays. With
// the key focus Left/Down and Right/Up step; the wheel steps one a notch.
#include <functional>
#include <string>

#include "platform/ui/controls/control.h"

namespace hm {

class Stepper;

struct StepperEvent {
    enum class Kind { Increment, Decrement, MinLimit, MaxLimit } kind;
    int value;  // after the step
};
const char* stepperKindName(StepperEvent::Kind k);  // "increment", "decrement", "minLimit", "maxLimit"

struct StepperOptions {
    std::string name;
    float x = 0, y = 0;               // centre
    float width = 100, height = 40;
    std::string sheet = "images/widget-stepper.png";
    int minimum = 0, maximum = 10, value = 0;
    double repeatDelayMs = 500;       // held: the first repeat comes after this
    double repeatMs = 150;            // and the next ones this often
    std::function<void(Stepper&, const StepperEvent&)> onPress;
};

class Stepper : public Control {
public:
    // Frames of the sheet, 1-based.
    enum Frame { kNormal = 1, kMinusDisabled, kPlusDisabled, kMinusPressed, kPlusPressed };

    explicit Stepper(StepperOptions opts);

    int value() const { return value_; }
    int minimum() const { return opts_.minimum; }
    int maximum() const { return opts_.maximum; }
    // Sets the value (clamped) without reporting.
    void setValue(int v);
    void setRange(int minimum, int maximum);
    int frame() const;  // the frame shown
    // Steps as a press on a half does: +1 or -1 (reports).
    void step(int direction);

    bool handleKey(const KeyEvent& e) override;
    bool handleWheel(const WheelEvent& e) override;
    void advance(double nowMs) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;

private:
    int halfAt(float stageX, float stageY) const;  // -1 minus, +1 plus, 0 off the stepper
    void showFrame();
    StepperOptions opts_;
    int value_;
    int held_ = 0;  // the half being pressed (-1, +1) or 0
    double nextRepeatMs_ = -1;
    double pressMs_ = -1;
    float wheelRest_ = 0;
    Image* sheet_ = nullptr;
};

}  // namespace hm
