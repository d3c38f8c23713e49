// The Beat Box's step grid: one object, one touch handler, up to 28 x 8 pads, cheap
// recolouring, beat lines, run markers, and a keyboard cursor.
#include "platform/ui/controls/step_grid.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

class StepGridTest : public ControlsTest {
protected:
    StepGrid* make(int columns, int dividerEvery = 4) {
        StepGridOptions o;
        o.name = "g";
        o.left = 20;
        o.top = 100;
        o.columns = columns;
        o.rows = 8;
        o.cellWidth = (1280.0f - 40) / static_cast<float>(columns);
        o.cellHeight = 70;
        o.dividerEvery = dividerEvery;
        o.markerHeight = 20;
        o.onCellTap = [this](StepGrid& g, int c, int r) {
            log.push_back(std::to_string(c) + "," + std::to_string(r));
            g.setOn(c, r, !g.isOn(c, r));
        };
        return view().add<StepGrid>(o);
    }
    Point pad(const StepGrid& g, int c, int r) {
        return {20 + (static_cast<float>(c) - 0.5f) * (1240.0f / static_cast<float>(g.columns())),
                100 + (static_cast<float>(r) - 0.5f) * 70};
    }
};

TEST_F(StepGridTest, ItIsOneObjectWithOneTouchHandler) {
    StepGrid* g = make(28);
    EXPECT_EQ(g->columns(), 28);
    EXPECT_EQ(g->rows(), 8);
    int handlers = 0;
    for (auto& c : g->children()) handlers += c->hasTouchHandler();
    EXPECT_EQ(handlers, 0);
    EXPECT_TRUE(g->hasTouchHandler());
    // Beat lines every 4 columns, edges included: 8 lines for 28 columns.
    EXPECT_TRUE(h().exists("g.line7"));
    EXPECT_FALSE(h().exists("g.line8"));
    EXPECT_NEAR(centre("g.line7").x, 20 + 1240, 1.5);
    // Bigger than the largest grid is clamped.
    StepGridOptions big;
    big.columns = 40;
    big.rows = 12;
    auto* b = view().add<StepGrid>(big);
    EXPECT_EQ(b->columns(), StepGrid::kMaxColumns);
    EXPECT_EQ(b->rows(), StepGrid::kMaxRows);
}

TEST_F(StepGridTest, ATouchLiftedOnAPadReportsThatPad) {
    StepGrid* g = make(16);
    tapAt(pad(*g, 1, 1));
    tapAt(pad(*g, 16, 8));
    EXPECT_EQ(log, (std::vector<std::string>{"1,1", "16,8"}));
    EXPECT_TRUE(g->isOn(1, 1));
    EXPECT_EQ(*h().colorOf("g.c1r1"), (Color{0.96f, 0.721f, 0, 1}));
    EXPECT_EQ(*h().colorOf("g.c2r1"), (Color{0.3f, 0.3f, 0.3f, 1}));
    // Slid from one pad to another: the pad under the lift.
    Point a = pad(*g, 3, 2), b = pad(*g, 5, 6);
    h().drag({a, b});
    EXPECT_EQ(log.back(), "5,6");
    // Began on the grid, lifted off it: nothing; began off it: nothing.
    log.clear();
    h().drag({a, {600, 760}});
    h().drag({{600, 40}, a});
    EXPECT_TRUE(log.empty());
}

TEST_F(StepGridTest, CellsAndMarkersChangeCheaplyByIndex) {
    StepGrid* g = make(12, 2);
    EXPECT_FALSE(g->markerVisible(3));
    g->setMarkerVisible(3, true);
    EXPECT_TRUE(h().isVisible("g.marker3"));
    EXPECT_NEAR(centre("g.marker3").y, 100 + 8 * 70 + 10, 0.5);
    g->setCellColor(4, 2, Color{1, 0, 0, 1});
    EXPECT_EQ(g->cellColor(4, 2), (Color{1, 0, 0, 1}));
    g->setOn(4, 2, true);
    EXPECT_EQ(g->cellColor(4, 2), (Color{0.96f, 0.721f, 0, 1}));
    g->setCellVisible(4, 3, false);
    EXPECT_FALSE(h().isVisible("g.c4r3"));
    // Out of range is ignored.
    g->setOn(13, 1, true);
    g->setCellColor(0, 0, Color{});
    g->setMarkerVisible(99, true);
    EXPECT_FALSE(g->isOn(13, 1));
    EXPECT_EQ(g->cell(13, 1), nullptr);
    EXPECT_EQ(g->cellAt(5, 5), (std::pair<int, int>{0, 0}));
}

TEST_F(StepGridTest, TheKeyboardCursorTapsPads) {
    StepGrid* g = make(16);
    ASSERT_TRUE(g->focus());
    EXPECT_FALSE(h().isVisible("g.cursor"));
    h().pressKey("Right");  // the first key shows the cursor on the first pad
    h().pressKey("Right");
    h().pressKey("Down");
    EXPECT_EQ(g->cursor(), (std::pair<int, int>{2, 2}));
    EXPECT_TRUE(h().isVisible("g.cursor"));
    h().pressKey("Space");
    EXPECT_EQ(log, (std::vector<std::string>{"2,2"}));
    for (int i = 0; i < 30; ++i) h().keyDown("Right", 0, true);
    EXPECT_EQ(g->cursor().first, 16);
    h().tap(600, 760);  // elsewhere: the cursor goes with the focus
    EXPECT_FALSE(h().isVisible("g.cursor"));
}

}  // namespace
}  // namespace hm
