/*
 * Builds its rectangles once, in the constructor, and afterwards only recolours, shows, hides or
 * moves them. Pads are addressed by column and row counted from 1; valid() checks the pair before
 * slot() turns it into the index that cells_ and on_ share. A lifted touch, resolved by cellAt(),
 * and a key press on the cursor both end in tap(), which hands the pad to the owner's callback.
 * The grid does not switch a pad by itself: that takes a call to setOn().
 */
#include "platform/ui/controls/step_grid.h"

#include <algorithm>

namespace hm {

StepGrid::StepGrid(StepGridOptions opts) : opts_(std::move(opts)) {
    // Clamped before anything is sized from them, so there is at least one pad and the range
    // checks further down can rely on opts_.
    opts_.columns = std::clamp(opts_.columns, 1, kMaxColumns);
    opts_.rows = std::clamp(opts_.rows, 1, kMaxRows);
    setName(opts_.name);
    setAnchor(0, 0);
    setPosition(opts_.left, opts_.top);
    setFocusable(true);
    const float cw = opts_.cellWidth, ch = opts_.cellHeight;
    const float w = cw * static_cast<float>(opts_.columns), padsH = ch * static_cast<float>(opts_.rows);
    Group::setSize(w, padsH);
    cells_.reserve(static_cast<size_t>(opts_.columns * opts_.rows));
    on_.assign(static_cast<size_t>(opts_.columns * opts_.rows), false);
    // A column to a group: the clock recolours one or two columns a step, and the renderer
    // keeps the columns that did not change as pictures.
    for (int c = 1; c <= opts_.columns; ++c) {
        Group* column = addGroup();
        column->setName(opts_.name + ".col" + std::to_string(c));
        for (int r = 1; r <= opts_.rows; ++r) {
            Rect* cell = column->addRect((static_cast<float>(c) - 0.5f) * cw, (static_cast<float>(r) - 0.5f) * ch, cw,
                                         ch, opts_.offColor);
            cell->setStroke(opts_.borderColor, opts_.border);
            cell->setName(opts_.name + ".c" + std::to_string(c) + "r" + std::to_string(r));
            // Columns outside, rows inside: slot() assumes this push order, so the two must change
            // together.
            cells_.push_back(cell);
        }
    }
    // Both edges count: 16 columns with a line every 4 give lines at 0, 4, 8, 12 and 16, named
    // line0 to line4. With 10 columns the last one falls at 8 and the right edge gets none.
    if (opts_.dividerEvery > 0)
        for (int c = 0; c <= opts_.columns; c += opts_.dividerEvery) {
            float x = cw * static_cast<float>(c);
            Line* l = addLine({{x, 0}, {x, padsH}}, opts_.dividerColor, opts_.dividerWidth);
            l->setName(opts_.name + ".line" + std::to_string(c / opts_.dividerEvery));
        }
    // Without a marker height markers_ stays empty, and marker() then answers null for any column.
    if (opts_.markerHeight > 0)
        for (int c = 1; c <= opts_.columns; ++c) {
            Rect* m = addRect((static_cast<float>(c) - 0.5f) * cw, padsH + opts_.markerHeight / 2, cw,
                              opts_.markerHeight, opts_.markerColor);
            m->setStroke(opts_.markerBorder, 1);
            m->setVisible(false);
            m->setName(opts_.name + ".marker" + std::to_string(c));
            markers_.push_back(m);
        }
    cursorBox_ = addRect(cw / 2, ch / 2, cw, ch, Color{0, 0, 0, 0});
    cursorBox_->setStroke(Color{1, 1, 1, 1}, 3);
    cursorBox_->setVisible(false);
    cursorBox_->setName(opts_.name + ".cursor");
}

bool StepGrid::valid(int c, int r) const { return c >= 1 && c <= opts_.columns && r >= 1 && r <= opts_.rows; }

// With 8 rows, column 3 row 2 gives (3 - 1) * 8 + 1 = 17. The pair must have passed valid().
size_t StepGrid::slot(int c, int r) const { return static_cast<size_t>((c - 1) * opts_.rows + (r - 1)); }

Rect* StepGrid::cell(int c, int r) const { return valid(c, r) ? cells_[slot(c, r)] : nullptr; }

bool StepGrid::isOn(int c, int r) const { return valid(c, r) && on_[slot(c, r)]; }

void StepGrid::setOn(int c, int r, bool on) {
    if (!valid(c, r)) return;
    on_[slot(c, r)] = on;
    cells_[slot(c, r)]->setFill(on ? opts_.onColor : opts_.offColor);
}

// Paints only: on_ keeps its state, so setOn() with the value of isOn() brings the regular colour
// back.
void StepGrid::setCellColor(int c, int r, Color color) {
    if (valid(c, r)) cells_[slot(c, r)]->setFill(color);
}

Color StepGrid::cellColor(int c, int r) const { return valid(c, r) ? cells_[slot(c, r)]->fill() : Color{}; }

void StepGrid::setCellVisible(int c, int r, bool v) {
    if (valid(c, r)) cells_[slot(c, r)]->setVisible(v);
}

Rect* StepGrid::marker(int c) const {
    return c >= 1 && c <= static_cast<int>(markers_.size()) ? markers_[static_cast<size_t>(c - 1)] : nullptr;
}

void StepGrid::setMarkerVisible(int c, bool v) {
    if (Rect* m = marker(c)) m->setVisible(v);
}

bool StepGrid::markerVisible(int c) const {
    Rect* m = marker(c);
    return m && m->visible();
}

std::pair<int, int> StepGrid::cellAt(float sx, float sy) const {
    if (!DisplayObject::hitTest(sx, sy)) return {0, 0};
    Point p = stageToLocal({sx, sy});
    // With cells 40 wide, x = 85 truncates to 2 and gives column 3. On 16 columns a point exactly
    // on the right edge, x = 640, would give 17; the clamp keeps it in column 16.
    int c = std::clamp(static_cast<int>(p.x / opts_.cellWidth) + 1, 1, opts_.columns);
    int r = std::clamp(static_cast<int>(p.y / opts_.cellHeight) + 1, 1, opts_.rows);
    return {c, r};
}

void StepGrid::tap(int c, int r) {
    if (!valid(c, r)) return;
    // The local copy keeps the callable alive until it returns, whatever the owner does to the
    // grid meanwhile.
    auto cb = opts_.onCellTap;
    if (cb) cb(*this, c, r);
}

void StepGrid::pressEnded(const TouchEvent& e, bool) {
    auto [c, r] = cellAt(e.x, e.y);
    // Column 0 is cellAt()'s answer for a lift off the grid, which reports nothing.
    if (c) tap(c, r);
}

void StepGrid::moveCursor(int dc, int dr) {
    // The first arrow key only brings the cursor up on the first pad; its direction is ignored.
    if (cursorColumn_ == 0) {
        cursorColumn_ = cursorRow_ = 1;
    } else {
        cursorColumn_ = std::clamp(cursorColumn_ + dc, 1, opts_.columns);
        cursorRow_ = std::clamp(cursorRow_ + dr, 1, opts_.rows);
    }
    cursorBox_->setPosition((static_cast<float>(cursorColumn_) - 0.5f) * opts_.cellWidth,
                            (static_cast<float>(cursorRow_) - 0.5f) * opts_.cellHeight);
    cursorBox_->setVisible(true);
    toFront(cursorBox_);
}

void StepGrid::focusChanged(bool focused) {
    // Losing the focus hides the box but keeps its position, so it reappears on the same pad.
    if (!focused) cursorBox_->setVisible(false);
    else if (cursorColumn_) cursorBox_->setVisible(true);
}

bool StepGrid::handleKey(const KeyEvent& e) {
    if (!enabled() || !e.down) return false;
    if (keyIs(e, "Left")) moveCursor(-1, 0);
    else if (keyIs(e, "Right")) moveCursor(1, 0);
    else if (keyIs(e, "Up")) moveCursor(0, -1);
    else if (keyIs(e, "Down")) moveCursor(0, 1);
    else if ((keyIs(e, "Space") || keyIs(e, "Return") || keyIs(e, "Keypad Enter")) && cursorColumn_) {
        // A held key taps once; its repeats are still consumed.
        if (!e.repeat) tap(cursorColumn_, cursorRow_);
    } else return false;
    return true;
}

}  // namespace hm
