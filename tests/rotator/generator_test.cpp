/*
 * Drives the rotor chord code through the recording keyboard and compares what was played, lit and
 * written with chords worked out by hand. Most tests go through the generator, which takes its
 * step from the app's rotorCnt and a chord from the preset's offsets; the edge-case table calls
 * rotorChord directly. The counter has to be advanced or set before a chord starts, because
 * starting one doesn't move it. Positions run from 1 to 37, so 0 is free to mean a voice that
 * doesn't sound.
 */
#include "rotator/generator.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "harmony/notes.h"

namespace hm {
namespace {

using test::RecordingKeyboard;
using test::sameColor;

constexpr int C = 8;  // middle C, MIDI 60
// Offsets are in semitones: one parallel for all four steps, then voice 1 and voice 2 by step.
// Voice 1 counts from the touched bar, voice 2 from the parallel. At step 1 a touch on 8 gives
// 8+4=12, 8+2=10 and 12-9=3. An offset of 0 rests the voice instead of doubling its base.
const PresetBody kRotator1{4, {2, 7, -7, 7}, {-9, 7, 5, 7}};
const PresetBody kHLRotor7{4, {-2, 1, 0, 7}, {2, 6, 3, 8}};

// Member order matters: gen is constructed from app and kbd, so both must be declared before it.
struct Rig {
    AppState app;
    RecordingKeyboard kbd;
    RotatorGenerator gen{app, kbd};
    // A keyboard caller: advance, then "began".
    void touch(int bar, const PresetBody& b) {
        // Must come before play, which reads the step but leaves it alone: from a fresh count of 0
        // the first touch sounds step 1.
        advanceRotor(app);
        gen.play(bar, b.parallel, b.voice1, b.voice2, TouchPhase::Began, true);
    }
};

TEST(Rotator, FiveTouchesOnCAfterAReset) {
    Rig r;
    ASSERT_EQ(r.app.rotorCnt, 0);
    struct Row {
        const char* step;
        const char* notes;
        std::vector<int> sounded;  // positions: touched, parallel, voice 1, voice 2
    };
    // The fifth row repeats the first because the step wraps from 4 to 1. Notes keep voice order,
    // not pitch order: at step 3 voice 1 is 8-7=1, the lowest bar, yet its F is written third.
    const Row rows[] = {
        {"1", "C - E - D - G", {8, 12, 10, 3}},
        {"2", "C - E - G - B", {8, 12, 15, 19}},
        {"3", "C - E - F - A", {8, 12, 1, 17}},
        {"4", "C - E - G - B", {8, 12, 15, 19}},
        {"1", "C - E - D - G", {8, 12, 10, 3}},
    };
    for (const auto& row : rows) {
        // No release is sent between touches, so the lights are emptied by hand; otherwise a bar
        // lit by an earlier chord could satisfy the checks below.
        r.kbd.clearLights();
        r.touch(C, kRotator1);
        EXPECT_EQ(r.kbd.chordLine, row.step);
        EXPECT_EQ(r.kbd.notesLine, row.notes);
        EXPECT_EQ(r.kbd.played.back(), row.sounded);  // all in one call: same audio frame
        EXPECT_EQ(r.kbd.cues.back().slots, (ChordNoteSlots{row.sounded[1], row.sounded[2], row.sounded[3], 0}));
        EXPECT_EQ(r.gen.currentBar(), C);
        EXPECT_EQ(r.gen.lastVoices(), (std::array<int, 3>{row.sounded[1], row.sounded[2], row.sounded[3]}));
        EXPECT_TRUE(sameColor(r.kbd.lit.at(C), kTouchColor));
        // Starts at 1 to skip the touched bar, which has its own colour.
        for (size_t i = 1; i < row.sounded.size(); ++i) EXPECT_TRUE(sameColor(r.kbd.lit.at(row.sounded[i]), kGold));
    }
    EXPECT_EQ(r.kbd.played.size(), 5u);
}

// The chord of a bar touch is a played note, with a resting voice's slot empty; the overlay's
// preview is one of its own.
TEST(Rotator, AKeyboardChordIsPlayedAndThePreviewIsAPreview) {
    struct Case {
        bool fromKeyboard;
        NoteOrigin origin;
    };
    for (Case c : {Case{true, NoteOrigin::Played}, Case{false, NoteOrigin::Preview}}) {
        Rig r;
        r.app.rotorCnt = 3;  // HLRotor 7 at step 3 rests voice 1
        // Called without advanceRotor, so the count set above is the step that sounds.
        r.gen.play(C, kHLRotor7.parallel, kHLRotor7.voice1, kHLRotor7.voice2, TouchPhase::Began, c.fromKeyboard);
        ASSERT_EQ(r.kbd.cues.size(), 1u);
        EXPECT_EQ(r.kbd.cues[0].origin, c.origin);
        EXPECT_EQ(r.kbd.cues[0].slots, (ChordNoteSlots{12, 0, 15, 0})) << "E, no voice 1, G";
        EXPECT_EQ(r.kbd.played[0], (std::vector<int>{8, 12, 15}));
    }
}

TEST(Rotator, ItalianNamesAlwaysSharp) {
    Rig r;
    r.app.language = "it";
    r.touch(C, kRotator1);
    EXPECT_EQ(r.kbd.notesLine, "Do - Mi - Re - Sol");
    // C# with a parallel fifth: sharp names even though the Coach may show flats.
    Rig s;
    s.app.language = "it";
    s.touch(9, PresetBody{7, {3, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(s.kbd.notesLine, "Do# - Sol# - Mi");
}

// Chords as data: touched position, body, step, mutes -> notes line and the three voice bars.
TEST(Rotator, EdgeCases) {
    struct Row {
        const char* what;
        int p;
        PresetBody body;
        int step;
        bool par, v1, v2;
        const char* notes;
        std::array<int, 3> voices;
    };
    // Range is checked on each final position, not on the way there. From 37 the parallel lands on
    // 41 and is dropped, but voice 2 still sounds at 41-9=32; from 30 a parallel of 12 gives 42,
    // and -12 brings voice 2 back to 30. Muting the parallel likewise leaves it as voice 2's base.
    const Row rows[] = {
        {"top F: parallel and voice 1 fall off, voice 2 from 41", 37, kRotator1, 1, true, true, true, "F - C", {0, 0, 32}},
        {"parallel muted: voice 2 still counts from it", C, kRotator1, 2, false, true, true, "C - G - B", {0, 15, 19}},
        {"HLRotor 7 rests voice 1 at step 3", C, kHLRotor7, 3, true, true, true, "C - E - G", {12, 0, 15}},
        {"parallel 0: voice 2 counts from the touched note", C, PresetBody{0, {0, 0, 0, 0}, {4, 0, 0, 0}}, 1, true, true, true, "C - E", {0, 0, 12}},
        {"all silent: touched note alone", C, PresetBody{0, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, true, true, true, "C", {0, 0, 0}},
        {"all muted", C, kRotator1, 1, false, false, false, "C", {0, 0, 0}},
        {"position 1 with -1 drops the voice", 1, PresetBody{0, {-1, 0, 0, 0}, {0, 0, 0, 0}}, 1, true, true, true, "F", {0, 0, 0}},
        {"position 8 with -7 reaches position 1", C, PresetBody{0, {-7, 0, 0, 0}, {0, 0, 0, 0}}, 1, true, true, true, "C - F", {0, 1, 0}},
        {"two voices on one bar both sound", C, PresetBody{4, {4, 0, 0, 0}, {0, 0, 0, 0}}, 1, true, true, true, "C - E - E", {12, 12, 0}},
        {"parallel off the keyboard still shifts voice 2", 30, PresetBody{12, {0, 0, 0, 0}, {-12, 0, 0, 0}}, 1, true, true, true, "A# - A#", {0, 0, 30}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RotorChord c = rotorChord(row.p, row.body, row.step, row.par, row.v1, row.v2, "en");
        EXPECT_EQ(c.notes, row.notes);
        EXPECT_EQ((std::array<int, 3>{c.parallel, c.voice1, c.voice2}), row.voices);
    }
}

TEST(Rotator, ASilentVoiceIsNeitherLitNorHandedOn) {
    Rig r;
    r.app.rotorCnt = 2;  // next chord is step 3, where HLRotor 7's voice 1 rests
    r.touch(C, kHLRotor7);
    EXPECT_EQ(r.gen.lastVoices(), (std::array<int, 3>{12, 0, 15}));
    // Touched bar, parallel and voice 2. Lighting the resting voice would add a key 0 to the map
    // and make four.
    EXPECT_EQ(r.kbd.lit.size(), 3u);
    // Step 4 sounds voice 1 again.
    r.kbd.clearLights();
    r.touch(C, kHLRotor7);
    // Voice 1 is 8+7=15 and voice 2 is 12+8=20.
    EXPECT_EQ(r.gen.lastVoices(), (std::array<int, 3>{12, 15, 20}));
}

TEST(Rotator, PreviewPlaysFAboveMiddleC) {
    Rig r;
    advanceRotor(r.app);
    r.gen.play(13, kRotator1.parallel, kRotator1.voice1, kRotator1.voice2, TouchPhase::Began, false);
    // A bar's MIDI note is its position plus 52, which puts position 13 on F.
    EXPECT_EQ(bar(13).midi, 65);
    EXPECT_EQ(r.kbd.notesLine, "F - A - G - C");
    ASSERT_EQ(r.kbd.lit.size(), 4u);
    // Its release (Sequencer-style, no callback) unlights the chord but keeps the lines.
    r.gen.play(13, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Ended, false);
    EXPECT_TRUE(r.kbd.lit.empty());
    EXPECT_EQ(r.kbd.notesLine, "F - A - G - C");
    EXPECT_EQ(r.kbd.chordLine, "1");
}

TEST(Rotator, MovedAndBadPositionsDoNothing) {
    Rig r;
    advanceRotor(r.app);
    r.gen.play(C, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Moved, true);
    // 0 and 38 are the nearest positions outside the keyboard on either side. The current bar
    // staying 0 shows that neither they nor the move started a chord.
    r.gen.play(0, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Began, true);
    r.gen.play(38, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Began, true);
    EXPECT_TRUE(r.kbd.played.empty());
    EXPECT_TRUE(r.kbd.lit.empty());
    EXPECT_EQ(r.gen.currentBar(), 0);
}

TEST(Rotator, CoachReleaseRunsTheCoachsChordRelease) {
    AppState app;
    RecordingKeyboard kbd;
    std::vector<int> released;
    // With a release callback, ending a preview reports the current bar to it and leaves the
    // lights alone; without one, as in the preview test above, the generator unlights the chord
    // itself.
    RotatorGenerator gen(app, kbd, [&](int current) { released.push_back(current); });
    app.playRotor = gen.operation();
    advanceRotor(app);
    app.playRotor(C, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Began, false);
    // A cancelled touch counts as a release too, so a chord cut short still reaches the callback,
    // exactly once.
    app.playRotor(C, 4, kRotator1.voice1, kRotator1.voice2, TouchPhase::Cancelled, false);
    EXPECT_EQ(released, std::vector<int>{C});
    EXPECT_EQ(kbd.lit.size(), 4u);  // the generator left the clearing to the Coach
}

TEST(Rotator, StepAdvancesOneToFourAndRestarts) {
    // Pairs of count and next step. Anything outside 0 to 3 restarts at 1, including 4 at the end
    // of a cycle and stray values such as 7 or -3.
    const int next[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {7, 1}, {-3, 1}};
    for (const auto& n : next) EXPECT_EQ(nextRotorStep(n[0]), n[1]) << n[0];
    // A count the callers never advanced still plays step 1 rather than reading outside.
    const RotorChord c = rotorChord(C, kRotator1, 0, true, true, true, "en");
    EXPECT_EQ(c.step, 1);
    EXPECT_EQ(c.notes, "C - E - D - G");
}

}  // namespace
}  // namespace hm
