/*
 * Scrolls a content group behind a clipped window by turning a Kinetic's position into the group's
 * y. Touches, keys and the wheel feed the motion, advance carries it on, and place passes a
 * changed position to the content, the indicator, scrolled() and onScroll. refreshRange measures
 * the content again when a touch begins, before a scroll call and in every advance, so added
 * objects extend the range by themselves.
 */
#include "platform/ui/controls/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace hm {

namespace {
constexpr float kIndicatorWidth = 5, kIndicatorMin = 24, kIndicatorOpacity = 0.6f;
constexpr double kIndicatorFadeMs = 500;

KineticOptions pageMotion(float height) {
    KineticOptions k;
    // A third of the window, at most 120: a height of 300 gives 100, 600 gives 120.
    k.overscroll = std::min(120.0f, height / 3);  // the rubber band at either end
    return k;
}
}  // namespace

ScrollView::ScrollView(ScrollViewOptions opts) : opts_(std::move(opts)), kinetic_(pageMotion(opts_.height)) {
    setName(opts_.name);
    setAnchor(0, 0);
    setPosition(opts_.left, opts_.top);
    setFocusable(true);
    Group::setSize(opts_.width, opts_.height);
    setClipsChildren(true);
    background_ = addRect(opts_.width / 2, opts_.height / 2, opts_.width, opts_.height, opts_.background);
    background_->setName(opts_.name + ".background");
    content_ = addGroup();
    content_->setName(opts_.name + ".content");
    if (opts_.showIndicator) {
        indicator_ = addRoundedRect(opts_.width - kIndicatorWidth, 0, kIndicatorWidth, kIndicatorMin,
                                    kIndicatorWidth / 2, Color{0.5f, 0.5f, 0.5f, 1});
        indicator_->setName(opts_.name + ".indicator");
        indicator_->setOpacity(0);
    }
    contentHeight_ = opts_.scrollHeight;
    // shownY_ starts at -1, so place() does its full work here even at position 0. During
    // construction, measureContent and scrolled resolve to this class's versions, not a
    // subclass's.
    refreshRange();
}

// Converting the stage bounds back into the content's own frame cancels the scroll offset, so the
// height does not depend on the position.
float ScrollView::measureContent() const {
    if (content_->numChildren() == 0) return 0;
    Bounds b = content_->stageBounds();
    return content_->stageToLocal({b.xMax, b.yMax}).y;
}

float ScrollView::contentHeight() const { return contentHeight_; }

float ScrollView::maxScroll() const { return std::max(0.0f, contentHeight_ - opts_.height); }

void ScrollView::refreshRange() {
    contentHeight_ = std::max(opts_.scrollHeight, measureContent());
    kinetic_.setRange(0, maxScroll());
    place();
}

void ScrollView::setScrollHeight(float h) {
    opts_.scrollHeight = std::max(0.0f, h);
    refreshRange();
}

void ScrollView::place() {
    const float y = kinetic_.position();
    if (y == shownY_) return;
    // Set before the callbacks, so a place() they cause returns at once unless the position has
    // changed again.
    shownY_ = y;
    content_->setY(-y);
    if (indicator_) {
        const float h = opts_.height, total = std::max(contentHeight_, h);
        // The length shows the share of content in view: a window of 300 on 1200 gives 75.
        // Halfway, at y = 450, the centre is 37.5 + 0.5 * 225 = 150. Clamping t keeps the
        // indicator from following the rubber band.
        const float len = std::max(kIndicatorMin, h * h / total);
        const float span = std::max(1.0f, total - h);
        const float t = std::clamp(y / span, 0.0f, 1.0f);
        indicator_->setSize(kIndicatorWidth, len);
        indicator_->setPosition(opts_.width - kIndicatorWidth, len / 2 + t * (h - len));
    }
    scrolled();
    auto cb = opts_.onScroll;
    if (cb) cb(*this);
}

void ScrollView::scrollTo(float y, bool animate) {
    // Comes first because the target is clamped to the range, which must include content added
    // since the last frame.
    refreshRange();
    if (animate)
        kinetic_.animateTo(y);
    else
        kinetic_.setPosition(y);
    place();
}

void ScrollView::scrollBy(float dy) {
    refreshRange();
    kinetic_.scrollBy(dy);
}

void ScrollView::showIndicator(bool active) {
    if (!indicator_) return;
    const bool worth = contentHeight_ > opts_.height;
    // advance calls this every frame; indicatorShown_ lets each fade start only once.
    if (active && worth && !indicatorShown_) {
        indicator_->cancelFade();
        indicator_->setOpacity(kIndicatorOpacity);
        indicatorShown_ = true;
    } else if ((!active || !worth) && indicatorShown_) {
        indicator_->fadeTo(0, kIndicatorFadeMs);
        indicatorShown_ = false;
    }
}

void ScrollView::advance(double nowMs) {
    Control::advance(nowMs);
    refreshRange();
    if (kinetic_.moving()) noteMotion();
    kinetic_.advance(nowMs);
    place();
    showIndicator(scrolling());
}

void ScrollView::pressBegan(const TouchEvent& e) {
    refreshRange();
    kinetic_.press(windowY(e), e.timeMs);
    showIndicator(true);
}

void ScrollView::pressMoved(const TouchEvent& e, bool) {
    kinetic_.drag(windowY(e), e.timeMs);
    place();
}

void ScrollView::pressEnded(const TouchEvent& e, bool) {
    kinetic_.drag(windowY(e), e.timeMs);
    kinetic_.release(e.timeMs);
    place();
}

void ScrollView::pressCancelled(const TouchEvent& e) { kinetic_.release(e.timeMs, false); }

// An exact diagonal is not taken.
bool ScrollView::takesDrag(float dx, float dy) const { return std::fabs(dy) > std::fabs(dx); }

void ScrollView::takeOverTouch(const TouchEvent& e) {
    if (!enabled()) return;
    adoptTouch();
    refreshRange();
    // Pressing at the touch's start and then dragging to the present point makes up for the
    // distance already covered.
    kinetic_.press(stageToLocal({e.xStart, e.yStart}).y, e.timeMs);
    kinetic_.drag(windowY(e), e.timeMs);
    place();
    showIndicator(true);
}

bool ScrollView::handleWheel(const WheelEvent& e) {
    // While a finger holds the content, the notch is consumed without scrolling.
    if (!enabled() || kinetic_.held()) return enabled();
    // Wheel up (away from the user) shows what is above.
    scrollBy(-e.dy * opts_.lineStep);
    return true;
}

bool ScrollView::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down) return false;
    // A page keeps one line step of the old view: 300 - 40 = 260.
    const float page = std::max(opts_.lineStep, opts_.height - opts_.lineStep);
    if (keyIs(e, "Up")) scrollBy(-opts_.lineStep);
    else if (keyIs(e, "Down")) scrollBy(opts_.lineStep);
    else if (keyIs(e, "PageUp")) scrollBy(-page);
    else if (keyIs(e, "PageDown")) scrollBy(page);
    else if (keyIs(e, "Space")) scrollBy((e.mods & kModShift) ? -page : page);
    else if (keyIs(e, "Home")) scrollTo(0, true);
    else if (keyIs(e, "End")) scrollTo(maxScroll(), true);
    else return false;
    return true;
}

}  // namespace hm
