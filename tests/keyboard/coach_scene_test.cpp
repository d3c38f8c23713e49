// The Coach scene on the headless display: its controls, switches, settings, picker and
// keyboard, through real touches.
#include <gtest/gtest.h>

#include "text/translations.h"
#include "coach_world.h"

namespace hm {
namespace {

using test::CoachWorld;
// Bars count semitones from 1, an F, to 37, so 8 is middle C and a voicing's intervals add
// straight onto it: interval 7 over C is bar 15, a G.
constexpr int kC = 8;

// Seeds family, type and disposition, which count from 1, straight into the store's map. It must
// run before openCoach, because the scene takes its selection from the store while it opens.
void storeSelection(test::MemoryStore& s, int f, int t, int d) {
    s.values["pickIndex"] = Value(f);
    s.values["pickIndex2"] = Value(t);
    s.values["pickIndex3"] = Value(d);
}

TEST(CoachScene, FirstVisitWritesEveryDefaultInLoadOrderAndPlaysTheRotator) {
    CoachWorld w;
    w.openCoach();
    const std::vector<std::string> order{"hasMallet", "hasBemoll", "isHold", "pickIndex",
                                         "pickIndex2", "pickIndex3", "isFactory", "userPresets",
                                         "presetIndx", "userPresetIndx", "isListen"};
    EXPECT_EQ(w.store.writtenKeys(), order);
    EXPECT_EQ(w.store.values["hasMallet"], Value(1));
    EXPECT_EQ(w.store.values["hasBemoll"], Value(0));
    EXPECT_EQ(w.store.values["isHold"], Value(0));
    EXPECT_EQ(w.store.values["pickIndex"], Value(2));
    EXPECT_EQ(w.store.values["isFactory"], Value(true));

    EXPECT_EQ(w.textOf("coach.selectionLine"), "ROTATOR Factory Preset: Rotator 1");
    EXPECT_EQ(w.buttonLabel("coach.mallets"), "Mallets ON");
    EXPECT_EQ(w.buttonLabel("coach.flats"), "#");
    EXPECT_EQ(w.buttonLabel("coach.hold"), "Hold");
    EXPECT_FALSE(w.shown("coach.holdIndicator"));
    EXPECT_EQ(w.buttonLabel("coach.families"), text("Families", "en"));
    EXPECT_TRUE(static_cast<bool>(w.app.playRotor));

    w.press(kC);
    EXPECT_EQ(w.textOf("coach.chordLine"), "1");
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - E - D - G");
    EXPECT_EQ(w.coach()->keyboard()->litBars(), (std::vector<int>{3, 8, 10, 12}));
    EXPECT_TRUE(w.shown("bar.8.light"));
    w.release(kC);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_FALSE(w.shown("bar.8.light"));
}

// Runs against the application's own store instead of the in-memory one, to show that a switch is
// saved at its press and not when the scene closes.
TEST(CoachScene, SwitchesReachTheApplicationsStoreAtEachPress) {
    CoachWorld w(/*realStore=*/true);
    w.openCoach();
    EXPECT_EQ(w.h.stored("pickIndex"), Value(2));
    EXPECT_EQ(w.h.stored("hasMallet"), Value(1));
    // The stored value is read back with no close or extra frames in between, so a save put off
    // until later would fail.
    w.tap("coach.hold");
    EXPECT_EQ(w.h.stored("isHold"), Value(1));
    w.tap("coach.mallets");
    EXPECT_EQ(w.h.stored("hasMallet"), Value(0));
    w.tap("coach.flats");
    EXPECT_EQ(w.h.stored("hasBemoll"), Value(1));
}

// The top row holds its controls at their sizes where the screen is wide enough (16:10 and
// wider); on the narrowest screens (3:2 and 4:3, 1200 units wide) they narrow together so the
// Listen switch fits too, each label inside its button.
TEST(CoachScene, ControlsStandInTheirPlacesAndSizes) {
    struct Screen {
        int w, h;
        bool fullWidths;
    };
    for (Screen screen : {Screen{1280, 800, true}, Screen{1422, 800, true}, Screen{1200, 800, false},
                          Screen{1024, 768, false}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        CoachWorld w(false, "it", screen.w, screen.h);
        w.openCoach();
        struct Case {
            const char* name;
            float width;
        };
        float lastRight = 0;
        for (Case c : {Case{"coach.back", 100}, Case{"coach.mallets", 150}, Case{"coach.flats", 40},
                       Case{"coach.families", 170}, Case{"coach.types", 170}, Case{"coach.disp", 170},
                       Case{"coach.rotator", 70}, Case{"coach.hold", 110}, Case{"coach.listen", 110}}) {
            SCOPED_TRACE(c.name);
            DisplayObject* o = w.display.find(c.name);
            ASSERT_NE(o, nullptr);
            Bounds b = o->stageBounds();
            if (screen.fullWidths)
                EXPECT_FLOAT_EQ(b.width(), c.width);
            else
                EXPECT_NEAR(b.width(), c.width, 0.06 * c.width);
            EXPECT_FLOAT_EQ(b.height(), 52);
            EXPECT_FLOAT_EQ(b.yMin, 5);
            EXPECT_GT(b.xMin, lastRight) << "left to right, not overlapping";
            lastRight = b.xMax;
            if (auto* button = dynamic_cast<Button*>(o); button && button->labelText()) {
                const Bounds l = button->labelText()->stageBounds();
                EXPECT_GE(l.xMin, b.xMin) << "the label inside its button";
                EXPECT_LE(l.xMax, b.xMax);
            }
        }
        EXPECT_FLOAT_EQ(w.display.find("coach.back")->stageBounds().xMin, 10);
        EXPECT_LT(lastRight, w.display.find("coach.twitter")->stageBounds().xMin);
        for (auto [name, fromRight] : {std::pair{"coach.twitter", 90.0f}, std::pair{"coach.facebook", 30.0f}}) {
            Bounds b = w.display.find(name)->stageBounds();
            EXPECT_FLOAT_EQ((b.xMin + b.xMax) / 2, w.width() - fromRight) << name;
            EXPECT_FLOAT_EQ(b.width(), 52);
        }
        const float H = static_cast<float>(w.display.contentHeight());
        EXPECT_FLOAT_EQ(w.display.find("coach.chordLine")->y(), 0.1f * H);
        EXPECT_FLOAT_EQ(w.display.find("coach.notesLine")->y(), 0.1f * H + 38);
        EXPECT_FLOAT_EQ(w.display.find("coach.selectionLine")->y(), H - 120);
        EXPECT_FLOAT_EQ(w.display.find("coach.holdIndicator")->x(), w.width() - 80);
        EXPECT_FLOAT_EQ(w.display.find("coach.holdIndicator")->y(), 0.14f * H);
    }
}

TEST(CoachScene, HoldKeepsTheChordAndTurningItOffClearsIt) {
    CoachWorld w;
    storeSelection(w.store, 3, 3, 1);  // Major 7, Chord 1
    w.openCoach();
    EXPECT_EQ(w.textOf("coach.selectionLine"), "Major  Major 7  Chord 1");
    w.tap("coach.hold");
    EXPECT_EQ(w.buttonLabel("coach.hold"), "Hold ON");
    EXPECT_TRUE(w.shown("coach.holdIndicator"));
    EXPECT_EQ(w.store.values["isHold"], Value(1));

    // tapBar includes the lift, so whatever is still lit or named afterwards is there because of
    // Hold alone.
    w.tapBar(kC);
    // Major 7 in this disposition adds 4, 7 and 11 to the touched bar: 8 gives 12, 15 and 19.
    EXPECT_EQ(w.coach()->keyboard()->litBars(), (std::vector<int>{8, 12, 15, 19}));
    EXPECT_EQ(w.textOf("coach.chordLine"), "C  Major 7  Chord 1");
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - E - G - B");
    EXPECT_TRUE(w.shown("mallet.1"));

    // No finger is down at this point, so no later lift would clear the chord. The switch itself
    // has to take away the lights, both lines and the mallets.
    w.tap("coach.hold");
    EXPECT_EQ(w.buttonLabel("coach.hold"), "Hold");
    EXPECT_FALSE(w.shown("coach.holdIndicator"));
    EXPECT_EQ(w.store.values["isHold"], Value(0));
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_EQ(w.textOf("coach.chordLine"), "");
    EXPECT_EQ(w.textOf("coach.notesLine"), "");
    EXPECT_FALSE(w.shown("mallet.1"));
}

TEST(CoachScene, FlatsClearAHeldChordAndRenameTheNext) {
    CoachWorld w;
    storeSelection(w.store, 4, 5, 1);  // Minor 7, Chord 1: 3, 7, 10
    // Hold is seeded as already on, which also checks that the button's label is taken from the
    // stored value when the scene opens.
    w.store.values["isHold"] = Value(1);
    w.openCoach();
    EXPECT_EQ(w.buttonLabel("coach.hold"), "Hold ON");
    w.tapBar(kC);
    // Intervals 3, 7 and 10 over bar 8 reach bars 11, 15 and 18. Two of those are sharps, so the
    // spelling shows which naming is in force.
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - D# - G - A#");
    w.tap("coach.flats");
    EXPECT_EQ(w.buttonLabel("coach.flats"), "b");
    EXPECT_EQ(w.store.values["hasBemoll"], Value(1));
    // The held chord goes instead of being renamed in place, so no line is left showing sharps
    // while the switch stands at flats.
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_EQ(w.textOf("coach.chordLine"), "");
    EXPECT_EQ(w.textOf("coach.notesLine"), "");
    // The same bar and voicing again: the sounding notes are equal, and D# and A# are now written
    // Eb and Bb.
    w.tapBar(kC);
    EXPECT_EQ(w.textOf("coach.notesLine"), "C - Eb - G - Bb");
    w.tap("coach.flats");
    EXPECT_EQ(w.buttonLabel("coach.flats"), "#");
    EXPECT_EQ(w.store.values["hasBemoll"], Value(0));
    // Going back to sharps clears the held chord as well, so the clearing does not depend on the
    // direction of the switch.
    EXPECT_EQ(w.textOf("coach.notesLine"), "");
}

TEST(CoachScene, MalletsSwitchIsStoredAndShowsNothingUntilTheNextChord) {
    CoachWorld w;
    storeSelection(w.store, 3, 3, 1);
    w.store.values["isHold"] = Value(1);
    w.openCoach();
    w.tapBar(kC);
    // Major 7 sounds four bars, enough to bring out the fourth mallet. That makes the later checks
    // on hidden mallets meaningful.
    EXPECT_TRUE(w.shown("mallet.4"));
    w.tap("coach.mallets");
    EXPECT_EQ(w.buttonLabel("coach.mallets"), "Mallets Off");
    EXPECT_EQ(w.store.values["hasMallet"], Value(0));
    // The chord is still held here, yet its mallets leave at the press of the switch without
    // waiting for another touch.
    for (const char* m : {"mallet.1", "mallet.2", "mallet.3", "mallet.4"}) EXPECT_FALSE(w.shown(m));
    // A chord played while the switch is off must not bring the mallets back, even though Hold
    // keeps that chord on the bars.
    w.tapBar(10);
    EXPECT_FALSE(w.shown("mallet.2"));
    w.tap("coach.mallets");
    EXPECT_EQ(w.buttonLabel("coach.mallets"), "Mallets ON");
    EXPECT_FALSE(w.shown("mallet.2")) << "nothing shows until the next chord";
    // The mallets are placed when a chord is played, so it takes a fresh tap to show them after
    // the switch is turned on again.
    w.tapBar(kC);
    EXPECT_TRUE(w.shown("mallet.2"));
}

TEST(CoachScene, SlidePlaysEachBarEnteredWobblePlaysOnceAndSimultaneously) {
    CoachWorld w;
    storeSelection(w.store, 3, 1, 1);  // Major, Chord 1: 7, 12, 16
    w.openCoach();
    AudioEngine& e = *w.engine();
    // The checks count from here, so starts recorded earlier do not matter. One Major chord adds
    // four: the touched bar and three intervals.
    const size_t before = e.starts().size();
    Point c = w.barPoint(kC);
    w.touch(TouchPhase::Began, c.x, c.y);
    // Both small moves stay on the bar that began the touch. Replaying on each move would give
    // twelve starts where four are expected.
    w.touch(TouchPhase::Moved, c.x + 3, c.y + 5);
    w.touch(TouchPhase::Moved, c.x - 2, c.y + 9);
    w.frame();
    ASSERT_EQ(e.starts().size(), before + 4) << "a wobble on the bar plays the voicing once";
    // Each start carries the engine frame it was made in. Comparing them all with the first one
    // shows that the chord is struck together and not spread over frames.
    for (size_t i = before; i < e.starts().size(); ++i)
        EXPECT_EQ(e.starts()[i].frame, e.starts()[before].frame) << "every note in the same frame";

    // The finger never lifts: the move alone enters bar 10. The new chord adds four starts, and 10
    // plus 7, 12 and 16 gives the lit bars 17, 22 and 26.
    Point d = w.barPoint(kC + 2);
    w.touch(TouchPhase::Moved, d.x, d.y);
    w.frame();
    EXPECT_EQ(e.starts().size(), before + 8);
    EXPECT_EQ(w.textOf("coach.chordLine"), "D  Major  Chord 1");
    EXPECT_EQ(w.coach()->keyboard()->litBars(), (std::vector<int>{10, 17, 22, 26}));

    // Released on the empty screen below the keyboard: everything clears.
    w.touch(TouchPhase::Moved, 600, 760);
    w.touch(TouchPhase::Ended, 600, 760);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_EQ(w.textOf("coach.chordLine"), "");
}

TEST(CoachScene, PickerSwitchesColumnsAndAppliesTheFirstCloseOfAVisit) {
    CoachWorld w;
    // Type 3 and disposition 2 both differ from 1, so the reset made by the first close can be
    // seen.
    storeSelection(w.store, 3, 3, 2);
    w.openCoach();
    // Row 0 tells the helper to leave the wheel alone, so the popup is closed later with no choice
    // made.
    w.openAndTurn("coach.families", 0);
    ASSERT_TRUE(w.shown("picker.popup"));
    EXPECT_EQ(w.buttonLabel("coach.families"), text("Close", "en"));
    EXPECT_EQ(w.textOf("picker.title"), text("ChordFam", "en"));
    ASSERT_NE(w.wheel(), nullptr);
    // The wheel opens on the stored family, which is why an untouched close can apply it again.
    EXPECT_EQ(w.wheel()->selectedIndex(), 3);
    // Closed untouched, first time in the visit: type and disposition go back to 1.
    w.tap("picker.close");
    w.frames(2);
    EXPECT_FALSE(w.shown("picker.popup"));
    // The family was applied anew although its row did not change. Applying a family sends type 3
    // and disposition 2 back to 1, and the result is stored.
    EXPECT_EQ(w.store.values["pickIndex2"], Value(1));
    // After a pick the parts are joined with three blanks; the line shown on opening uses two. The
    // exact strings keep the two forms apart.
    EXPECT_EQ(w.textOf("coach.selectionLine"), "Major   Major   Chord 1");

    // Family open, a new family chosen, then the types button: applied and switched at once.
    w.openAndTurn("coach.families", 5);
    // Pressing another column's button with the popup open does two things in one tap: it applies
    // the turned wheel, here family 5, and shows the other column in the same popup.
    w.tap("coach.types");
    ASSERT_TRUE(w.shown("picker.popup"));
    // Read right after the tap, with no frame stepped. A popup that faded in again would not have
    // reached its full 0.9 yet.
    EXPECT_FLOAT_EQ(w.display.find("picker.panel")->opacity(), 0.9f) << "no fade on a switch";
    EXPECT_EQ(w.textOf("picker.title"), text("Types", "en"));
    // The wheel has to be filled from the family just applied. The seventh chords of family 5
    // appear, not the types of family 3.
    EXPECT_EQ(w.wheel()->labels().front(), "7th");
    EXPECT_EQ(w.store.values["pickIndex"], Value(5));
    // Only the open column's button reads Close, so the switch must give the families button its
    // own name back as the types button takes the label over.
    EXPECT_EQ(w.buttonLabel("coach.families"), text("Families", "en"));
    EXPECT_EQ(w.buttonLabel("coach.types"), text("Close", "en"));
    // A second press on the open column's own button closes the popup, just as the close image
    // does.
    w.tap("coach.types");
    w.frames(2);
    EXPECT_FALSE(w.shown("picker.popup"));
    EXPECT_EQ(w.textOf("coach.selectionLine"), "Dominant   7th   Chord 1");
}

TEST(CoachScene, PanelStopsTouchesReachingTheBarsBeneath) {
    CoachWorld w;
    storeSelection(w.store, 3, 1, 1);
    w.openCoach();
    w.openAndTurn("coach.disp", 0);
    // A point on the panel, away from the wheel, over the bars.
    // A natural bar under the panel, touched below the wheel.
    int bar = 1;
    // Steps over sharps and over bars whose light begins more than 100 left of the centre, and
    // stops at the first natural bar beyond that. Such a bar lies behind the popup.
    while (w.coach()->keyboard()->bar(bar).isSharp ||
           w.coach()->keyboard()->bar(bar).light.x < w.width() / 2 - 100)
        ++bar;
    const auto& b = w.coach()->keyboard()->bar(bar);
    // Aims at the middle of the bar's light, at height 520. The same point is used with the popup
    // open and again with it gone.
    const float x = static_cast<float>(b.light.x + b.light.w / 2), y = 400 + 120;
    w.touch(TouchPhase::Began, x, y);
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    w.touch(TouchPhase::Ended, x, y);
    w.tap("coach.disp");
    w.frames(2);
    // The counterpart of the first touch: the point does hit a bar, so the silence before came
    // from the panel and not from a badly chosen spot.
    w.touch(TouchPhase::Began, x, y);
    EXPECT_FALSE(w.coach()->keyboard()->litBars().empty()) << "with the popup gone the bar plays";
}

// With Hold off a chord lasts as long as the finger: a slide from a bar that is lifted on the
// popup's panel lets the chord go as a lift anywhere else does.
TEST(CoachScene, AChordSlidOntoThePopupAndLiftedThereGoes) {
    CoachWorld w;
    storeSelection(w.store, 3, 3, 1);  // Major 7, Chord 1
    w.openCoach();
    w.openAndTurn("coach.types", 0);
    ASSERT_TRUE(w.shown("picker.panel"));
    w.press(3);  // G, left of the panel
    ASSERT_EQ(w.textOf("coach.chordLine"), "G  Major 7  Chord 1");
    // The title serves as a point that is surely on the panel and away from the bars.
    const Point onPanel = w.centre("picker.title");
    w.touch(TouchPhase::Moved, onPanel.x, onPanel.y);
    // Moving onto the panel neither ends the chord nor starts another; only the lift decides what
    // happens to it.
    EXPECT_EQ(w.textOf("coach.chordLine"), "G  Major 7  Chord 1") << "still held on the panel";
    w.touch(TouchPhase::Ended, onPanel.x, onPanel.y);
    // The panel lies over the keyboard, yet the lift has to reach the keyboard's handling.
    // Otherwise the G chord would stay lit with no finger down.
    EXPECT_TRUE(w.coach()->keyboard()->litBars().empty());
    EXPECT_EQ(w.textOf("coach.chordLine"), "");
    EXPECT_EQ(w.textOf("coach.notesLine"), "");
    EXPECT_FALSE(w.shown("mallet.1"));
    EXPECT_TRUE(w.shown("picker.panel")) << "the lift changes nothing in the popup";

    // With Hold on the chord stays, as after any lift.
    w.tap("coach.hold");
    // The same path with Hold on. The chord surviving shows that the lift on the panel follows the
    // Hold switch and does not simply clear.
    w.press(3);
    w.touch(TouchPhase::Moved, onPanel.x, onPanel.y);
    w.touch(TouchPhase::Ended, onPanel.x, onPanel.y);
    EXPECT_EQ(w.textOf("coach.chordLine"), "G  Major 7  Chord 1");
    EXPECT_FALSE(w.coach()->keyboard()->litBars().empty());
}

TEST(CoachScene, BackWithAPopupOpenKeepsTheSelectionAndStopsTheSound) {
    CoachWorld w;
    storeSelection(w.store, 4, 5, 3);
    w.openCoach();
    w.press(kC);  // a chord rings
    w.frames(3);
    // The wheel is turned to row 1 while the stored disposition is 3, so a Back that applied the
    // popup's choice would be noticed.
    w.openAndTurn("coach.disp", 1);
    // Drops the writes recorded up to now, so that the loop below sees only what Back causes.
    w.store.writes.clear();
    w.tap("coach.back");
    // The first nine characters are the whole of pickIndex, so this one comparison also catches
    // pickIndex2 and pickIndex3.
    for (const auto& [key, value] : w.store.writes)
        EXPECT_NE(key.substr(0, 9), "pickIndex") << "nothing of the popup is saved";
    EXPECT_FALSE(w.shown("picker.popup"));
    EXPECT_EQ(w.coach()->picker()->disposition(), 3);
    // Gives the change of scene time to finish before the current scene is read.
    w.frames(30);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
    // Everything that rang was stopped: the output falls silent after the short fade.
    AudioEngine& e = *w.engine();
    // Throws away the audio rendered up to here, including the fade, so the peak is measured over
    // two fresh frames and can be required to be exactly zero.
    e.clearOutput();
    w.frames(2);
    float peak = 0;
    for (float s : e.output()) peak = std::max(peak, std::abs(s));
    EXPECT_EQ(peak, 0.0f);
}

// Back silences what rings at once, not only once the Coach is gone: within a few
// milliseconds of the press, in the very next audio the engine renders.
TEST(CoachScene, BackStopsEverySoundAtOnce) {
    CoachWorld w;
    storeSelection(w.store, 3, 3, 3);
    w.openCoach();
    w.press(kC);
    w.frames(3);
    AudioEngine& e = *w.engine();
    e.clearOutput();
    // Renders one frame of the ringing chord by itself as a reference level.
    w.frames(1);
    float ringing = 0;
    for (float s : e.output()) ringing = std::max(ringing, std::abs(s));
    // Without this guard a chord that never sounded would pass the silence check below.
    ASSERT_GT(ringing, 0.01f) << "the chord rings before Back";
    e.clearOutput();
    w.tap("coach.back");
    w.frames(1);
    const auto& out = e.output();
    // One step at 60 per second and 48000 Hz renders 800 frames of two samples each. The check
    // makes sure there is audio left to examine after the fade.
    ASSERT_GE(out.size(), 2u * 800);
    // A stop fades over a few milliseconds so that it does not click; after 5 ms, silence.
    float after = 0;
    // Samples are interleaved in pairs, so frame 240, which is 5 ms at 48000 Hz, begins at index
    // 480.
    for (size_t i = 2 * 240; i < out.size(); ++i) after = std::max(after, std::abs(out[i]));
    EXPECT_EQ(after, 0.0f);
}

// Escape closes the open picker as its close image does, then acts as Back.
TEST(CoachScene, EscapeClosesThePickerThenGoesBack) {
    CoachWorld w;
    storeSelection(w.store, 3, 1, 1);
    w.openCoach();
    // The wheel stands on row 3 but nothing is applied yet; the stored type is still 1. The first
    // Escape has to carry the choice over.
    w.openAndTurn("coach.types", 3);
    ASSERT_TRUE(w.shown("picker.popup"));
    KeyEvent esc;
    esc.key = "Escape";
    w.h.app().injectKey(esc);
    w.frames(30);
    EXPECT_FALSE(w.shown("picker.popup"));
    EXPECT_EQ(w.coach()->picker()->type(), 3) << "closing by Escape applies the wheel's choice";
    // The first Escape is used up by the popup. If it also reached Back, one key press would close
    // two things.
    EXPECT_EQ(w.h.scenes().currentId(), "vibe");
    // With no popup open the same key now leaves the scene.
    w.h.app().injectKey(esc);
    w.frames(30);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
    // On the menu Escape has nothing to close and the app goes on.
    w.h.app().injectKey(esc);
    w.frames(30);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
    // Escape on the menu must not ask the application to quit.
    EXPECT_FALSE(w.h.app().frames().quitRequested());
}

// A tap on a row of the wheel chooses it, even when the close image is pressed before the
// wheel has come to rest there.
TEST(CoachScene, ARowTappedJustBeforeTheCloseImageIsTheOneApplied) {
    CoachWorld w;
    storeSelection(w.store, 2, 1, 1);  // the Rotator family: its row is in the middle
    w.openCoach();
    w.tap("coach.families");
    // Lets the popup finish opening, so that the wheel is in place when its centre is taken.
    w.frames(30);
    PickerWheel* wheel = w.wheel();
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->selectedIndex(), 2);
    Point centre = w.centre("picker.wheel");
    // Two rows further down is "Minor"; tap it, then the close image a frame later.
    w.touch(TouchPhase::Began, centre.x, centre.y + 2 * 36);
    // Rows are 36 high, so 72 below the centre is two rows on from row 2, which is row 4. Ending
    // at the same point makes it a tap and not a drag.
    w.touch(TouchPhase::Ended, centre.x, centre.y + 2 * 36);
    w.frames(1);
    // Confirms that the case being tested really occurs: the selected row is not yet the tapped
    // one when the close image is pressed.
    EXPECT_NE(wheel->selectedIndex(), 4) << "the wheel is still on its way";
    w.tap("picker.close");
    w.frames(30);
    // Closing has to take the row the wheel is heading for, not the one it is passing.
    EXPECT_EQ(w.coach()->picker()->family(), 4);
    EXPECT_EQ(w.textOf("coach.selectionLine"), "Minor   Minor   Chord 1");
}

TEST(CoachScene, DamagedStoredSelectionFallsBackToItsDefault) {
    struct Case {
        Value f, t, d;
        int wantF, wantT, wantD;
        const char* line;
    };
    // Each row gives the stored triple, the triple expected after loading, and its line. An
    // unusable family becomes 2, an unusable type or disposition 1, and a valid part before it is
    // kept: 3, 3, 99 gives 3, 3, 1. Zero, negatives, text, fractions and booleans are unusable
    // too. The last row is valid and must pass unchanged.
    const Case cases[] = {
        {Value(99), Value(1), Value(1), 2, 1, 1, "ROTATOR Factory Preset: Rotator 1"},
        {Value(3), Value(99), Value(1), 3, 1, 1, "Major  Major  Chord 1"},
        {Value(3), Value(3), Value(99), 3, 3, 1, "Major  Major 7  Chord 1"},
        {Value(0), Value(-4), Value(2), 2, 1, 1, "ROTATOR Factory Preset: Rotator 1"},
        {Value("three"), Value(2.5), Value(true), 2, 1, 1, "ROTATOR Factory Preset: Rotator 1"},
        {Value(8), Value(2), Value(6), 8, 2, 6, "Suspended  Suspended b9  Chord 4 B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh world for each row, since the settings are read once as the scene opens and are
        // written back repaired.
        CoachWorld w;
        w.store.values["pickIndex"] = c.f;
        w.store.values["pickIndex2"] = c.t;
        w.store.values["pickIndex3"] = c.d;
        // 7 is neither of the switch's two values, 0 and 1, so the default of 1 is expected in its
        // place.
        w.store.values["hasMallet"] = Value(7);
        w.openCoach();
        EXPECT_EQ(w.coach()->picker()->family(), c.wantF);
        EXPECT_EQ(w.coach()->picker()->type(), c.wantT);
        EXPECT_EQ(w.coach()->picker()->disposition(), c.wantD);
        EXPECT_EQ(w.textOf("coach.selectionLine"), c.line);
        EXPECT_EQ(w.store.values["pickIndex"], Value(c.wantF)) << "the repaired value is stored";
        EXPECT_EQ(w.store.values["hasMallet"], Value(1));
        w.press(kC);  // plays without trouble
        EXPECT_FALSE(w.textOf("coach.chordLine").empty());
        w.release(kC);
    }
}

TEST(CoachScene, SharingButtonsCloseThePickerFirstThenAskForAHeldChord) {
    for (const char* button : {"coach.twitter", "coach.facebook"}) {
        CoachWorld w;
        storeSelection(w.store, 3, 1, 1);
        w.openCoach();
        // Turns the types wheel to row 3 without closing, so the sharing button is pressed with a
        // choice still pending.
        w.openAndTurn("coach.types", 3);
        w.tap(button);
        EXPECT_FALSE(w.shown("picker.popup")) << button;
        // The pending row is applied, as with the popup's own close, before the sharing itself is
        // considered.
        EXPECT_EQ(w.coach()->picker()->type(), 3) << button;
        EXPECT_EQ(w.h.scenes().currentId(), "vibe");
        // No chord is shown: the player is asked to hold one.
        Alert* a = currentAlert(w.display);
        ASSERT_NE(a, nullptr) << button;
        EXPECT_EQ(a->options().title, "Play a chord with HOLD ON");
    }
}

// Over the Coach, Escape dismisses an alert and only that (pressed twice at once, the Coach
// stays), and Return presses its OK.
TEST(CoachScene, EscapeDismissesOnlyTheAlertAndReturnPressesItsOk) {
    CoachWorld w;
    w.openCoach();
    w.tap("coach.twitter");
    ASSERT_NE(currentAlert(w.display), nullptr);
    w.h.pressKey("Escape");
    w.h.pressKey("Escape");
    w.frames(30);
    EXPECT_EQ(currentAlert(w.display), nullptr);
    EXPECT_EQ(w.h.scenes().currentId(), "vibe");

    // A chord held, the question "Tweet this chord on Twitter?" (OK, Cancel): Return is OK,
    // which takes the chord's picture.
    w.tap("coach.hold");
    w.tapBar(kC);
    w.frames(2);
    w.tap("coach.twitter");
    Alert* ask = currentAlert(w.display);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->options().title, "Tweet this chord on Twitter?");
    w.h.services().captures.clear();
    w.h.pressKey("Return");
    w.frames(2);
    EXPECT_EQ(w.h.services().captures.size(), 1u) << "OK was pressed";
    EXPECT_EQ(w.h.scenes().currentId(), "vibe");
}

TEST(CoachScene, InstrumentChoosesBarImageAndSampleFolder) {
    struct Case {
        int kbdType;
        const char* image;
        const char* folder;
    };
    std::vector<std::vector<float>> sounds;
    for (Case c : {Case{1, "images/keySilver.png", "audio/notes/vibe2/"},
                   Case{2, "images/keyGold.png", "audio/notes/vibe/"},
                   Case{3, "images/keyWood.png", "audio/notes/marimba/"}}) {
        SCOPED_TRACE(c.kbdType);
        CoachWorld w;
        // A single note keeps the rendered sound down to one sample, so a difference between
        // instruments comes from that sample.
        storeSelection(w.store, 1, 1, 1);
        // Must be set before the Coach opens, because its keyboard picks the sample folder when it
        // is built.
        w.app.kbdType = c.kbdType;
        w.openCoach();
        // The first and the last of the 37 bars stand for the whole row.
        for (const char* bar : {"bar.1.image", "bar.37.image"}) {
            auto* img = dynamic_cast<Image*>(w.display.find(bar));
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->file(), c.image);
        }
        KeyboardController& k = *w.coach()->keyboard();
        EXPECT_EQ(k.instrument().sampleDir, c.folder);
        EXPECT_EQ(k.missingSamples(), 0) << "all 37 samples of the folder load";
        // What the touched C sounds like on this instrument.
        w.engine()->clearOutput();
        w.press(kC);
        w.frames(6);
        // Copied out, because the world and its engine end with this pass of the loop while the
        // comparison comes after it.
        sounds.push_back(w.engine()->output());
        ASSERT_FALSE(sounds.back().empty());
    }
    // Compares the rendered audio pair by pair, which shows that the folders lead to different
    // sounds and not just to different names.
    EXPECT_NE(sounds[0], sounds[1]);
    EXPECT_NE(sounds[1], sounds[2]);
    EXPECT_NE(sounds[0], sounds[2]);
}

// From the touch event to the first output frame that is not silent, in the offline engine.
TEST(CoachScene, TouchSoundsWithinOneAudioBuffer) {
    CoachWorld w;
    storeSelection(w.store, 1, 1, 1);  // single note: one sample
    w.openCoach();
    AudioEngine& e = *w.engine();
    // Sample id 0 marks a load that failed. Stopping here gives a clearer message than a latency
    // that was never found.
    ASSERT_NE(w.coach()->keyboard()->sample(kC), 0) << "the generated samples are in the build";
    w.frames(5);
    e.clearOutput();
    // The engine's frame count just before the touch is the zero point of the measurement.
    const int64_t touchFrame = e.framesRendered();
    w.press(kC);
    ASSERT_EQ(w.textOf("coach.chordLine"), "Single Note: C") << "the touch was handled at once";
    w.frame();
    const auto& out = e.output();
    int64_t first = -1;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 0.0f) {
            // Two samples make one frame, so indices 300 and 301 are both frame 150. Adding the
            // start of the output gives a position on the same scale as touchFrame.
            first = e.outputStart() + static_cast<int64_t>(i / 2);
            break;
        }
    }
    ASSERT_GE(first, 0) << "the touch sounded";
    const int64_t latency = first - touchFrame;
    RecordProperty("touch_to_sound_frames", static_cast<int>(latency));
    std::printf("touch to first non-zero output frame: %lld frames\n", static_cast<long long>(latency));
    // 256 frames at 48000 Hz are about 5.3 ms.
    EXPECT_LE(latency, 256);
}

}  // namespace
}  // namespace hm
