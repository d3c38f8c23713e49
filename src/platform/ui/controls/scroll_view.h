#pragma once
// A vertical scroll view: a clipped window onto a content group that scrolls by drag (with
// inertia and a rubber band at the ends), by the mouse wheel and, with the key focus, by the
// arrow keys, Page Up / Page Down, Space and Home / End. The scrollable height is the larger
// of the initial scroll height and the content's own extent, so it grows with its content.
// A thin indicator shows where the window is while it moves. A drag that begins on a button
// inside it scrolls once it turns vertical (the button is let go).
#include <functional>
#include <string>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/gestures.h"

namespace hm {

class ScrollView;

struct ScrollViewOptions {
    std::string name;
    float left = 0, top = 0;        // the window's top-left corner
    float width = 300, height = 300;
    float scrollHeight = 0;         // initial height of the content
    Color background{0, 0, 0, 0};   // transparent by default
    bool showIndicator = true;
    float lineStep = 40;            // units per wheel notch and arrow key
    // The scroll position changed.
    std::function<void(ScrollView&)> onScroll;
};

class ScrollView : public Control, public DragTaker {
public:
    explicit ScrollView(ScrollViewOptions opts);

    // The scrolled objects go here, in content coordinates (0, 0 = the content's top left).
    Group& content() { return *content_; }
    float viewWidth() const { return opts_.width; }
    float viewHeight() const { return opts_.height; }

    // How far the content is scrolled: 0 at the top, maxScroll() at the bottom.
    float scrollY() const { return kinetic_.position(); }
    float maxScroll() const;
    float contentHeight() const;
    void setScrollHeight(float h);
    void scrollTo(float y, bool animate = false);
    void scrollBy(float dy);  // glides
    bool scrolling() const { return kinetic_.moving() || kinetic_.held(); }
    // The indicator (named name + ".indicator"); nullptr when turned off.
    RoundedRect* indicator() const { return indicator_; }

    void advance(double nowMs) override;
    bool handleKey(const KeyEvent& e) override;
    bool handleWheel(const WheelEvent& e) override;

    // DragTaker: vertical drags.
    bool takesDrag(float dx, float dy) const override;
    void takeOverTouch(const TouchEvent& e) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;
    bool yieldsDrags() const override { return false; }
    bool isInside(float, float) const override { return true; }

    // The content's own extent (default: the bottom of its objects).
    virtual float measureContent() const;
    // The scroll position changed (after the content moved).
    virtual void scrolled() {}
    // Re-measures the content and the range now.
    void refreshRange();
    // The point in the window's own frame.
    float windowY(const TouchEvent& e) const { return stageToLocal({e.x, e.y}).y; }
    Kinetic& kinetic() { return kinetic_; }

private:
    void place();
    void showIndicator(bool active);
    ScrollViewOptions opts_;
    Rect* background_ = nullptr;
    Group* content_ = nullptr;
    RoundedRect* indicator_ = nullptr;
    Kinetic kinetic_;
    float contentHeight_ = 0;
    bool indicatorShown_ = false;
    float shownY_ = -1;
};

}  // namespace hm
