#pragma once
// The base of every control: a Group with its own box that tracks the one touch on it (press,
// slide off and back, lift, cancel), an enabled flag and the key focus.
//
// A press that begins on a control belongs to it until the finger lifts, wherever the finger
// goes (the control takes the display's touch focus). Subclasses override the press hooks;
// the base keeps `pressed()` (the finger is down and on the control) up to date and tells
// them when it flips.
//
// A disabled control still consumes its touches (nothing beneath hears them) but does nothing.
#include <memory>

#include "platform/ui/display.h"

namespace hm {

// Scrolling containers (scroll view, table) take over a touch that a control inside them
// began once it turns into a drag along their axis, as a phone's scroller does.
class DragTaker {
public:
    virtual ~DragTaker() = default;
    // True when a drag by (dx, dy) from the touch's start should scroll this container.
    virtual bool takesDrag(float dx, float dy) const = 0;
    // Takes the rest of the touch; e is the move that crossed the threshold.
    virtual void takeOverTouch(const TouchEvent& e) = 0;
};

class Control : public Group {
public:
    // Distance in units a finger may wander and still tap.
    static constexpr float kTapSlop = 8;

    Control();
    ~Control() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // The finger is down and on the control.
    bool pressed() const { return pressed_; }
    // A touch that began on the control is still down (on it or not).
    bool tracking() const { return tracking_; }

    // Key focus. A focusable control takes it when pressed; keys and typed text then reach it
    // first. focus() takes it now (false when not on a stage); blur() gives it up.
    bool focusable() const { return focusable_; }
    void setFocusable(bool f) { focusable_ = f; }
    bool hasKeyFocus() const;
    bool focus();
    void blur();
    void keyFocusChanged(bool focused) override;

protected:
    // Press hooks; `inside` says whether the point is on the control. They run only while
    // enabled. The control may be removed inside any of them.
    virtual void pressBegan(const TouchEvent& e) {}
    virtual void pressMoved(const TouchEvent& e, bool inside) {}
    virtual void pressEnded(const TouchEvent& e, bool inside) {}
    virtual void pressCancelled(const TouchEvent& e) {}
    // The pressed look flips.
    virtual void pressedChanged(bool pressed) {}
    virtual void enabledChanged(bool enabled) {}
    virtual void focusChanged(bool focused) {}
    // Whether a drag that starts here may become a drag of a scrolling container around it
    // (buttons and check boxes yes; sliders, wheels and fields keep their drags).
    virtual bool yieldsDrags() const { return true; }
    // Whether the stage point counts as on the control (default: its box).
    virtual bool isInside(float stageX, float stageY) const { return DisplayObject::hitTest(stageX, stageY); }

    // Ends the press as cancelled (pressCancelled runs) without waiting for the finger.
    void cancelPress(double nowMs);
    // Takes over the touch that is down now (a drag taker does when a control inside it
    // hands over): the rest of its phases come here as if the press had begun here.
    void adoptTouch();

private:
    bool onTouch(const TouchEvent& e);
    void setPressed(bool p);
    bool handOverDrag(const TouchEvent& e);
    bool enabled_ = true, pressed_ = false, tracking_ = false, focusable_ = false, focused_ = false;
};

// The nearest enclosing drag taker of an object, or nullptr.
DragTaker* enclosingDragTaker(const DisplayObject& o);

}  // namespace hm
