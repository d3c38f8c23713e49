#pragma once
// A slider from 0 to 100, horizontal or vertical (100 at the top). Pressing the thumb grabs
// it where it is, so a touch that does not move keeps the value; pressing the track jumps
// the thumb there. Every phase reports the value. With the key focus, the arrow keys step by
// 1, Page Up / Page Down by 10, Home and End go to the ends; the wheel steps by 1 a notch.
#include <functional>
#include <string>

#include "platform/ui/controls/control.h"

namespace hm {

class Slider;

enum class Orientation { Horizontal, Vertical };

struct SliderEvent {
    TouchPhase phase;  // a key or wheel step reports Ended
    int value;
};

struct SliderOptions {
    std::string name;
    float x = 0, y = 0;       // centre
    float length = 300;       // along the slider
    float thickness = 40;     // across it: the touch area
    Orientation orientation = Orientation::Horizontal;
    int value = 50;
    float trackWidth = 8, thumbSize = 30;
    Color trackColor{0.35f, 0.35f, 0.38f, 1};
    Color fillColor{0.96f, 0.721f, 0, 1};
    Color thumbColor{0.92f, 0.92f, 0.94f, 1};
    Color thumbPressedColor{1, 1, 1, 1};
    std::function<void(Slider&, const SliderEvent&)> onChange;
};

class Slider : public Control {
public:
    static constexpr int kMin = 0, kMax = 100;

    explicit Slider(SliderOptions opts);

    int value() const { return value_; }
    // Moves the thumb without reporting (clamped to 0..100).
    void setValue(int v);
    Orientation orientation() const { return opts_.orientation; }
    // The stage point where the thumb's centre stands for value v.
    Point pointOf(int v) const;

    bool handleKey(const KeyEvent& e) override;
    bool handleWheel(const WheelEvent& e) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;
    void pressedChanged(bool pressed) override;
    bool yieldsDrags() const override { return false; }
    bool isInside(float, float) const override { return true; }  // the thumb follows anywhere

private:
    float along(float stageX, float stageY) const;  // the point's place along the travel
    float travelStart() const;
    float travelEnd() const;
    float placeOf(int v) const;
    int valueAt(float place) const;
    void layout();
    void report(TouchPhase phase);
    void stepBy(int delta);
    SliderOptions opts_;
    int value_;
    float grab_ = 0;  // finger minus thumb centre along the travel
    float wheelRest_ = 0;
    RoundedRect* track_ = nullptr;
    RoundedRect* fill_ = nullptr;
    RoundedRect* thumb_ = nullptr;
};

}  // namespace hm
