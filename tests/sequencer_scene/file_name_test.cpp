// The file name editor over the Sequencer: its panel rises while the field has the focus, the
// 23-byte limit with its warning, Return saves through the Sequencer, the close button never
// saves.
#include <gtest/gtest.h>

#include "text/translations.h"
#include "core/atomic_file.h"
#include "library/file_name_scene.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;
// Plays the file name editor through the harness as a player would: each test records a take, taps
// SAVE so that the editor comes up as an overlay, then types, presses keys or touches the stage.
// Results are read in three places: the editor's own field and warning, the Sequencer's pageText
// status line, and the files in the documents folder. The take must be recorded before SAVE is
// tapped, and whether it counts as saved is read from the flag on the transport's score.
constexpr int kC = 8;

struct NameWorld : SequencerWorld {
    using SequencerWorld::SequencerWorld;
    // Null when no overlay is up or when it is some other scene. field() dereferences the result,
    // so it may only be called while the editor is open.
    FileNameScene* editor() { return dynamic_cast<FileNameScene*>(h.scenes().overlay()); }
    // Waits 500 ms after SAVE so that a test starts with the editor settled. The reference is to
    // the scene that is the overlay now; fetch it again after the editor has been closed and
    // reopened.
    FileNameScene& openEditor() {
        open();
        record(kC);
        tap("saveBtn");
        ms(500);
        return *editor();
    }
    std::string field() { return editor()->field()->text(); }
    // What a test saved: names holding .mid, less the pieces that the folder has without any
    // saving. The match is anywhere in the name, so a leftover temporary such as .a.mid.tmp-1
    // would be counted too. Directory order is unspecified, so sort the result before comparing
    // more than one name.
    std::vector<std::string> takes() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(h.documentsDir())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("HL_DEMO", 0) != 0 && n.find(".mid") != std::string::npos && n != "3 Progressions.mid" &&
                n != "Cycle of V.mid" && n != "Chromatic_Progression.mid")
                out.push_back(n);
        }
        return out;
    }
};

TEST(FileNameEditor, OpensOverTheSequencerWithTheFieldFocusedAndThePanelRaised) {
    NameWorld w;
    FileNameScene& e = w.openEditor();
    EXPECT_EQ(w.overlay(), "filenamedit");
    EXPECT_EQ(w.textOf("filenamedit.title"), "Type the file name to save");
    EXPECT_FALSE(e.warningShown());
    EXPECT_EQ(w.field(), "");
    EXPECT_TRUE(e.field()->hasKeyFocus()) << "the desktop's keyboard is there already";
    EXPECT_TRUE(e.lifted());
    const float cx = w.width() / 2, cy = w.height() / 2;
    const Bounds panel = w.display.find("filenamedit.panel")->stageBounds();
    EXPECT_NEAR((panel.xMin + panel.xMax) / 2, cx, 0.01);
    EXPECT_NEAR((panel.yMin + panel.yMax) / 2, cy - 100, 0.01) << "risen by 100";
    EXPECT_NEAR(panel.width(), 600, 0.01);
    EXPECT_NEAR(panel.height(), 200, 0.01);
    const Bounds field = e.field()->stageBounds();
    EXPECT_NEAR((field.yMin + field.yMax) / 2, cy - 100, 0.01) << "the field rises with it";
    EXPECT_FLOAT_EQ(field.width(), 400);
    EXPECT_FLOAT_EQ(field.height(), 40);
    // The middle of the title lies 75 above the middle of the panel; with a panel 200 high that is
    // 25 below its top edge.
    EXPECT_NEAR(w.display.find("filenamedit.title")->stageBounds().yMin +
                    w.display.find("filenamedit.title")->stageBounds().height() / 2,
                cy - 100 - 75, 1);
    const Bounds close = w.display.find("filenamedit.close")->stageBounds();
    // The panel reaches 300 to the right of the centre, so the button's middle is 5 inside that
    // edge and, being 44 wide, the button sticks out 17 beyond it.
    EXPECT_FLOAT_EQ((close.xMin + close.xMax) / 2, cx + 300 - 5);
    EXPECT_FLOAT_EQ(close.width(), 44);

    // Losing the focus without Return: back at rest, nothing saved, still open.
    e.field()->blur();
    w.frames(1);
    EXPECT_FALSE(e.lifted());
    // A press on the panel takes the focus away too; a press on the field gives it back.
    Point f = w.centre("filenamedit.field");
    w.touch(TouchPhase::Began, f.x, f.y);
    w.touch(TouchPhase::Ended, f.x, f.y);
    // Checked without a frame in between: gaining the focus must raise the panel at once, while
    // the checks after losing it let one frame pass first.
    EXPECT_TRUE(e.lifted());
    Point p = w.centre("filenamedit.backdrop");
    // 220 to the side misses the field, which reaches 200 from the centre, but is still within the
    // panel's 300.
    w.touch(TouchPhase::Began, p.x + 220, p.y);
    w.touch(TouchPhase::Ended, p.x + 220, p.y);
    w.frames(1);
    EXPECT_FALSE(e.lifted());
    EXPECT_NEAR((e.field()->stageBounds().yMin + e.field()->stageBounds().yMax) / 2, cy, 0.01);
    EXPECT_EQ(w.overlay(), "filenamedit");
    EXPECT_TRUE(w.takes().empty());
}

TEST(FileNameEditor, ANameTypedWhileTheEditorFadesInIsKept) {
    NameWorld w;
    w.open();
    w.record(kC);
    w.tap("saveBtn");
    // One frame instead of the usual 500 ms, so the first letters arrive during the fade-in. The
    // rest follows 150 ms later: a field cleared in between would end up as "ba".
    w.frames(1);
    ASSERT_EQ(w.overlay(), "filenamedit");
    w.h.typeText("Sam");  // at once, as a quick typist does
    w.ms(150);
    w.h.typeText("ba");
    w.ms(100);
    EXPECT_EQ(w.field(), "Samba");
    w.h.pressKey("Return");
    w.ms(500);
    EXPECT_EQ(w.takes(), std::vector<std::string>{"Samba.mid"});
    EXPECT_EQ(w.textOf("pageText"), "MIDI File Samba.mid SAVED!");
}

TEST(FileNameEditor, TheTwentyFourthByteIsRefusedWithAWarning) {
    NameWorld w;
    FileNameScene& e = w.openEditor();
    w.h.typeText(std::string(23, 'a'));
    EXPECT_EQ(w.field(), std::string(23, 'a'));
    EXPECT_FALSE(e.warningShown());
    w.h.typeText("b");
    // The key that would make 24 bytes is dropped and the 23 already there stay; the warning goes
    // away with the next edit that fits.
    EXPECT_EQ(w.field(), std::string(23, 'a'));
    EXPECT_TRUE(e.warningShown());
    EXPECT_TRUE(w.shown("filenamedit.warning"));
    EXPECT_EQ(w.textOf("filenamedit.warning"), "File name max 23 chars!");
    EXPECT_EQ(w.colorOf("filenamedit.warning"), (Color{1, 200 / 255.f, 0, 1}));
    w.h.pressKey("Backspace");
    EXPECT_EQ(w.field(), std::string(22, 'a'));
    EXPECT_FALSE(e.warningShown());
    // Bytes, not characters: "è" takes two.
    w.h.typeText("\xc3\xa8");
    EXPECT_EQ(w.field(), std::string(22, 'a')) << "24 bytes";
    EXPECT_TRUE(e.warningShown());
    // A refused edit leaves the accepted name at the last text that fitted, here the 22 letters.
    ASSERT_TRUE(e.acceptedName().has_value());
    EXPECT_EQ(*e.acceptedName(), std::string(22, 'a'));
}

TEST(FileNameEditor, PastingTooLongATextIntoAnEmptyFieldLeavesItEmpty) {
    NameWorld w;
    FileNameScene& e = w.openEditor();
    w.h.setClipboard("a name far longer than twenty-three bytes");
    w.h.pressKey("V", kModCtrl);
    // The 41 bytes are refused as a whole, not cut to 23. Since no edit was ever accepted, the
    // accepted name stays unset, which is different from an accepted empty name.
    EXPECT_EQ(w.field(), "");
    EXPECT_TRUE(e.warningShown());
    EXPECT_FALSE(e.acceptedName().has_value());
}

TEST(FileNameEditor, ReturnSavesTheTakeUnderTheNameAndCloses) {
    NameWorld w;
    w.openEditor();
    w.h.typeText("Take1");
    w.h.pressKey("Return");
    // Read before any time passes: the save happens on the key press itself, not when the editor
    // has faded out.
    EXPECT_EQ(w.textOf("pageText"), "MIDI File Take1.mid SAVED!");
    EXPECT_EQ(w.colorOf("pageText"), (Color{1, 0, 0, 1}));
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_EQ(w.takes(), (std::vector<std::string>{"Take1.mid"}));
    // A missing file becomes empty bytes here, so the test fails on the assert and not by
    // dereferencing an empty optional.
    const auto read = readSmf(readWholeFile(w.doc("Take1.mid")).value_or(""));
    ASSERT_TRUE(read.score.has_value());
    EXPECT_EQ(read.score->noteCount(), w.notes().size());
    EXPECT_TRUE(w.transport().score()->saved);
    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "") << "a second SAVE of the same take does nothing";
}

TEST(FileNameEditor, NamesThatAreNoPlainFileNameSaveNothing) {
    struct Case {
        const char* typed;  // nullptr: Return before anything was typed
        bool message;       // a red message says nothing was saved
    } cases[] = {{nullptr, false}, {"", true}, {"../up", true}, {"a/b", true}, {"..", true}, {".", true}};
    // Each case gets its own world, so no status line or saved flag carries over from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(nothing typed)");
        NameWorld w;
        w.openEditor();
        if (c.typed) {
            w.h.typeText("x");
            w.h.pressKey("Backspace");  // the field was emptied: the accepted name is ""
            w.h.typeText(c.typed);
        }
        // The line already has a text after recording; the silent case must leave exactly that.
        const std::string before = w.textOf("pageText");
        w.h.pressKey("Return");
        w.ms(500);
        EXPECT_EQ(w.overlay(), "");
        EXPECT_TRUE(w.takes().empty());
        // "../up" would land one level above the documents folder, where takes() does not look.
        EXPECT_FALSE(std::filesystem::exists(w.h.documentsDir() + "/../up.mid"));
        EXPECT_FALSE(w.transport().score()->saved);
        if (c.message) {
            EXPECT_EQ(w.colorOf("pageText"), (Color{1, 0, 0, 1}));
            EXPECT_NE(w.textOf("pageText").find("nothing saved"), std::string::npos) << w.textOf("pageText");
        } else {
            EXPECT_EQ(w.textOf("pageText"), before);
        }
    }
}

TEST(FileNameEditor, TheCloseButtonNeverSaves) {
    NameWorld w;
    w.openEditor();
    w.h.typeText("Kept");
    Point p = w.centre("filenamedit.close");
    w.touch(TouchPhase::Began, p.x, p.y);
    w.touch(TouchPhase::Ended, p.x, p.y);
    w.ms(500);
    // "Kept" is a name that Return would have accepted, so only the way of closing keeps it from
    // being saved.
    EXPECT_EQ(w.overlay(), "");
    EXPECT_TRUE(w.takes().empty());
    EXPECT_FALSE(w.transport().score()->saved);
    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "filenamedit") << "still unsaved: SAVE opens the editor again";
    EXPECT_EQ(w.field(), "") << "built afresh";
}

TEST(FileNameEditor, TheTitleFollowsTheLanguage) {
    SequencerWorld::Options o;
    o.language = "it";
    NameWorld w(o);
    w.openEditor();
    // The expected title comes from the translation table, so rewording the Italian text does not
    // break the test.
    EXPECT_EQ(w.textOf("filenamedit.title"), text("Filename", "it"));
}

}  // namespace
}  // namespace hm
