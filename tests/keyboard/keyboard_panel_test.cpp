// The keyboard panel on the headless display: the Sequencer's panel in a bare scene (its
// lines, picker, release, Rotator), and the Coach's panel's note surface and velocity
// through real touches and the offline audio engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "text/translations.h"
#include "coach_world.h"
#include "keyboard/keyboard_panel.h"
#include "keyboard_rig.h"

namespace hm {
namespace {

using Calls = std::vector<std::string>;
using test::RecordingListener;
// Bars are numbered in semitones from 1, and bar 8 is a C. A chord note's bar is this number plus
// its offset, so a fifth (7) above lands on bar 15.
constexpr int kC = 8;

// The Sequencer's panel with three picker buttons and nothing else.
class SequencerPanelScene : public Scene {
public:
    static constexpr const char* kId = "test.sequencerPanel";
    std::unique_ptr<KeyboardPanel> panel;
    int releaseHooks = 0;

    void create(const SceneParams&) override {
        const float W = static_cast<float>(display().contentWidth());
        const float H = static_cast<float>(display().contentHeight());
        view().addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 1});
        // The panel gets its layout from the display's content size and its settings from the
        // shared AppState, so a test that wants to preset a value there must do it before the
        // scene is opened.
        panel = std::make_unique<KeyboardPanel>(*this, sequencerPanelOptions(*ctx().myapp, W, H));
        std::array<Button*, 3> buttons{};
        for (int c = 1; c <= 3; ++c) {
            ButtonOptions o;
            o.name = "seq.button" + std::to_string(c);
            // Gives centres at 480, 660 and 840. With a width of 170 that leaves 10 between
            // neighbours, so a tap at a button's centre can reach only that one.
            o.x = 300.0f + 180.0f * static_cast<float>(c);
            o.y = 31;
            o.width = 170;
            o.height = 52;
            // Captures the button number by value because the loop variable is gone by the time of
            // a tap. The panel is looked up through the scene at that moment.
            o.onRelease = [this, c](Button&) { panel->pressPicker(c); };
            buttons[static_cast<size_t>(c - 1)] = view().add<Button>(std::move(o));
        }
        panel->setPickerButtons(buttons);
        panel->setReleaseOffHook([this] { ++releaseHooks; });
    }
    void show(ScenePhase phase, const SceneParams&) override {
        // Listening starts and stops in the Will phase alone, so each show or hide switches it
        // once even though the method is called for other phases too.
        if (phase == ScenePhase::Will) panel->startListening();
    }
    void hide(ScenePhase phase) override {
        if (phase == ScenePhase::Will) panel->stopListening();
    }
    void destroy() override { panel->dispose(); }
};

struct SequencerWorld {
    Harness h;
    // Refers into the harness, so h has to be declared first: members are initialised in
    // declaration order.
    AppState& app;
    SequencerPanelScene* scene = nullptr;

    static HarnessOptions options() {
        HarnessOptions o;
        o.firstScene = "";
        o.windowWidth = 1200;
        o.registerScenes = [](SceneManager& s) {
            s.registerScene(SequencerPanelScene::kId, [] { return std::make_unique<SequencerPanelScene>(); });
        };
        return o;
    }
    SequencerWorld() : h(options()), app(h.myapp()) {}
    // Goes to the scene without a transition, steps the harness, then looks the live scene up by
    // its id. The helpers below go through the scene pointer set here, so a test calls this before
    // any of them.
    SequencerPanelScene& open() {
        h.scenes().gotoScene(SequencerPanelScene::kId, Transition::None, 0);
        h.step(2);
        scene = dynamic_cast<SequencerPanelScene*>(h.scenes().find(SequencerPanelScene::kId));
        return *scene;
    }
    KeyboardPanel& panel() { return *scene->panel; }
    // A point that hits bar i: centred on its light across, and 60 in from one end along. Sharps
    // are measured from the far end (y + h) and the others from the near end (y).
    Point barPoint(int i) {
        const BarLayout& b = panel().keyboard().bar(i);
        return {static_cast<float>(b.light.x + b.light.w / 2),
                static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60)};
    }
    void touchBar(int i, TouchPhase p) {
        Point pt = barPoint(i);
        h.touch(pt.x, pt.y, p);
    }
    // The steps after the tap let the picker finish opening or closing before a test reads it. The
    // same button does both: a first tap opens the picker, a second closes it.
    void tapButton(int c) {
        h.tapObject("seq.button" + std::to_string(c));
        h.step(30);
    }
};

TEST(SequencerPanel, BuildsItsLinesWithoutMalletsAndLeavesKeyWidthAlone) {
    SequencerWorld w;
    // Set to a value before the panel is built, so the check after opening shows that construction
    // did not write to it.
    w.app.keyWidth = 1;
    w.open();
    ASSERT_NE(w.scene, nullptr);
    EXPECT_DOUBLE_EQ(w.app.keyWidth, 1);
    EXPECT_TRUE(w.h.exists("seq.keyboard"));
    EXPECT_TRUE(w.h.exists("bar.37.light"));
    EXPECT_FALSE(w.h.exists("mallet.1"));
    EXPECT_EQ(w.h.textOf("pageText"), text("Touch2", "en"));
    EXPECT_FLOAT_EQ(w.h.find("pageText")->y(), 700);
    auto* notes = dynamic_cast<Text*>(w.h.find("noteText2"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->style().size, 44);
    EXPECT_EQ(notes->style().font, w.app.fontName);
    EXPECT_TRUE(static_cast<bool>(w.app.playRotor));
}

TEST(SequencerPanel, TouchShowsTheSequencersLinesAndReleaseEmptiesThem) {
    SequencerWorld w;
    w.open();
    // Family 3, type 1, disposition 1 is Major, Chord 1, with offsets 7, 12 and 16. From bar 8
    // that sounds 15, 20 and 24, which read G, C and E after the root.
    w.panel().setSelection(3, 1, 1);
    w.touchBar(kC, TouchPhase::Began);
    EXPECT_EQ(w.h.textOf("noteText"), "C Major  Chord 1");
    EXPECT_EQ(w.h.textOf("noteText2"), "C - G - C - E");
    // Bar 20 is the chord's note an octave up (8 + 12), so its light shows that the chord is lit
    // and not just the touched bar.
    EXPECT_GT(w.h.opacityOf("bar.20.light"), 0);
    w.touchBar(kC, TouchPhase::Ended);
    EXPECT_EQ(w.h.textOf("noteText"), "");
    EXPECT_EQ(w.h.textOf("noteText2"), "");
    EXPECT_EQ(w.h.opacityOf("bar.20.light"), 0);
    EXPECT_EQ(w.scene->releaseHooks, 0) << "a release on a bar is not the screen-wide one";
}

TEST(SequencerPanel, PickerHasItsOwnPanelColourKeysAndWhiteStatusLine) {
    SequencerWorld w;
    w.open();
    // Starts with a type and disposition other than 1, so the checks at the end can show that
    // picking a new family puts both back to 1.
    w.panel().setSelection(4, 5, 3);
    // A red line set beforehand makes the later colour check meaningful: closing the picker must
    // replace the colour as well as the text.
    w.panel().setBottomLine("RECORDING", Color{1, 0, 0, 1});
    w.tapButton(1);
    DisplayObject* panel = w.h.find("picker.panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->width(), 350);
    EXPECT_FLOAT_EQ(panel->height(), 300);
    auto column = w.h.colorOf("picker.wheel.column");
    ASSERT_TRUE(column.has_value());
    EXPECT_FLOAT_EQ(column->r, 0.7f);
    EXPECT_FLOAT_EQ(column->g, 1.0f);
    EXPECT_FLOAT_EQ(column->b, 0.45f);
    auto* wheel = dynamic_cast<PickerWheel*>(w.h.find("picker.wheel"));
    ASSERT_NE(wheel, nullptr);
    wheel->setSelectedIndex(3);
    w.h.step(10);
    // The second tap closes the picker, and the row chosen on the wheel is what the checks below
    // find on the status line, in the store and in AppState.
    w.tapButton(1);
    EXPECT_FALSE(w.h.exists("picker.popup"));
    EXPECT_EQ(w.h.textOf("pageText"), "Major  Major  Chord 1");
    auto colour = w.h.colorOf("pageText");
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, (Color{1, 1, 1, 1}));
    // The stored keys end in Seq, while the Coach test further down seeds the plain pickIndex
    // names.
    EXPECT_EQ(w.h.stored("pickIndexSeq"), Value(3));
    EXPECT_EQ(w.h.stored("pickIndex2Seq"), Value(1));
    EXPECT_EQ(w.app.pickIndex, 3);
    EXPECT_EQ(w.app.pickIndex2, 1);
    EXPECT_EQ(w.app.pickIndex3, 1);
}

TEST(SequencerPanel, ClosingThePickerClearsTheCurrentBarAndItsSlots) {
    SequencerWorld w;
    w.open();
    RecordingListener heard;
    w.panel().setNoteListener(&heard);
    w.panel().setSelection(3, 1, 1);
    // A note held from another input (a MIDI key) while the picker is used.
    w.panel().play(test::input(kC, TouchPhase::Began, w.h.nowMs()));
    ASSERT_EQ(w.panel().keyboard().currentBar(), kC);
    w.tapButton(3);
    w.tapButton(3);
    EXPECT_EQ(w.panel().keyboard().currentBar(), 0);
    EXPECT_EQ(w.panel().keyboard().noteSlots(), (ChordNoteSlots{}));
    EXPECT_TRUE(w.panel().keyboard().litBars().empty());
    ASSERT_EQ(heard.calls.size(), 2u);
    // Only the start of the line is compared because the rest is the clock's time. "off " tells a
    // dropped note from one lifted on its own bar, which would read "ended".
    EXPECT_EQ(heard.calls[1].substr(0, 4), "off ");
}

TEST(SequencerPanel, ScreenWideReleaseClearsAndRunsTheHookOnce) {
    SequencerWorld w;
    w.open();
    w.panel().setSelection(3, 1, 1);
    w.touchBar(kC, TouchPhase::Began);
    // Sliding off the bars does not end the note by itself. The lift at this point, away from the
    // keyboard, is what clears the lights and runs the hook.
    w.h.touch(600, 760, TouchPhase::Moved);
    w.h.touch(600, 760, TouchPhase::Ended);
    EXPECT_EQ(w.scene->releaseHooks, 1);
    EXPECT_TRUE(w.panel().keyboard().litBars().empty());
    EXPECT_EQ(w.h.textOf("noteText"), "");
    // Hidden, the panel stops listening.
    w.scene->panel->stopListening();
    w.h.touch(600, 760, TouchPhase::Began);
    w.h.touch(600, 760, TouchPhase::Ended);
    EXPECT_EQ(w.scene->releaseHooks, 1);
}

TEST(SequencerPanel, ItsRotatorIsThePlayRotorAndFillsSlotsOneToThree) {
    SequencerWorld w;
    w.open();
    RecordingListener heard;
    w.panel().setNoteListener(&heard);
    w.app.rotCurrentPreset = w.app.factoryPresets[0].body;
    // With the count at 0 the next chord is step 1, which is the number the first line shows.
    w.app.rotorCnt = 0;
    w.panel().setSelection(2, 1, 1);
    w.touchBar(kC, TouchPhase::Began);
    EXPECT_EQ(w.h.textOf("noteText"), "1");
    EXPECT_EQ(w.h.textOf("noteText2"), "C - E - D - G");
    w.touchBar(kC, TouchPhase::Ended);
    ASSERT_EQ(heard.calls.size(), 2u);
    // Cutting at the bracket drops the time. The slots hold the parallel note, voice 1 and voice 2
    // as bars: 12 is E, 10 is D and 3 is the G below the C. The fourth slot stays 0.
    EXPECT_EQ(heard.calls[0].substr(heard.calls[0].find('[')), "[12 10 3 0]");

    // The Rotator overlay's preview calls whatever is installed: it plays on this keyboard.
    advanceRotor(w.app);
    const PresetBody& p = w.app.rotCurrentPreset;
    w.app.playRotor(13, p.parallel, p.voice1, p.voice2, TouchPhase::Began, false);
    EXPECT_GT(w.h.opacityOf("bar.13.light"), 0);
    // The touch showed step 1 and advanceRotor moved on by one, so the directly called chord shows
    // 2.
    EXPECT_EQ(w.h.textOf("noteText"), "2");
    w.app.playRotor(13, p.parallel, p.voice1, p.voice2, TouchPhase::Ended, false);
    EXPECT_EQ(w.h.opacityOf("bar.13.light"), 0);
    EXPECT_EQ(w.h.textOf("noteText"), "2") << "the lines keep what they show";
}

// Real touches on the Coach: the surface gets each event's own time.
TEST(CoachPanel, NoteSurfaceThroughRealTouches) {
    test::CoachWorld w;
    // The selection is seeded before the Coach opens, so its panel starts on Major, Chord 1
    // without the picker being used.
    w.store.values["pickIndex"] = Value(3);
    w.store.values["pickIndex2"] = Value(1);
    w.store.values["pickIndex3"] = Value(1);
    w.openCoach();
    RecordingListener heard;
    w.coach()->panel()->setNoteListener(&heard);
    Calls want;
    // Reads the clock when called, so each expected line has to be built right after its touch and
    // before the next frames move the time on.
    auto at = [&] { return RecordingListener::at(w.h.nowMs()); };

    w.press(kC);
    want.push_back("began 8 " + at() + " [15 20 24 0]");
    w.frames(3);
    Point d = w.barPoint(10);
    w.touch(TouchPhase::Moved, d.x, d.y);
    // The slots follow the new bar: 10 + 7, 10 + 12 and 10 + 16.
    want.push_back("moved 8->10 " + at() + " [17 22 26 0]");
    w.frames(3);
    w.touch(TouchPhase::Moved, 600, 760);
    w.touch(TouchPhase::Ended, 600, 760);
    want.push_back("off " + at());
    w.frame();
    w.tapBar(37);
    // Bar 37 is the top one, so offset 7 would need bar 44. Notes beyond the keyboard leave their
    // slots at 0.
    want.push_back("began 37 " + at() + " [0 0 0 0]");
    want.push_back("ended 37 " + at());
    EXPECT_EQ(heard.calls, want);
    // The listener is declared after the world and so is destroyed before it. Detaching it leaves
    // the panel no pointer to a dead object.
    w.coach()->panel()->setNoteListener(nullptr);
}

// The offline engine mixes what the keyboard plays: velocity 0.5 is half the level of 1.
TEST(CoachPanel, VelocityHalvesTheLevelInTheMixer) {
    std::vector<float> peaks;
    for (float velocity : {1.0f, 0.5f}) {
        // A fresh world for each velocity keeps the first note's sound out of the second
        // measurement.
        test::CoachWorld w;
        w.store.values["pickIndex"] = Value(1);  // single note
        w.openCoach();
        w.frames(5);
        // Drops what was mixed while the scene opened, so the peak comes from the note alone.
        w.engine()->clearOutput();
        w.coach()->panel()->play(test::input(kC, TouchPhase::Began, w.h.nowMs(), velocity));
        w.frames(6);
        float peak = 0;
        for (float s : w.engine()->output()) peak = std::max(peak, std::abs(s));
        peaks.push_back(peak);
    }
    // Checked first because a silent reference note would make the ratio below a division by zero.
    ASSERT_GT(peaks[0], 0.0f);
    EXPECT_NEAR(peaks[1] / peaks[0], 0.5f, 1e-3f);
}

}  // namespace
}  // namespace hm
