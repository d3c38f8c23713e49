// The picker wheel on the shared gesture code: throws stop at the ends, the mouse wheel and
// the keys turn it (its drag, flick and tap are in the harness's own tests).
#include "platform/ui/controls/picker_wheel.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

class PickerTest : public ControlsTest {
protected:
    PickerWheel* make(int rows, int start) {
        PickerOptions po;
        po.name = "w";
        po.x = 600;
        po.y = 400;
        po.rowHeight = 30;
        for (int i = 1; i <= rows; ++i) po.labels.push_back("Row " + std::to_string(i));
        po.startIndex = start;
        po.onChange = [this](PickerWheel&, int i) { log.push_back("change:" + std::to_string(i)); };
        return view().add<PickerWheel>(po);
    }
    void rest(PickerWheel* w) { h().stepUntil([&] { return !w->spinning(); }); }
};

TEST_F(PickerTest, AHardThrowStopsOnTheLastRowAndReportsOnce) {
    PickerWheel* w = make(8, 2);
    h().swipe(600, 450, 600, 310, 33);  // two frames
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 8);
    EXPECT_EQ(log, (std::vector<std::string>{"change:8"}));
    // And the other way to the first.
    h().swipe(600, 330, 600, 470, 33);
    rest(w);
    EXPECT_EQ(w->selectedLabel(), "Row 1");
}

TEST_F(PickerTest, TheMouseWheelTurnsARowANotch) {
    PickerWheel* w = make(12, 5);
    h().scroll(600, 400, -1);  // towards the user: the next row comes up
    h().scroll(600, 400, -1);
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 7);
    h().scroll(600, 400, 3);
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 4);
    h().scroll(600, 400, 20);
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"change:7", "change:4", "change:1"}));
    h().scroll(100, 100, -1);  // not over the wheel
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 1);
}

TEST_F(PickerTest, KeysStepRowsOnceItHasTheFocus) {
    PickerWheel* w = make(12, 5);
    h().pressKey("Down");
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 5) << "no focus yet";
    h().tap(600, 400);  // a tap on the middle row takes the focus and keeps the row
    rest(w);
    EXPECT_TRUE(w->hasKeyFocus());
    EXPECT_EQ(w->selectedIndex(), 5);
    h().pressKey("Down");
    h().pressKey("Down");  // presses in a row build on each other
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 7);
    h().pressKey("End");
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 12);
    h().pressKey("PageUp");
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 7);
    h().pressKey("Home");
    h().pressKey("Up");
    rest(w);
    EXPECT_EQ(w->selectedIndex(), 1);
}

// A tap picks the row whose band it falls in: rows are a row's height apart around the
// middle, each band half a row either side of its row; beyond the ends, the end row.
TEST_F(PickerTest, ATapPicksTheRowWhoseBandItFallsIn) {
    struct Case {
        int from;
        float dy;  // below the middle, in units (rows are 30 apart)
        int picked;
    };
    const Case cases[] = {
        {6, 0, 6},    {6, 14, 6},   {6, 16, 7},  {6, -14, 6}, {6, -16, 5}, {6, 44, 7},
        {6, 46, 8},   {6, -44, 5},  {6, -46, 4}, {6, 70, 8},  {6, -70, 4},
        {2, -46, 1},  {11, 46, 12},  // past the ends
    };
    PickerWheel* w = make(12, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.dy));
        w->setSelectedIndex(c.from);
        h().tap(600, 400 + c.dy);
        rest(w);
        EXPECT_EQ(w->selectedIndex(), c.picked);
    }
}

TEST_F(PickerTest, AnEmptyWheelAndNewLabels) {
    PickerWheel* w = make(0, 1);
    EXPECT_EQ(w->selectedIndex(), 0);
    EXPECT_EQ(w->selectedLabel(), "");
    h().scroll(600, 400, -1);
    h().tap(600, 430);
    h().step(30);
    EXPECT_EQ(w->selectedIndex(), 0);
    w->setLabels({"a", "b", "c"}, 3);
    EXPECT_EQ(w->selectedLabel(), "c");
    w->setLabels({"x"}, 9);
    EXPECT_EQ(w->selectedLabel(), "x");
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace hm
