// The single-line text field: its four phases, UTF-8 editing, the owner setting text back,
// input-method composition, the caret and selection keys, copy and paste.
#include "platform/ui/controls/text_field.h"
#include "platform_ui/controls_world.h"

namespace hm {
namespace {

// Types, edits, pastes and composes text in a TextField through the simulated keyboard, pointer
// and input method, then checks the text, the caret, the focus and the reports. Caret positions
// and length limits count UTF-8 bytes, so the tests mix characters of one, two, three and four
// bytes to show that none is ever split. make() logs the reports in order, and the field must hold
// the focus before keys or typed text can reach it.
const std::string kE = "\xC3\xA8";           // è, two bytes
const std::string kNote = "\xF0\x9F\x8E\xB5";  // 🎵, four bytes

class TextFieldTest : public ControlsTest {
protected:
    // The report is logged before extra runs, so the log keeps what the field sent even if extra
    // then sets the text back. The handler holds its own copy of extra; an empty one is skipped.
    TextField* make(std::function<void(TextField&, const TextFieldEvent&)> extra = {}) {
        TextFieldOptions o;
        o.name = "f";
        o.x = 640;
        o.y = 400;
        o.width = 400;
        o.height = 40;
        o.placeholder = "name";
        o.onEvent = [this, extra](TextField& f, const TextFieldEvent& e) {
            std::string line = textFieldPhaseName(e.phase);
            // A began report is logged without its text, so it reads just "began".
            if (e.phase != TextFieldEvent::Phase::Began) line += ":" + e.text;
            log.push_back(line);
            if (extra) extra(f, e);
        };
        return view().add<TextField>(o);
    }
};

TEST_F(TextFieldTest, ATapBeginsTypingEditsReturnSubmitsAndATapElsewhereEnds) {
    TextField* f = make();
    EXPECT_TRUE(h().isVisible("f.placeholder"));
    EXPECT_FALSE(display().textInputWanted());
    h().tap(640, 400);
    EXPECT_TRUE(f->hasKeyFocus());
    EXPECT_TRUE(display().textInputWanted()) << "the platform turns text input on";
    EXPECT_TRUE(f->caretVisible());
    h().typeText("Caff" + kE);
    EXPECT_EQ(f->text(), "Caff" + kE);
    EXPECT_EQ(h().textOf("f.text"), "Caff" + kE);
    EXPECT_FALSE(h().isVisible("f.placeholder"));
    h().pressKey("Return");
    EXPECT_TRUE(f->hasKeyFocus()) << "a submit leaves the focus to the owner";
    h().tap(100, 100);
    EXPECT_FALSE(f->hasKeyFocus());
    EXPECT_FALSE(display().textInputWanted());
    // One editing report comes for each character, so the two-byte è adds one line, not two. The
    // submit comes while the field still has the focus; ended follows only after the tap
    // elsewhere.
    EXPECT_EQ(log, (std::vector<std::string>{"began", "editing:C", "editing:Ca", "editing:Caf", "editing:Caff",
                                             "editing:Caff" + kE, "submitted:Caff" + kE, "ended:Caff" + kE}));
}

TEST_F(TextFieldTest, EditingKeysMoveByWholeCharacters) {
    TextField* f = make();
    ASSERT_TRUE(f->focus());
    h().typeText("a" + kE + kNote + "b");
    EXPECT_EQ(f->caret(), f->text().size());
    h().pressKey("Left");
    h().pressKey("Left");
    // The text is 1 + 2 + 4 + 1 = 8 bytes. Two steps left pass b and the four-byte note, leaving
    // the caret at 3.
    EXPECT_EQ(f->caret(), 3u) << "before the note, not inside it";
    // Takes both bytes of the è before the caret; the Delete below takes all four of the note
    // after it.
    h().pressKey("Backspace");
    EXPECT_EQ(f->text(), "a" + kNote + "b");
    h().pressKey("Delete");
    EXPECT_EQ(f->text(), "ab");
    h().pressKey("Home");
    h().typeText(kE);
    EXPECT_EQ(f->text(), kE + "ab");
    h().pressKey("End");
    h().pressKey("Left", kModShift);
    h().pressKey("Left", kModShift);
    EXPECT_EQ(f->selectedText(), "ab");
    h().typeText("Z");  // typing replaces the selection
    EXPECT_EQ(f->text(), kE + "Z");
    h().typeText(" two words");
    // Removes the word before the caret but leaves the space in front of it.
    h().pressKey("Backspace", kModCtrl);
    EXPECT_EQ(f->text(), kE + "Z two ");
    h().pressKey("Left", kModCtrl);
    // The caret passes the trailing space and then "two", stopping after è, Z and a space: 2 + 1 +
    // 1 = 4 bytes.
    EXPECT_EQ(f->caret(), kE.size() + 2);
    // At the ends nothing changes and nothing is reported.
    h().pressKey("Home");
    // Counted after the text is in place, so that any report from the two keys below would show.
    size_t reports = log.size();
    h().pressKey("Backspace");
    h().pressKey("Left");
    EXPECT_EQ(log.size(), reports);
    EXPECT_EQ(f->caret(), 0u);
}

TEST_F(TextFieldTest, TheOwnerMaySetTheTextBackWhileEditing) {
    // The file name editor's rule: at most 23 bytes, else the last accepted name stays.
    std::string accepted;
    bool warned = false;
    TextField* f = make([&](TextField& field, const TextFieldEvent& e) {
        if (e.phase != TextFieldEvent::Phase::Editing) return;
        if (e.text.size() > 23) {
            // Called from inside the field's own report. setText() raises no report itself, so
            // this handler is not entered again.
            field.setText(accepted);
            warned = true;
        } else {
            accepted = e.text;
            warned = false;
        }
    });
    ASSERT_TRUE(f->focus());
    h().typeText("abcdefghijklmnopqrstuv");  // 22 bytes
    // 22 + 2 = 24 is over the limit although only one character was added.
    h().typeText(kE);                        // 24 bytes: refused whole
    EXPECT_EQ(f->text(), "abcdefghijklmnopqrstuv");
    EXPECT_TRUE(warned);
    // Setting the text back must not send the caret to the start, or the next letter would go in
    // there.
    EXPECT_EQ(f->caret(), f->text().size());
    // Makes exactly 23 bytes, which is still allowed and clears the warning; the x after it would
    // be the 24th.
    h().typeText("w");
    EXPECT_EQ(f->text(), "abcdefghijklmnopqrstuvw");
    EXPECT_FALSE(warned);
    h().typeText("x");
    EXPECT_EQ(f->text(), "abcdefghijklmnopqrstuvw");
    h().pressKey("Backspace");
    EXPECT_EQ(f->text(), "abcdefghijklmnopqrstuv");
    EXPECT_FALSE(warned);
}

TEST_F(TextFieldTest, PasteTakesOneLineAndCopyAndCutFillTheClipboard) {
    TextField* f = make();
    ASSERT_TRUE(f->focus());
    h().setClipboard("two\nlines\t" + kNote);
    h().pressKey("V", kModCtrl);
    // The line break and the tab each become one space, since the field holds a single line.
    EXPECT_EQ(f->text(), "two lines " + kNote);
    EXPECT_EQ(log.back(), "editing:two lines " + kNote);
    h().pressKey("A", kModCtrl);
    h().pressKey("C", kModCtrl);
    EXPECT_EQ(h().clipboard(), "two lines " + kNote);
    h().pressKey("Left");  // collapses the selection at its start
    EXPECT_EQ(f->caret(), 0u);
    // Selects from the start to the end of the first word, without the space after it, so the cut
    // leaves that space leading the text.
    h().pressKey("Right", kModShift | kModCtrl);
    h().pressKey("X", kModCtrl);
    EXPECT_EQ(h().clipboard(), "two");
    EXPECT_EQ(f->text(), " lines " + kNote);
    h().setClipboard("");
    h().pressKey("Insert", kModShift);  // nothing to paste: nothing happens
    EXPECT_EQ(f->text(), " lines " + kNote);
    // The byte FF cannot occur in UTF-8. It comes out as U+FFFD, the three bytes EF BF BD, and
    // goes in at the start, where the cut left the caret.
    h().setClipboard("bad\xFF");
    h().pressKey("Insert", kModShift);
    EXPECT_EQ(f->text(), "bad\xEF\xBF\xBD lines " + kNote) << "malformed bytes never enter the text";
}

TEST_F(TextFieldTest, AnInputMethodComposesAtTheCaretUntilItCommits) {
    TextField* f = make();
    ASSERT_TRUE(f->focus());
    h().typeText("ab");
    h().pressKey("Left");
    size_t reports = log.size();
    h().compose("\xE3\x81\x8B");  // か, being composed
    // While composing, text() keeps the committed text only; the drawn text shows the composition
    // at the caret, between a and b.
    EXPECT_EQ(f->text(), "ab");
    EXPECT_EQ(f->composition(), "\xE3\x81\x8B");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(h().textOf("f.text"), "a\xE3\x81\x8B" "b");
    EXPECT_TRUE(h().isVisible("f.composition"));
    EXPECT_EQ(log.size(), reports) << "a composition is no edit";
    // The field must leave this key alone, or it would delete the a before the caret.
    h().pressKey("Backspace");  // the input method's own key while it composes
    EXPECT_EQ(f->text(), "ab");
    // The committed character takes the place of the composition and is reported as one ordinary
    // edit.
    h().typeText("\xE6\xBC\xA2");  // committed: 漢
    EXPECT_EQ(f->composition(), "");
    EXPECT_FALSE(h().isVisible("f.composition"));
    EXPECT_EQ(f->text(), "a\xE6\xBC\xA2" "b");
    EXPECT_EQ(log.back(), "editing:a\xE6\xBC\xA2" "b");
    // A composition left open when the focus goes is dropped.
    h().compose("x");
    f->blur();
    EXPECT_EQ(f->composition(), "");
    EXPECT_EQ(f->text(), "a\xE6\xBC\xA2" "b");
}

TEST_F(TextFieldTest, EscapeEndsEditingAndGoesNoFurther) {
    int backs = 0;
    // Counts an Escape press and returns true to claim it. The count stays at 0 as long as the
    // field takes the key first.
    display().addKeyListener([&](const KeyEvent& e) { return e.down && keyIs(e, "Escape") && ++backs; });
    TextField* f = make();
    ASSERT_TRUE(f->focus());
    h().typeText("x");
    h().pressKey("Escape");
    EXPECT_FALSE(f->hasKeyFocus());
    EXPECT_EQ(log.back(), "ended:x");
    EXPECT_EQ(backs, 0);
    h().pressKey("Escape");  // now the screen's Back
    EXPECT_EQ(backs, 1);
    // Keys typed into the field do not reach the screen; its shortcuts do.
    int others = 0;
    // Counts every key press that gets past the field: Space is text and stays there, while Ctrl+Q
    // is passed on, which makes one.
    display().addKeyListener([&](const KeyEvent& e) { return e.down && ++others; });
    ASSERT_TRUE(f->focus());
    h().pressKey("Space");
    h().pressKey("Q", kModCtrl);
    EXPECT_EQ(others, 1);
}

TEST_F(TextFieldTest, APressPlacesTheCaretAndADragSelects) {
    TextField* f = make();
    h().tap(640, 400);
    h().typeText("mmmmmmmm");
    // The field's text starts 8 units in from its left edge (440).
    Point left{440 + 8 + 1, 400};
    h().tap(left.x, left.y);
    EXPECT_EQ(f->caret(), 0u);
    // The field ends at 640 + 200 = 840, so this is still inside it but beyond the eight letters.
    h().tap(830, 400);  // past the end
    EXPECT_EQ(f->caret(), 8u);
    h().drag({{left.x, 400}, {620, 400}, {830, 400}});
    EXPECT_EQ(f->selectedText(), "mmmmmmmm");
    EXPECT_FALSE(f->caretVisible()) << "a selection hides the caret";
}

TEST_F(TextFieldTest, TheCaretBlinksAndLongTextScrollsToKeepItInSight) {
    TextField* f = make();
    ASSERT_TRUE(f->focus());
    bool seenOn = false, seenOff = false;
    // Enough frames to see the caret both shown and hidden; each frame sets the flag for the state
    // it finds.
    for (int i = 0; i < 80; ++i) {
        h().step();
        (h().isVisible("f.caret") ? seenOn : seenOff) = true;
    }
    EXPECT_TRUE(seenOn && seenOff);
    // Sixty wide letters overrun the 400-unit field, so the text has to scroll left to keep the
    // caret in view.
    h().typeText(std::string(60, 'W'));
    Bounds caret = h().find("f.caret")->stageBounds();
    EXPECT_LE(caret.xMax, 840 + 0.5f) << "the caret stays inside the field";
    EXPECT_GE(caret.xMin, 440);
    h().pressKey("Home");
    caret = h().find("f.caret")->stageBounds();
    // Back at the start the text is no longer scrolled, so the caret stands at 440 + 8 = 448.
    EXPECT_NEAR((caret.xMin + caret.xMax) / 2, 448, 1);
}

TEST_F(TextFieldTest, SetTextIsCleanedCappedAndQuiet) {
    TextFieldOptions o;
    o.name = "g";
    o.maxBytes = 5;
    o.x = 300;
    o.y = 300;
    o.onEvent = [this](TextField&, const TextFieldEvent&) { log.push_back("event"); };
    auto* f = view().add<TextField>(o);
    // The line break becomes a space, making 7 bytes with the è. The cap of 5 drops the è whole.
    f->setText("ab\ncd" + kE);
    EXPECT_EQ(f->text(), "ab cd") << "the cap never cuts a character in two";
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(f->focus());
    // The field is already at its 5 bytes, so the z is refused.
    h().typeText("z");
    EXPECT_EQ(f->text(), "ab cd");
    EXPECT_EQ(log, (std::vector<std::string>{"event"})) << "only the focus: a full field reports no edit";
}

}  // namespace
}  // namespace hm
