/*
 * Checks how touches on the keyboard become notes of a recording, and how their starts are
 * quantised. The Recorder is driven through touchBegan, movedOnto and touchEnded, and asks a fake
 * host for the recording mode, the current tick, the grid and the score to write to. Tests move
 * time by setting the host's tick between calls. What then follows the template events in the
 * score is compared by start, length and pitch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "state/myapp.h"
#include "harmony/chordsmap.h"
#include "rotator/generator.h"
#include "sequencer/recorder.h"

namespace hm {
namespace {

// The transport as the recorder sees it.
struct FakeHost : RecordHost {
    bool armed = true;      // recording mode
    bool started = false;
    int64_t tick = 0;       // MetroMTick
    int grid = 1;
    Score score = Score::newRecording(500000);

    bool recordingMode() const override { return armed; }
    // The first note of an armed recording sets the clock back to 0. The recorder therefore has to
    // report a note before it asks for recordTick, or the first note would get the old tick.
    void noteBeganOnBar(std::optional<double>) override {
        if (armed && !started) {
            started = true;
            tick = 0;
        }
    }
    int64_t recordTick(std::optional<double>) const override { return tick; }
    int quantizeGrid() const override { return grid; }
    // Null while not armed, so the recorder has to cope with having no score.
    Score* recordingScore() override { return armed ? &score : nullptr; }

    std::vector<ScoreEvent> notes() const {
        // Skips the events that newRecording puts first. These tests never close the score, so no
        // end marker follows the notes.
        return {score.events.begin() + kTemplateSize, score.events.end()};
    }
};

struct Stored {
    int64_t start, duration;
    int pitch;
};
// The ASSERT on the sizes leaves only this helper, which keeps the indexing below in range; the
// calling test goes on. Chord notes are held to the same channel and velocity as the touched note.
void expectNotes(const FakeHost& h, const std::vector<Stored>& want) {
    const auto got = h.notes();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, EventKind::Note) << i;
        EXPECT_EQ(got[i].tick, want[i].start) << i;
        EXPECT_EQ(got[i].duration, want[i].duration) << i;
        EXPECT_EQ(got[i].pitch, want[i].pitch) << i;
        EXPECT_EQ(got[i].channel, 1) << i;
        EXPECT_EQ(got[i].velocity, 98) << i;
    }
}

TEST(Quantize, TableOfGrids) {
    struct Case {
        int quantizeIdx;
        int64_t start, expected;
    };
    // A start goes to the nearest grid line, and one exactly halfway goes to the earlier line:
    // with a grid of 8, 4 gives 0 but 5 gives 8. A quarter note has 16 ticks, so a 1/64 is a
    // single tick and has nothing to round.
    const Case cases[] = {
        // "1/ 8"
        {2, 3, 0}, {2, 4, 0}, {2, 5, 8}, {2, 12, 8}, {2, 13, 16}, {2, 16, 16},
        // "1/ 16"
        {3, 2, 0}, {3, 3, 4}, {3, 6, 4}, {3, 7, 8},
        // "1/ 32"
        {4, 1, 0}, {4, 3, 2}, {4, 5, 4},
        // "Off" and "1/ 64" leave the start as it is
        {1, 3, 3}, {1, 13, 13}, {5, 3, 3}, {5, 7, 7},
    };
    AppState app;
    for (const Case& c : cases) {
        app.quantizeIdx = c.quantizeIdx;
        EXPECT_EQ(quantizeStart(c.start, app.quantizeGrid()), c.expected)
            << "row " << c.quantizeIdx << " start " << c.start;
    }
}

TEST(Recorder, FirstNoteOfARecordingStartsAtTickZeroWhereverTheTouchFell) {
    FakeHost h;
    h.tick = 37;  // armed for a while, the touch falls mid-bar
    Recorder r(h);
    r.touchBegan(60, {});
    EXPECT_TRUE(h.started);
    // Reporting the note has set the tick from 37 to 0, so a lift at 10 makes a note of 10 ticks.
    h.tick = 10;
    r.touchEnded(true);
    expectNotes(h, {{0, 10, 60}});
}

TEST(Recorder, HeldFrom13To29WithEighthsIsStoredAt16For16) {
    FakeHost h;
    // Marks the recording as already running; otherwise the first touch would set tick 13 back to
    // 0 and leave nothing to quantise.
    h.started = true;
    h.grid = 8;
    Recorder r(h);
    h.tick = 13;
    r.touchBegan(60, {});
    h.tick = 29;
    r.touchEnded(true);
    // The line of 8 nearest to 13 is 16. The length stays 16 ticks; moving the start does not cut
    // it to 29 - 16 = 13.
    expectNotes(h, {{16, 16, 60}});
}

TEST(Recorder, SlideStoresTheFirstNoteFourTicksShorterAndStartsTheNextAtTheSlide) {
    FakeHost h;
    Recorder r(h);
    r.touchBegan(60, {});  // tick 0
    h.tick = 20;
    r.movedOnto(60, {});  // still on A: nothing
    r.movedOnto(62, {});
    h.tick = 40;
    r.touchEnded(true);
    // The slide at tick 20 gives the first note 20 - 4 = 16 ticks. Lifting takes nothing off, so
    // the second keeps 40 - 20 = 20.
    expectNotes(h, {{0, 16, 60}, {20, 20, 62}});
}

TEST(Recorder, SlideOffABarWithinFourTicksStoresTheShortestNote) {
    FakeHost h;
    Recorder r(h);
    r.touchBegan(60, {});
    h.tick = 2;
    r.movedOnto(62, {});
    h.tick = 6;
    r.movedOnto(64, {});
    h.tick = 7;
    r.touchEnded(true);
    // Taking off four ticks would give 2 - 4 = -2 and 6 - 2 - 4 = 0, and both are raised to 1. The
    // last note is lifted after 7 - 6 = 1 tick.
    expectNotes(h, {{0, 1, 60}, {2, 1, 62}, {6, 1, 64}});
}

TEST(Recorder, VoicingChordNotesFollowTheTouchedNoteInIntervalOrder) {
    const Disposition* d = chordsmap("en").disposition(3, 1, 1);  // Major, Major, Chord 1
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->intervals, (std::vector<int>{7, 12, 16}));
    struct Case {
        int bar;
        std::vector<Stored> want;
    };
    // The intervals count from the touched pitch: 60 + 7, 60 + 12 and 60 + 16 are 67, 72 and 76.
    // From 89, the top bar, all three lie above the keyboard and are left out.
    const Case cases[] = {
        {8, {{0, 16, 60}, {0, 16, 67}, {0, 16, 72}, {0, 16, 76}}},  // C
        {37, {{0, 16, 89}}},                                         // top F: all fall off
    };
    for (const Case& c : cases) {
        FakeHost h;
        Recorder r(h);
        // The keyboard's voicing gives the slots; the interval form gives the same.
        const Voicing v = voice(c.bar, d->intervals);
        const ChordSlots slots = slotsFromBars(v.slots);
        EXPECT_EQ(slots, voicingSlots(52 + c.bar, d->intervals));
        r.touchBegan(52 + c.bar, slots);
        h.tick = 16;
        r.touchEnded(true);
        expectNotes(h, c.want);
    }
}

TEST(Recorder, RotatorStoresParallelVoice1Voice2AndNeverTheLastChordsRestingVoice) {
    // Step 1 sounds every voice; at step 2 rotate voice 1 rests (interval 0).
    const PresetBody body{7, {3, 0, 4, 5}, {10, 9, 0, 8}};
    FakeHost h;
    Recorder r(h);

    // Bar 8 is pitch 60. The parallel is 7 above it, at 67, and voice 1 is 3 above it, at 63.
    // Voice 2 counts from the parallel: 67 + 10 = 77.
    const RotorChord c1 = rotorChord(8, body, 1, true, true, true, "en");  // C
    ASSERT_NE(c1.voice1, 0);
    const std::array<int, 3> bars1{c1.parallel, c1.voice1, c1.voice2};
    r.touchBegan(60, slotsFromBars(bars1));
    h.tick = 8;
    r.movedOnto(62, {});  // slid on without a chord: a slot from the last chord must not stay
    h.tick = 12;
    r.touchEnded(true);

    const RotorChord c2 = rotorChord(10, body, 2, true, true, true, "en");  // D
    ASSERT_EQ(c2.voice1, 0);
    const std::array<int, 3> bars2{c2.parallel, c2.voice1, c2.voice2};
    // Bar 10 is pitch 62, so the parallel is 69 and voice 2 is 69 + 9 = 78. The resting voice
    // comes in as bar 0 and stays 0 in its slot; the fourth slot is 0 because only three bars were
    // given. A 0 must not be stored as a note.
    EXPECT_EQ(slotsFromBars(bars2), (ChordSlots{{69, 0, 78, 0}}));
    h.tick = 16;
    r.touchBegan(62, slotsFromBars(bars2));
    h.tick = 24;
    r.touchEnded(true);

    expectNotes(h, {{0, 4, 60}, {0, 4, 67}, {0, 4, 63}, {0, 4, 77},  // touched, par, v1, v2
                    {8, 4, 62},
                    {16, 8, 62}, {16, 8, 69}, {16, 8, 78}});          // v1 rests
}

TEST(Recorder, EachNoteIsStoredOnceWhateverTheTouchDid) {
    // One scripted call, made after the host's tick is set. The pitch plays no part in End and
    // EndOff.
    struct Step {
        enum { Begin, Move, End, EndOff } what;
        int pitch;
        int64_t tick;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Stored> want;
    };
    // In the last case the slide at tick 10 fixes the first note at 10 - 4 = 6 ticks, and that
    // note stays although the second is dropped. In the first case movedOnto alone has to start a
    // note, and the second move onto the same pitch must not start another.
    const Case cases[] = {
        {"began off the bars, slid on, lifted",
         {{Step::Move, 60, 0}, {Step::Move, 60, 4}, {Step::End, 0, 10}},
         {{0, 10, 60}}},
        {"ended twice (ended, then cancelled)",
         {{Step::Begin, 60, 0}, {Step::End, 0, 10}, {Step::End, 0, 12}},
         {{0, 10, 60}}},
        {"a move after the end is a new note",
         {{Step::Begin, 60, 0}, {Step::End, 0, 10}, {Step::Move, 62, 12}, {Step::End, 0, 20}},
         {{0, 10, 60}, {12, 8, 62}}},
        {"lifted off the keyboard: the last note is not stored",
         {{Step::Begin, 60, 0}, {Step::Move, 62, 10}, {Step::EndOff, 0, 30}},
         {{0, 6, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        Recorder r(h);
        for (const Step& s : c.steps) {
            h.tick = s.tick;
            switch (s.what) {
                case Step::Begin: r.touchBegan(s.pitch, {}); break;
                case Step::Move: r.movedOnto(s.pitch, {}); break;
                case Step::End: r.touchEnded(true); break;
                case Step::EndOff: r.touchEnded(false); break;
            }
        }
        expectNotes(h, c.want);
        EXPECT_FALSE(r.currentPitch().has_value());
    }
}

TEST(Recorder, ANoteBegunBeforeRecordingModeIsNotStored) {
    FakeHost h;
    h.armed = false;
    Recorder r(h);
    r.touchBegan(60, {});
    EXPECT_EQ(r.currentPitch(), 60);  // still tracked for the display
    h.armed = true;                    // REC pressed while the bar is held
    h.tick = 9;
    r.movedOnto(62, {});               // the held note has no start on the recording;
    EXPECT_EQ(h.tick, 0);              // the slid-onto note starts it
    h.tick = 19;
    r.touchEnded(true);
    expectNotes(h, {{0, 19, 62}});
}

TEST(Recorder, OutsideRecordingModeNothingIsStored) {
    FakeHost h;
    h.armed = false;
    Recorder r(h);
    r.touchBegan(60, voicingSlots(60, std::vector<int>{7, 12}));
    h.tick = 5;
    r.movedOnto(62, {});
    r.touchEnded(true);
    // Reads the fake's score directly, so it would also show a chord note stored from the slots
    // given above.
    EXPECT_TRUE(h.notes().empty());
    EXPECT_FALSE(h.started);
}

}  // namespace
}  // namespace hm
