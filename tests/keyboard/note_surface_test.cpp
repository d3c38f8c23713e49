// The note surface: what a listener (the Sequencer's recorder) is told for each way a note
// begins, moves and ends, with the event's own time and its chord-note slots, on both
// keyboards; and the velocity of the playing entry.
#include <gtest/gtest.h>

#include <cmath>

#include "keyboard_rig.h"

namespace hm {
namespace {

using test::KeyboardRig;
using Calls = std::vector<std::string>;
constexpr int kC = 8;
constexpr KeyboardMode kModes[] = {KeyboardMode::Coach, KeyboardMode::Sequencer};

std::string modeName(KeyboardMode m) { return m == KeyboardMode::Coach ? "Coach" : "Sequencer"; }

TEST(NoteSurface, ATouchBeginsAndEndsOneNoteAtItsOwnTimes) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 3, 1);  // Major 7, Chord 1: 4, 7, 11
        r.play(kC, TouchPhase::Began, 100);
        r.play(kC, TouchPhase::Moved, 130);  // a wobble: nothing new
        r.play(kC, TouchPhase::Ended, 250);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @100 [12 15 19 0]", "ended 8 @250"}));
        EXPECT_EQ(r.kbd->noteBar(), 0);
    }
}

TEST(NoteSurface, ASlideAcrossThreeBarsHandsTheNoteOnWithEachBarsSlots) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 1, 1);  // Major, Chord 1: 7, 12, 16
        r.play(kC, TouchPhase::Began, 0);
        r.play(9, TouchPhase::Moved, 20);
        r.play(9, TouchPhase::Moved, 25);
        r.play(10, TouchPhase::Moved, 40);
        EXPECT_EQ(r.kbd->noteSlots(), (ChordNoteSlots{17, 22, 26, 0}));
        r.play(10, TouchPhase::Ended, 60);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "moved 8->9 @20 [16 21 25 0]",
                                        "moved 9->10 @40 [17 22 26 0]", "ended 10 @60"}));
    }
}

TEST(NoteSurface, AReleaseOffTheKeyboardEndsTheNoteThere) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 1, 1);
        r.play(kC, TouchPhase::Began, 0);
        r.play(9, TouchPhase::Moved, 10);
        r.play(0, TouchPhase::Moved, 20);  // slid off the bars: nothing yet
        r.play(0, TouchPhase::Ended, 30);
        r.play(0, TouchPhase::Ended, 40);  // a release with no note sounding tells nothing
        EXPECT_EQ(r.heard.calls,
                  (Calls{"began 8 @0 [15 20 24 0]", "moved 8->9 @10 [16 21 25 0]", "off @30"}));
        EXPECT_TRUE(r.kbd->litBars().empty());
    }
}

TEST(NoteSurface, HoldKeepsTheChordLitButTheNoteStillEnds) {
    KeyboardRig r;
    r.kbd->inputs().hold = true;
    r.select(3, 1, 1);
    r.play(kC, TouchPhase::Began, 0);
    r.play(0, TouchPhase::Ended, 30);
    EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "off @30"}));
    EXPECT_FALSE(r.kbd->litBars().empty());
}

TEST(NoteSurface, NotesOffTheKeyboardLeaveTheirSlotsEmpty) {
    struct Case {
        int bar, f, t, d;
        const char* began;
    };
    const Case cases[] = {
        {37, 3, 1, 1, "began 37 @5 [0 0 0 0]"},   // Major, Chord 1 on the top F: all above
        {1, 3, 3, 5, "began 1 @5 [0 5 8 0]"},     // Major 7, Chord 4 B (-1, 4, 7)
        {1, 4, 6, 2, "began 1 @5 [0 3 4 11]"},    // Minor 7/9, Chord 1 B (-5, 2, 3, 10)
        {kC, 1, 1, 1, "began 8 @5 [0 0 0 0]"},    // a single note has none
    };
    for (KeyboardMode mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(modeName(mode) + " " + c.began);
            KeyboardRig r(mode);
            r.select(c.f, c.t, c.d);
            r.play(c.bar, TouchPhase::Began, 5);
            ASSERT_EQ(r.heard.calls.size(), 1u);
            EXPECT_EQ(r.heard.calls[0], c.began);
        }
    }
}

// HLRotor 7 rests voice 1 at step 3; the voice the previous chord sounded is not handed on.
TEST(NoteSurface, ARotatorChordFillsSlotsOneToThreeAndARestingVoiceStaysEmpty) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.app.rotCurrentPreset = PresetBody{4, {-2, 1, 0, 7}, {2, 6, 3, 8}};
        r.app.rotorCnt = 1;  // the next chord is step 2
        r.select(2, 1, 1);
        r.play(kC, TouchPhase::Began, 0);    // C: parallel E, voice 1 C#, voice 2 E + 6 = A#
        r.play(10, TouchPhase::Moved, 16);   // D at step 3: parallel F#, voice 1 rests, F# + 3 = A
        EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{10, 14, 17})) << "the C chord went dark";
        r.play(10, TouchPhase::Ended, 30);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [12 9 18 0]", "moved 8->10 @16 [14 0 17 0]",
                                        "ended 10 @30"}));
    }
}

// A note-on over a held note (a MIDI keyboard played legato) ends the held note first.
TEST(NoteSurface, ANewNoteOverASoundingOneEndsItFirst) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(1, 1, 1);
        r.play(kC, TouchPhase::Began, 0);
        r.play(10, TouchPhase::Began, 12);
        r.play(10, TouchPhase::Ended, 20);
        EXPECT_EQ(r.heard.calls,
                  (Calls{"began 8 @0 [0 0 0 0]", "ended 8 @12", "began 10 @12 [0 0 0 0]", "ended 10 @20"}));
    }
}

TEST(NoteSurface, ATouchFromOffTheBarsBeginsItsNoteOnTheFirstBarItReaches) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(3, 1, 1);
    r.play(0, TouchPhase::Began, 0);
    EXPECT_EQ(r.play(kC, TouchPhase::Moved, 8).size(), 4u) << "the bar sounds as at a touch";
    r.play(kC, TouchPhase::Ended, 20);
    EXPECT_EQ(r.heard.calls, (Calls{"began 8 @8 [15 20 24 0]", "ended 8 @20"}));
}

TEST(NoteSurface, TheSequencersPickerClosingDropsTheSoundingNote) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(3, 1, 1);
    r.play(kC, TouchPhase::Began, 0);
    r.kbd->dropNote(50);
    EXPECT_EQ(r.kbd->currentBar(), 0);
    EXPECT_EQ(r.kbd->noteSlots(), (ChordNoteSlots{}));
    EXPECT_TRUE(r.kbd->litBars().empty());
    r.play(kC, TouchPhase::Ended, 60);  // its lift afterwards tells nothing more
    EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "off @50"}));
}

TEST(NoteSurface, VelocityScalesTheLevelOfEveryNoteTheEventStarts) {
    struct Case {
        float velocity, gain;
    };
    for (Case c : {Case{1, 1}, Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{0, 0}, Case{2, 1},
                   Case{-1, 0}, Case{std::nanf(""), 1}}) {
        SCOPED_TRACE(c.velocity);
        KeyboardRig r;
        r.select(3, 1, 1);
        ASSERT_EQ(r.play(kC, TouchPhase::Began, 0, c.velocity).size(), 4u);
        EXPECT_EQ(r.gainsOfLastEvent(), (std::vector<float>(4, c.gain)));
    }
}

TEST(NoteSurface, RotatorChordsTakeTheEventsVelocityAndThePreviewPlaysAtFullLevel) {
    KeyboardRig r;
    r.app.rotCurrentPreset = r.app.factoryPresets[0].body;
    r.select(2, 1, 1);
    r.play(kC, TouchPhase::Began, 0, 0.3f);
    EXPECT_EQ(r.gainsOfLastEvent(), (std::vector<float>(4, 0.3f)));
    r.play(kC, TouchPhase::Ended, 10);
    ++r.audio.event;
    advanceRotor(r.app);
    const PresetBody& p = r.app.rotCurrentPreset;
    r.kbd->rotor().play(13, p.parallel, p.voice1, p.voice2, TouchPhase::Began, false);
    const auto gains = r.gainsOfLastEvent();
    ASSERT_FALSE(gains.empty());
    for (float g : gains) EXPECT_EQ(g, 1.0f);
}

}  // namespace
}  // namespace hm
