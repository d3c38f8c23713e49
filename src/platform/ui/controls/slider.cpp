/*
 * Maps a whole value from kMin to kMax to a place along the thumb's travel and back, and draws
 * thumb and fill from it. A touch becomes a place through along, is corrected by grab_ and rounded
 * by valueAt, while keys and the wheel add steps to the value. setValue is silent; the input
 * handlers call report after it, so onChange also comes when the value stayed the same.
 */
#include "platform/ui/controls/slider.h"

#include <algorithm>
#include <cmath>

namespace hm {

Slider::Slider(SliderOptions opts) : opts_(std::move(opts)), value_(std::clamp(opts_.value, kMin, kMax)) {
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    setFocusable(true);
    const bool h = opts_.orientation == Orientation::Horizontal;
    const float w = h ? opts_.length : opts_.thickness, ht = h ? opts_.thickness : opts_.length;
    Group::setSize(w, ht);
    const float tw = opts_.trackWidth;
    // The track reaches half its width past the thumb centre's end places: for length 300, thumb
    // 30 and width 8 it is 278 long, from 11 to 289.
    track_ = addRoundedRect(w / 2, ht / 2, h ? w - opts_.thumbSize + tw : tw, h ? tw : ht - opts_.thumbSize + tw, tw / 2,
                            opts_.trackColor);
    track_->setName(opts_.name + ".track");
    fill_ = addRoundedRect(0, 0, tw, tw, tw / 2, opts_.fillColor);
    fill_->setName(opts_.name + ".fill");
    thumb_ = addRoundedRect(0, 0, opts_.thumbSize, opts_.thumbSize, opts_.thumbSize / 2, opts_.thumbColor);
    thumb_->setStroke(Color{0.2f, 0.2f, 0.22f, 1}, 2);
    thumb_->setName(opts_.name + ".thumb");
    layout();
}

// The travel is that of the thumb's centre, kept half a thumb from both ends: 15 to 285 for length
// 300 and thumb 30.
float Slider::travelStart() const { return opts_.thumbSize / 2; }
float Slider::travelEnd() const { return opts_.length - opts_.thumbSize / 2; }

// Place along the travel in local units, growing with the value (upwards when vertical).
float Slider::placeOf(int v) const {
    // The float factor comes before the division, so no fraction is lost: value 50 gives 15 + 270
    // * 0.5 = 150.
    return travelStart() + (travelEnd() - travelStart()) * static_cast<float>(v - kMin) / (kMax - kMin);
}

int Slider::valueAt(float place) const {
    float span = travelEnd() - travelStart();
    // With a thumb as long as the slider there is no travel to divide by, so the value stays.
    if (span <= 0) return value_;
    float f = (place - travelStart()) / span;
    // On a travel of 15 to 285, place 100 gives 85 / 270 = 0.315, so 31. Places past the ends give
    // the end values.
    return std::clamp(static_cast<int>(std::lround(f * (kMax - kMin))) + kMin, kMin, kMax);
}

float Slider::along(float sx, float sy) const {
    Point l = stageToLocal({sx, sy});
    // Local y grows downwards, so a vertical slider measures from the bottom; pointOf mirrors it
    // the same way.
    return opts_.orientation == Orientation::Horizontal ? l.x : opts_.length - l.y;
}

Point Slider::pointOf(int v) const {
    float p = placeOf(std::clamp(v, kMin, kMax));
    float across = opts_.thickness / 2;
    return localToStage(opts_.orientation == Orientation::Horizontal ? Point{p, across} : Point{across, opts_.length - p});
}

void Slider::layout() {
    const bool h = opts_.orientation == Orientation::Horizontal;
    const float p = placeOf(value_), across = opts_.thickness / 2, tw = opts_.trackWidth;
    const float start = travelStart() - tw / 2;
    // At least one track width, so at value 0 the fill is still a round dot. At place 150 with
    // start 11 it is 139 long.
    const float len = std::max(tw, p - start);
    if (h) {
        thumb_->setPosition(p, across);
        fill_->setSize(len, tw);
        fill_->setPosition(start + len / 2, across);
    } else {
        thumb_->setPosition(across, opts_.length - p);
        fill_->setSize(tw, len);
        fill_->setPosition(across, opts_.length - (start + len / 2));
    }
}

void Slider::setValue(int v) {
    v = std::clamp(v, kMin, kMax);
    if (v == value_) return;
    value_ = v;
    layout();
}

void Slider::report(TouchPhase phase) {
    auto cb = opts_.onChange;
    if (cb) cb(*this, SliderEvent{phase, value_});
}

void Slider::pressBegan(const TouchEvent& e) {
    float a = along(e.x, e.y);
    float thumb = placeOf(value_);
    // On the thumb: hold it where it is; on the track: the thumb jumps under the finger.
    grab_ = std::fabs(a - thumb) <= opts_.thumbSize / 2 ? a - thumb : 0;
    // With the thumb at 150 and the finger at 157, grab_ is 7 and the value stays; the later moves
    // subtract the same 7.
    setValue(valueAt(a - grab_));
    report(TouchPhase::Began);
}

void Slider::pressMoved(const TouchEvent& e, bool) {
    setValue(valueAt(along(e.x, e.y) - grab_));
    report(TouchPhase::Moved);
}

void Slider::pressEnded(const TouchEvent& e, bool) {
    setValue(valueAt(along(e.x, e.y) - grab_));
    report(TouchPhase::Ended);
}

// The value reached so far is kept, not put back to the one before the press.
void Slider::pressCancelled(const TouchEvent&) { report(TouchPhase::Cancelled); }

void Slider::pressedChanged(bool p) { thumb_->setFill(p ? opts_.thumbPressedColor : opts_.thumbColor); }

void Slider::stepBy(int delta) {
    setValue(value_ + delta);
    report(TouchPhase::Ended);
}

bool Slider::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down) return false;
    // Each key becomes a difference for stepBy; setValue clamps the sum, so a step at an end keeps
    // the value but still reports Ended.
    if (keyIs(e, "Left") || keyIs(e, "Down")) stepBy(-1);
    else if (keyIs(e, "Right") || keyIs(e, "Up")) stepBy(1);
    else if (keyIs(e, "PageDown")) stepBy(-10);
    else if (keyIs(e, "PageUp")) stepBy(10);
    else if (keyIs(e, "Home")) stepBy(kMin - value_);
    else if (keyIs(e, "End")) stepBy(kMax - value_);
    else return false;
    return true;
}

bool Slider::handleWheel(const WheelEvent& e) {
    if (!enabled()) return false;
    // A horizontal wheel moves a horizontal slider the way it points.
    float d = opts_.orientation == Orientation::Horizontal && e.dx != 0 ? e.dx : e.dy;
    wheelRest_ += d;
    // Only whole steps are taken and the fraction waits in wheelRest_: three events of 0.4 make
    // one step and leave 0.2. An event too small for a step is still consumed.
    int steps = static_cast<int>(wheelRest_);
    if (steps == 0) return true;
    wheelRest_ -= static_cast<float>(steps);
    stepBy(steps);
    return true;
}

}  // namespace hm
