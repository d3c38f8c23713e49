// The MIDI file list over the Sequencer: what it lists, its look, choosing a file to play
// (read off the UI thread, put in place by the frame loop), deleting, sharing by mail, and what
// the Sequencer does as it closes.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/file_list_scene.h"
#include "library/midi_library.h"
#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/slider.h"
#include "sequencer/scene/share_mail.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;
constexpr int kC = 8;
// Compared exactly, channel by channel in red, green, blue, alpha order, with the status line's
// colour: green goes with a file ready or removed, red with a file that could not be found, read
// or mailed.
const Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

// A small file of our own: one C of a beat in a bar.
std::string smallTake() {
    // The tempo is in microseconds per quarter note: 60,000,000 / 500,000 gives 120 bpm.
    Score s = Score::newRecording(500000);
    // With 16 units to a beat, the note of length 16 fills the first beat, and closing at 64 gives
    // 64 / 16 = 4 beats, one bar of 4/4.
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.close(64, 500000);
    return writeSmf(s);
}

// Drives the file list by touches, as a user would, over the real Sequencer. The helpers look the
// list up again on each call, so they follow it through closing and reopening, but those that work
// on rows need it open because they use list() unchecked.
struct ListWorld : SequencerWorld {
    using SequencerWorld::SequencerWorld;
    // Null when no overlay is up or when the overlay is some other scene, since the cast then
    // fails.
    FileListScene* list() { return dynamic_cast<FileListScene*>(h.scenes().overlay()); }
    // The button picks the mode: fileListBtn lists files to play, shareBtn files to share. Call
    // open() first. The result is dereferenced without a check, so the list must be up once the
    // 500 ms have run.
    FileListScene& openList(const char* button = "fileListBtn") {
        tap(button);
        ms(500);
        return *list();
    }
    // Table rows count from 1, so 0 is free to mean "not listed". The third name is at offset 2
    // and gives row 3.
    int rowOf(const std::string& name) {
        const auto& f = list()->files();
        auto it = std::find(f.begin(), f.end(), name);
        return it == f.end() ? 0 : static_cast<int>(it - f.begin()) + 1;
    }
    // The row of a file, scrolled into view.
    Bounds rowBounds(const std::string& name) {
        TableView* t = list()->table();
        const int r = rowOf(name);
        // A fatal assertion cannot be used in a function that returns a value, so a missing name
        // is recorded as a failure and default bounds go back to the caller, which carries on.
        EXPECT_GT(r, 0) << name;
        if (r == 0) return {};
        // The order matters: the frames let the scroll take effect before the row's place on the
        // stage is read, otherwise a touch could land where the row used to be.
        t->scrollToRow(r);
        frames(2);
        return t->row(r)->stageBounds();
    }
    // A tap on the row of a file, as the finger does it.
    void tapRow(const std::string& name) {
        const Bounds b = rowBounds(name);
        touch(TouchPhase::Began, b.xMin + 60, (b.yMin + b.yMax) / 2);
        touch(TouchPhase::Ended, b.xMin + 60, (b.yMin + b.yMax) / 2);
    }
    void swipeRow(const std::string& name) {
        const Bounds b = rowBounds(name);
        const float y = (b.yMin + b.yMax) / 2;
        // The finger goes right to left at one height, starting and ending inside the row so that
        // the whole movement belongs to it.
        h.swipe(b.xMax - 20, y, b.xMin + 40, y);
        frames(2);
    }
    Alert* alert() { return currentAlert(display); }
    // Button 1 is YES and 2 is NO in both of the list's questions. The assertion leaves just this
    // helper when no alert is up; the calling test goes on.
    void answer(int button) {
        ASSERT_NE(alert(), nullptr);
        alert()->press(button);
        frames(2);
    }
    // Lets the chosen file be read and put in place.
    void settle() {
        // First the closing list gets its time, as a load may start from it; then frames run until
        // the Sequencer has nothing left to load. The outcome of the bounded wait is not checked
        // here, so a load that never ends shows up in the expectations that follow.
        ms(500);
        h.stepUntil([&] { return !seq()->loading(); }, 120);
    }
};

// A name is listed when it contains ".mid" in lower case, wherever that stands: "take.midi" and
// "x.mid.bak" pass, "TAKE.MID" does not. The contents play no part, since these files hold a
// single letter.
TEST(FileList, ListsEveryNameWithMidInFolderOrderButNoTemporaryFiles) {
    ListWorld w;
    w.writeDoc("take.midi", "x");
    w.writeDoc("x.mid.bak", "x");
    w.writeDoc("TAKE.MID", "x");
    w.writeDoc(".Take1.mid.tmp-0a1b2c3d.mid", "x");  // a save in progress
    w.writeDoc("notes.txt", "x");
    w.open();
    FileListScene& l = w.openList();
    const auto& f = l.files();
    EXPECT_NE(w.rowOf("take.midi"), 0);
    EXPECT_NE(w.rowOf("x.mid.bak"), 0);
    EXPECT_NE(w.rowOf("HL_DEMO_Blues.mid"), 0) << "the demo files copied at start-up";
    EXPECT_EQ(w.rowOf("TAKE.MID"), 0);
    EXPECT_EQ(w.rowOf(".Take1.mid.tmp-0a1b2c3d.mid"), 0);
    EXPECT_EQ(w.rowOf("notes.txt"), 0);
    // Twelve demo files plus the two accepted names make 14; the other three files written above
    // must not add to it.
    EXPECT_EQ(f.size(), 12u + 2u);
    EXPECT_EQ(l.table()->rowCount(), static_cast<int>(f.size()));
    // Vectors compare element by element, so this checks the order as well as the names.
    EXPECT_EQ(f, listMidiFiles(w.h.documentsDir())) << "in the folder's own order";
    EXPECT_TRUE(w.app.isShared == false);
    EXPECT_EQ(w.textOf("filelist.title"), "Select File to Play");
    EXPECT_EQ(w.textOf("filelist.row.1"), f[0]);
}

// Pins the layout relative to the centre of the screen, so the numbers hold for whatever size the
// test world has.
TEST(FileList, PanelTitleCloseButtonAndTableStandInTheirPlaces) {
    ListWorld w;
    w.open();
    w.openList("shareBtn");
    const float cx = w.width() / 2, cy = w.height() / 2;
    const Bounds panel = w.display.find("filelist.panel")->stageBounds();
    EXPECT_NEAR(panel.width(), 450, 0.01);
    EXPECT_NEAR((panel.xMin + panel.xMax) / 2, cx, 0.01);
    EXPECT_NEAR((panel.yMin + panel.yMax) / 2, cy, 0.01);
    auto* rr = dynamic_cast<RoundedRect*>(w.display.find("filelist.panel"));
    EXPECT_FLOAT_EQ(rr->cornerRadius(), 24);
    EXPECT_FLOAT_EQ(rr->strokeWidth(), 8);
    EXPECT_EQ(rr->fill(), (Color{0.274f, 0.274f, 0.274f, 0.8f}));
    EXPECT_EQ(w.textOf("filelist.title"), "Select File to Share");
    EXPECT_FLOAT_EQ(w.display.find("filelist.title")->y(), cy - 250);
    const Bounds close = w.display.find("filelist.close")->stageBounds();
    EXPECT_FLOAT_EQ(close.width(), 44);
    // Half of the 450 wide panel is 225, so the button's centre lies 5 inside the right edge;
    // vertically it lies 5 below cy - 300.
    EXPECT_FLOAT_EQ((close.xMin + close.xMax) / 2, cx + 225 - 5);
    EXPECT_FLOAT_EQ((close.yMin + close.yMax) / 2, cy - 300 + 5);
    const Bounds table = w.display.find("filelist.table")->stageBounds();
    EXPECT_FLOAT_EQ(table.width(), 380);
    EXPECT_FLOAT_EQ(table.height(), 480);
    EXPECT_FLOAT_EQ((table.xMin + table.xMax) / 2, cx);
    // The table sits 20 below the centre: with a height of 480 it runs from cy - 220 to cy + 260,
    // which leaves its top 30 below the title's y of cy - 250.
    EXPECT_FLOAT_EQ((table.yMin + table.yMax) / 2, cy + 20);
    TableRow* row = w.list()->table()->row(1);
    // Fatal, because the row is dereferenced next.
    ASSERT_NE(row, nullptr) << "no file listed: the demo files come with the built resources";
    EXPECT_FLOAT_EQ(row->rowHeight(), 50);
    EXPECT_EQ(row->background()->fill(), (Color{0.9f, 1, 0.48f, 1}));
    auto* label = dynamic_cast<Text*>(w.display.find("filelist.row.1"));
    EXPECT_EQ(label->style().font, "systemBold");
    EXPECT_FLOAT_EQ(label->style().size, 24);
    EXPECT_EQ(label->color(), (Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(label->stageBounds().xMin, row->stageBounds().xMin + 5);
}

// Checks both sides of the rule: a name too wide for its row gets a smaller font, while a short
// one keeps size 24, so shrinking must not be applied to all rows alike.
TEST(FileList, ALongNameIsDrawnSmallerToEndInsideItsRow) {
    ListWorld w;
    const std::string longest = std::string(23, 'W') + ".mid";  // the editor's widest name
    w.writeDoc(longest, smallTake());
    w.writeDoc("Take1.mid", smallTake());
    w.open();
    w.openList();
    for (const std::string& name : {longest, std::string("Take1.mid")}) {
        SCOPED_TRACE(name);
        const int r = w.rowOf(name);
        ASSERT_GT(r, 0);
        // Scrolls the row into view before the label is looked up, so that both sets of bounds are
        // taken at the same scroll position.
        const Bounds row = w.rowBounds(name);
        auto* label = dynamic_cast<Text*>(w.display.find("filelist.row." + std::to_string(r)));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), name);
        // The name keeps the same margin of 5 on the right as on the left.
        EXPECT_LE(label->stageBounds().xMax, row.xMax - 5);
        EXPECT_FLOAT_EQ(label->stageBounds().xMin, row.xMin + 5);
        if (name == longest)
            EXPECT_LT(label->style().size, 24);
        else
            EXPECT_FLOAT_EQ(label->style().size, 24) << "a name that fits keeps its size";
    }
}

TEST(FileList, EachOpeningListsTheFolderAfresh) {
    ListWorld w;
    w.writeDoc("old.mid", "x");
    w.open();
    w.openList();
    EXPECT_NE(w.rowOf("old.mid"), 0);
    w.tap("filelist.close");
    w.ms(500);
    // The folder is changed behind the list's back while it is closed, one file out and one in, so
    // a list of names kept from the first opening would fail both checks below.
    std::filesystem::remove(w.doc("old.mid"));
    w.writeDoc("new.mid", "x");
    w.openList();
    EXPECT_EQ(w.rowOf("old.mid"), 0);
    EXPECT_NE(w.rowOf("new.mid"), 0);
}

TEST(FileList, ChoosingADemoFileLoadsItOffTheUiThreadWithItsPatternAndTempo) {
    ListWorld w;
    w.open();
    // The Blues file brings pattern 2, so starting from 1 makes the change visible, and lets the
    // stored value of 1 be told apart from it later.
    ASSERT_EQ(w.app.drumPattIdx, 1);
    w.openList();
    w.tapRow("HL_DEMO_Blues.mid");
    EXPECT_EQ(w.app.midiFile2Play, "HL_DEMO_Blues.mid");
    EXPECT_EQ(w.textOf("pageText"), "Selected File: HL_DEMO_Blues.mid");
    // The list closes; the file is read on a worker and put in place by the frame loop, and
    // the transport waits for it.
    EXPECT_TRUE(w.seq()->loading());
    // Called directly, with no frame run since the tap, so the load is certain to be pending
    // still. Both calls must be ignored: the transport stays stopped and the status line keeps its
    // text.
    w.seq()->onStartPlay("Play");
    w.seq()->onStartRec();
    EXPECT_EQ(w.state(), TransportState::Stopped);
    EXPECT_EQ(w.textOf("pageText"), "Selected File: HL_DEMO_Blues.mid");
    w.settle();
    EXPECT_FALSE(w.seq()->loading());
    EXPECT_EQ(w.textOf("pageText"), "Ready to Play: HL_DEMO_Blues.mid");
    EXPECT_EQ(w.colorOf("pageText"), kGreen);
    EXPECT_EQ(w.app.drumPattIdx, 2);
    EXPECT_EQ(w.app.timeSign, 8);
    // A 6/8 bar has 12 slots, two for each of its six eighths.
    EXPECT_EQ(w.app.bar_slots, 12);
    EXPECT_EQ(w.textOf("bpmText"), std::to_string(w.app.bpm) + " bpm 6/ 8");
    ASSERT_TRUE(w.transport().score().has_value());
    // The saved mark is what tells a loaded piece from a recording; the SAVE button below opens
    // nothing for this piece.
    EXPECT_TRUE(w.transport().score()->saved);
    // The pattern in use is now 2, yet the store still holds the user's own 1, so a demo does not
    // change what the next start finds.
    EXPECT_EQ(w.store.values["drumPattIdx"], Value(1)) << "a demo file's pattern is not stored";

    w.tap("saveBtn");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "") << "a loaded piece is never saved again";

    w.tap("PLAYbtn");
    w.frames(2);
    EXPECT_EQ(w.textOf("pageText"), "Playing MIDI: HL_DEMO_Blues.mid");
    // A lit bar on the keyboard shows that the notes of the file really are being played, not just
    // that the status line says so.
    ASSERT_TRUE(w.h.stepUntil([&] { return !w.seq()->keyboard()->litBars().empty(); }, 600));
    w.tap("PLAYbtn");
}

// What closing the list does depends on midiFile2Play: with a name there, that file is loaded
// again; with an empty one, the status line is cleared and the piece in memory is left alone.
TEST(FileList, ClosingAfterALoadLoadsTheSameFileAgainAndAfterARecordingEmptiesTheStatus) {
    ListWorld w;
    w.open();
    w.openList();
    w.tapRow("HL_DEMO_Samba.mid");
    w.settle();
    ASSERT_EQ(w.textOf("pageText"), "Ready to Play: HL_DEMO_Samba.mid");
    // Run for its effect on the status line: "Ready to Play" can then reappear only through a new
    // load, not by having been left there.
    w.seq()->loadSettings();  // the status line shows something else meanwhile
    w.openList();
    w.tap("filelist.close");
    w.settle();
    EXPECT_EQ(w.textOf("pageText"), "Ready to Play: HL_DEMO_Samba.mid");

    w.record(kC);
    ASSERT_EQ(w.app.midiFile2Play, "") << "arming forgets the loaded file";
    // Taken before the list opens, so that the count at the end shows whether closing it touched
    // the recording.
    const size_t notes = w.notes().size();
    w.seq()->loadSettings();
    w.openList();
    w.tap("filelist.close");
    w.settle();
    EXPECT_EQ(w.textOf("pageText"), "");
    EXPECT_EQ(w.notes().size(), notes) << "the recording is kept";
    EXPECT_FALSE(w.transport().score()->saved);
}

// Loading must put the file's tempo back into both the app's state and the readout, even when the
// file is the one already loaded. 60,000,000 / 750,000 gives the 80 bpm expected throughout.
TEST(FileList, ChoosingAFileAgainAfterTheTempoWasChangedShowsTheTempoItPlaysAt) {
    ListWorld w;
    Score slow = Score::newRecording(750000);  // 80 bpm
    slow.events.push_back(ScoreEvent::note(0, 16, 60));
    slow.close(64, 750000);
    w.writeDoc("slow.mid", writeSmf(slow));
    // The metronome settings' slider at its top: 200 bpm, written into the tempo readout there.
    auto fastest = [&] {
        // A touch at the slider's 100 mark sets 200 bpm. The closing assertion makes sure the
        // readout has left 80, without which the later checks would prove nothing.
        w.tap("metroSetBtn");
        w.ms(500);
        auto* slider = dynamic_cast<Slider*>(w.display.find("metronome.slider"));
        ASSERT_NE(slider, nullptr);
        const Point top = slider->pointOf(100);
        w.touch(TouchPhase::Began, top.x, top.y);
        w.touch(TouchPhase::Ended, top.x, top.y);
        w.tap("metronome.close");
        w.ms(500);
        ASSERT_EQ(w.textOf("bpmText"), "200 bpm 4/ 4");
    };
    w.open();
    w.openList();
    w.tapRow("slow.mid");
    w.settle();
    ASSERT_EQ(w.textOf("bpmText"), "80 bpm 4/ 4");

    // Chosen again, or loaded again as the list closes: the file's tempo is back, and shown.
    for (bool byClose : {false, true}) {
        // Run in both rounds, since the round before ends at 80. The closing round relies on
        // slow.mid still being the chosen file from the tap before it.
        fastest();
        w.openList();
        if (byClose)
            w.tap("filelist.close");
        else
            w.tapRow("slow.mid");
        w.settle();
        EXPECT_EQ(w.app.bpm, 80);
        EXPECT_EQ(w.textOf("bpmText"), "80 bpm 4/ 4") << (byClose ? "closed" : "chosen");
        w.tap("PLAYbtn");
        w.frames(2);
        EXPECT_EQ(w.textOf("bpmText"), "80 bpm 4/ 4") << "while it plays";
        // Stops the transport so that the next round starts from rest.
        w.tap("PLAYbtn");
        w.frames(2);
    }
}

// NO is tried first because it leaves the list open for the second swipe, whereas YES closes it.
TEST(FileList, ASwipeLeftAsksToDeleteAndYesDeletesTheFile) {
    ListWorld w;
    w.writeDoc("gone.mid", "x");
    w.writeDoc("kept.mid", "x");
    w.open();
    w.openList();
    w.swipeRow("kept.mid");
    ASSERT_NE(w.alert(), nullptr);
    EXPECT_EQ(w.alert()->options().title, "Do you want to DELETE the file: ");
    EXPECT_EQ(w.alert()->options().message, "kept.mid");
    // The name is held between the question and the answer; NO must clear it, or a later answer
    // could act on the wrong file.
    EXPECT_EQ(w.list()->pendingDeletion(), "kept.mid");
    w.answer(2);  // NO
    EXPECT_TRUE(w.hasDoc("kept.mid"));
    EXPECT_EQ(w.list()->pendingDeletion(), "");
    EXPECT_EQ(w.textOf("pageText"), "");
    EXPECT_EQ(w.overlay(), "filelist") << "stays open";
    // A swipe begins as a touch on a row, so the pressed look must be gone again from all rows,
    // not just the swiped one.
    for (int r = 1; r <= w.list()->table()->rowCount(); ++r) EXPECT_FALSE(w.list()->table()->row(r)->showsPressed());

    w.swipeRow("gone.mid");
    w.answer(1);  // YES
    // The file is gone as soon as the answer is handled, before the list has had time to close.
    EXPECT_FALSE(w.hasDoc("gone.mid"));
    EXPECT_EQ(w.textOf("pageText"), "MIDI file gone.mid removed!");
    EXPECT_EQ(w.colorOf("pageText"), kGreen);
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_EQ(w.textOf("pageText"), "MIDI file gone.mid removed!") << "the message stays as the list closes";
}

// A name whose blanks begin or end it (one of blanks only is saved as typed) is shown in quotes
// in its row and in both alerts, so that the blanks are seen; other names as they are.
TEST(FileList, BlanksAtTheEdgesOfANameAreShownInItsRowAndAlerts) {
    // The edges are those of the name without its extension: in "take .mid" the blank before
    // ".mid" counts and brings quotes, while the one inside "my take.mid" does not.
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"   .mid", "\"   .mid\""},
        {" take.mid", "\" take.mid\""},
        {"take .mid", "\"take .mid\""},
        {"my take.mid", "my take.mid"},
        {"x.mid.bak", "x.mid.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        w.writeDoc(c.name, smallTake());
        w.open();
        w.openList();
        const int row = w.rowOf(c.name);
        ASSERT_GT(row, 0);
        // Called for its scrolling alone, so that the row is in view when its text is read.
        w.rowBounds(c.name);
        EXPECT_EQ(w.textOf("filelist.row." + std::to_string(row)), c.shown);
        w.swipeRow(c.name);
        ASSERT_NE(w.alert(), nullptr);
        EXPECT_EQ(w.alert()->options().message, c.shown);
        w.answer(1);
        EXPECT_FALSE(w.hasDoc(c.name)) << "the file of the name as it stands is deleted";
        // The status line shows the name without added quotes; those belong to the row and the
        // alerts.
        EXPECT_EQ(w.textOf("pageText"), "MIDI file " + c.name + " removed!");
        w.ms(500);
        // The first half deleted the file, so it is written again for the share list to offer it.
        // The wait before this lets the first list close.
        w.writeDoc(c.name, smallTake());
        w.openList("shareBtn");
        w.tapRow(c.name);
        w.frames(2);
        ASSERT_NE(w.alert(), nullptr);
        EXPECT_EQ(w.alert()->options().message, c.shown);
        // The quotes are for display; the name kept for sharing must be the real one, or the file
        // could not be found.
        EXPECT_EQ(w.app.midiFile2Share, c.name);
        w.answer(2);
    }
}

// A deletion that fails leaves the list open with the error in red, unlike a successful one, which
// closes it.
TEST(FileList, DeletingAFileThatIsNoLongerThereSaysSoAndTheListStaysOpen) {
    ListWorld w;
    w.writeDoc("vanishing.mid", "x");
    w.open();
    w.openList();
    // The swipe comes before the removal, so the file disappears between the question and the
    // answer.
    w.swipeRow("vanishing.mid");
    std::filesystem::remove(w.doc("vanishing.mid"));
    w.answer(1);
    EXPECT_EQ(w.textOf("pageText"), "ERROR vanishing.mid NOT FOUND!!");
    EXPECT_EQ(w.colorOf("pageText"), kRed);
    w.ms(500);
    EXPECT_EQ(w.overlay(), "filelist");
    EXPECT_NE(w.rowOf("vanishing.mid"), 0) << "its row stays until the next opening";
}

// A deletion closes the list on "removed!": the Sequencer loads nothing then, neither the file
// loaded before (whose "Ready to Play" would cover the message) nor the deleted file itself
// (which would read as a failure). The piece in memory stays and plays.
TEST(FileList, AfterADeletionTheStatusLineKeepsRemovedAndThePieceInMemoryPlays) {
    struct Case {
        const char* what;
        const char* deleted;
    } cases[] = {{"another file", "other.mid"}, {"the loaded file itself", "mine.mid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListWorld w;
        w.writeDoc("mine.mid", smallTake());
        w.writeDoc("other.mid", smallTake());
        w.open();
        w.openList();
        w.tapRow("mine.mid");
        w.settle();
        ASSERT_EQ(w.textOf("pageText"), "Ready to Play: mine.mid");
        w.openList();
        w.swipeRow(c.deleted);
        w.answer(1);
        EXPECT_FALSE(w.hasDoc(c.deleted));
        // Gives the list time to close and any load that might wrongly start time to finish, so
        // its message would be seen below.
        w.settle();
        EXPECT_EQ(w.overlay(), "");
        EXPECT_FALSE(w.seq()->loading()) << "nothing is read";
        EXPECT_EQ(w.textOf("pageText"), std::string("MIDI file ") + c.deleted + " removed!");
        EXPECT_EQ(w.colorOf("pageText"), kGreen);
        // In the second case this names a file that no longer exists, and PLAY still works because
        // it plays the score in memory and uses the name for the status line.
        EXPECT_EQ(w.app.midiFile2Play, "mine.mid") << "the list does not clear it";
        w.tap("PLAYbtn");
        w.frames(2);
        EXPECT_EQ(w.state(), TransportState::Playing);
        EXPECT_EQ(w.textOf("pageText"), "Playing MIDI: mine.mid");
        EXPECT_EQ(w.notes().size(), 1u) << "the piece in memory";
        w.tap("PLAYbtn");
        w.frames(2);
        // A later closing without a deletion loads the chosen file again, as before.
        if (std::string(c.deleted) == "other.mid") {
            // Limited to the first case, as in the second mine.mid has been deleted and could not
            // be loaded again.
            w.openList();
            w.tap("filelist.close");
            w.settle();
            EXPECT_EQ(w.textOf("pageText"), "Ready to Play: mine.mid");
        }
    }
}

TEST(FileList, DamagedAndOversizedFilesAreToldInRedAndTheRecordingStays) {
    ListWorld w;
    w.writeDoc("junk.mid", "this is not a MIDI file at all");
    w.open();
    // Recorded first, so there is an unsaved piece that a failed load could damage. The copy of
    // its notes is the measure for all the refusals below.
    w.record(kC);
    const auto before = w.notes();
    struct Case {
        const char* name;
    } cases[] = {{"junk.mid"}};
    for (const Case& c : cases) {
        w.openList();
        w.tapRow(c.name);
        w.settle();
        EXPECT_EQ(w.colorOf("pageText"), kRed) << w.textOf("pageText");
        EXPECT_NE(w.textOf("pageText").find(c.name), std::string::npos);
        EXPECT_EQ(w.notes(), before);
        EXPECT_FALSE(w.transport().score()->saved) << "still the unsaved recording";
        // Tapping a row sets midiFile2Play at once, so a refused file must have its name taken
        // back. Otherwise PLAY would announce junk.mid while playing the recording.
        EXPECT_EQ(w.app.midiFile2Play, "") << "the piece in memory is the recording";
        w.tap("PLAYbtn");
        w.frames(2);
        EXPECT_EQ(w.textOf("pageText"), "Playing NEW Sequence...");
        w.tap("PLAYbtn");
        w.frames(2);
    }
    // Too large to play: refused before it is read.
    {
        std::ofstream big(w.doc("huge.mid"), std::ios::binary);
        // Seeking past the limit and writing one byte gives a file of kMaxMidiFileBytes + 11 bytes
        // without writing all its content. The block closes the stream, so the full size is on
        // disk before the list opens.
        big.seekp(static_cast<std::streamoff>(kMaxMidiFileBytes) + 10);
        big.put('\0');
    }
    w.openList();
    w.tapRow("huge.mid");
    w.settle();
    EXPECT_NE(w.textOf("pageText").find("too large"), std::string::npos) << w.textOf("pageText");
    EXPECT_EQ(w.notes(), before);

    // After a file that was played, a refused one leaves that file's name for PLAY.
    w.writeDoc("mine.mid", smallTake());
    w.openList();
    w.tapRow("mine.mid");
    w.settle();
    ASSERT_EQ(w.textOf("pageText"), "Ready to Play: mine.mid");
    w.openList();
    w.tapRow("junk.mid");
    w.settle();
    EXPECT_EQ(w.colorOf("pageText"), kRed);
    // The name taken back is the one from before the refusal, here mine.mid, not simply an empty
    // one.
    EXPECT_EQ(w.app.midiFile2Play, "mine.mid");
    w.tap("PLAYbtn");
    w.frames(2);
    EXPECT_EQ(w.textOf("pageText"), "Playing MIDI: mine.mid");
    w.tap("PLAYbtn");
}

// The name to share passes through midiFile2Share: a tap sets it before the question, NO clears
// it, and the mail goes out as the list closes after YES.
TEST(FileList, ShareModeAsksThenMailsTheFileWithItsAttachment) {
    ListWorld w;
    // The angle brackets test the HTML body, where an unescaped "<b>" in the name would turn into
    // a tag.
    w.writeDoc("a<b>.mid", smallTake());
    w.open();
    w.openList("shareBtn");
    EXPECT_TRUE(w.app.isShared);
    w.swipeRow("HL_DEMO_Blues.mid");
    EXPECT_EQ(w.alert(), nullptr) << "no deleting in share mode";

    w.tapRow("HL_DEMO_Blues.mid");
    EXPECT_EQ(w.textOf("pageText"), "Selected File: HL_DEMO_Blues.mid");
    EXPECT_EQ(w.app.midiFile2Share, "HL_DEMO_Blues.mid");
    ASSERT_NE(w.alert(), nullptr);
    EXPECT_EQ(w.alert()->options().title, "Do you want to SHARE by mail:");
    EXPECT_EQ(w.alert()->options().message, "HL_DEMO_Blues.mid");
    w.answer(2);  // NO
    EXPECT_EQ(w.app.midiFile2Share, "");
    EXPECT_EQ(w.textOf("pageText"), "");
    EXPECT_EQ(w.overlay(), "filelist");
    // Closing is the moment a mail would be sent, so this shows that the name refused with NO does
    // not linger.
    w.tap("filelist.close");
    w.ms(500);
    EXPECT_TRUE(w.h.services().mails.empty()) << "closed after NO: nothing sent";

    w.openList("shareBtn");
    w.tapRow("a<b>.mid");
    w.answer(1);  // YES
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_EQ(w.textOf("pageText"), "Sharing file: a<b>.mid");
    EXPECT_EQ(w.colorOf("pageText"), (Color{0.8f, 1, 0, 1}));
    ASSERT_EQ(w.h.services().mails.size(), 1u);
    const MailRequest& m = w.h.services().mails[0];
    EXPECT_EQ(m.subject, "Harmolin MIDI Voicings share");
    // The name is escaped in the body alone; the status line and the attachment path carry it as
    // it is on disk.
    EXPECT_NE(m.htmlBody.find("<b>a&lt;b&gt;.mid</b> to get your voicings."), std::string::npos) << m.htmlBody;
    EXPECT_EQ(m.attachmentPath, std::filesystem::absolute(w.doc("a<b>.mid")).string());
    EXPECT_TRUE(std::filesystem::exists(m.attachmentPath));
    // A failure to open the mail would replace this text in red, so a few more frames are run
    // before it is checked again.
    w.frames(3);
    EXPECT_EQ(w.textOf("pageText"), "Sharing file: a<b>.mid") << "the composer opened";
}

TEST(FileList, AMailThatCannotBeOpenedIsToldInRed) {
    ListWorld w;
    w.h.services().mailAvailable = false;
    w.open();
    w.openList("shareBtn");
    w.tapRow("HL_DEMO_Samba.mid");
    w.answer(1);
    w.ms(500);
    // The request is still made and recorded; the failure is learned from its outcome and then
    // told.
    EXPECT_EQ(w.h.services().mails.size(), 1u);
    EXPECT_EQ(w.colorOf("pageText"), kRed);
    EXPECT_NE(w.textOf("pageText").find("HL_DEMO_Samba.mid"), std::string::npos) << w.textOf("pageText");
}

TEST(FileList, TheCloseButtonInShareModeSendsNothingAndEscapeIsTheCloseButton) {
    ListWorld w;
    w.open();
    // Set by hand to stand for a leftover name. Opening the list does not clear it, so closing has
    // to, or a file nobody chose this time would be mailed.
    w.app.midiFile2Share = "HL_DEMO_Blues.mid";  // from an earlier share
    w.openList("shareBtn");
    Point p = w.centre("filelist.close");
    // The touch is split in two to show that pressing down changes nothing and that lifting the
    // finger does the work.
    w.touch(TouchPhase::Began, p.x, p.y);
    EXPECT_EQ(w.app.midiFile2Share, "HL_DEMO_Blues.mid") << "it acts on release";
    w.touch(TouchPhase::Ended, p.x, p.y);
    EXPECT_EQ(w.app.midiFile2Share, "");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_TRUE(w.h.services().mails.empty());

    // Put back because the first half cleared it, so that Escape has something to clear too.
    w.app.midiFile2Share = "HL_DEMO_Blues.mid";
    w.openList("shareBtn");
    w.h.pressKey("Escape");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_EQ(w.app.midiFile2Share, "");
    EXPECT_TRUE(w.h.services().mails.empty());
}

TEST(FileList, AnEmptyFolderListsNothingAndOnlyTheCloseButtonActs) {
    ListWorld w;
    w.open();
    // Must come after open(), which copies the demo files into the folder; emptied earlier, it
    // would be filled again.
    for (const auto& n : listMidiFiles(w.h.documentsDir())) std::filesystem::remove(w.doc(n));
    w.openList();
    EXPECT_EQ(w.list()->table()->rowCount(), 0);
    Bounds t = w.display.find("filelist.table")->stageBounds();
    // Rows are 50 high, so 25 below the table's top is the middle of where the first row would be.
    w.touch(TouchPhase::Began, (t.xMin + t.xMax) / 2, t.yMin + 25);
    w.touch(TouchPhase::Ended, (t.xMin + t.xMax) / 2, t.yMin + 25);
    w.ms(500);
    // A tap on a file would have closed the list, so its staying open shows that nothing was
    // chosen.
    EXPECT_EQ(w.overlay(), "filelist");
    w.tap("filelist.close");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
}

}  // namespace
}  // namespace hm
