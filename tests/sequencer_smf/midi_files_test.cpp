/*
 * Tests saving a recording as a MIDI file and loading one back, with real files in a temporary
 * folder. Saving goes through saveMidiFile, which needs a stopped transport and an unsaved score.
 * Loading is tested whole, through loadMidiFile, and in its two halves: readMidiLoadFile or
 * readMidiLoad parses without touching shared state, then applyMidiLoad changes the app and the
 * score. The saved flag links the two directions, since a loaded piece counts as saved. The last
 * tests check the tempo arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/atomic_file.h"
#include "sequencer/midi_files.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison.
std::string readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Holds what saving and loading share: the app, the folders, the score and a list of the paths
// handed to the exclude callback. Each test gets a fresh fixture with its own folder tree.
class MidiFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests do not share a folder. What an earlier
        // run left there is removed before the new tree is made.
        root = fs::temp_directory_path() /
               ("hm_midi_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "docs");
        folders.resourceDir = (root / "res").string();
        folders.documentsDir = (root / "docs").string();
    }
    void TearDown() override { fs::remove_all(root); }

    // A closed recording like the worked example: C with G, 0..16, end tick 64.
    void record() {
        // Takes the app's current beat length, so a test that wants another recording tempo has to
        // set it before this call. The new score replaces the old one and starts out unsaved.
        score = Score::newRecording(app.beat_len_ms);
        score->events.push_back(ScoreEvent::note(0, 16, 60));
        score->events.push_back(ScoreEvent::note(0, 16, 67));
        score->close(64, app.beat_len_ms);
    }
    SaveOutcome save(const std::string& name, bool stopped = true) {
        // The last member is called with a path; the tests use the list to see that a successful
        // save passes on its file and a failed one passes on nothing.
        SaveContext ctx{app, folders, score, stopped, [this](const std::string& p) { excluded.push_back(p); }};
        return saveMidiFile(ctx, name);
    }
    // Lists everything in the folder, temporary files included, so a leftover would show.
    // Directory order is unspecified, so lists are compared whole only where at most one file is
    // expected.
    std::vector<std::string> docs() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folders.documentsDir))
            out.push_back(e.path().filename().string());
        return out;
    }

    fs::path root;
    AppState app;
    Folders folders;
    std::optional<Score> score;
    std::vector<std::string> excluded;
};

TEST_F(MidiFilesTest, SaveWritesTheFileAndMarksTheScoreSaved) {
    record();
    const SaveOutcome out = save("Take1");
    EXPECT_EQ(out.result, SaveResult::Saved);
    ASSERT_TRUE(out.status);
    EXPECT_EQ(out.status->text, "MIDI File Take1.mid SAVED!");
    EXPECT_TRUE(score->saved);
    const fs::path file = root / "docs" / "Take1.mid";
    EXPECT_EQ(excluded, std::vector<std::string>{file.string()});
    EXPECT_EQ(docs(), std::vector<std::string>{"Take1.mid"});  // no temporary file left
    // The worked example: the track name is the file name, whatever the template said.
    Score expected = *score;
    expected.events[3].text = "Take1.mid";
    EXPECT_EQ(readBytes(file), writeSmf(expected));
    const SmfReadResult back = readSmf(readBytes(file));
    ASSERT_TRUE(back.score);
    EXPECT_EQ(back.score->events[3].text, "Take1.mid");
}

TEST_F(MidiFilesTest, SaveCarriesTheTempoInForceWhenSaving) {
    record();  // at 120 bpm
    app.setBpm(90);
    ASSERT_EQ(save("Slow").result, SaveResult::Saved);
    const SmfReadResult r = readSmf(readBytes(root / "docs" / "Slow.mid"));
    ASSERT_TRUE(r.score);
    // The score was recorded at 500000 microseconds a beat, but the file gets the app's tempo at
    // the time of saving, 60000000 / 90 cut to 666666.
    EXPECT_EQ(r.score->tempo(), 666666);

    // Moves the app to another tempo first, so the 90 found after the load can only come from the
    // file.
    app.setBpm(120);
    app.midiFile2Play = "Slow.mid";
    const LoadOutcome load = loadMidiFile(app, folders, score, {});
    EXPECT_TRUE(load.loaded);
    EXPECT_EQ(app.bpm, 90);
    EXPECT_EQ(app.beat_len_ms, 666666);
    EXPECT_DOUBLE_EQ(app.tempoMS, 666666.0 / 16000) << "the file's own tick length";
    EXPECT_EQ(load.bpmText, "90 bpm 4/ 4");
}

TEST_F(MidiFilesTest, SaveDoesNothingSilentlyUnlessStoppedWithAnUnsavedScore) {
    struct Case {
        const char* name;
        bool stopped;
        bool haveScore;
        bool saved;
    };
    // Each row breaks one condition for saving and leaves the others met, as far as a missing
    // score allows.
    const Case cases[] = {
        {"transport running", false, true, false},
        {"no score", true, false, false},
        {"already saved", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.reset();
        if (c.haveScore) {
            record();
            score->saved = c.saved;
        }
        const SaveOutcome out = save("Take1", c.stopped);
        EXPECT_EQ(out.result, SaveResult::NotNow);
        EXPECT_FALSE(out.status);
        EXPECT_TRUE(docs().empty());
    }
}

TEST_F(MidiFilesTest, SavingTwiceWritesOnceAndASavedNameIsReplaced) {
    record();
    ASSERT_EQ(save("Take1").result, SaveResult::Saved);
    // The first save set the saved flag, so even a new name writes nothing.
    EXPECT_EQ(save("Take2").result, SaveResult::NotNow);
    record();  // a new recording under the same name replaces the file
    // Goes in before the end marker, which has to stay the last event. The three notes read back
    // below then tell the new file from the old one, which had two.
    score->events.insert(score->events.end() - 1, ScoreEvent::note(40, 4, 62));
    ASSERT_EQ(save("Take1").result, SaveResult::Saved);
    EXPECT_EQ(docs(), std::vector<std::string>{"Take1.mid"});
    EXPECT_EQ(readSmf(readBytes(root / "docs" / "Take1.mid")).score->noteCount(), 3u);
}

TEST_F(MidiFilesTest, NamesThatAreNotPlainFileNamesSaveNothing) {
    // ".take.tmp-x" would be named like a temporary of ours: never listed, and removed at the
    // next start-up as one a killed writer left behind.
    const std::vector<std::string> names = {"", ".", "..", "a/b", "../escape", "a\\b", std::string("a\0b", 3),
                                            ".take.tmp-x", ".a.tmp-1-beef"};
    for (const std::string& name : names) {
        record();
        const SaveOutcome out = save(name);
        // Unlike a save at the wrong moment, which is silent, a bad name is reported to the
        // player.
        EXPECT_EQ(out.result, SaveResult::BadName) << name;
        ASSERT_TRUE(out.status);
        EXPECT_EQ(out.status->text, "Invalid file name: nothing saved");
        EXPECT_FALSE(score->saved);
    }
    EXPECT_TRUE(docs().empty());
    // This is where "../escape" would have landed, one level above the documents folder.
    EXPECT_FALSE(fs::exists(root / "escape.mid"));
    EXPECT_TRUE(isPlainFileName("My take 1"));
    // Near such names but not one: saved and listed.
    for (const std::string& name : {std::string(".hidden take"), std::string("take.tmp-1")}) {
        // Needs a new take each time, because the save before has marked the last one as saved. A
        // leading dot alone, or ".tmp-" without the dot in front, does not make a temporary's
        // name.
        record();
        EXPECT_EQ(save(name).result, SaveResult::Saved) << name;
        EXPECT_FALSE(isTempFileName(name + ".mid"));
    }
}

TEST_F(MidiFilesTest, AFailedWriteSaysSoAndKeepsTheScoreUnsaved) {
    record();
    // A regular file stands where a parent folder would have to be, so the folder cannot be
    // created, whatever rights the test runs with.
    std::ofstream(root / "blocker") << "x";
    folders.documentsDir = (root / "blocker" / "docs").string();  // cannot be a folder
    const SaveOutcome out = save("Take1");
    EXPECT_EQ(out.result, SaveResult::Failed);
    ASSERT_TRUE(out.status);
    EXPECT_EQ(out.status->text, "MIDI File Take1.mid NOT SAVED!");
    EXPECT_EQ(out.status->color.r, 1);
    EXPECT_EQ(out.status->color.g, 0);
    EXPECT_FALSE(score->saved);
    EXPECT_TRUE(excluded.empty());

    // The retry works only because the failure left the score unsaved; otherwise it would be
    // answered with NotNow.
    folders.documentsDir = (root / "docs").string();  // the player tries again
    EXPECT_EQ(save("Take1").result, SaveResult::Saved);
    EXPECT_TRUE(score->saved);
}

// A take saved over a file of the same name: the file's permissions decide. One the player
// may read and write keeps its permissions; one that denies its owner reading is replaced all
// the same and gets the usual permissions; one its owner may not write is left as it is, and
// the status says why.
TEST_F(MidiFilesTest, SavingOverAFileFollowsItsPermissions) {
    using P = fs::perms;
    // The usual permissions depend on the environment, so they are measured on a newly saved file
    // instead of being written down. EXPECT is used because ASSERT returns without a value and
    // would not compile in a lambda that returns one.
    const P usual = [&] {
        record();
        EXPECT_EQ(save("Fresh").result, SaveResult::Saved);
        return fs::status(root / "docs" / "Fresh.mid").permissions() & P::all;
    }();
    struct Case {
        const char* what;
        P mode;
        bool saved;
        P after;
        const char* status;
    };
    // The owner's write bit decides whether the file is replaced, and the owner's read bit whether
    // its permissions are kept. The third row shows that reading rights for others do not make up
    // for the owner's missing one.
    const Case cases[] = {
        {"the owner's alone", P::owner_read | P::owner_write, true, P::owner_read | P::owner_write,
         "MIDI File Take1.mid SAVED!"},
        {"write-only", P::owner_write, true, usual, "MIDI File Take1.mid SAVED!"},
        {"write-only for its owner, readable for all", P::owner_write | P::group_read | P::others_read, true, usual,
         "MIDI File Take1.mid SAVED!"},
        {"no permissions at all", P::none, false, P::none, "MIDI File Take1.mid is read-only: NOT SAVED!"},
        {"read-only", P::owner_read | P::group_read | P::others_read, false,
         P::owner_read | P::group_read | P::others_read, "MIDI File Take1.mid is read-only: NOT SAVED!"},
    };
    const fs::path file = root / "docs" / "Take1.mid";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the row before may deny writing, so it is removed and made anew instead of
        // being opened again.
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << "the old take";
        fs::permissions(file, c.mode);
        record();
        const SaveOutcome out = save("Take1");
        EXPECT_EQ(out.result, c.saved ? SaveResult::Saved : SaveResult::Failed);
        ASSERT_TRUE(out.status);
        EXPECT_EQ(out.status->text, c.status);
        EXPECT_EQ(score->saved, c.saved);
        EXPECT_EQ(fs::status(file).permissions() & P::all, c.after);
        // Comes after the permissions have been compared, because it changes them. Without it a
        // write-only or closed file could not be read for the next check.
        fs::permissions(file, P::owner_read | P::owner_write, fs::perm_options::add);
        EXPECT_EQ(readBytes(file) == "the old take", !c.saved);
        for (const std::string& name : docs()) EXPECT_FALSE(isTempFileName(name)) << name;
    }
    // Every file that writes the player's files refuses the same way.
    std::string why;
    fs::permissions(file, P::owner_read);
    EXPECT_FALSE(writeFileAtomically(file.string(), "x", &why));
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    {
        // Here the caller fills the temporary file itself and commit is the step that would put it
        // in place, so commit has to do the refusing.
        AtomicFile f(file.string());
        std::ofstream(f.tempPath(), std::ios::binary) << "y";
        EXPECT_FALSE(f.commit(&why));
    }
    fs::permissions(file, P::owner_write, fs::perm_options::add);
    EXPECT_EQ(readBytes(file), "the old take");
}

TEST_F(MidiFilesTest, ChoosingADemoFileSwitchesItsPatternOnlyWhenNotCurrent) {
    // A demo piece at 100 bpm, as the documents folder holds it after start-up.
    Score demo = Score::newRecording(600000);
    demo.events.push_back(ScoreEvent::note(0, 8, 60));
    demo.close(48, 600000);
    std::ofstream(root / "docs" / "HL_DEMO_Blues.mid", std::ios::binary) << writeSmf(demo);

    std::vector<int> chosen;
    // Plays the part of the pattern switch. It changes the time signature as well, so the 6/ 8
    // expected below shows that bpmText is made after this call.
    auto choose = [&](int n) {
        chosen.push_back(n);
        app.drumPattIdx = n;
        app.timeSign = 8;  // 6/8, as the pattern's signature
    };
    app.drumPattIdx = 1;
    app.midiFile2Play = "HL_DEMO_Blues.mid";
    LoadOutcome out = loadMidiFile(app, folders, score, choose);
    EXPECT_TRUE(out.loaded);
    EXPECT_EQ(out.status.text, "Ready to Play: HL_DEMO_Blues.mid");
    EXPECT_EQ(out.status.color.g, 1);
    EXPECT_EQ(out.switchedPattern, 2);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(out.bpmText, "100 bpm 6/ 8");
    ASSERT_TRUE(score);
    // The flag keeps save from writing the piece out under another name, as the call below shows.
    EXPECT_TRUE(score->saved);  // a loaded piece is never saved again
    EXPECT_EQ(score->noteCount(), 1u);
    EXPECT_EQ(save("Again").result, SaveResult::NotNow);

    out = loadMidiFile(app, folders, score, choose);  // the same file again
    EXPECT_TRUE(out.loaded);
    // Pattern 2 is current by now, so the callback is not run and 0 reports that nothing was
    // switched.
    EXPECT_EQ(out.switchedPattern, 0);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MidiFilesTest, AMissingOrUnreadableFileLeavesEverythingAsItWas) {
    std::ofstream(root / "docs" / "notmidi.mid") << "this is not a MIDI file";
    // Has the right signature but ends there. The name is that of a demo, so switching the pattern
    // before the file has been parsed would be noticed.
    std::ofstream(root / "docs" / "HL_DEMO_Samba.mid") << "MThd";
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"deleted.mid", "Cannot open MIDI file: deleted.mid"},
        {"notmidi.mid", "notmidi.mid: Not a MIDI file"},
        {"HL_DEMO_Samba.mid", "HL_DEMO_Samba.mid: Not a MIDI file"},
        {"../outside.mid", "Cannot open MIDI file: ../outside.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        record();  // an unsaved recording in memory
        app.setBpm(132);
        app.drumPattIdx = 1;
        app.midiFile2Play = c.file;
        bool switched = false;
        const LoadOutcome out = loadMidiFile(app, folders, score, [&](int) { switched = true; });
        EXPECT_FALSE(out.loaded);
        EXPECT_EQ(out.status.text, c.message);
        EXPECT_EQ(out.status.color.r, 1);
        EXPECT_EQ(out.status.color.g, 0);
        ASSERT_TRUE(score);
        EXPECT_FALSE(score->saved);  // the recording can still be saved
        EXPECT_EQ(score->noteCount(), 2u);
        EXPECT_EQ(app.bpm, 132);
        EXPECT_FALSE(switched);
    }
}

// A file of another program may change tempo as it goes; the Sequencer plays it at its first
// tempo, and says so.
TEST_F(MidiFilesTest, AFileThatChangesTempoIsToldWithTheTempoItPlaysAt) {
    struct Case {
        const char* what;
        int64_t first;
        std::vector<int64_t> later;  // set tempo events after the first note
        const char* status;
    };
    const Case cases[] = {
        {"one tempo", 500000, {}, "Ready to Play: t.mid"},
        {"the same tempo set again", 500000, {500000}, "Ready to Play: t.mid"},
        {"a slower second half", 500000, {750000}, "Ready to Play: t.mid at 120 bpm (its tempo changes are not followed)"},
        {"three tempos", 625000, {500000, 400000},
         "Ready to Play: t.mid at 96 bpm (its tempo changes are not followed)"},
        {"too fast, then changing", 200000, {500000},
         "Ready to Play: t.mid at 224 bpm (its 300 bpm is too fast; its tempo changes are not followed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Score s = Score::newRecording(c.first);
        s.events.push_back(ScoreEvent::note(0, 8, 60));
        // Each later tempo comes 16 ticks, one quarter note, after the one before and is followed
        // by a note on the same tick, so the changes lie inside the music.
        int64_t tick = 0;
        for (int64_t t : c.later) {
            tick += 16;
            ScoreEvent tempo;
            tempo.kind = EventKind::SetTempo;
            tempo.tick = tick;
            tempo.tempo = t;
            s.events.push_back(tempo);
            s.events.push_back(ScoreEvent::note(tick, 8, 62));
        }
        s.close(tick + 64, c.first);
        std::ofstream(root / "docs" / "t.mid", std::ios::binary) << writeSmf(s);
        app.midiFile2Play = "t.mid";
        const LoadOutcome out = loadMidiFile(app, folders, score, {});
        ASSERT_TRUE(out.loaded);
        // 266667 is the shortest beat the Sequencer plays. In the last row 200000 is raised to it,
        // and the later 500000 has no effect.
        EXPECT_EQ(app.beat_len_ms, std::max<int64_t>(c.first, 266667)) << "the first tempo throughout";
        EXPECT_EQ(out.status.text, c.status);
        // The status is green only when the tempo stays the same; setting the same tempo again
        // does not count as a change.
        EXPECT_EQ(out.status.color.g, c.later.empty() || c.later == std::vector<int64_t>{c.first} ? 1 : 0);
    }
}

TEST_F(MidiFilesTest, AFileIsPlayedAtItsOwnTempoUnlessItsTickIsShorterThanAFrame) {
    struct Case {
        int64_t tempo;        // set tempo in the file, microseconds per quarter note
        int64_t beatLen;      // beat_len_ms after the load
        int bpm;
        double tickMs;
        const char* status;
        bool limited;
    };
    // The bpm is rounded down: 60000000 / 615385 is 97.5 and shows as 97. The limit lies between
    // two neighbouring values: 266667 / 16000 = 16.6666875 ms is accepted, while 266666 gives
    // 16.666625 ms and is raised by one microsecond. Slow tempos are not limited, not even below
    // the slider's 30 bpm; 16777215 is the largest value that the three bytes of a MIDI tempo can
    // hold.
    const Case cases[] = {
        {3000000, 3000000, 20, 187.5, "Ready to Play: t.mid", false},            // 20 bpm
        {615385, 615385, 97, 38.4615625, "Ready to Play: t.mid", false},         // 97.5 bpm
        {500000, 500000, 120, 31.25, "Ready to Play: t.mid", false},
        {16777215, 16777215, 3, 1048.5759375, "Ready to Play: t.mid", false},   // the slowest
        {266667, 266667, 224, 16.6666875, "Ready to Play: t.mid", false},        // a tick a frame
        {266666, 266667, 224, 16.6666875, "Ready to Play: t.mid at 224 bpm (its 225 bpm is too fast)", true},
        {200000, 266667, 224, 16.6666875, "Ready to Play: t.mid at 224 bpm (its 300 bpm is too fast)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        Score s = Score::newRecording(c.tempo);
        s.events.push_back(ScoreEvent::note(0, 8, 60));
        s.close(64, c.tempo);
        std::ofstream(root / "docs" / "t.mid", std::ios::binary) << writeSmf(s);
        app.setBpm(120);
        app.midiFile2Play = "t.mid";
        const LoadOutcome out = loadMidiFile(app, folders, score, {});
        ASSERT_TRUE(out.loaded);
        EXPECT_EQ(app.beat_len_ms, c.beatLen);
        EXPECT_EQ(app.bpm, c.bpm);
        EXPECT_DOUBLE_EQ(app.tempoMS, c.tickMs);
        EXPECT_GE(app.tempoMS, kMinTickMs) << "the clock keeps up, one tick a frame";
        EXPECT_EQ(out.status.text, c.status);
        EXPECT_EQ(out.status.color.g, c.limited ? 0 : 1);
        EXPECT_EQ(out.tempoLimited, c.limited);
        EXPECT_EQ(out.bpmText, std::to_string(c.bpm) + " bpm 4/ 4");
        // Saved again, the file keeps the tempo it is played at.
        score->saved = false;
        ASSERT_EQ(save("again").result, SaveResult::Saved);
        EXPECT_EQ(readSmf(readBytes(root / "docs" / "again.mid")).score->tempo(), c.beatLen);
    }
}

TEST_F(MidiFilesTest, AFileFarLargerThanAnyPieceIsRefusedBeforeItIsRead) {
    // A sparse file: its size is there, its bytes are never read.
    const fs::path big = root / "docs" / "huge.mid";
    record();
    // Starts with a complete, valid piece, so its size is the only ground for refusing it.
    std::ofstream(big, std::ios::binary) << writeSmf(*score);
    fs::resize_file(big, kMaxMidiFileBytes + 1);
    app.setBpm(132);
    app.midiFile2Play = "huge.mid";
    const LoadOutcome out = loadMidiFile(app, folders, score, {});
    EXPECT_FALSE(out.loaded);
    EXPECT_EQ(out.status.text, "huge.mid: MIDI file too large (16.1 MB; the Sequencer plays files up to 16 MB)");
    EXPECT_EQ(out.status.color.r, 1);
    EXPECT_FALSE(score->saved) << "the unsaved recording stays";
    EXPECT_EQ(app.bpm, 132);
    // The same limit holds for bytes read elsewhere.
    const MidiLoad bytes = readMidiLoad(std::string(kMaxMidiFileBytes + 1, '\0'), "x.mid");
    EXPECT_FALSE(bytes.score);
    EXPECT_EQ(bytes.error, "x.mid: MIDI file too large (16.1 MB; the Sequencer plays files up to 16 MB)");
}

// The size told of a refused file never reads as the limit it is over.
TEST(MidiFileTooLarge, TheSizeToldDiffersFromTheLimit) {
    constexpr std::uintmax_t MB = 1 << 20;
    const struct {
        std::uintmax_t bytes;
        // Sizes are told to a tenth, and a zero after the point is dropped: 17000000 / 1048576 =
        // 16.21 gives 16.2, and 17.01 gives 17. One byte over the limit would round to 16, so it
        // is told as 16.1.
        const char* size;
    } cases[] = {
        {kMaxMidiFileBytes + 1, "16.1"},  // just over: one tenth more, not "16"
        {17000000, "16.2"},
        {16 * MB + MB / 2, "16.5"},
        {17 * MB, "17"},
        {17 * MB + MB / 100, "17"},
        {100 * MB, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(midiFileTooLarge("f.mid", c.bytes),
                  std::string("f.mid: MIDI file too large (") + c.size + " MB; the Sequencer plays files up to 16 MB)");
    }
}

TEST_F(MidiFilesTest, ReadOnAWorkerThreadAppliedOnTheUiThread) {
    Score demo = Score::newRecording(750000);  // 80 bpm
    // Twelve notes of 8 ticks, one after another, end at tick 96, where the score is closed.
    for (int k = 0; k < 12; ++k) demo.events.push_back(ScoreEvent::note(8 * k, 8, 60 + k));
    demo.close(96, 750000);
    std::ofstream(root / "docs" / "HL_DEMO_Blues.mid", std::ios::binary) << writeSmf(demo);
    const AppState before = app;
    // The launch policy forces a real second thread; the default would let the work run late,
    // inside get. The folders are captured by value, so the worker does not touch the fixture.
    auto pending = std::async(std::launch::async,
                              [f = folders] { return readMidiLoadFile(f, "HL_DEMO_Blues.mid"); });
    MidiLoad load = pending.get();
    ASSERT_TRUE(load.score) << load.error;
    EXPECT_EQ(load.tempo.bpm, 80);
    EXPECT_EQ(app.bpm, before.bpm) << "reading changes nothing shared";
    EXPECT_EQ(app.drumPattIdx, before.drumPattIdx);
    EXPECT_FALSE(score);

    std::vector<int> chosen;
    // The load is moved in and must not be read afterwards, which is why the last check parses the
    // bytes again.
    const LoadOutcome out =
        applyMidiLoad(app, score, "HL_DEMO_Blues.mid", std::move(load), [&](int n) { chosen.push_back(n); });
    EXPECT_TRUE(out.loaded);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(app.bpm, 80);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->noteCount(), 12u);
    EXPECT_TRUE(score->saved);
    // The pure half gives the same from the bytes alone.
    const MidiLoad again = readMidiLoad(readBytes(root / "docs" / "HL_DEMO_Blues.mid"), "HL_DEMO_Blues.mid");
    ASSERT_TRUE(again.score);
    EXPECT_EQ(again.score->events, score->events);
}

TEST(BpmForTempo, FloorOfSixtyMillionOverTheTempoWithinTheSliderRange) {
    // 550000 gives 109.09 and is cut to 109. 250000 would be 240 bpm and 5000000 would be 12, so
    // they are held to 200 and 30. Zero cannot be divided by and gives the default of 120.
    const std::pair<int64_t, int> cases[] = {
        {500000, 120}, {666666, 90}, {2000000, 30}, {300000, 200}, {600000, 100},
        {550000, 109}, {250000, 200}, {5000000, 30}, {0, 120},
    };
    for (const auto& [tempo, bpm] : cases) EXPECT_EQ(bpmForTempo(tempo), bpm) << tempo;
    // The round trip holds because the beat length is rounded down: 90 bpm gives 666666, and
    // 60000000 / 666666 is just over 90. Rounded up to 666667, it would come back as 89.
    for (int bpm = 30; bpm <= 200; ++bpm) EXPECT_EQ(bpmForTempo(beatLenFor(bpm)), bpm);
}

TEST(FileTempo, EveryTempoTheSlidersGiveComesBackExactly) {
    for (int bpm = 30; bpm <= 200; ++bpm) {
        const FileTempo t = fileTempo(beatLenFor(bpm));
        EXPECT_EQ(t.bpm, bpm);
        EXPECT_FALSE(t.limited);
        // Cutting the beat to whole microseconds shortens a tick by less than 1 / 16000 =
        // 0.0000625 ms, which is within the tolerance.
        EXPECT_NEAR(t.tickMs, tempoMsFor(bpm), 1e-4) << bpm;
    }
    // A tempo of zero is replaced by 120 bpm here too, so no tick of zero length can result.
    EXPECT_EQ(fileTempo(0).beatLenUs, 500000);
}

}  // namespace
}  // namespace hm
