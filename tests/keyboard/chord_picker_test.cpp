// The chord picker's state machine: opening, switching columns, the last applied labels,
// the reopen flag, saving the selection, and closing without applying.
#include "keyboard/chord_picker.h"

#include <gtest/gtest.h>

#include "state/myapp.h"
#include "text/translations.h"
#include "fakes/memory_store.h"

namespace hm {
namespace {

// Stands in for the panel and wheel: records what was shown, and lets a test turn the wheel.
struct FakePopup : PickerPopup {
    struct Opened {
        int column;
        std::string title;
        std::vector<std::string> labels;
        int start;
        bool fade;
    };
    std::vector<Opened> opens;
    int removes = 0;
    int wheel = 0;
    std::vector<std::string> labels;
    std::array<std::string, 3> buttons{"Families", "Types", "Disp"};
    bool shown = false;

    void open(int column, const std::string& title, const std::vector<std::string>& l,
              int start, bool fade) override {
        EXPECT_FALSE(shown) << "a popup opened over another";
        opens.push_back({column, title, l, start, fade});
        labels = l;
        wheel = start;
        shown = true;
    }
    int chosenIndex() const override { return wheel; }
    std::string chosenLabel() const override {
        return wheel >= 1 && wheel <= static_cast<int>(labels.size()) ? labels[wheel - 1] : "";
    }
    void remove() override {
        ++removes;
        shown = false;
    }
    void setButtonLabel(int column, const std::string& text) override {
        buttons[static_cast<size_t>(column - 1)] = text;
    }
    void turn(int row) { wheel = row; }
};

struct PickerFixture : ::testing::Test {
    AppState app;
    test::MemoryStore store;
    FakePopup popup;
    std::vector<std::string> lines;
    std::unique_ptr<ChordPicker> picker;

    void SetUp() override {
        picker = std::make_unique<ChordPicker>(app, &store, popup, ChordPickerOptions{},
                                               [this](const std::string& l) { lines.push_back(l); });
    }
    std::array<int, 3> sel() const {
        return {picker->family(), picker->type(), picker->disposition()};
    }
    std::array<int64_t, 3> stored() {
        return {store.values.at("pickIndex").asInt(), store.values.at("pickIndex2").asInt(),
                store.values.at("pickIndex3").asInt()};
    }
};

TEST_F(PickerFixture, OpeningAColumnShowsItsListAndTurnsItsButtonToClose) {
    picker->set(3, 3, 2);
    picker->press(2);
    ASSERT_EQ(popup.opens.size(), 1u);
    EXPECT_EQ(popup.opens[0].column, 2);
    EXPECT_EQ(popup.opens[0].title, text("Types", "en"));
    EXPECT_EQ(popup.opens[0].labels.size(), 10u);
    EXPECT_EQ(popup.opens[0].labels[2], "Major 7");
    EXPECT_EQ(popup.opens[0].start, 3);
    EXPECT_TRUE(popup.opens[0].fade);
    EXPECT_EQ(popup.buttons[1], text("Close", "en"));
    EXPECT_TRUE(picker->isOpen());
}

TEST_F(PickerFixture, ChoosingAnotherFamilyResetsTypeAndDisposition) {
    picker->set(3, 3, 2);
    picker->press(1);
    popup.turn(4);  // Minor
    picker->press(1);
    EXPECT_EQ(sel(), (std::array<int, 3>{4, 1, 1}));
    EXPECT_EQ(stored(), (std::array<int64_t, 3>{4, 1, 1}));
    EXPECT_EQ(lines.back(), "Minor   Minor   Chord 1") << "three blanks after a picker change";
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(popup.buttons[0], text("Families", "en"));
    picker->press(2);
    EXPECT_EQ(popup.opens.back().labels.front(), "Minor");
    EXPECT_EQ(popup.opens.back().start, 1);
}

TEST_F(PickerFixture, FirstCloseOfAColumnInAVisitAlwaysCountsAsAChange) {
    picker->set(3, 3, 2);
    // Family opened and closed without turning, first time: type and disposition reset.
    picker->press(1);
    picker->press(ChordPicker::kCloseImage);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 1, 1}));
    // Choose type and disposition, then the same untouched family close again keeps them.
    picker->press(2);
    popup.turn(3);
    picker->press(2);
    picker->press(3);
    popup.turn(2);
    picker->press(3);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 3, 2}));
    picker->press(1);
    picker->press(1);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 3, 2}));
    // The type column likewise: closing on the last applied type keeps the disposition.
    picker->press(2);
    picker->press(2);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 3, 2}));
    EXPECT_EQ(picker->lastFamilyLabel(), "Major");
    EXPECT_EQ(picker->lastTypeLabel(), "Major 7");
}

// Major 7 chosen, the family switched to Minor and back to Major, then Major 7 chosen again:
// the player's choice is applied, although it was the type last applied before.
TEST_F(PickerFixture, ATypeChosenAgainAfterTheFamilyChangedIsApplied) {
    picker->set(3, 1, 1);
    picker->press(2);
    popup.turn(3);  // Major 7
    picker->press(2);
    ASSERT_EQ(sel(), (std::array<int, 3>{3, 3, 1}));
    for (int family : {4, 3}) {
        picker->press(1);
        popup.turn(family);
        picker->press(1);
    }
    ASSERT_EQ(sel(), (std::array<int, 3>{3, 1, 1})) << "the family change reset the type";
    EXPECT_EQ(picker->lastTypeLabel(), "");
    picker->press(2);
    popup.turn(3);
    picker->press(2);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 3, 1}));
    EXPECT_EQ(stored(), (std::array<int64_t, 3>{3, 3, 1}));
}

// A new chord type starts at its first disposition.
TEST_F(PickerFixture, AChordTypeChangeResetsTheDisposition) {
    picker->set(3, 3, 1);  // Major 7, six dispositions
    picker->press(3);
    popup.turn(4);
    picker->press(3);
    ASSERT_EQ(sel(), (std::array<int, 3>{3, 3, 4}));
    picker->press(2);
    popup.turn(2);
    picker->press(2);
    EXPECT_EQ(sel(), (std::array<int, 3>{3, 2, 1}));
    EXPECT_EQ(stored(), (std::array<int64_t, 3>{3, 2, 1}));
}

TEST_F(PickerFixture, PressingAnotherColumnAppliesAndReopensAtOnce) {
    picker->set(3, 3, 2);
    picker->press(1);
    popup.turn(5);  // Dominant
    picker->press(2);
    EXPECT_TRUE(picker->reopenFlag());
    EXPECT_EQ(sel(), (std::array<int, 3>{5, 1, 1}));
    ASSERT_EQ(popup.opens.size(), 2u);
    EXPECT_EQ(popup.opens[1].column, 2);
    EXPECT_FALSE(popup.opens[1].fade) << "the switch shows the new column without the fade";
    EXPECT_EQ(popup.opens[1].labels.size(), 16u);
    EXPECT_EQ(popup.opens[1].labels[1], "7th #5");
    EXPECT_EQ(popup.buttons[0], text("Families", "en"));
    EXPECT_EQ(popup.buttons[1], text("Close", "en"));
    EXPECT_EQ(popup.removes, 1);
    // Its own button closes it: no reopen.
    picker->press(2);
    EXPECT_FALSE(picker->reopenFlag());
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(popup.opens.size(), 2u);
    // The next plain open fades in again.
    picker->press(3);
    EXPECT_TRUE(popup.opens.back().fade);
}

TEST_F(PickerFixture, ChoosingTheRotatorShowsThePresetAndRestartsTheRotation) {
    picker->set(3, 1, 1);
    app.presetIndx = 3;
    app.rotorCnt = 3;
    app.rotCurrentPreset = {};
    picker->press(1);
    popup.turn(2);
    picker->press(1);
    EXPECT_EQ(lines.back(), "ROTATOR Factory Preset: Rotator 3");
    EXPECT_EQ(app.rotorCnt, 0);
    EXPECT_EQ(app.rotCurrentPreset, app.factoryPresets[2].body);
}

TEST_F(PickerFixture, CloseFromTheRotatorButtonAppliesButOpensNothing) {
    picker->set(3, 1, 1);
    picker->press(1);
    popup.turn(2);
    picker->press(2);  // switch to types: the family is applied on the way
    ASSERT_TRUE(picker->isOpen());
    picker->closeApplied(20);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(popup.opens.size(), 2u);
    picker->closeApplied(20);  // nothing open: nothing happens
    EXPECT_EQ(popup.removes, 2);
}

TEST_F(PickerFixture, RemoveWithoutApplyingKeepsTheSelectionAndSavesNothing) {
    picker->set(4, 5, 3);
    picker->press(3);
    popup.turn(1);
    store.writes.clear();
    picker->removeWithoutApplying();
    EXPECT_EQ(sel(), (std::array<int, 3>{4, 5, 3}));
    EXPECT_TRUE(store.writes.empty());
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(popup.removes, 1);
    EXPECT_EQ(popup.buttons[2], text("Disp", "en"));
}

TEST_F(PickerFixture, CustomKeysAndLineWriterForASecondKeyboardScene) {
    std::string line;
    ChordPickerOptions o;
    o.keys = PickerKeys{"pickIndexSeq", "pickIndex2Seq", "pickIndex3Seq"};
    ChordPicker seq(app, &store, popup, o, [&](const std::string& l) { line = "status: " + l; });
    seq.set(8, 2, 1);
    seq.press(3);
    popup.turn(4);
    seq.press(3);
    EXPECT_EQ(store.values.at("pickIndex3Seq").asInt(), 4);
    EXPECT_EQ(store.values.count("pickIndex3"), 0u);
    EXPECT_EQ(line, "status: Suspended   Suspended b9   Chord 3 B");
}

// The Sequencer's picker: its selection is myapp's, from the start and after every change;
// its line has two blanks; removing the popup runs the screen's own step, applied or not.
TEST_F(PickerFixture, SharedSelectionSeparatorAndRemoveStep) {
    app.pickIndex = 4;
    app.pickIndex2 = 5;
    app.pickIndex3 = 3;
    int removed = 0;
    std::string line;
    ChordPickerOptions o;
    o.separator = "  ";
    o.shared = &app;
    o.onRemove = [&] { ++removed; };
    ChordPicker seq(app, &store, popup, o, [&](const std::string& l) { line = l; });
    EXPECT_EQ(seq.family(), 4) << "starts on myapp's selection";
    EXPECT_EQ(seq.disposition(), 3);

    seq.press(1);
    popup.turn(3);
    seq.press(1);
    EXPECT_EQ(line, "Major  Major  Chord 1");
    EXPECT_EQ((std::array<int, 3>{app.pickIndex, app.pickIndex2, app.pickIndex3}),
              (std::array<int, 3>{3, 1, 1}));
    EXPECT_EQ(removed, 1);

    seq.press(3);
    popup.turn(2);
    seq.removeWithoutApplying();
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(app.pickIndex3, 1) << "a removal without applying changes nothing";

    seq.set(99, 1, 1);
    EXPECT_EQ(app.pickIndex, 2) << "a repaired selection reaches myapp too";
}

TEST_F(PickerFixture, OutOfRangeSelectionFallsBackColumnByColumn) {
    struct Case {
        std::array<int, 3> in, out;
    };
    for (Case c : {Case{{99, 1, 1}, {2, 1, 1}}, Case{{3, 99, 4}, {3, 1, 1}},
                   Case{{3, 3, 99}, {3, 3, 1}}, Case{{0, -1, 0}, {2, 1, 1}},
                   Case{{5, 16, 4}, {5, 16, 4}}}) {
        picker->set(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(sel(), c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

}  // namespace
}  // namespace hm
