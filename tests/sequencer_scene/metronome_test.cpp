// The metronome and record settings over the Sequencer: the tempo slider by the tempo rule,
// the SIGN, STOP REC after and Quantize steppers, the tempo readout rewritten on every change,
// a running clock following at once, and storing as it closes.
#include <gtest/gtest.h>

#include "platform/ui/controls/slider.h"
#include "rhythm/metronome/metronome_scene.h"
#include "rhythm/patterns.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;

// Drives the settings overlay by touch, through the same controls a player uses, and leaves the
// tests to compare the readouts with the app's values and the store.
struct MetroWorld : SequencerWorld {
    // Values that a test puts in the store must be there before this call, since open() starts the
    // Sequencer that takes them up. The 500 ms let the overlay finish opening.
    MetronomeScene& openSettings() {
        open();
        tap("metroSetBtn");
        ms(500);
        return *dynamic_cast<MetronomeScene*>(h.scenes().overlay());
    }
    Slider* slider() { return dynamic_cast<Slider*>(display.find("metronome.slider")); }
    // A press on the slider's track at value v, lifted there.
    void slideTo(int v) {
        // pointOf turns a slider value into a stage point, so the tests don't depend on the
        // track's size or place.
        Point p = slider()->pointOf(v);
        touch(TouchPhase::Began, p.x, p.y);
        touch(TouchPhase::Ended, p.x, p.y);
        frames(1);
    }
    // A touch on the "-" (dir -1) or "+" (dir +1) half of a stepper.
    void step(const std::string& stepper, int dir) {
        Bounds b = display.find(stepper)->stageBounds();
        // Aims at the middle of a half: on a stepper running from x 0 to 100, "-" is touched at 25
        // and "+" at 75.
        const float x = dir < 0 ? b.xMin + b.width() / 4 : b.xMax - b.width() / 4;
        const float y = (b.yMin + b.yMax) / 2;
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
        frames(1);
    }
};

TEST(Metronome, OpensWithTheCurrentValues) {
    MetroWorld w;
    // Both values are set before opening, so the readouts below show stored settings being picked
    // up.
    w.store.values["stopRecAfter"] = Value(0);
    w.store.values["quantizeIdx"] = Value(3);
    w.openSettings();
    EXPECT_EQ(w.textOf("metronome.title"), "Metronome and Record Settings");
    EXPECT_EQ(w.colorOf("metronome.title"), kGold);
    EXPECT_EQ(w.textOf("metronome.tempo"), "120 bpm ");
    EXPECT_EQ(w.colorOf("metronome.tempo"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.textOf("metronome.sign"), "4/ 4");
    EXPECT_EQ(w.textOf("metronome.stopRec"), "None");
    EXPECT_EQ(w.textOf("metronome.quantize"), "1/ 16");
    for (const char* label : {"metronome.tempoLabel", "metronome.signLabel", "metronome.stopRecLabel",
                              "metronome.quantizeLabel"}) {
        EXPECT_EQ(w.colorOf(label), kGold) << label;
        EXPECT_EQ(dynamic_cast<Text*>(w.display.find(label))->style().font, w.app.fontName) << label;
    }
    EXPECT_EQ(w.slider()->value(), sliderForBpm(120));
    EXPECT_EQ(w.slider()->orientation(), Orientation::Vertical);
    // The stepper holds an index, not a beat count: 3 stands for "4/ 4", and one step down, 2, for
    // "3/ 4".
    EXPECT_EQ(dynamic_cast<Stepper*>(w.display.find("metronome.signStepper"))->value(), 3);
    EXPECT_EQ(dynamic_cast<Stepper*>(w.display.find("metronome.stopRecStepper"))->value(), 0);
    EXPECT_EQ(dynamic_cast<Stepper*>(w.display.find("metronome.quantizeStepper"))->value(), 3);
    // The close image on the panel's top-right corner; nothing else outside the panel.
    const Bounds close = w.display.find("metronome.close")->stageBounds();
    // The close image sticks out 17 beyond the panel's right and top edges, which is why it's
    // missing from the containment check below.
    EXPECT_FLOAT_EQ(close.xMax, w.display.find("metronome.panel")->stageBounds().xMax + 17);
    EXPECT_FLOAT_EQ(close.yMin, w.display.find("metronome.panel")->stageBounds().yMin - 17);
    const Bounds panel = w.display.find("metronome.panel")->stageBounds();
    for (const char* n : {"metronome.title", "metronome.tempo", "metronome.stopRecLabel", "metronome.quantize",
                          "metronome.slider", "metronome.quantizeStepper"}) {
        Bounds b = w.display.find(n)->stageBounds();
        EXPECT_TRUE(b.xMin >= panel.xMin && b.xMax <= panel.xMax && b.yMin >= panel.yMin && b.yMax <= panel.yMax) << n;
    }
}

TEST(Metronome, TheSliderSetsTheTempoByTheRuleAndRewritesTheReadout) {
    MetroWorld w;
    w.openSettings();
    struct Case {
        int position, bpm;
    } cases[] = {{100, 200}, {0, 30}, {53, 120}, {1, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        w.slideTo(c.position);
        EXPECT_EQ(w.slider()->value(), c.position);
        EXPECT_EQ(w.app.bpm, c.bpm);
        // A tick is a sixteenth of a beat: at 120 bpm a beat lasts 500 ms and a tick 31.25 ms.
        EXPECT_DOUBLE_EQ(w.app.tempoMS, 60000.0 / c.bpm / 16);
        EXPECT_EQ(w.app.beat_len_ms, beatLenFor(c.bpm));
        EXPECT_EQ(w.textOf("metronome.tempo"), std::to_string(c.bpm) + " bpm ");
        // The Sequencer's own readout beneath the overlay must change as well, not just the one in
        // the panel.
        EXPECT_EQ(w.textOf("bpmText"), std::to_string(c.bpm) + " bpm 4/ 4");
    }
}

TEST(Metronome, TouchingTheThumbWithoutMovingItGivesTheTempoOfItsPlace) {
    MetroWorld w;
    w.openSettings();
    // The slider has fewer positions than there are tempos, so 120 bpm is shown at 52, while
    // position 52 gives 30 + 88.4, cut to 118. A touch on the resting thumb therefore moves the
    // tempo from 120 to 118.
    ASSERT_EQ(w.slider()->value(), 52);
    w.slideTo(52);
    EXPECT_EQ(w.app.bpm, 118);
}

TEST(Metronome, StopRecAfterRunsFromNoneToFortyEightAndStopsAtItsEnds) {
    MetroWorld w;
    w.openSettings();
    // Four presses are enough to bring the opening value down to 0; the press after the loop tests
    // the lower end.
    for (int i = 0; i < 4; ++i) w.step("metronome.stopRecStepper", -1);
    EXPECT_EQ(w.app.stopRecAfter, 0);
    EXPECT_EQ(w.textOf("metronome.stopRec"), "None");
    w.step("metronome.stopRecStepper", -1);
    EXPECT_EQ(w.app.stopRecAfter, 0) << "'-' at 0 changes nothing";
    w.step("metronome.stopRecStepper", +1);
    EXPECT_EQ(w.textOf("metronome.stopRec"), "1");
    // Jumps to the upper end without stepping there. The control and the app's value are set
    // together, because setting one by hand shouldn't leave the other behind when "+" is pressed.
    dynamic_cast<Stepper*>(w.display.find("metronome.stopRecStepper"))->setValue(48);
    w.app.stopRecAfter = 48;
    w.step("metronome.stopRecStepper", +1);
    EXPECT_EQ(w.app.stopRecAfter, 48) << "'+' at 48 changes nothing";
}

TEST(Metronome, QuantizeShowsTheNameOfEachRow) {
    MetroWorld w;
    w.openSettings();
    // The setting opens at row 2, so one press of "-" reaches row 1, "Off". The loop then climbs
    // through rows 2 to 5, which is why names[i] pairs with i + 2.
    w.step("metronome.quantizeStepper", -1);
    EXPECT_EQ(w.app.quantizeIdx, 1);
    EXPECT_EQ(w.textOf("metronome.quantize"), "Off");
    const char* names[] = {"1/ 8", "1/ 16", "1/ 32", "1/ 64"};
    for (int i = 0; i < 4; ++i) {
        w.step("metronome.quantizeStepper", +1);
        EXPECT_EQ(w.app.quantizeIdx, i + 2);
        EXPECT_EQ(w.textOf("metronome.quantize"), names[i]);
    }
}

TEST(Metronome, AnotherSignatureWhilePlayingCountsItsBeatsAtOnceAndTheDrumsWrapSooner) {
    MetroWorld w;
    w.open();
    w.tap("PLAYbtn");
    w.ms(300);
    w.tap("metroSetBtn");
    w.ms(500);
    w.step("metronome.signStepper", -1);
    EXPECT_EQ(w.app.timeSign, 2);
    // Three beats of four slots make 12. The loaded pattern keeps its 16 slots, so the drum
    // counter has to wrap by bar_slots and not by the pattern's size.
    EXPECT_EQ(w.app.bar_slots, 12);
    EXPECT_EQ(w.textOf("metronome.sign"), "3/ 4");
    EXPECT_EQ(w.textOf("bpmText"), "120 bpm 3/ 4");
    ASSERT_EQ(w.app.beat->size(), 16u) << "the pattern itself waits for the Beat Box";
    // Beats now run 1, 2, 3, 1; the drum counter never passes 12.
    std::vector<std::string> beats;
    int maxStep = 0;
    // Runs until eight beat changes are collected; the limit of 240 frames ends the loop if the
    // clock has stopped.
    for (int i = 0; i < 240 && beats.size() < 8; ++i) {
        w.frames(1);
        maxStep = std::max(maxStep, w.app.beatCnt);
        const std::string b = w.textOf("beatText");
        // The text stays the same over many frames, so a beat is added only when it differs from
        // the last one.
        if (beats.empty() || beats.back() != b) beats.push_back(b);
    }
    const std::string seq = [&] {
        std::string s;
        for (const auto& b : beats) s += b;
        return s;
    }();
    // "1231" holds a complete bar and the return to 1, wherever in the bar the sampling began.
    EXPECT_NE(seq.find("1231"), std::string::npos) << seq;
    EXPECT_EQ(seq.find('4'), std::string::npos) << seq;
    // The counter may read 12 itself before it wraps, so the bound includes it.
    EXPECT_LE(maxStep, 12);
    w.tap("metronome.close");
    w.ms(500);
    EXPECT_EQ(w.store.values["timeSign"], Value(2));
    w.tap("PLAYbtn");
}

TEST(Metronome, TheCloseImageAndEscapeCloseItAndTheSequencerStoresTheValues) {
    MetroWorld w;
    w.openSettings();
    w.slideTo(100);
    w.step("metronome.quantizeStepper", -1);
    // The app already runs at 200 bpm here while the store still holds 120: changes act at once,
    // and storing waits for the overlay to close.
    EXPECT_EQ(w.store.values["bpm"], Value(120)) << "nothing is stored while it is open";
    w.tap("metronome.close");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
    EXPECT_EQ(w.store.values["bpm"], Value(200));
    EXPECT_EQ(w.store.values["quantizeIdx"], Value(1));
    EXPECT_TRUE(w.shown("metroSetBtn"));

    w.tap("metroSetBtn");
    w.ms(500);
    EXPECT_EQ(w.textOf("metronome.tempo"), "200 bpm ") << "built afresh from the current values";
    // Escape is tried on a second opening because the first was closed by the image; both ways
    // must leave no overlay.
    w.h.pressKey("Escape");
    w.ms(500);
    EXPECT_EQ(w.overlay(), "");
}

}  // namespace
}  // namespace hm
