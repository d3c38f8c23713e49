// The scrolling table: a row model drawn on demand and the row events press, tap, release,
// swipe left and swipe right (and cancelled), scrolling by drag, wheel and keys.
#include "platform/ui/controls/table_view.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

// A file-list-like table: 380 x 480 at (450, 160), rows 50 tall.
class TableTest : public ControlsTest {
protected:
    // Builds a table of 50-unit rows numbered from 1, each carrying its file name in params. The
    // render handler counts its calls and names the text it adds after the row's index, so a test
    // can tell by name whether a row is drawn. Row events go to the log as phase:index.
    TableView* make(int rows, bool keepsPressed = false) {
        TableViewOptions o;
        o.name = "t";
        o.left = 450;
        o.top = 160;
        o.width = 380;
        o.height = 480;
        o.background = Color{0.5f, 0.5f, 0.5f, 0.5f};
        o.keepsPressedColor = keepsPressed;
        o.onRowRender = [this](TableView&, TableRow& row) {
            ++renders;
            TextStyle ts;
            ts.font = "systemBold";
            ts.size = 24;
            ts.color = Color{0, 0, 0, 1};
            Text* t = row.addText(row.params().asText(), 5, row.rowHeight() / 2, ts);
            t->setAnchor(0, 0.5f);
            t->setName("file" + std::to_string(row.index()));
        };
        o.onRowTouch = [this](TableView&, const RowEvent& e) {
            log.push_back(std::string(rowPhaseName(e.phase)) + ":" + std::to_string(e.index));
        };
        auto* t = view().add<TableView>(o);
        for (int i = 1; i <= rows; ++i) {
            TableRowOptions r;
            r.height = 50;
            r.color = Color{0.9f, 1, 0.48f, 1};
            r.params = Value("take" + std::to_string(i) + ".mid");
            t->insertRow(r);
        }
        return t;
    }
    // The stage centre of row i while the table is not scrolled.
    Point rowPoint(int i) { return {640, 160 + 50.0f * (static_cast<float>(i) - 0.5f)}; }
    // Steps frames until coasting or a scroll set off by a key or the wheel has settled; scrollY()
    // is still changing before that.
    void rest(TableView* t) { h().stepUntil([&] { return !t->scrolling(); }); }
    // make() sets no pressed colour, so the first is the table's default; the second must match
    // the row colour given in make().
    Color pressed{0, 0.49f, 0.95f, 1}, normal{0.9f, 1, 0.48f, 1};
    int renders = 0;
};

TEST_F(TableTest, RowsAreDrawnWhenTheyComeNearTheWindow) {
    TableView* t = make(200);
    EXPECT_EQ(t->rowCount(), 200);
    EXPECT_FLOAT_EQ(t->contentHeight(), 10000);
    EXPECT_EQ(h().textOf("file1"), "take1.mid");
    EXPECT_FALSE(h().exists("file100")) << "far rows are not drawn";
    // 480 / 50 shows about ten rows at once; 40 leaves room for rows drawn ahead but fails if all
    // 200 are rendered.
    EXPECT_LT(renders, 40);
    t->scrollToRow(100);
    h().step();
    EXPECT_EQ(h().textOf("file100"), "take100.mid");
    EXPECT_FALSE(h().exists("file1")) << "and rows far behind are let go";
    // Row 100 now sits at the top of the window, so 25 units below the table's top edge is its
    // middle.
    EXPECT_EQ(t->rowAt(640, 160 + 25), 100);
    // 0 means no row, which is free to use because rows count from 1.
    EXPECT_EQ(t->rowAt(100, 100), 0);
}

TEST_F(TableTest, AQuickTapIsATapAndAHeldTouchIsAPressThenARelease) {
    TableView* t = make(5);
    tapAt(rowPoint(2));
    EXPECT_EQ(log, (std::vector<std::string>{"tap:2"}));
    EXPECT_EQ(*h().colorOf("t.row2.background"), normal);
    log.clear();
    Point p = rowPoint(3);
    h().touch(p.x, p.y, TouchPhase::Began);
    // Long enough for the touch to count as held. The press is reported while the finger is still
    // down, and the lift then gives a release instead of a tap.
    h().stepMs(150);
    EXPECT_EQ(log, (std::vector<std::string>{"press:3"}));
    EXPECT_EQ(*h().colorOf("t.row3.background"), pressed) << "the pressed row takes the pressed colour";
    h().touch(p.x, p.y, TouchPhase::Ended);
    h().step();
    EXPECT_EQ(log, (std::vector<std::string>{"press:3", "release:3"}));
    EXPECT_EQ(*h().colorOf("t.row3.background"), normal);
    EXPECT_FALSE(t->scrolling());
    // Below the last row: nothing.
    log.clear();
    // Five rows fill 250 units, so 400 is inside the 480-unit window but under the last row.
    tapAt({640, 160 + 400});
    EXPECT_TRUE(log.empty());
}

TEST_F(TableTest, SidewaysStrokesAreSwipesAndDoNotScroll) {
    TableView* t = make(20);
    Point p = rowPoint(4);
    // 200 units across with 6 of drift downwards still counts as sideways.
    h().swipe(p.x + 100, p.y, p.x - 100, p.y + 6);
    h().swipe(p.x - 100, rowPoint(2).y, p.x + 100, rowPoint(2).y);
    // Twenty units is no swipe, and the log shows it is not taken for a tap either.
    h().swipe(p.x, p.y, p.x - 20, p.y);  // too short
    EXPECT_EQ(log, (std::vector<std::string>{"swipeLeft:4", "swipeRight:2"}));
    EXPECT_FLOAT_EQ(t->scrollY(), 0);
}

TEST_F(TableTest, AVerticalDragScrollsAndLetsAPressedRowGo) {
    TableView* t = make(30);
    Point p = rowPoint(5);
    h().touch(p.x, p.y, TouchPhase::Began);
    h().stepMs(150);
    EXPECT_EQ(log.back(), "press:5");
    // Ten moves of 20 units, a frame apart, drag the content up by 200.
    for (int i = 1; i <= 10; ++i) {
        h().touch(p.x, p.y - 20.0f * i, TouchPhase::Moved);
        h().step();
    }
    // Once the drag turns into a scroll the row loses the touch, and it is told so once, with
    // cancelled in place of release.
    EXPECT_EQ(log, (std::vector<std::string>{"press:5", "cancelled:5"}));
    EXPECT_EQ(*h().colorOf("t.row5.background"), normal);
    // Holding still before the lift lets the speed of the drag die away, so the table stays near
    // 200 and does not coast.
    h().stepMs(200);
    h().touch(p.x, p.y - 200, TouchPhase::Ended);
    rest(t);
    EXPECT_NEAR(t->scrollY(), 200, 1);
    EXPECT_EQ(log.size(), 2u) << "the lift after a scroll is no release";
    // A quick flick coasts; a touch on the moving table only stops it.
    h().swipe(640, 600, 640, 300, 30);
    h().step(2);
    ASSERT_TRUE(t->scrolling());
    // Where the table is when the touch lands, to measure how much further it travels.
    float y = t->scrollY();
    tapAt(rowPoint(2));
    EXPECT_EQ(log.size(), 2u);
    rest(t);
    EXPECT_LT(t->scrollY() - y, 400) << "stopped well short of where the throw was going";
}

TEST_F(TableTest, KeptPressedColourLastsUntilCleared) {
    TableView* t = make(5, true);
    tapAt(rowPoint(1));
    EXPECT_EQ(*h().colorOf("t.row1.background"), pressed);
    // Only one row keeps the colour at a time, so this tap also restores row 1.
    tapAt(rowPoint(2));
    EXPECT_EQ(*h().colorOf("t.row1.background"), normal) << "another row takes it over";
    EXPECT_EQ(*h().colorOf("t.row2.background"), pressed);
    t->clearPressed();
    EXPECT_EQ(*h().colorOf("t.row2.background"), normal);
}

TEST_F(TableTest, KeysMoveAHighlightedRowTapItAndDeleteIt) {
    TableView* t = make(30);
    ASSERT_TRUE(t->focus());
    // With no row highlighted yet, the first Down lands on row 1.
    h().pressKey("Down");
    h().pressKey("Down");
    EXPECT_EQ(t->keyRow(), 2);
    EXPECT_EQ(*h().colorOf("t.row2.background"), pressed);
    EXPECT_EQ(*h().colorOf("t.row1.background"), normal);
    h().pressKey("Return");
    h().pressKey("Delete");
    // Moving the highlight reports a press for each row reached, Return reports a tap, and Delete
    // reports the same event as a left swipe.
    EXPECT_EQ(log, (std::vector<std::string>{"press:1", "press:2", "tap:2", "swipeLeft:2"}));
    for (int i = 0; i < 15; ++i) h().pressKey("Down");
    rest(t);
    EXPECT_EQ(t->keyRow(), 17);
    // Row 17 ends at 17 * 50 = 850, so the table must have scrolled at least 370.
    EXPECT_GE(t->scrollY() + 480, 17 * 50 - 0.5f) << "the highlighted row is scrolled into view";
    h().pressKey("Home");
    rest(t);
    EXPECT_FLOAT_EQ(t->scrollY(), 0);
    h().pressKey("End");
    rest(t);
    EXPECT_FLOAT_EQ(t->scrollY(), t->maxScroll());
}

TEST_F(TableTest, TheWheelScrollsAndDeletingRowsRenumbersThem) {
    TableView* t = make(30);
    // Two notches move 80 units, 40 each. The five notches back would reach -120 and stop at 0.
    h().scroll(640, 400, -2);
    rest(t);
    EXPECT_FLOAT_EQ(t->scrollY(), 80);
    h().scroll(640, 400, 5);
    rest(t);
    EXPECT_FLOAT_EQ(t->scrollY(), 0);

    t->deleteRow(1);
    EXPECT_EQ(t->rowCount(), 29);
    // The old row 2 has become row 1 and kept its own params; the look-up by point and the tap
    // below must use the new number too.
    EXPECT_EQ(t->row(1)->params().asText(), "take2.mid");
    EXPECT_EQ(t->rowAt(rowPoint(1).x, rowPoint(1).y), 1);
    tapAt(rowPoint(1));
    EXPECT_EQ(log.back(), "tap:1");
    t->deleteRow(99);  // no such row
    EXPECT_EQ(t->rowCount(), 29);
    t->deleteAllRows();
    EXPECT_EQ(t->rowCount(), 0);
    // With no content the limit is 0, not the negative 0 - 480.
    EXPECT_FLOAT_EQ(t->maxScroll(), 0);
    log.clear();
    // An empty table has no row to name, so neither the tap nor the key may report one.
    tapAt(rowPoint(1));
    h().pressKey("Down");
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace hm
