/*
 * Turns the raw touch phases into press hooks for subclasses. onTouch takes the touch focus at the
 * start, keeps tracking_ until the touch ends, and updates pressed_ before it calls a hook. A move
 * may instead pass the touch to an enclosing scroller through handOverDrag, and the scroller can
 * continue it with adoptTouch.
 */
#include "platform/ui/controls/control.h"

#include <cmath>

namespace hm {

Control::Control() {
    setAnchor(0.5f, 0.5f);
    setTouchHandler([this](DisplayObject&, const TouchEvent& e) { return onTouch(e); });
}

Control::~Control() = default;

void Control::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // Only the pressed look is dropped; tracking_ stays set, so the rest of the touch is still
    // consumed.
    if (!on) setPressed(false);
    enabledChanged(on);
}

bool Control::hasKeyFocus() const {
    const Display* d = display();
    return d && d->keyFocus() == this;
}

bool Control::focus() {
    Display* d = display();
    if (!d) return false;
    d->setKeyFocus(this);
    return true;
}

void Control::blur() {
    if (hasKeyFocus()) display()->setKeyFocus(nullptr);
}

void Control::keyFocusChanged(bool focused) {
    // Repeated notices of the same state are filtered out, so focusChanged runs only on a real
    // flip.
    if (focused == focused_) return;
    focused_ = focused;
    focusChanged(focused);
}

void Control::setPressed(bool p) {
    if (p == pressed_) return;
    pressed_ = p;
    pressedChanged(p);
}

void Control::cancelPress(double nowMs) {
    if (!tracking_) return;
    // Cleared before the hook runs, so a second cancelPress does nothing and later phases of this
    // touch are ignored.
    tracking_ = false;
    setPressed(false);
    TouchEvent e;
    e.phase = TouchPhase::Cancelled;
    e.timeMs = nowMs;
    if (enabled_) pressCancelled(e);
}

void Control::adoptTouch() {
    tracking_ = true;
    if (Display* d = display()) d->setFocus(this);
}

DragTaker* enclosingDragTaker(const DisplayObject& o) {
    for (Group* p = o.parent(); p; p = p->parent())
        if (auto* t = dynamic_cast<DragTaker*>(p)) return t;
    return nullptr;
}

bool Control::handOverDrag(const TouchEvent& e) {
    float dx = e.x - e.xStart, dy = e.y - e.yStart;
    // A drag of (5, 6) is about 7.8 long and stays a tap; (6, 6) is about 8.5 and may go to the
    // scroller.
    if (std::hypot(dx, dy) < kTapSlop) return false;
    DragTaker* taker = enclosingDragTaker(*this);
    if (!taker || !taker->takesDrag(dx, dy)) return false;
    tracking_ = false;
    setPressed(false);
    TouchEvent c = e;
    c.phase = TouchPhase::Cancelled;
    auto self = weak_from_this();
    pressCancelled(c);
    // The hook may have destroyed this control; true still marks the move as consumed, and the
    // scroller is not given the touch.
    if (self.expired()) return true;
    taker->takeOverTouch(e);
    return true;
}

bool Control::onTouch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::Began:
        if (Display* d = display()) {
            // Taken even when disabled, so that the later phases come here and are swallowed.
            d->setFocus(this);
            if (focusable_ && enabled_) d->setKeyFocus(this);
        }
        tracking_ = true;
        if (!enabled_) return true;
        setPressed(isInside(e.x, e.y));
        pressBegan(e);
        return true;
    case TouchPhase::Moved: {
        if (!tracking_) return false;  // a touch that began elsewhere only passes over
        if (!enabled_) return true;
        if (yieldsDrags() && handOverDrag(e)) return true;
        bool inside = isInside(e.x, e.y);
        setPressed(inside);
        pressMoved(e, inside);
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (!tracking_) return false;
        tracking_ = false;
        if (!enabled_) return true;
        // A cancelled touch never counts as inside, wherever the finger was.
        bool inside = e.phase == TouchPhase::Ended && isInside(e.x, e.y);
        setPressed(false);
        if (e.phase == TouchPhase::Ended)
            pressEnded(e, inside);
        else
            pressCancelled(e);
        return true;
    }
    }
    return true;
}

}  // namespace hm
