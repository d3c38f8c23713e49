// The keyboard's touch handling, lights, lines and sounds, driven without a display.
#include "keyboard/keyboard_controller.h"

#include <gtest/gtest.h>

#include "fakes/recording_audio.h"
#include "keyboard_rig.h"
#include "rotator/presets.h"

namespace hm {
namespace {

using test::input;
using test::RecordingAudio;
using Strings = std::vector<std::string>;

// Bars count semitones from F at bar 1 to F at bar 37, so an interval is simply added to the
// touched bar: 7, 12 and 16 above C are bars 15, 20 and 24.
constexpr int kC = 8;  // middle C


// Drives a controller through play() and reads back its lights, lines and mallets. The controller
// releases its samples through audio when it goes, so kbd must stay declared after audio: members
// are destroyed in reverse order.
struct KeyboardFixture : ::testing::Test {
    AppState app;
    RecordingAudio audio;
    Folders folders{"/res", "/docs"};
    std::unique_ptr<KeyboardController> kbd;
    int changes = 0;

    void SetUp() override { build(); }
    // Replaces the controller and with it the inputs, so select() and the switches must be set
    // again afterwards. What lives in app, such as rotorCnt, carries over.
    void build() {
        kbd = std::make_unique<KeyboardController>(app, &audio, &folders, 1200, 800);
        kbd->onChange = [this] { ++changes; };
    }
    void select(int f, int t, int d) {
        kbd->inputs().family = f;
        kbd->inputs().type = t;
        kbd->inputs().disposition = d;
    }
    // One touch event; returns the files it started.
    Strings touch(int bar, TouchPhase p, double y = 420) {
        // The number goes up before play(), so the files returned belong to this event alone.
        // Tests that call kbd->play() directly do not raise it.
        ++audio.event;
        BarEvent in;
        in.bar = bar;
        in.phase = p;
        in.touchY = y;
        kbd->play(in);
        return audio.filesOfEvent(audio.event);
    }
    // False for an unlit bar; otherwise only r, g and b are compared.
    bool litIn(int bar, Color c) const {
        auto l = kbd->light(bar);
        return l && l->r == c.r && l->g == c.g && l->b == c.b;
    }
};

TEST_F(KeyboardFixture, LoadsTheInstrumentsSamplesAndReleasesThemAtDispose) {
    struct Case {
        int kbdType;
        const char* first;
        const char* last;
    };
    // Type 9 matches no instrument and must load the same folder as type 1.
    for (Case c : {Case{1, "/res/audio/notes/vibe2/1.wav", "/res/audio/notes/vibe2/37.wav"},
                   Case{2, "/res/audio/notes/vibe/1.wav", "/res/audio/notes/vibe/37.wav"},
                   Case{3, "/res/audio/notes/marimba/1.wav", "/res/audio/notes/marimba/37.wav"},
                   Case{9, "/res/audio/notes/vibe2/1.wav", "/res/audio/notes/vibe2/37.wav"}}) {
        SCOPED_TRACE(c.kbdType);
        RecordingAudio a;
        // Set before the controller is built, because the constructor is what picks the folder and
        // loads it.
        app.kbdType = c.kbdType;
        {
            // The inner scope ends the controller's life before the release checks, while the
            // recorder it reports to is still there.
            KeyboardController k(app, &a, &folders, 1200, 800);
            ASSERT_EQ(a.loadedPaths.size(), 37u);
            EXPECT_EQ(a.loadedPaths.front(), c.first);
            EXPECT_EQ(a.loadedPaths.back(), c.last);
            EXPECT_EQ(a.live.size(), 37u);
            EXPECT_DOUBLE_EQ(app.keyWidth, 1200.0 / 26);
        }
        EXPECT_TRUE(a.live.empty()) << "every sample released when the keyboard goes";
        EXPECT_EQ(a.released.size(), 37u);
    }
}

TEST_F(KeyboardFixture, MissingSamplesLeaveBarsSilentWithoutFailing) {
    RecordingAudio a;
    a.failLoads = true;
    KeyboardController k(app, &a, &folders, 1200, 800);
    EXPECT_EQ(k.missingSamples(), 37);
    // Type and disposition keep their defaults: the notes expected below are those of Major, Chord
    // 1 (7, 12, 16).
    k.inputs().family = 3;
    k.play(input(kC, TouchPhase::Began));
    EXPECT_TRUE(a.plays.empty());
    EXPECT_EQ(k.notesLine(), "C - G - C - E");  // still lit and named
}

// Files are expected with the touched bar first, then the voicing in its own order. Major 6/9 adds
// 2, 4, 7 and 9, so bar 8 starts 8, 10, 12, 15 and 17. On bar 37 the notes of Major would be 44,
// 49 and 53, past the top bar, so they are dropped from the sound, the lights and the notes line.
TEST_F(KeyboardFixture, VoicingStartsEveryNoteInTheSameTouchEvent) {
    struct Case {
        int bar, f, t, d;
        Strings files;
        const char* chord;
        const char* notes;
        bool flats;
        const char* lang;
    };
    const Case cases[] = {
        {kC, 3, 2, 1, {"8.wav", "10.wav", "12.wav", "15.wav", "17.wav"}, "C  Major 6/9  Chord 1",
         "C - D - E - G - A", false, "en"},
        {kC, 3, 2, 1, {"8.wav", "10.wav", "12.wav", "15.wav", "17.wav"},
         "Do  Maggiore 6/9  Chord 1", "Do - Re - Mi - Sol - La", false, "it"},
        {1, 3, 3, 5, {"1.wav", "5.wav", "8.wav"}, "F  Major 7  Chord 4 B", "F - A - C", false, "en"},
        {1, 4, 6, 2, {"1.wav", "3.wav", "4.wav", "11.wav"}, "F  Minor 7/9  Chord 1 B",
         "F - G - G# - D#", false, "en"},
        {1, 4, 6, 2, {"1.wav", "3.wav", "4.wav", "11.wav"}, "F  Minor 7/9  Chord 1 B",
         "F - G - Ab - Eb", true, "en"},
        {37, 3, 1, 1, {"37.wav"}, "F  Major  Chord 1", "F", false, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        app.language = c.lang;
        // Built again after the language is set and before select(), which writes into the new
        // controller's inputs.
        build();
        select(c.f, c.t, c.d);
        kbd->inputs().flats = c.flats;
        EXPECT_EQ(touch(c.bar, TouchPhase::Began), c.files);
        EXPECT_EQ(kbd->chordLine(), c.chord);
        EXPECT_EQ(kbd->notesLine(), c.notes);
        EXPECT_TRUE(litIn(c.bar, kTouchColor));
        EXPECT_EQ(kbd->litBars().size(), c.files.size());
        // chordNotes() has four slots, with 0 for an empty one, and leaves out the touched bar,
        // which has its own colour.
        for (int b : kbd->chordNotes()) {
            if (b) {
                EXPECT_TRUE(litIn(b, kGold)) << b;
            }
        }
    }
}

TEST_F(KeyboardFixture, HoldOffClearsEverythingOnRelease) {
    select(3, 3, 1);  // Major 7, Chord 1: 4, 7, 11
    touch(kC, TouchPhase::Began);
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{8, 12, 15, 19}));
    EXPECT_EQ(kbd->chordNotes(), (std::array<int, 4>{12, 15, 19, 0}));
    EXPECT_TRUE(kbd->mallets()[0].visible);
    EXPECT_TRUE(touch(kC, TouchPhase::Ended).empty());
    EXPECT_TRUE(kbd->litBars().empty());
    EXPECT_EQ(kbd->chordLine(), "");
    EXPECT_EQ(kbd->notesLine(), "");
    for (const auto& m : kbd->mallets()) EXPECT_FALSE(m.visible);
    // The bar number outlives the release, so it cannot tell by itself whether a later Moved on
    // the same bar is a wobble or a new finger.
    EXPECT_EQ(kbd->currentBar(), kC);
}

TEST_F(KeyboardFixture, HoldOnKeepsTheChordUntilTheNextTouchClearsIt) {
    kbd->inputs().hold = true;
    select(3, 3, 1);
    touch(kC, TouchPhase::Began);
    touch(kC, TouchPhase::Ended);
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{8, 12, 15, 19}));
    EXPECT_EQ(kbd->chordLine(), "C  Major 7  Chord 1");
    // The next chord, on D: the C chord goes, the D chord comes.
    EXPECT_EQ(touch(10, TouchPhase::Began), (Strings{"10.wav", "14.wav", "17.wav", "21.wav"}));
    // The lists are compared whole, so a C bar left lit (8, 12, 15 or 19) would fail. The old
    // chord goes at the next Began, not at the lift.
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{10, 14, 17, 21}));
    EXPECT_EQ(kbd->chordLine(), "D  Major 7  Chord 1");
}

TEST_F(KeyboardFixture, SlidePlaysEachBarEnteredAndAWobblePlaysNothingMore) {
    select(3, 1, 1);  // Major, Chord 1: 7, 12, 16
    EXPECT_EQ(touch(kC, TouchPhase::Began).size(), 4u);
    EXPECT_TRUE(touch(kC, TouchPhase::Moved).empty()) << "wobble on the touched bar";
    EXPECT_TRUE(touch(kC, TouchPhase::Moved).empty());
    EXPECT_EQ(touch(9, TouchPhase::Moved), (Strings{"9.wav", "16.wav", "21.wav", "25.wav"}));
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{9, 16, 21, 25})) << "the C chord is gone";
    EXPECT_TRUE(litIn(9, kTouchColor));
    EXPECT_EQ(kbd->chordLine(), "C#  Major  Chord 1");
    EXPECT_TRUE(touch(9, TouchPhase::Moved).empty());
    EXPECT_EQ(touch(10, TouchPhase::Moved).front(), "10.wav");
    // Three voicings of four notes make 12; the three wobbles add none.
    EXPECT_EQ(audio.plays.size(), 12u) << "three bars entered, three chords";
}

// A finger put down beside the keyboard and slid onto the bar played last must sound it, as
// it sounds any other bar it enters; only a wobble within the touch that played it is silent.
TEST_F(KeyboardFixture, SlidingInFromBesideTheKeyboardPlaysTheBarPlayedLast) {
    app.rotCurrentPreset = app.factoryPresets[0].body;  // Rotator 1
    struct Case {
        int family, type, disposition;
        bool hold;
        Strings sounds;  // what the slide onto C must start
        const char* chordLine;
    };
    // The Rotator row expects "2" because the first touch has already used step 1, and the slide
    // must move on to the next step instead of repeating it.
    for (const Case& c : {Case{3, 1, 1, false, {"8.wav", "15.wav", "20.wav", "24.wav"}, "C  Major  Chord 1"},
                          Case{3, 1, 1, true, {"8.wav", "15.wav", "20.wav", "24.wav"}, "C  Major  Chord 1"},
                          Case{1, 1, 1, false, {"8.wav"}, "Single Note: C"},
                          Case{1, 1, 1, true, {"8.wav"}, "Single Note: C"},
                          Case{2, 1, 1, false, {"8.wav", "12.wav", "15.wav", "19.wav"}, "2"}}) {
        SCOPED_TRACE(::testing::Message() << c.family << (c.hold ? " hold" : ""));
        build();
        // The count lives in app and survives build(), so without this the Rotator case would
        // depend on the cases before it.
        app.rotorCnt = 0;
        select(c.family, c.type, c.disposition);
        kbd->inputs().hold = c.hold;
        touch(kC, TouchPhase::Began);
        touch(kC, TouchPhase::Ended);
        // The next finger comes down on the empty screen and slides onto the same C.
        EXPECT_EQ(touch(kC, TouchPhase::Moved), c.sounds);
        EXPECT_EQ(kbd->chordLine(), c.chordLine);
        EXPECT_TRUE(litIn(kC, kTouchColor));
        EXPECT_TRUE(touch(kC, TouchPhase::Moved).empty()) << "a wobble of that finger plays nothing";
        // Bar 0 means the finger is on no bar. This lift ends the touch, so the Began below opens
        // a new one. Within that touch, leaving for bar 0 and coming back to C is still the same
        // finger on the bar it played, hence silence.
        kbd->play(input(0, TouchPhase::Ended));
        // A finger that slid off the bars and back onto the bar it played stays silent.
        touch(kC, TouchPhase::Began);
        kbd->play(input(0, TouchPhase::Moved));
        EXPECT_TRUE(touch(kC, TouchPhase::Moved).empty());
    }
}

TEST_F(KeyboardFixture, SlideEndingOffTheKeyboardClearsWithHoldOffOnly) {
    select(3, 1, 1);
    touch(kC, TouchPhase::Began);
    touch(9, TouchPhase::Moved);
    // The lift arrives with bar 0, not with the bar last entered, and must still clear the chord
    // on bar 9.
    kbd->play(input(0, TouchPhase::Ended));
    EXPECT_TRUE(kbd->litBars().empty());
    EXPECT_EQ(kbd->notesLine(), "");

    kbd->inputs().hold = true;
    touch(kC, TouchPhase::Began);
    touch(9, TouchPhase::Moved);
    kbd->play(input(0, TouchPhase::Ended));
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{9, 16, 21, 25}));
    EXPECT_EQ(kbd->chordLine(), "C#  Major  Chord 1");
}

TEST_F(KeyboardFixture, SingleNoteChangesOnlyTheChordNameLine) {
    select(3, 1, 1);
    // Hold keeps the C chord's lights and notes up until the single note arrives, so the checks
    // can tell what that touch clears (the lights) from what it leaves (the notes line).
    kbd->inputs().hold = true;
    touch(kC, TouchPhase::Began);
    select(1, 1, 1);
    kbd->inputs().flats = true;
    EXPECT_EQ(touch(14, TouchPhase::Began), (Strings{"14.wav"}));
    EXPECT_EQ(kbd->chordLine(), "Single Note: Gb");
    EXPECT_EQ(kbd->notesLine(), "C - G - C - E") << "the notes line keeps what it showed";
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{14}));
    // Mallet 1 at the light's left edge plus half the bar width, at the touch height.
    const auto& g = kbd->bar(14);
    EXPECT_TRUE(kbd->mallets()[0].visible);
    EXPECT_DOUBLE_EQ(kbd->mallets()[0].x, g.light.x + g.bar.w / 2);
    EXPECT_DOUBLE_EQ(kbd->mallets()[0].y, 420);
    EXPECT_EQ(touch(15, TouchPhase::Moved), (Strings{"15.wav"}));
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{15}));
}

// A step may reach below the touched bar: in step 1 the G is bar 3, five under C. The files follow
// the order of the step, while litBars() lists bars upwards.
TEST_F(KeyboardFixture, RotatorAdvancesOneStepPerBarEntered) {
    app.rotCurrentPreset = app.factoryPresets[0].body;  // Rotator 1
    app.rotorCnt = 0;
    select(2, 1, 1);
    EXPECT_EQ(touch(kC, TouchPhase::Began), (Strings{"8.wav", "12.wav", "10.wav", "3.wav"}));
    EXPECT_EQ(kbd->chordLine(), "1");
    EXPECT_EQ(kbd->notesLine(), "C - E - D - G");
    EXPECT_TRUE(touch(kC, TouchPhase::Moved).empty());
    EXPECT_EQ(app.rotorCnt, 1);
    touch(9, TouchPhase::Moved);
    EXPECT_EQ(app.rotorCnt, 2);
    // C was played before, but the finger has been on bar 9 since, so this is a fresh entry and
    // takes step 3, with F at bar 1 and A at bar 17.
    touch(kC, TouchPhase::Moved);
    EXPECT_EQ(app.rotorCnt, 3);
    EXPECT_EQ(kbd->notesLine(), "C - E - F - A");
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{1, 8, 12, 17})) << "only this chord is lit";
    touch(kC, TouchPhase::Ended);
    EXPECT_TRUE(kbd->litBars().empty());
}

TEST_F(KeyboardFixture, RotatorGoesThroughTheInstalledPlayOperation) {
    int calls = 0;
    app.playRotor = [&](int note, int, const std::array<int, 4>&, const std::array<int, 4>&,
                        TouchPhase phase, bool fromKeyboard) {
        ++calls;
        EXPECT_EQ(note, 5);
        EXPECT_EQ(phase, TouchPhase::Began);
        EXPECT_TRUE(fromKeyboard);
    };
    select(2, 1, 1);
    touch(5, TouchPhase::Began);
    EXPECT_EQ(calls, 1);
    // The installed operation never touches the count, so the step is advanced by the controller
    // itself.
    EXPECT_EQ(app.rotorCnt, 1);
}

TEST_F(KeyboardFixture, FourIntervalVoicingGivesEveryMalletAChordNote) {
    select(3, 2, 1);  // 2, 4, 7, 9
    touch(kC, TouchPhase::Began);
    const auto& m = kbd->mallets();
    // Bar 8 plus 2, 4, 7 and 9. With four chord notes no mallet is left for the touched bar.
    int bars[] = {10, 12, 15, 17};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(m[k].visible) << k;
        EXPECT_DOUBLE_EQ(m[k].x, kbd->bar(bars[k]).bar.centerX()) << k;
    }
    // With the switch off (the scene hides them as it turns), no voicing places them.
    kbd->inputs().mallets = false;
    touch(kC, TouchPhase::Ended);
    // Everything is hidden before the next touch, so a mallet visible afterwards could only have
    // been placed by that touch.
    kbd->showMallets(0);
    touch(10, TouchPhase::Began);
    for (const auto& p : kbd->mallets()) EXPECT_FALSE(p.visible);
}

TEST_F(KeyboardFixture, ClearGivenABarUnlightsFromThreeAboveItToTheTop) {
    for (int b : {2, 3, 4, 5, 6, 20, 37}) kbd->lightBar(b, kGold);
    kbd->clearLit(2);
    // Bar 2 itself goes out too, as do 5, 6, 20 and 37; only the two bars directly above the given
    // one keep their light.
    EXPECT_EQ(kbd->litBars(), (std::vector<int>{3, 4}));
}

TEST_F(KeyboardFixture, ChangesAreReportedOncePerTouchEvent) {
    select(3, 2, 1);
    // This voicing lights five bars and sets both lines and the mallets, yet must give one
    // onChange call, not one for each part.
    changes = 0;
    touch(kC, TouchPhase::Began);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace hm
