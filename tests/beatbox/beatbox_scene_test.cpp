// The Beat Box screen through the harness: opened from the Sequencer's stand-in with its real
// transport, worked with real touches, heard through the offline engine, stored in the real
// store.
#include <gtest/gtest.h>

#include "beatbox/beatbox_world.h"
#include "platform/ui/controls/toggle_button.h"
#include "platform/ui/renderer.h"
#include "rhythm/patterns.h"

namespace hm {
namespace {

using test::BeatBoxWorld;
using test::sameColor;

// Fill of a pad that is off. The colour checks compare against this, the shared picker colour for
// a pad that is on, and red for a hit on the running step.
constexpr Color kGrey{0.3f, 0.3f, 0.3f, 1};
constexpr Color kRed{1, 0, 0, 1};
// Instrument rows count from 1, as steps do in the grid calls. The raw beat grid counts from 0, so
// step 2 of the rim is (*beat)[1][kRim - 1].
constexpr int kHh1 = 1, kRim = 3, kSticks = 4, kSnare = 7, kKick = 8;

TEST(BeatBoxScene, EntersSlidingUpAndShowsTheSharedState) {
    BeatBoxWorld w;
    ASSERT_TRUE(w.h.ok()) << w.h.error();
    ASSERT_EQ(w.text("opener.background"), "");  // the stand-in is up
    // The scene is opened by a direct call and then advanced only a few frames, so the checks
    // below catch both views in mid slide. The 450 ms after that let the slide finish.
    w.opener().openBeatBox();
    w.h.step(6);
    // Part way: the Beat Box comes up from below, the Sequencer goes up and away.
    EXPECT_GT(w.box()->view().y(), 0.0f);
    EXPECT_LT(w.opener().view().y(), 0.0f);
    w.h.stepMs(450);
    EXPECT_EQ(w.current(), "drumbox2");
    EXPECT_FLOAT_EQ(w.box()->view().y(), 0.0f);

    EXPECT_EQ(w.text("bb.title"), "Beat Box " HARMOLIN_PROJECT_VERSION_SHORT);
    EXPECT_EQ(w.text("bb.kitName"), "Roland_TR707");
    EXPECT_EQ(w.text("bb.kitLabel"), "Drum Kit");
    EXPECT_EQ(w.text("bb.pattName"), "4/4 Beat");
    EXPECT_EQ(w.text("bb.pattLabel"), "Pattern");
    EXPECT_EQ(w.text("bb.tempoLabel"), "TEMPO");
    // The space after the slash belongs to the expected text, here and in the signature labels
    // further down. The comparison is exact, so "4/4" would fail.
    EXPECT_EQ(w.text("bb.tempo"), "120 bpm 4/ 4");
    EXPECT_EQ(w.text("bb.sign"), "4/ 4");
    EXPECT_EQ(w.text("bb.signLabel"), "Sign");
    EXPECT_EQ(w.playLabel(), "Play");
    EXPECT_EQ(w.stepper("bb.kitStepper").value(), 1);
    EXPECT_EQ(w.stepper("bb.kitStepper").maximum(), 7);
    EXPECT_EQ(w.stepper("bb.pattStepper").maximum(), 64);
    EXPECT_EQ(w.stepper("bb.signStepper").maximum(), 11);
    // The slider has its own scale: position 52 stands for 120 bpm, so its value must not be
    // compared with the tempo.
    EXPECT_EQ(dynamic_cast<Slider*>(w.h.find("bb.slider"))->value(), 52);
    EXPECT_TRUE(dynamic_cast<ToggleButton*>(w.h.find("bb.sound"))->isOn());
    for (const char* name : {"bb.title", "bb.kitName", "bb.tempo", "bb.sign", "bb.kitLabel"})
        EXPECT_EQ(dynamic_cast<Text*>(w.h.find(name))->style().font, w.app.fontName) << name;
    EXPECT_EQ(dynamic_cast<Button*>(w.h.find("bb.play"))->options().font, w.app.fontName);

    // The grid: "4/4 Beat", gold where it sounds, grey elsewhere, run LEDs hidden.
    ASSERT_EQ(w.grid().columns(), 16);
    EXPECT_EQ(w.grid().rows(), 8);
    for (int s = 1; s <= 16; ++s)
        for (int d = 1; d <= 8; ++d) {
            // The shared beat is the reference, and both the pad's on state and its fill are held
            // against it, so a pad that is on but painted grey fails.
            const bool on = w.beatValue(s, d) > 0;
            EXPECT_EQ(w.grid().isOn(s, d), on) << s << "," << d;
            EXPECT_TRUE(sameColor(w.padColor(s, d), on ? w.app.pickerColor : kGrey)) << s << "," << d;
        }
    // The loop above compares grid and beat with each other and would pass if both were empty.
    // These three hits pin the real pattern down.
    EXPECT_TRUE(w.grid().isOn(1, kKick) && w.grid().isOn(5, kSnare) && w.grid().isOn(3, kHh1));
    EXPECT_FALSE(w.grid().markerVisible(1));
    EXPECT_TRUE(w.app.isBBOn);
    EXPECT_EQ(w.app.ledsGrid.size(), 16u);
    EXPECT_EQ(w.app.ledsGrid[0].size(), 8u);
    EXPECT_EQ(w.app.runLeds.size(), 16u);
}

TEST(BeatBoxScene, CloseAndEscapeReturnSlidingDownStoringTheSettingsAndTheClockRunsOn) {
    // A fresh world for each way out, so nothing stored or left running by the close image can
    // make the Escape pass succeed.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close image");
        BeatBoxWorld w;
        // The clock is started on the Sequencer's side before the screen opens, so the ticks
        // compared below belong to a run that the Beat Box did not start.
        w.transport().onStartPlay(kSourcePlay);
        w.openBeatBox();
        w.stepStepper("bb.kitStepper", +1);
        w.tapPad(2, kRim);
        // Taken before the close, so the first comparison after the slide spans the whole
        // transition. The second one, 500 ms apart, shows that the clock still runs after arrival.
        const int64_t tickBefore = w.transport().mTick();

        if (escape) w.h.pressKey("Escape");
        else w.h.tapObject("bb.close");
        w.h.step(6);
        EXPECT_LT(w.opener().view().y(), 0.0f);  // comes down from above
        EXPECT_GT(w.box()->view().y(), 0.0f);
        w.h.stepMs(450);
        EXPECT_EQ(w.current(), test::OpenerScene::kId);
        EXPECT_FALSE(w.app.isBBOn);
        // The shared LED tables must be empty after leaving, since they describe a grid that is no
        // longer shown.
        EXPECT_TRUE(w.app.ledsGrid.empty() && w.app.runLeds.empty() && w.app.ledsOn.empty());

        EXPECT_EQ(w.h.stored("drumSetIdx"), Value(2));
        EXPECT_EQ(w.h.stored("drumPattIdx"), Value(1));
        EXPECT_EQ(w.h.stored("bpm"), Value(120));
        EXPECT_EQ(w.h.stored("timeSign"), Value(3));
        auto beat = drumGridFromValue(*w.h.stored("beat"));
        ASSERT_TRUE(beat);
        // Indices are zero-based here: [1] is step 2 and [kRim - 1] is row 3, the pad tapped
        // above.
        EXPECT_EQ((*beat)[1][kRim - 1], 1);

        // The Sequencer's transport played on through both slides.
        EXPECT_TRUE(w.transport().isPlay());
        EXPECT_GT(w.transport().mTick(), tickBefore);
        const int64_t t = w.transport().mTick();
        w.h.stepMs(500);
        EXPECT_GT(w.transport().mTick(), t);
    }
}

TEST(BeatBoxScene, PadOnWhileStoppedSoundsAtOnceFromTheKitAndOffIsSilent) {
    BeatBoxWorld w;
    w.openBeatBox();
    ASSERT_NE(w.drum(1, kRim), 0);
    // Two steps from kit 1 lead to kit 3. The rim of kit 1 can then serve as the counter-check
    // that the old kit stays silent.
    w.stepStepper("bb.kitStepper", +1);
    w.stepStepper("bb.kitStepper", +1);
    ASSERT_EQ(w.app.drumSetIdx, 3);
    EXPECT_EQ(w.text("bb.kitName"), "Roland_TR808");
    w.h.clearSounds();
    const Point p = w.padCentre(2, kRim);
    // The touch is sent phase by phase instead of through tapPad, so the beat can be read while
    // the finger is still down.
    w.h.touch(p.x, p.y, TouchPhase::Began);
    w.h.step(1);
    EXPECT_EQ(w.beatValue(2, kRim), 0);  // a pad answers as the touch ends
    // Read just before the lift, so the frame of the sound minus this value is the delay after the
    // finger left the pad. The limit below is 1600 frames.
    const int64_t liftFrame = w.h.audio().framesRendered();
    w.h.touch(p.x, p.y, TouchPhase::Ended);
    // No frame is stepped between the lift and this read, so the edit must take place within the
    // touch call itself.
    EXPECT_EQ(w.beatValue(2, kRim), 1);
    EXPECT_TRUE(w.grid().isOn(2, kRim));
    EXPECT_TRUE(sameColor(w.padColor(2, kRim), w.app.pickerColor));
    w.h.step(2);
    ASSERT_EQ(w.framesOf(w.drum(3, kRim)).size(), 1u);
    // As soon as possible: within the next audio frames after the lift, not at a step.
    EXPECT_LT(w.framesOf(w.drum(3, kRim))[0] - liftFrame, 2 * 800);
    EXPECT_EQ(w.startsOf(w.drum(1, kRim)), 0);

    w.h.clearSounds();
    w.tapPad(2, kRim);
    w.h.step(3);
    EXPECT_EQ(w.beatValue(2, kRim), 0);
    EXPECT_TRUE(sameColor(w.padColor(2, kRim), kGrey));
    EXPECT_TRUE(w.h.sounded().empty());
}

TEST(BeatBoxScene, PadOnWhilePlayingSoundsOnlyAtItsStep) {
    BeatBoxWorld w;
    w.openBeatBox();
    const double start = w.h.nowMs();
    w.h.tapObject("bb.play");
    ASSERT_TRUE(w.transport().isPlay());
    EXPECT_EQ(w.transport().playSource(), kSourceBeatBox);
    EXPECT_EQ(w.transport().display().pageText.text, "Playing BeatBox and Metronome...");
    EXPECT_EQ(w.playLabel(), "Stop");
    // Right after the start the next tick is due one tick length later, so subtracting tempoMS
    // gives the moment of the press. At 120 bpm a tick is 60000 / 120 / 16 = 31.25 ms.
    const double startMs = w.transport().nextDue() - w.app.tempoMS;
    EXPECT_NEAR(startMs, start + Harness::kFrameMs, 1e-6);  // pressed as the tap's finger lifted

    // Sticks at step 12 (the pattern has none), added during the first steps: silent at the
    // touch, heard at step 12.
    w.h.clearSounds();
    w.tapPad(12, kSticks);
    EXPECT_EQ(w.beatValue(12, kSticks), 1);
    w.h.step(2);
    EXPECT_EQ(w.startsOf(w.drum(1, kSticks)), 0);
    // Four ticks make a step, so this is 48 x 31.25 = 1500 ms. Step 12 lies 11 x 125 = 1375 ms
    // after the start and falls inside, while its next pass, 2000 ms later, does not. That is why
    // exactly one start is expected.
    w.h.stepMs(w.app.tempoMS * 4 * 12);
    const auto frames = w.framesOf(w.drum(1, kSticks));
    ASSERT_EQ(frames.size(), 1u);
    // stepFrame counts steps from 0, so 11 is step 12. The match is exact to the audio frame, with
    // no tolerance.
    EXPECT_EQ(frames[0], w.stepFrame(startMs, 11));
}

TEST(BeatBoxScene, TheLedRunLightsThisGridWhileShownAndNeverAfterItIsGone) {
    BeatBoxWorld w;
    w.openBeatBox();
    w.h.tapObject("bb.play");
    // Until step 5 (snare and rim): the LED at 5, its hits red, step 4's cells back to gold.
    w.h.stepUntil([&] { return w.app.beatCnt == 5; });
    EXPECT_TRUE(w.grid().markerVisible(5));
    EXPECT_FALSE(w.grid().markerVisible(4));
    EXPECT_TRUE(sameColor(w.padColor(5, kSnare), kRed));
    EXPECT_TRUE(sameColor(w.padColor(5, kRim), kRed));
    EXPECT_TRUE(sameColor(w.padColor(5, kKick), kGrey));
    EXPECT_TRUE(sameColor(w.padColor(1, kKick), w.app.pickerColor));
    w.h.stepUntil([&] { return w.app.beatCnt == 6; });
    // Moving on to step 6 must paint step 5's hits back to the picker colour and move the marker,
    // leaving no trail behind the run.
    EXPECT_TRUE(sameColor(w.padColor(5, kSnare), w.app.pickerColor));
    EXPECT_TRUE(w.grid().markerVisible(6));
    EXPECT_FALSE(w.grid().markerVisible(5));

    // Every step reaches the screen in the frame that ran it: the run LED never stands still.
    Renderer& renderer = *w.h.app().renderer();
    int steps = 0, shown = 0;
    for (int f = 0; f < 90; ++f) {
        // Both counters are read before the frame runs. A frame in which the step moved must also
        // raise the presented count, and frames without a step are skipped.
        const int before = w.app.beatCnt;
        const uint64_t presented = renderer.stats().presented;
        w.h.step(1);
        if (w.app.beatCnt == before) continue;
        ++steps;
        shown += renderer.stats().presented > presented ? 1 : 0;
    }
    // Without a minimum number of steps the equality below would also hold for a clock that stands
    // still, as 0 equals 0.
    EXPECT_GE(steps, 10);
    EXPECT_EQ(shown, steps);

    // A red hit turned off goes grey and stays grey at the next step.
    w.h.stepUntil([&] { return w.app.beatCnt == 9; });
    // The pad has to be red at this moment. Otherwise the tap would miss the case in question,
    // where the step that follows repaints a hit that has been turned off meanwhile.
    ASSERT_TRUE(sameColor(w.padColor(9, kKick), kRed));
    w.tapPad(9, kKick);
    w.h.stepUntil([&] { return w.app.beatCnt == 11; });
    EXPECT_TRUE(sameColor(w.padColor(9, kKick), kGrey));

    // Gone: the old grid keeps what it showed while the clock plays on.
    w.closeBeatBox();
    StepGrid& old = w.grid();
    // Fills are collected step by step with the eight rows inside. The comparison below walks the
    // same order with one running index, so both loops must keep the same nesting.
    std::vector<Color> fills;
    std::vector<bool> markers;
    for (int s = 1; s <= 16; ++s) {
        markers.push_back(old.markerVisible(s));
        for (int d = 1; d <= 8; ++d) fills.push_back(old.cellColor(s, d));
    }
    // At 120 bpm a step lasts 125 ms, so 3000 ms are 24 steps, one and a half bars. The run passes
    // all 16 columns and would leave a mark on the old grid if it still reached it.
    w.h.stepMs(3000);
    // An unchanged grid proves something only if the clock was running all along.
    ASSERT_TRUE(w.transport().isPlay());
    size_t i = 0;
    for (int s = 1; s <= 16; ++s) {
        EXPECT_EQ(old.markerVisible(s), markers[static_cast<size_t>(s - 1)]) << s;
        for (int d = 1; d <= 8; ++d, ++i) EXPECT_TRUE(sameColor(old.cellColor(s, d), fills[i])) << s << "," << d;
    }

    // Back again: a new grid, lit by the running clock from its next step on.
    w.openBeatBox();
    EXPECT_TRUE(w.app.isBBOn);
    const int s = w.app.beatCnt;
    // The counter reads 0 at the last step of the bar, which has no marker of that number. Waiting
    // for a changed, non-zero value gives a step that ran on the new grid and can be used as a
    // column directly.
    w.h.stepUntil([&] { return w.app.beatCnt != s && w.app.beatCnt != 0; });
    EXPECT_TRUE(w.grid().markerVisible(w.app.beatCnt));
}

TEST(BeatBoxScene, FourFourToThreeFourAndBack) {
    BeatBoxWorld w;
    w.openBeatBox();
    // Step 14 lies beyond the twelve columns of 3/4, as does the hi-hat at 15. One hit added by
    // hand and one from the pattern are thus cut off by the change.
    w.tapPad(14, kHh1);
    ASSERT_EQ(w.beatValue(14, kHh1), 1);
    ASSERT_EQ(w.beatValue(15, 2), 1);  // the pattern's own hi-hat 2 at 15
    w.stepStepper("bb.signStepper", -1);
    EXPECT_EQ(w.app.timeSign, 2);
    EXPECT_EQ(w.text("bb.sign"), "3/ 4");
    EXPECT_EQ(w.text("bb.tempo"), "120 bpm 3/ 4");
    EXPECT_EQ(w.opener().bpmText, "120 bpm 3/ 4");
    EXPECT_EQ(w.grid().columns(), 12);
    EXPECT_EQ(w.app.beat->size(), 12u);
    EXPECT_EQ(w.app.bar_slots, 12);
    EXPECT_EQ(w.app.ledsGrid.size(), 12u);
    EXPECT_TRUE(w.h.exists("bb.grid.line3"));
    EXPECT_FALSE(w.h.exists("bb.grid.line4"));

    w.stepStepper("bb.signStepper", +1);
    EXPECT_EQ(w.app.timeSign, 3);
    ASSERT_EQ(w.grid().columns(), 16);
    EXPECT_EQ(w.app.bar_slots, 16);
    // Going back to 4/4 adds empty steps: the hits at 14 and 15 were dropped with the shorter bar
    // and must not come back.
    for (int s = 13; s <= 16; ++s)
        for (int d = 1; d <= 8; ++d) {
            EXPECT_EQ(w.beatValue(s, d), 0) << s << "," << d;
            EXPECT_FALSE(w.grid().isOn(s, d));
        }
    EXPECT_EQ(w.beatValue(1, kKick), 1);  // the first twelve steps are kept
}

TEST(BeatBoxScene, PatternTwoBluesShowsItsSignatureKitAndTwelveColumnsWithTwoColumnBeatLines) {
    BeatBoxWorld w;
    w.openBeatBox();
    w.stepStepper("bb.pattStepper", +1);
    EXPECT_EQ(w.app.drumPattIdx, 2);
    EXPECT_EQ(w.text("bb.pattName"), "Blues");
    EXPECT_EQ(w.text("bb.sign"), "6/ 8");
    EXPECT_EQ(w.text("bb.kitName"), "Jazz_1");
    EXPECT_EQ(w.text("bb.tempo"), "120 bpm 6/ 8");
    EXPECT_EQ(w.opener().bpmText, "120 bpm 6/ 8");
    ASSERT_EQ(w.grid().columns(), 12);
    EXPECT_EQ(w.app.bar_slots, 12);
    EXPECT_EQ(w.app.beat->size(), 12u);
    EXPECT_TRUE(w.grid().isOn(1, kKick) && w.grid().isOn(9, 6) && !w.grid().isOn(2, kKick));
    // Seven red lines, one every two columns, from the left edge of step 1 to the right of 12.
    const float padW = (1280.0f - 40) / 12;
    for (int k = 0; k <= 6; ++k) {
        auto* line = dynamic_cast<Line*>(w.h.find("bb.grid.line" + std::to_string(k)));
        ASSERT_NE(line, nullptr) << k;
        // Half the width is added because the bounds include the stroke's thickness. The position
        // to compare is the middle of the line.
        EXPECT_NEAR(line->stageBounds().xMin + line->stageBounds().width() / 2, 20 + padW * 2 * k, 0.01) << k;
        EXPECT_TRUE(sameColor(line->color(), Color{0.9f, 0, 0, 1}));
    }
    EXPECT_FALSE(w.h.exists("bb.grid.line7"));

    // The other steppers step on from the pattern's kit and signature.
    w.stepStepper("bb.kitStepper", +1);
    EXPECT_EQ(w.app.drumSetIdx, 7);
    EXPECT_EQ(w.text("bb.kitName"), "Percussions");
    w.stepStepper("bb.signStepper", -1);
    // One below the 6/ 8 that the pattern brought, not one below the 4/ 4 shown before it. Five
    // beats of two columns give the 10 columns.
    EXPECT_EQ(w.app.timeSign, 7);
    EXPECT_EQ(w.text("bb.sign"), "5/ 8");
    EXPECT_EQ(w.grid().columns(), 10);
    w.stepStepper("bb.pattStepper", -1);
    EXPECT_EQ(w.text("bb.pattName"), "4/4 Beat");
    // The steppers' own values are read as well as the labels. A stepper left at its old value
    // would continue from the wrong place at the next press.
    EXPECT_EQ(w.stepper("bb.signStepper").value(), 3);
    EXPECT_EQ(w.stepper("bb.kitStepper").value(), 1);
}

TEST(BeatBoxScene, PlayStopFollowsTheTransportAcrossVisits) {
    BeatBoxWorld w;
    w.transport().onStartPlay(kSourcePlay);
    w.openBeatBox();
    EXPECT_EQ(w.playLabel(), "Stop");
    w.h.tapObject("bb.play");
    EXPECT_FALSE(w.transport().isPlay());
    EXPECT_EQ(w.playLabel(), "Play");
    w.h.tapObject("bb.play");
    EXPECT_TRUE(w.transport().isPlay());
    EXPECT_EQ(w.playLabel(), "Stop");
    w.closeBeatBox();
    w.transport().onStartPlay(kSourceStop);  // stopped on the Sequencer screen
    w.openBeatBox();
    EXPECT_EQ(w.playLabel(), "Play");
    // Stopped behind the screen's back while it shows: the label follows.
    w.h.tapObject("bb.play");
    ASSERT_EQ(w.playLabel(), "Stop");
    w.transport().onStartPlay(kSourceStop);
    // The transport was stopped by a direct call, so the label gets one frame in which to follow.
    w.h.step(1);
    EXPECT_EQ(w.playLabel(), "Play");
    // While armed the transport ignores the Beat Box.
    w.transport().onStartRec();
    w.h.tapObject("bb.play");
    EXPECT_EQ(w.transport().state(), TransportState::Armed);
    EXPECT_EQ(w.playLabel(), "Play");
}

TEST(BeatBoxScene, PadsEditedOnASecondVisitAreStoredAndPlayed) {
    BeatBoxWorld w;
    w.openBeatBox();
    w.tapPad(2, kHh1);
    w.closeBeatBox();
    w.openBeatBox();
    EXPECT_TRUE(w.grid().isOn(2, kHh1));
    // Edits on this second visit go in both directions, a new kick and a removed one, so a store
    // that still held the first visit's beat would fail on either.
    w.tapPad(4, kKick);
    w.tapPad(1, kKick);  // off
    w.closeBeatBox();
    auto stored = drumGridFromValue(*w.h.stored("beat"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[1][kHh1 - 1], 1);
    EXPECT_EQ((*stored)[3][kKick - 1], 1);
    EXPECT_EQ((*stored)[0][kKick - 1], 0);

    // The Sequencer has read them back and plays them.
    EXPECT_EQ(w.beatValue(4, kKick), 1);
    w.h.clearSounds();
    w.transport().onStartPlay(kSourcePlay);
    const double startMs = w.transport().nextDue() - w.app.tempoMS;
    // One bar is 16 x 4 x 31.25 = 2000 ms. The extra 100 ms stay below one 125 ms step, so the
    // hi-hat at step 2 of the next pass is not counted.
    w.h.stepMs(w.app.tempoMS * 4 * 16 + 100);
    // Zero-based steps 3 and 8 are the kick added at step 4 and the pattern's own at step 9. The
    // one at step 1 was turned off.
    EXPECT_EQ(w.framesOf(w.drum(1, kKick)), (std::vector<int64_t>{w.stepFrame(startMs, 3), w.stepFrame(startMs, 8)}));
    EXPECT_EQ(w.framesOf(w.drum(1, kHh1)),
              (std::vector<int64_t>{w.stepFrame(startMs, 1), w.stepFrame(startMs, 2), w.stepFrame(startMs, 6),
                                    w.stepFrame(startMs, 10)}));
}

TEST(BeatBoxScene, SliderAt120TouchedWithoutMovingGives118) {
    BeatBoxWorld w;
    w.openBeatBox();
    auto* slider = dynamic_cast<Slider*>(w.h.find("bb.slider"));
    ASSERT_EQ(slider->value(), 52);
    // The point is computed from the value the slider already has, so the thumb is not meant to
    // move, yet the tempo is worked out anew from the touch and comes out as 118.
    const Point p = slider->pointOf(52);
    w.h.tap(p.x, p.y);
    EXPECT_EQ(w.app.bpm, 118);
    EXPECT_DOUBLE_EQ(w.app.tempoMS, 60000.0 / 118 / 16);
    // In microseconds, with the fraction cut off: 60000000 / 118 = 508474.58 gives 508474, whereas
    // rounding would give 508475.
    EXPECT_EQ(w.app.beat_len_ms, 508474);
    EXPECT_EQ(w.text("bb.tempo"), "118 bpm 4/ 4");
    EXPECT_EQ(w.opener().bpmText, "118 bpm 4/ 4");

    // Dragged to the right end: 200 bpm, and a playing clock takes the new tick at once.
    w.h.tapObject("bb.play");
    w.h.drag({p, slider->pointOf(100)});
    EXPECT_EQ(w.app.bpm, 200);
    const double due = w.transport().nextDue();
    w.h.stepUntil([&] { return w.transport().nextDue() != due; });
    // 60000 / 200 / 16 = 18.75 ms. The wait above ends at the first change of the due time, so the
    // difference is one tick as long as no single frame runs two.
    EXPECT_NEAR(w.transport().nextDue() - due, 18.75, 1e-9);
    w.closeBeatBox();
    EXPECT_EQ(w.h.stored("bpm"), Value(200));
}

TEST(BeatBoxScene, SoundSwitchTogglesThePatternsSoundAndStoresItAtOnce) {
    BeatBoxWorld w;
    w.openBeatBox();
    ASSERT_TRUE(w.app.playBB);
    auto* sound = dynamic_cast<ToggleButton*>(w.h.find("bb.sound"));
    // A copy of the file name, since the options are read again after the tap and must differ from
    // it.
    const std::string onFace = sound->options().defaultFile;
    w.h.tapObject("bb.sound");
    EXPECT_FALSE(w.app.playBB);
    EXPECT_EQ(w.h.stored("playBB"), Value(false));
    EXPECT_NE(sound->options().defaultFile, onFace);
    w.h.clearSounds();
    w.h.tapObject("bb.play");
    // 1500 ms are 12 steps, which take in the kicks at 1 and 9 and the rim at 5. The silence is
    // therefore measured where the pattern has hits.
    w.h.stepMs(1500);
    EXPECT_EQ(w.startsOf(w.drum(1, kKick)) + w.startsOf(w.drum(1, kRim)), 0);
    EXPECT_TRUE(w.grid().markerVisible(w.app.beatCnt == 0 ? 16 : w.app.beatCnt));  // the LEDs run on
    w.h.tapObject("bb.sound");
    EXPECT_TRUE(w.app.playBB);
    EXPECT_EQ(w.h.stored("playBB"), Value(true));
    // Slightly more than a bar of 2000 ms, so a kick comes round wherever the run stood when the
    // sound was switched on.
    w.h.stepMs(2100);
    EXPECT_GT(w.startsOf(w.drum(1, kKick)), 0);
}

TEST(BeatBoxScene, TheKitStepperChangesTheKitOfTheNextStep) {
    BeatBoxWorld w;
    w.openBeatBox();
    w.h.tapObject("bb.play");
    // Step 3 lies between the kick at 1 and the snare at 5. The first kick has gone by on the old
    // kit and is cleared from the log, and the next hits are still to come.
    w.h.stepUntil([&] { return w.app.beatCnt == 3; });
    w.h.clearSounds();
    w.stepStepper("bb.kitStepper", +1);
    ASSERT_EQ(w.app.drumSetIdx, 2);
    w.h.stepUntil([&] { return w.app.beatCnt == 10; });
    w.h.step(3);
    EXPECT_EQ(w.startsOf(w.drum(1, kSnare)), 0);
    EXPECT_EQ(w.startsOf(w.drum(2, kSnare)), 1);  // step 5
    EXPECT_EQ(w.startsOf(w.drum(2, kKick)), 1);   // step 9
}

TEST(BeatBoxScene, APatternChosenWhilePlayingRunsOnItsNewGrid) {
    BeatBoxWorld w;
    w.openBeatBox();
    w.h.tapObject("bb.play");
    w.h.stepMs(400);
    w.stepStepper("bb.pattStepper", +1);  // "Blues", 12 steps
    EXPECT_TRUE(w.app.ledsOn.empty());
    w.h.stepUntil([&] { return w.app.beatCnt >= 1 && w.app.beatCnt <= 12; }, 60);
    const int s = w.app.beatCnt;
    // One further step is awaited, so the marker examined was set by a step that ran after the new
    // grid was in place.
    w.h.stepUntil([&] { return w.app.beatCnt != s; });
    // Zero stands for the last step of the bar, which is now column 12 and no longer 16.
    const int now = w.app.beatCnt == 0 ? 12 : w.app.beatCnt;
    EXPECT_TRUE(w.grid().markerVisible(now));
    // Counting the markers across the whole grid also catches a second LED left lit, which the
    // check of the current column would miss.
    int shown = 0;
    for (int c = 1; c <= 12; ++c) shown += w.grid().markerVisible(c) ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// The header stands above the pads, inside the screen, with no two controls overlapping, and
// the pads take the width and height the grid is given.
TEST(BeatBoxScene, HeaderAndGridFitEveryDrawingArea) {
    // pw and ph are the window's size, W and H the content size expected from it, and reserved the
    // height the pads do not get. It is 240 on the PC and 280 on the iPad, even for the same 1200
    // x 900 window.
    struct Case {
        int pw, ph;
        const char* device;
        float W, H, reserved;
    };
    const Case cases[] = {{1200, 800, "PC", 1200, 800, 240},
                          {1920, 1080, "PC", 1423, 800, 240},
                          {1200, 900, "PC", 1200, 900, 240},
                          {1280, 800, "PC", 1280, 800, 240},
                          {1200, 900, "iPad", 1200, 900, 280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " " + c.device);
        BeatBoxWorld w(c.pw, c.ph, c.device);
        ASSERT_EQ(w.h.display().contentWidth(), static_cast<int>(c.W));
        ASSERT_EQ(w.h.display().contentHeight(), static_cast<int>(c.H));
        w.openBeatBox();
        w.stepStepper("bb.signStepper", +1);
        w.stepStepper("bb.signStepper", +1);
        w.stepStepper("bb.signStepper", +1);  // 7/4, the widest
        w.h.drag({dynamic_cast<Slider*>(w.h.find("bb.slider"))->pointOf(52),
                  dynamic_cast<Slider*>(w.h.find("bb.slider"))->pointOf(100)});  // "200 bpm 7/ 4"
        ASSERT_EQ(w.grid().columns(), 28);
        // For 1200 x 800 this gives pads of 1160 / 28 = 41.43 by 560 / 8 = 70. On the iPad the
        // larger reserve leaves 620 / 8 = 77.5 in height.
        const float padW = (c.W - 40) / 28, padH = (c.H - c.reserved) / 8;
        Bounds pad = w.grid().cell(1, 1)->stageBounds();
        EXPECT_NEAR(pad.width(), padW, 0.01);
        EXPECT_NEAR(pad.height(), padH, 0.01);
        EXPECT_NEAR(pad.xMin, 20, 0.01);
        EXPECT_FLOAT_EQ(w.grid().cell(1, 1)->strokeWidth(), 2);
        EXPECT_TRUE(sameColor(w.grid().cell(1, 1)->stroke(), Color{0, 0, 0, 1}));
        Bounds last = w.grid().cell(28, 8)->stageBounds();
        EXPECT_NEAR(last.xMax, c.W - 20, 0.01);
        Bounds led = w.grid().marker(28)->stageBounds();
        EXPECT_NEAR(led.height(), 20, 0.01);
        EXPECT_NEAR(led.width(), padW, 0.01);
        EXPECT_NEAR(led.yMin, last.yMax, 0.01);  // at the foot of its column
        EXPECT_LE(led.yMax, c.H);
        const float gridTop = pad.yMin;

        // With room to spare: 3 units round every box.
        auto checkHeader = [&](const std::string& state) {
            SCOPED_TRACE(state);
            const char* names[] = {"bb.close", "bb.title", "bb.kitName", "bb.kitStepper", "bb.kitLabel",
                                   "bb.pattName", "bb.pattStepper", "bb.pattLabel", "bb.tempoLabel", "bb.tempo",
                                   "bb.slider", "bb.sign", "bb.signStepper", "bb.signLabel", "bb.sound", "bb.play"};
            std::vector<Bounds> boxes;
            for (const char* n : names) {
                DisplayObject* o = w.h.find(n);
                ASSERT_NE(o, nullptr) << n;
                Bounds b = o->stageBounds();
                EXPECT_GE(b.xMin, 3) << n;
                EXPECT_LE(b.xMax, c.W - 3) << n;
                EXPECT_GE(b.yMin, 0) << n;
                EXPECT_LT(b.yMax, gridTop - 4) << n;
                // Boxes are widened by 3 at both sides but not in height. Two controls side by
                // side thus need a gap of at least 6, while controls above one another may touch.
                boxes.push_back({b.xMin - 3, b.yMin, b.xMax + 3, b.yMax});
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const Bounds &a = boxes[i], &b = boxes[j];
                    // Strict comparisons: boxes that share just an edge do not count as
                    // overlapping.
                    const bool overlap = a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
                    EXPECT_FALSE(overlap) << names[i] << " and " << names[j];
                }
        };
        checkHeader(w.text("bb.tempo"));
        // The widest texts: the longest pattern name, the longest kit name, "200 bpm 12/ 8".
        int longest = 1;
        // Length is counted in characters, not in drawn width, and among equal lengths the first
        // pattern wins.
        for (int n = 1; n <= factoryPatternCount(); ++n)
            if (factoryPatternName(n).size() > factoryPatternName(longest).size()) longest = n;
        // The pattern has to be chosen first, because it brings its own kit and signature, which
        // would overwrite the two set after it.
        w.box()->choosePattern(longest);
        w.box()->setKit(1);
        w.box()->chooseSignature(11);
        w.h.step(1);
        ASSERT_EQ(w.text("bb.tempo"), "200 bpm 12/ 8");
        checkHeader(w.text("bb.pattName") + ", " + w.text("bb.kitName"));
    }
}

TEST(BeatBoxScene, OpenedWithoutAHandOverShowsTheDefaultPatternAndClosesToWhereItCameFrom) {
    BeatBoxWorld w;
    // Clearing the beat and the flag and going to the scene by name skips what the opener hands
    // over, so the screen has to provide its own pattern.
    w.app.beat.reset();
    w.app.isBBOn = false;
    w.h.scenes().gotoScene("drumbox2", Transition::None, 0);
    w.h.step(2);
    EXPECT_TRUE(w.app.isBBOn);
    ASSERT_EQ(w.grid().columns(), 16);
    EXPECT_TRUE(w.grid().isOn(1, kKick));
    EXPECT_EQ(w.playLabel(), "Play");
    w.h.tapObject("bb.play");  // nothing to drive: nothing happens
    EXPECT_EQ(w.playLabel(), "Play");
    w.h.tapObject("bb.close");
    w.h.stepMs(450);
    // The scene was entered without a hand-over, yet closing must still lead back to the scene
    // that was showing before.
    EXPECT_EQ(w.current(), test::OpenerScene::kId);
    EXPECT_FALSE(w.app.isBBOn);
}

}  // namespace
}  // namespace hm
