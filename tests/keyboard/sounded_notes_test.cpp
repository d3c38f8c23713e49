// The stream of what sounded, as the keyboard writes it: each way a note begins, slides and
// ends, with the event's own time, its chord-note slots and why it ended, on both keyboards;
// a note sounds until it goes dark; each input keeps its own touch; and the velocity of the
// playing entry.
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

TEST(SoundedNotes, ATouchBeginsAndEndsOneNoteAtItsOwnTimes) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 3, 1);  // Major 7, Chord 1: 4, 7, 11
        r.play(kC, TouchPhase::Began, 100);
        r.play(kC, TouchPhase::Moved, 130);  // a wobble: nothing new
        ASSERT_NE(r.kbd->playedNote(), nullptr);
        EXPECT_EQ(r.kbd->playedNote()->bars, (std::vector<int>{8, 12, 15, 19}));
        r.play(kC, TouchPhase::Ended, 250);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @100 [12 15 19 0]", "ended 8 @250 lifted"}));
        EXPECT_EQ(r.heard.stopped, (Calls{"8 @250", "12 @250", "15 @250", "19 @250"}));
        EXPECT_EQ(r.kbd->playedNote(), nullptr);
        EXPECT_TRUE(r.kbd->soundingNotes().empty());
    }
}

TEST(SoundedNotes, ASlideAcrossThreeBarsEndsEachNoteAsSlidAndStartsTheNextAtTheSameTime) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 1, 1);  // Major, Chord 1: 7, 12, 16
        r.play(kC, TouchPhase::Began, 0);
        r.play(9, TouchPhase::Moved, 20);
        r.play(9, TouchPhase::Moved, 25);
        r.play(10, TouchPhase::Moved, 40);
        ASSERT_NE(r.kbd->playedNote(), nullptr);
        EXPECT_EQ(r.kbd->playedNote()->slots, (ChordNoteSlots{17, 22, 26, 0}));
        r.play(10, TouchPhase::Ended, 60);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "ended 8 @20 slid", "began 9 @20 [16 21 25 0]",
                                        "ended 9 @40 slid", "began 10 @40 [17 22 26 0]", "ended 10 @60 lifted"}));
    }
}

TEST(SoundedNotes, AReleaseOffTheKeyboardDropsTheNoteThere) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(3, 1, 1);
        r.play(kC, TouchPhase::Began, 0);
        r.play(9, TouchPhase::Moved, 10);
        r.play(0, TouchPhase::Moved, 20);  // slid off the bars: nothing yet
        r.play(0, TouchPhase::Ended, 30);
        r.play(0, TouchPhase::Ended, 40);  // a release with no note sounding tells nothing
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "ended 8 @10 slid", "began 9 @10 [16 21 25 0]",
                                        "ended 9 @30 dropped"}));
        EXPECT_TRUE(r.kbd->litBars().empty());
    }
}

// With Hold on the chord rings, lit, after its touch has ended: it ends when the next touch
// clears it, with the reason its touch let go of it.
TEST(SoundedNotes, HoldKeepsTheChordSoundingUntilTheNextTouchClearsIt) {
    struct Case {
        int releaseBar;  // 0: off the keyboard
        const char* ended;
    };
    for (Case c : {Case{kC, "ended 8 @50 lifted"}, Case{0, "ended 8 @50 dropped"}}) {
        SCOPED_TRACE(c.ended);
        KeyboardRig r;
        r.kbd->inputs().hold = true;
        r.select(3, 1, 1);
        r.play(kC, TouchPhase::Began, 0);
        r.play(c.releaseBar, TouchPhase::Ended, 30);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]"}));
        EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{8, 15, 20, 24}));
        EXPECT_EQ(r.kbd->playedNote(), nullptr) << "no touch plays it any more";
        ASSERT_EQ(r.kbd->soundingNotes().size(), 1u);
        r.play(10, TouchPhase::Began, 50);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", c.ended, "began 10 @50 [17 22 26 0]"}));
    }
}

TEST(SoundedNotes, NotesOffTheKeyboardLeaveTheirSlotsEmpty) {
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
TEST(SoundedNotes, ARotatorChordFillsSlotsOneToThreeAndARestingVoiceStaysEmpty) {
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
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [12 9 18 0]", "ended 8 @16 slid", "began 10 @16 [14 0 17 0]",
                                        "ended 10 @30 lifted"}));
    }
}

// A note-on over a held note (a MIDI keyboard played legato) ends the held note first.
TEST(SoundedNotes, ANewNoteOverASoundingOneEndsItFirst) {
    for (KeyboardMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        KeyboardRig r(mode);
        r.select(1, 1, 1);
        r.play(kC, TouchPhase::Began, 0);
        r.play(10, TouchPhase::Began, 12);
        r.play(10, TouchPhase::Ended, 20);
        EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [0 0 0 0]", "ended 8 @12 lifted", "began 10 @12 [0 0 0 0]",
                                        "ended 10 @20 lifted"}));
    }
}

TEST(SoundedNotes, ATouchFromOffTheBarsBeginsItsNoteOnTheFirstBarItReaches) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(3, 1, 1);
    r.play(0, TouchPhase::Began, 0);
    EXPECT_EQ(r.play(kC, TouchPhase::Moved, 8).size(), 4u) << "the bar sounds as at a touch";
    r.play(kC, TouchPhase::Ended, 20);
    EXPECT_EQ(r.heard.calls, (Calls{"began 8 @8 [15 20 24 0]", "ended 8 @20 lifted"}));
}

TEST(SoundedNotes, TheSequencersPickerClosingDropsTheSoundingNote) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(3, 1, 1);
    r.play(kC, TouchPhase::Began, 0);
    r.kbd->dropNote(50);
    EXPECT_EQ(r.kbd->currentBar(), 0);
    EXPECT_EQ(r.kbd->playedNote(), nullptr);
    EXPECT_TRUE(r.kbd->litBars().empty());
    r.play(kC, TouchPhase::Ended, 60);  // its lift afterwards tells nothing more
    EXPECT_EQ(r.heard.calls, (Calls{"began 8 @0 [15 20 24 0]", "ended 8 @50 dropped"}));
}

// A note sounds while its bars are lit: whatever darkens them ends it, and a bar struck again
// by a newer note stops for the older one first.
TEST(SoundedNotes, ANoteEndsAsItsBarsGoDarkOrAreStruckAgain) {
    KeyboardRig r;
    r.kbd->inputs().hold = true;
    r.select(3, 1, 1);
    r.play(kC, TouchPhase::Began, 0);
    r.play(kC, TouchPhase::Ended, 10);
    r.clock.set(40);
    r.kbd->clearLit(r.kbd->currentBar());  // the flats switch, Hold turned off
    EXPECT_EQ(r.heard.calls.back(), "ended 8 @40 lifted") << "at the clock's time, outside any event";

    // Two inputs on one bar, single notes, Hold off: nothing clears the first one's bar, the
    // second strikes it again.
    r.kbd->inputs().hold = false;
    r.select(1, 1, 1);
    r.play(kC, TouchPhase::Began, 50, 1, kKeysInput);
    r.play(kC, TouchPhase::Began, 70, 1, kPointerInput);
    EXPECT_EQ(r.heard.stopped.back(), "8 @70");
    EXPECT_EQ(r.heard.calls.back(), "began 8 @70 [0 0 0 0]");
    EXPECT_EQ(r.heard.calls[r.heard.calls.size() - 2], "ended 8 @70 lifted");
    r.clock.set(90);
    r.kbd->unlightAll();  // the Rotator button, with the touch still down
    EXPECT_EQ(r.heard.calls.back(), "ended 8 @90 cleared");
    const size_t told = r.heard.calls.size();
    r.play(kC, TouchPhase::Ended, 95, 1, kPointerInput);
    r.play(kC, TouchPhase::Ended, 96, 1, kKeysInput);
    EXPECT_EQ(r.heard.calls.size(), told) << "the lifts tell nothing more";

    // The keyboard goes: what still sounds ends with it.
    r.play(12, TouchPhase::Began, 100);
    r.clock.set(120);
    r.kbd->dispose();
    EXPECT_EQ(r.heard.calls.back(), "ended 12 @120 cleared");
}

TEST(SoundedNotes, TheScoreAndThePreviewSoundOnTheKeyboardAsNotesOfTheirOwn) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.clock.set(500);
    SoundCue score;
    score.origin = NoteOrigin::Score;
    score.dueMs = 480;
    r.kbd->soundBars({8, 15}, score);
    r.kbd->lightBar(8, kTouchColor);
    r.kbd->lightBar(15, kGold);
    ASSERT_EQ(r.kbd->soundingNotes().size(), 1u);
    EXPECT_EQ(r.kbd->soundingNotes()[0].dueMs, 480);
    EXPECT_EQ(r.kbd->playedNote(), nullptr) << "the score is not the player's";
    r.kbd->unlightBar(8);
    r.kbd->unlightBar(15);
    const PresetBody& p = r.app.factoryPresets[0].body;  // Rotator 1 at step 1 on F: A, G and C
    r.app.rotorCnt = 1;
    r.kbd->rotor().play(13, p.parallel, p.voice1, p.voice2, TouchPhase::Began, false);
    r.kbd->rotor().play(13, p.parallel, p.voice1, p.voice2, TouchPhase::Ended, false);
    EXPECT_EQ(r.heard.calls, (Calls{"score began 8 @500", "ended 8 @500 released", "preview began 13 @500",
                                    "ended 13 @500 released"}));
    const auto played = r.audio.plays;
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0].dueMs, 480) << "the score's notes sound at their tick's due time";
}

// Each input keeps its own touch: a touch that begins while another holds the keyboard takes
// it over, and the touch taken over then ends without touching what the keyboard shows.
TEST(SoundedNotes, EachInputKeepsItsOwnTouch) {
    struct Step {
        int source, bar;
        TouchPhase phase;
        std::vector<int> lit;  // the bars lit after it
    };
    constexpr int P = kPointerInput, K = kKeysInput, M = midiInput(1);
    const std::vector<int> cChord{8, 15, 20, 24}, eChord{12, 19, 24, 28}, none;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a key lifted while the mouse holds the bar it took over",
         {{K, kC, TouchPhase::Began, cChord}, {P, 12, TouchPhase::Began, eChord}, {K, kC, TouchPhase::Ended, eChord},
          {P, 12, TouchPhase::Moved, eChord}, {P, 12, TouchPhase::Ended, none}}},
        {"a controller's touch taken over by the keys, then slid on",
         {{M, kC, TouchPhase::Began, cChord}, {K, 12, TouchPhase::Began, eChord}, {M, kC, TouchPhase::Moved, eChord},
          {M, 12, TouchPhase::Moved, eChord}, {K, 12, TouchPhase::Ended, eChord}, {M, 12, TouchPhase::Ended, none}}},
        {"a displaced touch sliding to another bar is a new stroke",
         {{K, 12, TouchPhase::Began, eChord}, {P, kC, TouchPhase::Began, cChord}, {K, 12, TouchPhase::Moved, cChord},
          {K, 13, TouchPhase::Moved, {13, 20, 25, 29}}, {P, kC, TouchPhase::Ended, {13, 20, 25, 29}},
          {K, 13, TouchPhase::Ended, none}}},
        {"the mouse released off the bars while a key holds a chord",
         {{K, kC, TouchPhase::Began, cChord}, {P, 0, TouchPhase::Began, cChord}, {P, 0, TouchPhase::Ended, cChord},
          {K, kC, TouchPhase::Ended, none}}},
    };
    for (KeyboardMode mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(modeName(mode) + ": " + c.name);
            KeyboardRig r(mode);
            r.select(3, 1, 1);  // Major, Chord 1: 7, 12, 16
            double t = 0;
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const Step& s = c.steps[i];
                r.play(s.bar, s.phase, t += 10, 1, s.source);
                EXPECT_EQ(r.kbd->litBars(), s.lit) << "after step " << i + 1;
                EXPECT_EQ(r.kbd->notesLine().empty(), s.lit.empty()) << "after step " << i + 1;
            }
            EXPECT_TRUE(r.kbd->soundingNotes().empty());
        }
    }
}

TEST(SoundedNotes, ATakenOverNoteEndsAsLiftedAndItsTouchsEndTellsNothing) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(1, 1, 1);
    r.play(kC, TouchPhase::Began, 0, 1, kKeysInput);
    r.play(12, TouchPhase::Began, 10, 1, kPointerInput);
    r.play(kC, TouchPhase::Ended, 20, 1, kKeysInput);
    r.play(12, TouchPhase::Ended, 30, 1, kPointerInput);
    EXPECT_EQ(r.heard.calls,
              (Calls{"began 8 @0 [0 0 0 0]", "ended 8 @10 lifted", "began 12 @10 [0 0 0 0]", "ended 12 @30 lifted"}));
}

TEST(SoundedNotes, VelocityScalesTheLevelOfEveryNoteTheEventStarts) {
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
        ASSERT_NE(r.kbd->playedNote(), nullptr);
        EXPECT_EQ(r.kbd->playedNote()->velocity, c.gain) << "the stream tells the level it sounds at";
    }
}

TEST(SoundedNotes, RotatorChordsTakeTheEventsVelocityAndThePreviewPlaysAtFullLevel) {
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
