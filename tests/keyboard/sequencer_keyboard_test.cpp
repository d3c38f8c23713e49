// The Sequencer's keyboard, where it differs from the Coach's: its lines, sharp names only,
// no mallets, no Hold, keyWidth left alone, its release and screen-wide release, its Rotator.
#include <gtest/gtest.h>

#include "keyboard_rig.h"

namespace hm {
namespace {

using test::KeyboardRig;
using Strings = std::vector<std::string>;
// Bars are numbered in semitones: 8 is C, 9 is C#, 13 is F and 37 the top F, so a chord note's bar
// is the touched bar plus its interval.
constexpr int kC = 8;

TEST(SequencerKeyboard, VoicingLinesHaveOneBlankAfterTheNoteAndSharpNamesOnly) {
    struct Case {
        int bar, f, t, d;
        const char* lang;
        const char* chord;
        const char* notes;
        Strings files;
    };
    // Major, Chord 1 adds 7, 12 and 16 to the touched bar: 8 gives 15, 20 and 24. On bar 37 the
    // lowest would be 44, past the last bar, so the note sounds alone and the notes line shows
    // just F.
    const Case cases[] = {
        {kC, 3, 1, 1, "en", "C Major  Chord 1", "C - G - C - E", {"8.wav", "15.wav", "20.wav", "24.wav"}},
        {37, 3, 1, 1, "en", "F Major  Chord 1", "F", {"37.wav"}},
        {kC, 4, 5, 1, "en", "C Minor 7  Chord 1", "C - D# - G - A#", {"8.wav", "11.wav", "15.wav", "18.wav"}},
        {kC, 4, 5, 1, "it", "Do Minore 7  Chord 1", "Do - Re# - Sol - La#", {"8.wav", "11.wav", "15.wav", "18.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        KeyboardRig r;
        // Set ahead of build, so the keyboard is built with this case's language.
        r.app.language = c.lang;
        r.build(KeyboardMode::Sequencer);
        r.kbd->inputs().flats = true;  // the Sequencer has no flats switch: ignored
        r.select(c.f, c.t, c.d);
        EXPECT_EQ(r.play(c.bar, TouchPhase::Began), c.files);
        EXPECT_EQ(r.kbd->chordLine(), c.chord);
        EXPECT_EQ(r.kbd->notesLine(), c.notes);
        EXPECT_TRUE(r.litIn(c.bar, kTouchColor));
        // An ASSERT leaves the test here on null, before the loop dereferences the note.
        ASSERT_NE(r.kbd->playedNote(), nullptr);
        for (int b : r.kbd->playedNote()->slots) {
            // Slot 0 means no bar; on bar 37 all the slots are 0, and there is no gold bar to look
            // for.
            if (b != 0) {
                EXPECT_TRUE(r.litIn(b, kGold)) << b;
            }
        }
    }
}

TEST(SequencerKeyboard, SingleNoteLineUsesTheSharpName) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.kbd->inputs().flats = true;
    r.select(1, 1, 1);
    // With the flats input honoured, bar 9 would read as a D flat.
    EXPECT_EQ(r.play(9, TouchPhase::Began), (Strings{"9.wav"}));
    EXPECT_EQ(r.kbd->chordLine(), "Single Note: C#");
}

TEST(SequencerKeyboard, NoMalletsNoHoldAndKeyWidthLeftAlone) {
    KeyboardRig r;
    // A value no layout would give, so a write during build shows up.
    r.app.keyWidth = 1;
    r.build(KeyboardMode::Sequencer);
    EXPECT_DOUBLE_EQ(r.app.keyWidth, 1) << "only the Coach's keyboard writes it";
    r.kbd->inputs().mallets = true;
    r.kbd->inputs().hold = true;
    r.select(3, 3, 1);
    r.play(kC, TouchPhase::Began);
    for (const auto& m : r.kbd->mallets()) EXPECT_FALSE(m.visible);
    // Hold was switched on above, so this release clears only if the Sequencer ignores that input.
    r.play(kC, TouchPhase::Ended);
    EXPECT_TRUE(r.kbd->litBars().empty()) << "no Hold: the release clears";
    EXPECT_EQ(r.kbd->chordLine(), "");
    EXPECT_EQ(r.kbd->notesLine(), "");
    EXPECT_EQ(r.kbd->currentBar(), 0) << "no current bar after the release";

    // The counterpart: the Coach does replace the 1, which shows that the check above can fail.
    KeyboardRig coach;
    coach.app.keyWidth = 1;
    coach.build(KeyboardMode::Coach);
    EXPECT_DOUBLE_EQ(coach.app.keyWidth, 1200.0 / 26);
}

TEST(SequencerKeyboard, ASlideDarkensThePreviousChordAndLightsTheNewBarEvenOnAnOldChordNote) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.select(3, 1, 1);  // Major, Chord 1: 7, 12, 16
    r.play(kC, TouchPhase::Began);
    EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{8, 15, 20, 24}));
    // 15 + 7, 12 and 16 gives 22, 27 and 31. Bar 15 belongs to both chords, so the old one has to
    // go dark before the new one is lit, or the touched bar would end up dark.
    EXPECT_EQ(r.play(15, TouchPhase::Moved), (Strings{"15.wav", "22.wav", "27.wav", "31.wav"}));
    EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{15, 22, 27, 31}));
    EXPECT_TRUE(r.litIn(15, kTouchColor)) << "G was gold in the C chord; now it is the touched bar";
    EXPECT_EQ(r.kbd->chordLine(), "G Major  Chord 1");
}

TEST(SequencerKeyboard, RotatorSlideDarkensThePreviousChordBeforeTheNextStep) {
    KeyboardRig r(KeyboardMode::Sequencer);
    r.app.rotCurrentPreset = r.app.factoryPresets[0].body;  // Rotator 1
    r.app.rotorCnt = 0;
    r.select(2, 1, 1);
    r.play(kC, TouchPhase::Began);
    // Step 1 puts its voices 4 and 2 above and 5 below the touched bar: 12, 10 and 3. litBars
    // lists them in ascending order, not in voice order.
    EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{3, 8, 10, 12}));
    EXPECT_EQ(r.kbd->chordLine(), "1");
    // Same bar as before: only reaching another bar takes the next step.
    r.play(kC, TouchPhase::Moved);
    EXPECT_EQ(r.app.rotorCnt, 1) << "a wobble does not advance";
    r.play(9, TouchPhase::Moved);
    EXPECT_EQ(r.app.rotorCnt, 2);
    EXPECT_EQ(r.kbd->chordLine(), "2");
    // C# at step 2: parallel F (13), voice 1 G# (16), voice 2 C (20).
    EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{9, 13, 16, 20}));
    ASSERT_NE(r.kbd->playedNote(), nullptr);
    // Slots keep voice order, parallel first, and the last stays 0 because a Rotator chord has
    // three added notes.
    EXPECT_EQ(r.kbd->playedNote()->slots, (ChordNoteSlots{13, 16, 20, 0}));
}

TEST(SequencerKeyboard, TheRotatorsOwnReleaseDarkensItsChordAndKeepsTheLines) {
    KeyboardRig r(KeyboardMode::Sequencer);
    const PresetBody p = r.app.factoryPresets[0].body;
    // The rotor is called directly below, without a keyboard touch to move the count on, so the
    // step is advanced by hand.
    advanceRotor(r.app);
    r.kbd->rotor().play(13, p.parallel, p.voice1, p.voice2, TouchPhase::Began, false);
    EXPECT_EQ(r.kbd->litBars(), (std::vector<int>{8, 13, 15, 17}));
    r.kbd->rotor().play(13, p.parallel, p.voice1, p.voice2, TouchPhase::Ended, false);
    EXPECT_TRUE(r.kbd->litBars().empty());
    EXPECT_EQ(r.kbd->chordLine(), "1");
    // Voice order again, not pitch order: bars 13, 17, 15 and 8. A touch's own release would have
    // emptied both lines.
    EXPECT_EQ(r.kbd->notesLine(), "F - A - G - C");
}

TEST(SequencerKeyboard, ScreenWideReleaseClearsAndRunsTheHook) {
    KeyboardRig r(KeyboardMode::Sequencer);
    int hook = 0;
    r.kbd->onReleaseOff = [&] { ++hook; };
    r.select(3, 1, 1);
    r.play(kC, TouchPhase::Began);
    // Slides first, so the release must clear the chord of bar 9, not the one the touch began
    // with.
    r.play(9, TouchPhase::Moved);
    // Bar 0 means off the bars, and Cancelled counts as a release just as Ended does.
    r.play(0, TouchPhase::Cancelled);
    EXPECT_EQ(hook, 1);
    EXPECT_TRUE(r.kbd->litBars().empty());
    EXPECT_EQ(r.kbd->chordLine(), "");
    EXPECT_EQ(r.kbd->currentBar(), 0);
    r.play(0, TouchPhase::Ended);
    EXPECT_EQ(hook, 2) << "every release off the keyboard, a note sounding or not";
    // A move off the bars is no release, so the count stays at 2.
    r.play(0, TouchPhase::Moved);
    EXPECT_EQ(hook, 2);

    // The Coach with Hold on keeps everything and runs no hook.
    KeyboardRig coach;
    int coachHook = 0;
    coach.kbd->onReleaseOff = [&] { ++coachHook; };
    coach.kbd->inputs().hold = true;
    coach.select(3, 1, 1);
    coach.play(kC, TouchPhase::Began);
    coach.play(0, TouchPhase::Ended);
    EXPECT_EQ(coachHook, 0);
    // The touched bar and its three chord notes, 8, 15, 20 and 24, stay lit.
    EXPECT_EQ(coach.kbd->litBars().size(), 4u);
}

}  // namespace
}  // namespace hm
