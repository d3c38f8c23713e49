/*
 * Turns a column of text rows by a Kinetic whose position is the distance scrolled, so row i
 * (counted from 1) rests at (i - 1) * rowHeight. Touches, keys and wheel notches steer that
 * motion. The per-frame advance carries it on, lays the rows out again and, once it stops,
 * compares the middle row with restIndex_ to decide whether to call onChange. The selected row is
 * not stored but read from the position, so it changes while the wheel is still turning.
 */
#include "platform/ui/controls/picker_wheel.h"

#include <algorithm>
#include <cmath>

namespace hm {

namespace {
KineticOptions wheelMotion(float rowHeight) {
    KineticOptions k;  // a throw's speed halves about every 225 ms
    k.overscroll = rowHeight * 0.6f;  // a little give past either end while dragging
    k.bounce = false;                 // a throw stops at the ends
    k.snap = rowHeight;
    return k;
}
}  // namespace

// opts_ is declared before kinetic_ and so is filled first; rowHeight must come from the member
// because the parameter has been moved from by then.
PickerWheel::PickerWheel(PickerOptions opts) : opts_(std::move(opts)), kinetic_(wheelMotion(opts_.rowHeight)) {
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    setFocusable(true);
    Group::setSize(opts_.width, opts_.height);
    setClipsChildren(true);
    column_ = addRect(opts_.width / 2, opts_.height / 2, opts_.width, opts_.height, opts_.columnColor);
    column_->setName(opts_.name + ".column");
    rows_ = addGroup();
    // The two lines stand half a row either side of the middle: at 57 and 93 for a height of 150
    // and rows of 36.
    float mid = opts_.height / 2, half = opts_.rowHeight / 2;
    Color lineColor{0.3f, 0.3f, 0.3f, 0.8f};
    addLine({{0, mid - half}, {opts_.width, mid - half}}, lineColor, 2);
    addLine({{0, mid + half}, {opts_.width, mid + half}}, lineColor, 2);
    tap_ = TapSwipe(SwipeOptions{kTapSlop, 40, 0});
    // setLabels takes its vector by value, so it gets a copy of opts_.labels and can move that
    // back into the same member.
    setLabels(opts_.labels, opts_.startIndex);
}

void PickerWheel::setLabels(std::vector<std::string> labels, int index) {
    opts_.labels = std::move(labels);
    // rowTexts_ holds plain pointers to the texts made in rows_, so both must be emptied together.
    rows_->clear();
    rowTexts_.clear();
    TextStyle st;
    st.font = opts_.font;
    st.size = opts_.fontSize;
    st.color = opts_.labelColor;
    st.align = opts_.align;
    const float x = opts_.align == TextAlign::Left    ? 12
                    : opts_.align == TextAlign::Right ? opts_.width - 12
                                                      : opts_.width / 2;
    const float ax = opts_.align == TextAlign::Left ? 0.0f : opts_.align == TextAlign::Right ? 1.0f : 0.5f;
    for (size_t i = 0; i < opts_.labels.size(); ++i) {
        Text* t = rows_->addText(opts_.labels[i], x, 0, st);
        t->setAnchor(ax, 0.5f);
        t->setName(opts_.name + ".row" + std::to_string(i + 1));
        rowTexts_.push_back(t);
    }
    // The range must be set before the row is chosen, because the jump is clamped to it. Five rows
    // of 36 give 0 to 144.
    kinetic_.setRange(0, opts_.labels.empty() ? 0 : offsetOf(count()));
    setSelectedIndex(index, false);
}

void PickerWheel::setColumnColor(Color c) {
    opts_.columnColor = c;
    column_->setFill(c);
}

float PickerWheel::offsetOf(int index) const { return static_cast<float>(index - 1) * opts_.rowHeight; }

// Rounds to the nearest row: offset 50 with rows of 36 is 1.39, so row 2. The clamp gives an end
// row while the wheel is pulled past its end. The early return also keeps std::clamp from getting
// an upper bound of 0 below its lower bound of 1.
int PickerWheel::indexAt(float offset) const {
    if (opts_.labels.empty()) return 0;
    int i = static_cast<int>(std::lround(offset / opts_.rowHeight)) + 1;
    return std::clamp(i, 1, count());
}

int PickerWheel::selectedIndex() const { return indexAt(kinetic_.position()); }

std::string PickerWheel::selectedLabel() const {
    int i = selectedIndex();
    return i > 0 ? opts_.labels[static_cast<size_t>(i - 1)] : std::string();
}

int PickerWheel::headingIndex() const { return indexAt(kinetic_.restTarget()); }

std::string PickerWheel::headingLabel() const {
    int i = headingIndex();
    return i > 0 ? opts_.labels[static_cast<size_t>(i - 1)] : std::string();
}

// A jump records the row in restIndex_, so onChange is not called for it. An animated move leaves
// restIndex_ alone, so advance reports the new row on arrival.
void PickerWheel::setSelectedIndex(int index, bool animate) {
    if (opts_.labels.empty()) {
        kinetic_.setPosition(0);
        restIndex_ = 0;
        layoutRows();
        return;
    }
    index = std::clamp(index, 1, count());
    if (animate) {
        kinetic_.animateTo(offsetOf(index));
    } else {
        kinetic_.setPosition(offsetOf(index));
        restIndex_ = index;
    }
    layoutRows();
}

void PickerWheel::spinTo(int index) {
    if (opts_.labels.empty()) return;
    kinetic_.animateTo(offsetOf(std::clamp(index, 1, count())));
}

void PickerWheel::layoutRows() {
    const float mid = opts_.height / 2, offset = kinetic_.position();
    for (size_t i = 0; i < rowTexts_.size(); ++i) {
        float y = mid + static_cast<float>(i) * opts_.rowHeight - offset;
        Text* t = rowTexts_[i];
        t->setY(y);
        // Rows up to one row height outside the window stay visible, so a row partly in view is
        // not dropped.
        bool near = y > -opts_.rowHeight && y < opts_.height + opts_.rowHeight;
        t->setVisible(near);
        // Rows fade a little towards the edges, like a drum seen from the front.
        float d = std::min(1.0f, std::fabs(y - mid) / (opts_.height / 2 + opts_.rowHeight));
        // With height 150 and rows of 36, the row next to the middle has d = 36 / 111 and an
        // opacity of about 0.81; the lowest possible is 0.4.
        t->setOpacity(1.0f - 0.6f * d);
    }
}

float PickerWheel::localY(const TouchEvent& e) const { return stageToLocal({e.x, e.y}).y; }

// The motion follows the finger in the wheel's own frame, while tap_ gets stage coordinates, so
// the tap slop is measured on the stage.
void PickerWheel::pressBegan(const TouchEvent& e) {
    kinetic_.press(localY(e), e.timeMs);
    tap_.begin(e.x, e.y, e.timeMs);
}

void PickerWheel::pressMoved(const TouchEvent& e, bool) {
    tap_.move(e.x, e.y, e.timeMs);
    kinetic_.drag(localY(e), e.timeMs);
    layoutRows();
}

void PickerWheel::pressEnded(const TouchEvent& e, bool) {
    const float y = localY(e);
    kinetic_.drag(y, e.timeMs);
    if (tap_.end(e.x, e.y, e.timeMs) == Gesture::Tap) {
        // A tap on a row spins to it.
        kinetic_.release(e.timeMs, false);
        // The distance from the middle plus the position is the offset of the row under the
        // finger. At position 36 and height 150, a tap at y = 111 gives 72, which is row 3. A tap
        // beyond the last row picks the last one.
        spinTo(indexAt(kinetic_.position() + (y - opts_.height / 2)));
    } else {
        kinetic_.release(e.timeMs);
    }
    layoutRows();
}

// No throw here, but if the wheel comes to rest on another row, advance still reports it.
void PickerWheel::pressCancelled(const TouchEvent& e) {
    kinetic_.release(e.timeMs, false);
    layoutRows();
}

void PickerWheel::advance(double nowMs) {
    Control::advance(nowMs);
    // A coasting or settling wheel is motion the screen must keep drawing.
    if (kinetic_.moving()) noteMotion();
    // moving() is asked before this step, so the step that brings the wheel to rest still counts
    // as motion.
    Kinetic::Step s = kinetic_.advance(nowMs);
    if (s.moved) layoutRows();
    if (s.stopped && !opts_.labels.empty()) {
        int idx = selectedIndex();
        bool changed = idx != restIndex_;
        // Updated before the callback runs, so a row set from inside the callback is not
        // overwritten afterwards.
        restIndex_ = idx;
        if (changed && opts_.onChange) {
            auto cb = opts_.onChange;
            cb(*this, idx);
        }
    }
}

bool PickerWheel::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down || opts_.labels.empty()) return false;
    // As many whole rows as fit the window, at least one: 150 / 36 gives 4.
    const int page = std::max(1, static_cast<int>(opts_.height / opts_.rowHeight));
    int to;
    // Steps count from the heading row, so quick presses add up: a second Down while gliding from
    // row 2 to 3 heads for 4. spinTo clamps the result.
    if (keyIs(e, "Up")) to = headingIndex() - 1;
    else if (keyIs(e, "Down")) to = headingIndex() + 1;
    else if (keyIs(e, "PageUp")) to = headingIndex() - page;
    else if (keyIs(e, "PageDown")) to = headingIndex() + page;
    else if (keyIs(e, "Home")) to = 1;
    else if (keyIs(e, "End")) to = count();
    else return false;
    spinTo(to);
    return true;
}

bool PickerWheel::handleWheel(const WheelEvent& e) {
    if (!enabled() || opts_.labels.empty()) return false;
    if (kinetic_.held()) return true;
    // Wheel up (away from the user) brings the rows above into the middle.
    wheelRest_ += e.dy;
    // The cast drops the fraction, which stays in wheelRest_ for later events: two events of 0.5
    // make one notch.
    int notches = static_cast<int>(wheelRest_);
    wheelRest_ -= static_cast<float>(notches);
    if (notches != 0) spinTo(headingIndex() - notches);
    return true;
}

}  // namespace hm
