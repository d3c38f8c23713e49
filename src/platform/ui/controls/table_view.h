#pragma once
// A scrolling table over a row model: rows of their own height and colours, drawn by the
// owner when they come near the window (onRowRender) and let go when far from it. It
// scrolls as a scroll view does and reports what a finger does on a row:
//   press       the finger rests on a row (after a short delay, so a scroll does not flash it)
//   tap         a quick touch that did not move
//   release     the lift after a press
//   swipeLeft / swipeRight   a sideways stroke across a row
//   cancelled   a pressed row was let go because the finger scrolled or swiped
// A touch that stops a coasting table only stops it. With the key focus, Up and Down move a
// highlighted row (reported as a press), Return or Space taps it, Delete swipes it left (the
// phone's gesture for deleting); the other keys and the wheel scroll.
#include <functional>
#include <string>
#include <vector>

#include "core/value.h"
#include "platform/ui/controls/scroll_view.h"

namespace hm {

class TableView;

struct TableRowOptions {
    float height = 50;
    Color color{1, 1, 1, 1};
    Color pressedColor{0, 0.49f, 0.95f, 1};
    Value params;  // the owner's data for the row
};

// One row: a group the owner draws into (its frame's origin is the row's top left), over a
// background in the row's colour.
class TableRow : public Group {
public:
    explicit TableRow(TableRowOptions opts, float width);

    int index() const { return index_; }  // 1-based
    float rowWidth() const { return width_; }
    float rowHeight() const { return opts_.height; }
    const Value& params() const { return opts_.params; }
    Rect* background() const { return background_; }
    bool rendered() const { return rendered_; }
    bool showsPressed() const { return pressed_; }
    void showPressed(bool p);

private:
    friend class TableView;
    void unrender();
    TableRowOptions opts_;
    float width_;
    Rect* background_ = nullptr;
    int index_ = 0;
    bool rendered_ = false, pressed_ = false;
};

struct RowEvent {
    enum class Phase { Press, Tap, Release, SwipeLeft, SwipeRight, Cancelled } phase;
    int index;      // 1-based
    TableRow* row;  // valid during the call
};
const char* rowPhaseName(RowEvent::Phase p);  // "press", "tap", "release", "swipeLeft", "swipeRight", "cancelled"

struct TableViewOptions {
    std::string name;
    float left = 0, top = 0, width = 300, height = 300;
    Color background{0, 0, 0, 0};
    // A tapped or released row keeps its pressed colour until clearPressed() or another row.
    bool keepsPressedColor = false;
    double pressDelayMs = 100;
    float swipeDistance = 40;
    float lineStep = 40;
    std::function<void(TableView&, TableRow&)> onRowRender;
    std::function<void(TableView&, const RowEvent&)> onRowTouch;
};

class TableView : public ScrollView {
public:
    explicit TableView(TableViewOptions opts);

    // Appends a row; returns its index (1-based).
    int insertRow(TableRowOptions opts = {});
    void deleteRow(int index);
    void deleteAllRows();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    TableRow* row(int index) const;
    // The row under a stage point, or 0.
    int rowAt(float stageX, float stageY) const;
    // The top of a row in content coordinates.
    float rowTop(int index) const;
    void scrollToRow(int index, bool animate = false);
    // Every row back in its normal colour.
    void clearPressed();
    // Draws the rows near the window afresh.
    void reloadData();
    int keyRow() const { return keyRow_; }

    void advance(double nowMs) override;
    bool handleKey(const KeyEvent& e) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;
    float measureContent() const override { return total_; }
    void scrolled() override { updateRows(); }

private:
    void relayout();
    void updateRows();
    void emit(RowEvent::Phase phase, int index);
    void letGo(double nowMs);  // a shown press is let go (cancelled)
    void moveKeyRow(int to);
    TableViewOptions topts_;
    std::vector<TableRow*> rows_;
    std::vector<float> tops_;
    float total_ = 0;
    TapSwipe tap_;
    int pressRow_ = 0;
    bool pressShown_ = false, stopOnly_ = false;
    double pressDueMs_ = 0;
    int keyRow_ = 0;
};

}  // namespace hm
