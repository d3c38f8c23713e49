/*
 * Keeps rows_ in order with their tops in tops_, and has relayout() rebuild positions, indexes and
 * the total height whenever rows come or go. Scrolling and relayout both lead to updateRows(),
 * which asks the owner to draw rows nearing the window and empties those far away. A touch is
 * followed by tap_ and pressRow_: advance() shows the delayed press, pressMoved() gives it up for
 * a scroll or swipe, and pressEnded() decides what to report. Row events go out through emit().
 */
#include "platform/ui/controls/table_view.h"

#include <algorithm>

namespace hm {

const char* rowPhaseName(RowEvent::Phase p) {
    switch (p) {
    case RowEvent::Phase::Press: return "press";
    case RowEvent::Phase::Tap: return "tap";
    case RowEvent::Phase::Release: return "release";
    case RowEvent::Phase::SwipeLeft: return "swipeLeft";
    case RowEvent::Phase::SwipeRight: return "swipeRight";
    case RowEvent::Phase::Cancelled: return "cancelled";
    }
    return "?";
}

// ---- TableRow ----

TableRow::TableRow(TableRowOptions opts, float width) : opts_(std::move(opts)), width_(width) {
    Group::setSize(width_, opts_.height);
    background_ = addRect(width_ / 2, opts_.height / 2, width_, opts_.height, opts_.color);
}

void TableRow::showPressed(bool p) {
    pressed_ = p;
    background_->setFill(p ? opts_.pressedColor : opts_.color);
}

// The children are gathered first because remove() changes the list being walked. The background
// stays, so the empty row keeps its size and colour.
void TableRow::unrender() {
    std::vector<DisplayObject*> drawn;
    for (auto& c : children())
        if (c.get() != background_) drawn.push_back(c.get());
    for (DisplayObject* o : drawn) remove(o);
    rendered_ = false;
}

// ---- TableView ----

namespace {
ScrollViewOptions windowOf(const TableViewOptions& t) {
    ScrollViewOptions o;
    o.name = t.name;
    o.left = t.left;
    o.top = t.top;
    o.width = t.width;
    o.height = t.height;
    o.background = t.background;
    o.lineStep = t.lineStep;
    return o;
}
}  // namespace

// The base class reads opts before it is moved into topts_, and tap_ must then take the swipe
// distance from topts_. This relies on topts_ being declared before tap_.
TableView::TableView(TableViewOptions opts)
    : ScrollView(windowOf(opts)), topts_(std::move(opts)), tap_(SwipeOptions{kTapSlop, topts_.swipeDistance, 0}) {}

int TableView::insertRow(TableRowOptions opts) {
    auto* r = content().add<TableRow>(std::move(opts), viewWidth());
    rows_.push_back(r);
    relayout();
    return rowCount();
}

void TableView::deleteRow(int index) {
    if (index < 1 || index > rowCount()) return;
    TableRow* r = rows_[static_cast<size_t>(index - 1)];
    rows_.erase(rows_.begin() + (index - 1));
    content().remove(r);
    // Remembered indexes follow their rows: after row 3 is deleted, 5 becomes 4, 2 stays, and 3
    // itself becomes 0, meaning none.
    auto shift = [index](int& i) {
        if (i == index) i = 0;
        else if (i > index) --i;
    };
    shift(keyRow_);
    shift(pressRow_);
    if (pressRow_ == 0) pressShown_ = false;
    relayout();
}

void TableView::deleteAllRows() {
    rows_.clear();
    content().clear();
    keyRow_ = pressRow_ = 0;
    pressShown_ = false;
    relayout();
}

TableRow* TableView::row(int index) const {
    return index >= 1 && index <= rowCount() ? rows_[static_cast<size_t>(index - 1)] : nullptr;
}

float TableView::rowTop(int index) const {
    return index >= 1 && index <= rowCount() ? tops_[static_cast<size_t>(index - 1)] : 0;
}

int TableView::rowAt(float sx, float sy) const {
    if (rows_.empty() || !DisplayObject::hitTest(sx, sy)) return 0;
    Point p = const_cast<TableView*>(this)->content().stageToLocal({sx, sy});
    if (p.x < 0 || p.x > viewWidth() || p.y < 0 || p.y >= total_) return 0;
    // Finds the first top beyond the point; its zero-based place is the 1-based number of the row
    // before it. With tops 0, 50 and 100, y = 50 finds 100 at place 2, so row 2: a shared edge
    // belongs to the lower row.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), p.y);
    return static_cast<int>(it - tops_.begin());
}

void TableView::relayout() {
    tops_.clear();
    float y = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        TableRow* r = rows_[i];
        r->index_ = static_cast<int>(i) + 1;
        r->setAnchor(0, 0);
        r->setPosition(0, y);
        r->setName(name() + ".row" + std::to_string(i + 1));
        r->background_->setName(r->name() + ".background");
        tops_.push_back(y);
        y += r->rowHeight();
    }
    // Stored before refreshRange(), since measureContent() answers with total_.
    total_ = y;
    refreshRange();
    updateRows();
}

// Rows are visible within half a window of the edge, drawn within one and emptied beyond two. With
// a height of 300 scrolled to 600, rows touching 300 to 1200 are drawn, and emptied only when they
// end above 0 or start below 1500. The gap keeps small scrolls back and forth from redrawing the
// same row.
void TableView::updateRows() {
    const float y = scrollY(), h = viewHeight();
    for (size_t i = 0; i < rows_.size() && i < tops_.size(); ++i) {
        TableRow* r = rows_[i];
        const float top = tops_[i], bottom = top + r->rowHeight();
        r->setVisible(bottom > y - h / 2 && top < y + 1.5f * h);
        const bool near = bottom > y - h && top < y + 2 * h;
        const bool far = bottom < y - 2 * h || top > y + 3 * h;
        if (near && !r->rendered_) {
            // Marked before the callback, which may insert rows and so re-enter updateRows();
            // otherwise this row would be drawn twice.
            r->rendered_ = true;
            auto cb = topts_.onRowRender;
            if (cb) cb(*this, *r);
            // r is only compared here, never followed, as the row may be gone. The nested
            // relayout() has already updated the rest.
            if (i >= rows_.size() || rows_[i] != r) return;  // the owner changed the rows
        } else if (far && r->rendered_) {
            r->unrender();
        }
    }
}

// Rows kept drawn outside the near zone are emptied too, and are drawn again only when they come
// near.
void TableView::reloadData() {
    for (TableRow* r : rows_)
        if (r->rendered_) r->unrender();
    updateRows();
}

void TableView::clearPressed() {
    for (TableRow* r : rows_)
        if (r->showsPressed()) r->showPressed(false);
}

void TableView::scrollToRow(int index, bool animate) {
    if (!row(index)) return;
    scrollTo(rowTop(index), animate);
}

// Index 0 or a row that no longer exists reports nothing, so callers need not check.
void TableView::emit(RowEvent::Phase phase, int index) {
    TableRow* r = row(index);
    if (!r) return;
    auto cb = topts_.onRowTouch;
    if (cb) cb(*this, RowEvent{phase, index, r});
}

// pressRow_ is left set, so a sideways stroke that cancelled the press can still be reported as a
// swipe on that row.
void TableView::letGo(double) {
    if (!pressShown_) return;
    pressShown_ = false;
    if (TableRow* r = row(pressRow_)) r->showPressed(false);
    emit(RowEvent::Phase::Cancelled, pressRow_);
}

void TableView::pressBegan(const TouchEvent& e) {
    // Read before the base class handles the touch, which may end the coasting. With pressRow_ at
    // 0 the touch can then produce no press, tap or swipe.
    stopOnly_ = kinetic().state() == Kinetic::State::Coasting;
    ScrollView::pressBegan(e);
    tap_.begin(e.x, e.y, e.timeMs);
    pressRow_ = stopOnly_ ? 0 : rowAt(e.x, e.y);
    pressShown_ = false;
    pressDueMs_ = e.timeMs + topts_.pressDelayMs;
}

void TableView::advance(double nowMs) {
    ScrollView::advance(nowMs);
    // With the default delay, a touch at 1000 shows its press in the first frame at 1100 or later,
    // provided it has stayed within the slop.
    if (!tracking() || pressRow_ == 0 || pressShown_ || tap_.beyondSlop() || nowMs < pressDueMs_) return;
    TableRow* r = row(pressRow_);
    if (!r) return;
    pressShown_ = true;
    if (topts_.keepsPressedColor) clearPressed();
    r->showPressed(true);
    emit(RowEvent::Phase::Press, pressRow_);
}

void TableView::pressMoved(const TouchEvent& e, bool inside) {
    tap_.move(e.x, e.y, e.timeMs);
    if (!tap_.beyondSlop()) return;
    letGo(e.timeMs);
    // Only a vertical stroke is passed on; a sideways one must not move the content.
    if (tap_.axis() == Axis::Vertical) ScrollView::pressMoved(e, inside);
}

void TableView::pressEnded(const TouchEvent& e, bool inside) {
    const Gesture g = tap_.end(e.x, e.y, e.timeMs);
    const int index = pressRow_;
    const bool shown = pressShown_;
    // Cleared before any callback runs, so the work below uses the saved index and shown.
    pressRow_ = 0;
    pressShown_ = false;
    if (tap_.axis() == Axis::Vertical) {
        ScrollView::pressEnded(e, inside);
        return;
    }
    kinetic().release(e.timeMs, false);
    if (stopOnly_ || index == 0) return;
    if (g == Gesture::Tap) {
        if (TableRow* r = row(index)) {
            if (topts_.keepsPressedColor) clearPressed();
            r->showPressed(topts_.keepsPressedColor);
        }
        emit(shown ? RowEvent::Phase::Release : RowEvent::Phase::Tap, index);
    } else if (g == Gesture::SwipeLeft) {
        emit(RowEvent::Phase::SwipeLeft, index);
    } else if (g == Gesture::SwipeRight) {
        emit(RowEvent::Phase::SwipeRight, index);
    }
}

void TableView::pressCancelled(const TouchEvent& e) {
    // letGo() needs pressRow_ to name the cancelled row, so it comes before the reset.
    letGo(e.timeMs);
    pressRow_ = 0;
    ScrollView::pressCancelled(e);
}

void TableView::moveKeyRow(int to) {
    // Needs at least one row, as the clamp's upper bound would otherwise be below 1; handleKey()
    // sees to that. At either end the row stays the same and nothing is reported.
    to = std::clamp(to, 1, rowCount());
    if (to == keyRow_) return;
    if (TableRow* old = row(keyRow_)) old->showPressed(false);
    keyRow_ = to;
    TableRow* r = row(to);
    if (topts_.keepsPressedColor) clearPressed();
    r->showPressed(true);
    // Scrolls just far enough: a row above the window lands at its top edge, one below at its
    // bottom edge.
    const float top = rowTop(to), bottom = top + r->rowHeight();
    if (top < scrollY())
        scrollTo(top, true);
    else if (bottom > scrollY() + viewHeight())
        scrollTo(bottom - viewHeight(), true);
    emit(RowEvent::Phase::Press, to);
}

bool TableView::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down || rows_.empty()) return ScrollView::handleKey(e);
    if (keyIs(e, "Down")) moveKeyRow(keyRow_ + 1);
    else if (keyIs(e, "Up")) moveKeyRow(keyRow_ > 1 ? keyRow_ - 1 : 1);
    else if (keyRow_ && (keyIs(e, "Return") || keyIs(e, "Keypad Enter") || keyIs(e, "Space"))) {
        if (e.repeat) return true;
        // Choosing the row takes its highlight off unless pressed colours are kept; keyRow_ stays,
        // so the arrows go on from here.
        if (TableRow* r = row(keyRow_)) r->showPressed(topts_.keepsPressedColor);
        emit(RowEvent::Phase::Tap, keyRow_);
    } else if (keyRow_ && (keyIs(e, "Delete") || keyIs(e, "Backspace"))) {
        if (e.repeat) return true;
        emit(RowEvent::Phase::SwipeLeft, keyRow_);
    } else {
        return ScrollView::handleKey(e);
    }
    return true;
}

}  // namespace hm
