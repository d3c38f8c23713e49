#pragma once
// The Beat Box's step grid: up to 28 columns (steps) by 8 rows (drums) of pads in one object
// with one touch handler, not a control per pad. A touch that began on the grid and lifts on
// a pad reports that pad. Optional beat lines every few columns and a marker (run LED) under
// each column. Recolouring a pad or showing a marker is a field write on one rectangle, cheap
// enough for the running clock at every step. With the key focus the arrow keys move a
// cursor over the pads and Space or Return reports the pad under it.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/control.h"

namespace hm {

class StepGrid;

struct StepGridOptions {
    std::string name;
    float left = 0, top = 0;  // top-left corner of the first pad
    int columns = 16, rows = 8;
    float cellWidth = 40, cellHeight = 40;
    float border = 2;
    Color borderColor{0, 0, 0, 1};
    Color offColor{0.3f, 0.3f, 0.3f, 1};
    Color onColor{0.96f, 0.721f, 0, 1};
    // Beat lines: one every `dividerEvery` columns from the left edge to the right (0 = none).
    int dividerEvery = 0;
    Color dividerColor{0.9f, 0, 0, 1};
    float dividerWidth = 2;
    // Column markers below the pads (0 = none); hidden until shown.
    float markerHeight = 0;
    Color markerColor{0, 1, 0, 1};
    Color markerBorder{0.5f, 0.5f, 0.5f, 1};
    // A touch that began on the grid lifted on this pad (1-based column and row).
    std::function<void(StepGrid&, int column, int row)> onCellTap;
};

class StepGrid : public Control {
public:
    static constexpr int kMaxColumns = 28, kMaxRows = 8;

    explicit StepGrid(StepGridOptions opts);

    int columns() const { return opts_.columns; }
    int rows() const { return opts_.rows; }

    // On and off show the on and off colours; a pad's colour can also be set directly (the
    // running clock paints hits). Out-of-range pads are ignored.
    bool isOn(int column, int row) const;
    void setOn(int column, int row, bool on);
    void setCellColor(int column, int row, Color c);
    Color cellColor(int column, int row) const;
    void setCellVisible(int column, int row, bool v);
    Rect* cell(int column, int row) const;
    void setMarkerVisible(int column, bool v);
    bool markerVisible(int column) const;
    Rect* marker(int column) const;
    // The pad under a stage point: {column, row}, or {0, 0}.
    std::pair<int, int> cellAt(float stageX, float stageY) const;
    // The keyboard cursor: {0, 0} until a key moves it.
    std::pair<int, int> cursor() const { return {cursorColumn_, cursorRow_}; }

    bool handleKey(const KeyEvent& e) override;

protected:
    void pressEnded(const TouchEvent& e, bool inside) override;
    void focusChanged(bool focused) override;

private:
    size_t slot(int column, int row) const;
    bool valid(int column, int row) const;
    void tap(int column, int row);
    void moveCursor(int dc, int dr);
    StepGridOptions opts_;
    std::vector<Rect*> cells_;  // column-major: (column - 1) * rows + (row - 1)
    std::vector<bool> on_;
    std::vector<Rect*> markers_;
    Rect* cursorBox_ = nullptr;
    int cursorColumn_ = 0, cursorRow_ = 0;
};

}  // namespace hm
