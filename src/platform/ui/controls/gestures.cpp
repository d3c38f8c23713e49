/*
 * Holds the motion arithmetic behind scrolling and swiping, with no display objects involved.
 * VelocityTracker estimates speed from recent samples and serves both other classes. Kinetic moves
 * a position through its states: press holds it, drag follows the pointer, release lets it coast
 * or settle, and advance must then be called with the current time to carry the motion on until it
 * is idle. TapSwipe collects one touch from begin to end and names the gesture.
 */
#include "platform/ui/controls/gestures.h"

#include <algorithm>
#include <cmath>

namespace hm {

// ---- VelocityTracker ----

void VelocityTracker::reset() { samples_.clear(); }

// Old samples are dropped from the front, but the newest two are kept whatever their age.
void VelocityTracker::add(float position, double timeMs) {
    samples_.push_back({position, timeMs});
    while (samples_.size() > 2 && samples_.front().t < timeMs - kWindowMs) samples_.pop_front();
}

float VelocityTracker::velocity(double nowMs) const {
    const Sample* first = nullptr;
    const Sample* last = nullptr;
    for (const Sample& s : samples_) {
        // Judged against the time of asking, so a finger that rests before it lifts yields 0.
        // Otherwise a change of 30 units in 20 ms gives 1.5 units per ms.
        if (s.t < nowMs - kWindowMs) continue;
        if (!first) first = &s;
        last = &s;
    }
    if (!first || first == last || last->t <= first->t) return 0;
    return static_cast<float>((last->p - first->p) / (last->t - first->t));
}

// ---- Kinetic ----

namespace {
// A throw past an end is braked this much harder than inside the range.
constexpr double kOutsideBrakeMs = 40;
constexpr float kSettled = 0.5f;  // units: close enough to the rest point
// Caps one step of advance, so a long pause between calls does not turn into a jump.
constexpr double kMaxStepMs = 100;
}  // namespace

Kinetic::Kinetic(KineticOptions opts) : opts_(opts) {}

void Kinetic::setRange(float lo, float hi) {
    lo_ = lo;
    // A range whose end lies below its start collapses to the start, as std::clamp needs ordered
    // bounds.
    hi_ = std::max(lo, hi);
    if (state_ == State::Idle) pos_ = std::clamp(pos_, lo_, hi_);
}

float Kinetic::restPointNear(float p) const {
    float q = std::clamp(p, lo_, hi_);
    // Snap points count from lo_. With a range of 0 to 110 and a snap of 30, 50 rests at 60, while
    // 106 rounds to 120 and is clamped to 110.
    if (opts_.snap > 0) q = std::clamp(lo_ + std::round((q - lo_) / opts_.snap) * opts_.snap, lo_, hi_);
    return q;
}

float Kinetic::restTarget() const {
    switch (state_) {
    case State::Settling: return target_;
    // A speed that decays exponentially covers speed times decay time in all: 1 unit per ms with a
    // decelerationMs of 300 ends 300 units further on, before snapping.
    case State::Coasting: return restPointNear(pos_ + v_ * static_cast<float>(opts_.decelerationMs));
    default: return pos_;
    }
}

void Kinetic::settleTo(float target) {
    target_ = target;
    v_ = 0;
    state_ = State::Settling;
}

void Kinetic::setPosition(float p) {
    pos_ = std::clamp(p, lo_, hi_);
    v_ = 0;
    state_ = State::Idle;
}

void Kinetic::animateTo(float p) { settleTo(std::clamp(p, lo_, hi_)); }

void Kinetic::scrollBy(float delta) {
    // Builds on the target still being approached, so two quick calls of 40 from rest at 0 lead to
    // 80 when the range allows it.
    float base = state_ == State::Settling ? target_ : pos_;
    settleTo(std::clamp(base + delta, lo_, hi_));
}

void Kinetic::stop() {
    if (state_ == State::Held) return;
    settleTo(restPointNear(pos_));
}

float Kinetic::resist(float raw) const {
    auto give = [&](float over) {
        float o = opts_.overscroll;
        // The pull past an end starts at half the pointer's speed and never exceeds o: with o =
        // 100, dragging 200 beyond gives about 63.
        return o > 0 ? o * (1 - std::exp(-over / (2 * o))) : 0.0f;
    };
    if (raw < lo_) return lo_ - give(lo_ - raw);
    if (raw > hi_) return hi_ + give(raw - hi_);
    return raw;
}

void Kinetic::press(float pointer, double timeMs) {
    state_ = State::Held;
    v_ = 0;
    grabPos_ = pos_;
    grabPointer_ = pointer;
    tracker_.reset();
    tracker_.add(pointer, timeMs);
    lastMs_ = timeMs;
}

void Kinetic::drag(float pointer, double timeMs) {
    if (state_ != State::Held) return;
    // The position runs against the pointer: grabbed at pointer 200 with position 50, a move to
    // 180 gives 70. The velocity in release is negated for the same reason.
    pos_ = resist(grabPos_ + (grabPointer_ - pointer));
    tracker_.add(pointer, timeMs);
}

void Kinetic::release(double timeMs, bool allowThrow) {
    if (state_ != State::Held) return;
    lastMs_ = timeMs;
    float v = allowThrow ? -tracker_.velocity(timeMs) : 0.0f;
    if (std::fabs(v) < opts_.restVelocity) {
        settleTo(restPointNear(pos_));
        return;
    }
    v_ = v;
    state_ = State::Coasting;
}

Kinetic::Step Kinetic::advance(double nowMs) {
    Step s;
    // A negative lastMs_ means no time is known yet, so that first call only records the time.
    double dt = lastMs_ < 0 ? 0 : std::min(kMaxStepMs, nowMs - lastMs_);
    lastMs_ = nowMs;
    if (dt <= 0) return s;
    const float old = pos_;
    if (state_ == State::Coasting) {
        pos_ += v_ * static_cast<float>(dt);
        double decay = std::exp(-dt / opts_.decelerationMs);
        if (pos_ < lo_ || pos_ > hi_) {
            if (!opts_.bounce) {
                pos_ = std::clamp(pos_, lo_, hi_);
                // Zeroes the speed at the end of the range, so the check below goes over to
                // settling at once.
                decay = 0;
            } else {
                decay *= std::exp(-dt / kOutsideBrakeMs);
            }
        }
        v_ *= static_cast<float>(decay);
        if (std::fabs(v_) < opts_.restVelocity) settleTo(restPointNear(pos_));
    } else if (state_ == State::Settling) {
        // The share of the remaining way depends on the elapsed time, so two steps of 10 ms cover
        // as much as one of 20 ms.
        float k = static_cast<float>(1 - std::exp(-dt / opts_.settleMs));
        pos_ += (target_ - pos_) * k;
        if (std::fabs(target_ - pos_) < kSettled) {
            // The approach alone would never quite arrive, so the last bit is jumped and stopped
            // is reported once.
            pos_ = target_;
            state_ = State::Idle;
            s.stopped = true;
        }
    }
    s.moved = pos_ != old;
    return s;
}

// ---- TapSwipe ----

const char* gestureName(Gesture g) {
    switch (g) {
    case Gesture::Tap: return "tap";
    case Gesture::SwipeLeft: return "swipeLeft";
    case Gesture::SwipeRight: return "swipeRight";
    case Gesture::SwipeUp: return "swipeUp";
    case Gesture::SwipeDown: return "swipeDown";
    case Gesture::Drag: return "drag";
    }
    return "?";
}

void TapSwipe::begin(float x, float y, double timeMs) {
    active_ = true;
    beyond_ = false;
    axis_ = Axis::None;
    x0_ = x_ = x;
    y0_ = y_ = y;
    t0_ = timeMs;
    vx_.reset();
    vy_.reset();
    vx_.add(x, timeMs);
    vy_.add(y, timeMs);
}

void TapSwipe::move(float x, float y, double timeMs) {
    if (!active_) return;
    x_ = x;
    y_ = y;
    vx_.add(x, timeMs);
    vy_.add(y, timeMs);
    if (!beyond_ && std::hypot(dx(), dy()) >= opts_.slop) {
        beyond_ = true;
        // The axis is fixed when the slop is first crossed and later moves don't change it; an
        // exact diagonal counts as vertical.
        axis_ = std::fabs(dx()) > std::fabs(dy()) ? Axis::Horizontal : Axis::Vertical;
    }
}

Gesture TapSwipe::end(float x, float y, double timeMs) {
    move(x, y, timeMs);
    active_ = false;
    // beyond_ is not cleared when the finger comes back, so a touch that strayed and returned is
    // no tap.
    if (!beyond_) return Gesture::Tap;
    const bool horizontal = axis_ == Axis::Horizontal;
    const float d = horizontal ? dx() : dy();
    const float v = horizontal ? vx_.velocity(timeMs) : vy_.velocity(timeMs);
    const bool far = std::fabs(d) >= opts_.minDistance;
    // The final speed must point the same way as the whole displacement; a flick back at the end
    // makes it a drag.
    const bool fast = opts_.minVelocity <= 0 || (std::fabs(v) >= opts_.minVelocity && v * d > 0);
    if (!far || !fast) return Gesture::Drag;
    if (horizontal) return d < 0 ? Gesture::SwipeLeft : Gesture::SwipeRight;
    return d < 0 ? Gesture::SwipeUp : Gesture::SwipeDown;
}

}  // namespace hm
