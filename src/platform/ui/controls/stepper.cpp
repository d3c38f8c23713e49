/*
 * Keeps an integer within a range and turns presses, held presses, keys and wheel turns into calls
 * to step(), which changes the value, redraws and reports. held_ names the pressed half, while
 * pressMs_ and nextRepeatMs_ are -1 when no pressed frame or no repeat is wanted. A press sets all
 * three, advance() works off the repeats, and lifting, cancelling or sliding away clears them.
 */
#include "platform/ui/controls/stepper.h"

#include <algorithm>

namespace hm {

const char* stepperKindName(StepperEvent::Kind k) {
    switch (k) {
    case StepperEvent::Kind::Increment: return "increment";
    case StepperEvent::Kind::Decrement: return "decrement";
    case StepperEvent::Kind::MinLimit: return "minLimit";
    case StepperEvent::Kind::MaxLimit: return "maxLimit";
    }
    return "?";
}

Stepper::Stepper(StepperOptions opts) : opts_(std::move(opts)) {
    // std::clamp needs its bounds in order, so swapped limits are put right first: 10 to 0 with
    // value 15 becomes 0 to 10 with value 10.
    if (opts_.maximum < opts_.minimum) std::swap(opts_.minimum, opts_.maximum);
    value_ = std::clamp(opts_.value, opts_.minimum, opts_.maximum);
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    setFocusable(true);
    Group::setSize(opts_.width, opts_.height);
    sheet_ = addSheetImage(opts_.sheet, 5, opts_.width / 2, opts_.height / 2, opts_.width, opts_.height);
    sheet_->setName(opts_.name + ".sheet");
    showFrame();
}

int Stepper::frame() const { return sheet_->frame(); }

// One frame shows both halves, so the order decides: a visible press wins over a limit, and when
// minimum equals maximum the minus half is the one shown disabled.
void Stepper::showFrame() {
    // pressMs_ is set only for a press on a half that could step.
    int f = kNormal;
    if (held_ < 0 && pressMs_ >= 0) f = kMinusPressed;
    else if (held_ > 0 && pressMs_ >= 0) f = kPlusPressed;
    else if (value_ <= opts_.minimum) f = kMinusDisabled;
    else if (value_ >= opts_.maximum) f = kPlusDisabled;
    sheet_->setFrame(f);
}

void Stepper::setValue(int v) {
    value_ = std::clamp(v, opts_.minimum, opts_.maximum);
    showFrame();
}

void Stepper::setRange(int minimum, int maximum) {
    if (maximum < minimum) std::swap(minimum, maximum);
    opts_.minimum = minimum;
    opts_.maximum = maximum;
    setValue(value_);
}

// Zero counts as a step down. At a limit the event carries the unchanged value. The frame is
// updated before the callback, so the owner sees the stepper in its new state.
void Stepper::step(int direction) {
    StepperEvent ev{StepperEvent::Kind::Increment, value_};
    if (direction > 0) {
        if (value_ >= opts_.maximum) ev.kind = StepperEvent::Kind::MaxLimit;
        else ev.value = ++value_;
    } else {
        if (value_ <= opts_.minimum) ev.kind = StepperEvent::Kind::MinLimit;
        else {
            ev.kind = StepperEvent::Kind::Decrement;
            ev.value = --value_;
        }
    }
    showFrame();
    auto cb = opts_.onPress;
    if (cb) cb(*this, ev);
}

int Stepper::halfAt(float sx, float sy) const {
    if (!DisplayObject::hitTest(sx, sy)) return 0;
    return stageToLocal({sx, sy}).x < opts_.width / 2 ? -1 : 1;
}

void Stepper::pressBegan(const TouchEvent& e) {
    held_ = halfAt(e.x, e.y);
    if (held_ == 0) return;
    // A half at its limit shows no press; it still reports the limit.
    bool atLimit = held_ < 0 ? value_ <= opts_.minimum : value_ >= opts_.maximum;
    // Set before step(), whose showFrame() reads pressMs_ and held_. The limit is also tested
    // beforehand, so the step that reaches it still shows as pressed.
    pressMs_ = atLimit ? -1 : e.timeMs;
    nextRepeatMs_ = atLimit ? -1 : e.timeMs + opts_.repeatDelayMs;
    step(held_);
}

void Stepper::pressMoved(const TouchEvent& e, bool) {
    // Sliding off the half stops it; the press does not move to the other half.
    if (held_ != 0 && halfAt(e.x, e.y) != held_) pressCancelled(e);
}

void Stepper::pressEnded(const TouchEvent&, bool) {
    held_ = 0;
    pressMs_ = nextRepeatMs_ = -1;
    showFrame();
}

void Stepper::pressCancelled(const TouchEvent& e) { pressEnded(e, false); }

void Stepper::advance(double nowMs) {
    Control::advance(nowMs);
    if (held_ == 0 || nextRepeatMs_ < 0 || nowMs < nextRepeatMs_) return;
    // Counted from this frame, not from the time that was due, so a late frame gives one step and
    // no burst. With the defaults, a press at 1000 is due again at 1500; if the frame comes at
    // 1510, the next is due at 1660.
    nextRepeatMs_ = nowMs + opts_.repeatMs;
    bool atLimit = held_ < 0 ? value_ <= opts_.minimum : value_ >= opts_.maximum;
    if (atLimit) {
        nextRepeatMs_ = -1;  // a held press stops at the limit, quietly
        return;
    }
    step(held_);
}

bool Stepper::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down) return false;
    if (keyIs(e, "Left") || keyIs(e, "Down") || keyIs(e, "Keypad -") || keyIs(e, "-")) step(-1);
    else if (keyIs(e, "Right") || keyIs(e, "Up") || keyIs(e, "Keypad +") || keyIs(e, "=") || keyIs(e, "+")) step(1);
    else return false;
    return true;
}

bool Stepper::handleWheel(const WheelEvent& e) {
    if (!enabled()) return false;
    // Fractions of a notch add up: three turns of 0.4 reach 1.2, which steps once and keeps 0.2.
    // Truncation works towards zero, so downward turns behave alike.
    wheelRest_ += e.dy;
    int steps = static_cast<int>(wheelRest_);
    wheelRest_ -= static_cast<float>(steps);
    for (int i = 0; i < std::abs(steps); ++i) step(steps > 0 ? 1 : -1);
    return true;
}

}  // namespace hm
