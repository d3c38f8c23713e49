/*
 * Drives the transport frame by frame on a virtual clock and compares the sounds it hands to an
 * audio fake with due times worked out from the tick length. A test sets app state, starts playing
 * or recording, then moves the clock and calls tick with the new time. The fake keeps each play
 * call with its sample id, channel and due time, and the id alone tells clicks, drums and score
 * bars apart. Because of that, the click samples have to be loaded first. Later tests build
 * transports of their own to compare whole runs: steady against jittered frames, a take before and
 * after saving, and touches against the clicks they were meant for.
 */
#include "sequencer/transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <map>
#include <random>

#include "../rhythm/fakes.h"
#include "fakes/memory_store.h"
#include "core/clock.h"
#include "core/folders.h"
#include "core/store.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

using testing::PlayCall;
using testing::RecordingAudio;


constexpr double kFrameMs = 1000.0 / 60.0;
constexpr SampleId kDownbeatId = 1, kBeatId = 2;  // RecordingAudio's first two loads
// Splits the id space that the filters below rely on: 1 and 2 are clicks, 1000 to 1999 drums, and
// 2000 upwards bars. A new kind of sound needs a range of its own.
constexpr SampleId kBarIdBase = 2000;

// Sounds the score's bars through the same audio fake, as samples kBarIdBase + bar.
struct AudioKeyboard : BarSurface {
    AudioOut& audio;
    std::vector<int> lit;
    explicit AudioKeyboard(AudioOut& a) : audio(a) {}
    // Every bar of a chord gets the cue's single due time, so a test can check the timing of a
    // chord note by note.
    void soundBars(const std::vector<int>& bars, const SoundCue& cue) override {
        PlayOptions o;
        o.dueMs = cue.dueMs;
        for (int pos : bars) audio.play(kBarIdBase + pos, o);
    }
    void lightBar(int pos, Color) override { lit.push_back(pos); }
    void unlightBar(int pos) override { std::erase(lit, pos); }
    void setChordLine(const std::string&) override {}
    void setNotesLine(const std::string&) override {}
};

struct TransportTest : ::testing::Test {
    AppState app;
    VirtualClock clock;
    RecordingAudio audio;
    test::MemoryStore store;
    Folders folders{"/res", "/docs"};
    // Declared after the state, clock, audio and store it is given, since members are constructed
    // in order of declaration.
    Transport t{app, clock, &audio, &store};
    AudioKeyboard keyboard{audio};
    std::vector<ClockKind> registrations;

    // The click has to load before anything else does: the fake numbers its loads from 1, and
    // kDownbeatId and kBeatId count on those first two numbers.
    void SetUp() override {
        EXPECT_EQ(t.loadClick(folders), "");
        app.beat = factoryPatterns()[0].grid;
        app.bar_slots = 16;
        app.playBB = true;
        // Gives each kit and voice its own id: voice 7 of kit 0 is 1007, voice 1 of kit 0 is 1001.
        // The id of a play call then tells which drum was struck.
        for (size_t k = 0; k < app.drumSetSounds.size(); ++k)
            for (size_t d = 0; d < 8; ++d) app.drumSetSounds[k][d] = static_cast<SampleId>(1000 + 10 * k + d);
        t.onClockChanged = [this](ClockKind k) { registrations.push_back(k); };
        // The score is heard through this surface; bars() reads what it plays into the fake.
        t.player().setKeyboard(&keyboard);
    }
    // Steps frames of the given period until the clock reaches `until`.
    void runUntil(double until, double period = kFrameMs) {
        // Only whole frames are run, so the clock may end short of `until`. The small tolerance
        // keeps a last frame that rounding has pushed just past the limit, such as the twelfth
        // frame of runUntil(200).
        while (clock.nowMs() + period <= until + 1e-9) {
            clock.advance(period);
            t.tick(clock.nowMs());
        }
    }
    void frame(double at) {
        clock.set(at);
        t.tick(at);
    }
    std::vector<PlayCall> clicks() const {
        std::vector<PlayCall> out;
        for (const auto& p : audio.plays)
            if (p.id == kDownbeatId || p.id == kBeatId) out.push_back(p);
        return out;
    }
    std::vector<PlayCall> drums() const {
        std::vector<PlayCall> out;
        for (const auto& p : audio.plays)
            if (p.id >= 1000 && p.id < kBarIdBase) out.push_back(p);
        return out;
    }
    std::vector<PlayCall> bars() const {
        std::vector<PlayCall> out;
        for (const auto& p : audio.plays)
            if (p.id >= kBarIdBase) out.push_back(p);
        return out;
    }
    // One frame just after the next tick's due time: exactly one tick is processed.
    void step(int ticks = 1) {
        // The due time is read again for each tick, because processing one moves it on by the
        // current tick length. A tempo change between steps is followed in this way.
        for (int i = 0; i < ticks; ++i) frame(t.nextDue() + 0.001);
    }
    // Also returns when the transport stops on its own, perhaps short of `metro`; callers that
    // care check the state afterwards. With a target beyond the bar limit it simply runs the
    // recording to its end.
    void stepToMetro(int64_t metro) {
        while (t.metroMTick() < metro && t.state() != TransportState::Stopped) step();
    }
    // A closed recording with one note, ending at endTick.
    void giveScore(int64_t endTick) {
        Score s = Score::newRecording(app.beat_len_ms);
        s.events.push_back(ScoreEvent::note(0, 16, 60));
        s.close(endTick, app.beat_len_ms);
        t.score() = s;
    }
};

TEST_F(TransportTest, ClicksAndStepsFallOnTheirTicksInEverySignatureKind) {
    struct Case {
        // The columns hang together: a step is 4 ticks, so 56 ticks make 14 steps, and a bar has
        // ticksPerBar / ticksPerBeat clicks, here 56 / 8 = 7.
        int timeSign, ticksPerBeat, ticksPerBar, stepsPerBar;
    } cases[] = {{3, 16, 64, 16}, {8, 8, 48, 12}, {1, 16, 32, 8}, {11, 8, 96, 24}, {9, 8, 56, 14}};
    for (auto c : cases) {
        SCOPED_TRACE("timeSign " + std::to_string(c.timeSign));
        audio.plays.clear();
        app.timeSign = c.timeSign;
        app.bar_slots = app.signature().slots;
        // One voice on every step makes each step exactly one play call, so drums() can be counted
        // and indexed by step.
        app.beat = DrumGrid(static_cast<size_t>(app.bar_slots), DrumStep{{0, 0, 0, 0, 0, 0, 0, 1}});
        t.setClick(true, false);
        // Each case starts again from time zero, so the due times below need no offset.
        clock.set(0);
        t.onStartPlay(kSourceBeatBox);
        const int bars = 2;
        // The last tick of two 64-tick bars is due at 128 x 31.25 = 4000 ms and the next downbeat
        // at 4031.25 ms. Ending 1 ms past the former keeps a third bar's click and step out of the
        // counts.
        runUntil(app.tempoMS * (bars * c.ticksPerBar) + 1);
        t.onStartPlay(kSourceStop);
        auto cl = clicks();
        ASSERT_EQ(static_cast<int>(cl.size()), bars * c.ticksPerBar / c.ticksPerBeat);
        for (size_t k = 0; k < cl.size(); ++k) {
            const int tick = static_cast<int>(k) * c.ticksPerBeat;
            // Tick n is due n + 1 ticks after the start, since the first tick waits one full tick
            // length.
            EXPECT_DOUBLE_EQ(cl[k].dueMs, app.tempoMS * (tick + 1)) << "beat " << k;
            const bool downbeat = tick % c.ticksPerBar == 0;
            EXPECT_EQ(cl[k].channel, downbeat ? kDownbeatChannel : kBeatChannel) << "beat " << k;
            EXPECT_EQ(cl[k].id, downbeat ? kDownbeatId : kBeatId);
        }
        auto dr = drums();
        ASSERT_EQ(static_cast<int>(dr.size()), bars * c.stepsPerBar);
        for (size_t k = 0; k < dr.size(); ++k) EXPECT_DOUBLE_EQ(dr[k].dueMs, app.tempoMS * (4 * k + 1));
    }
}

TEST_F(TransportTest, AtOneHundredTwentyATickIs31msAndTheFirstTickIsADownbeat) {
    clock.set(500);
    t.setClick(true, false);
    t.onStartPlay(kSourceBeatBox);
    EXPECT_DOUBLE_EQ(t.nextDue(), 531.25);
    frame(531.0);
    EXPECT_EQ(t.mTick(), 0) << "not due yet";
    // mTick counts the ticks processed, so it is also the index of the next one: after tick 0 it
    // reads 1.
    frame(531.3);
    EXPECT_EQ(t.mTick(), 1);
    EXPECT_EQ(t.display().barText.text, "1");
    EXPECT_EQ(t.display().beatText.text, "1");
    EXPECT_TRUE(t.display().redLamp.visible);
    EXPECT_DOUBLE_EQ(t.display().redLamp.fadeMs, 250);
    ASSERT_EQ(clicks().size(), 1u);
    EXPECT_EQ(clicks()[0].channel, 1);
    // The next due time grows from the last due time, 531.25 + 31.25, and not from the frame at
    // 531.3. Were it taken from the frame, every late frame would push the beat back for good.
    EXPECT_DOUBLE_EQ(t.nextDue(), 562.5);
}

// A loop of 70 ticks is one bar of 64 and 6 ticks more. At the wrap the score goes back to tick 0
// while bars and beats count on, so the first click of the second pass is beat 2 of bar 2, only 6
// ticks after that bar's downbeat.
TEST_F(TransportTest, SeventyTickLoopSecondPassBeginsOnBeatTwoOfBarTwo) {
    giveScore(70);
    t.setClick(true, false);
    t.setLoop(true);
    t.onStartPlay(kSourcePlay);
    EXPECT_EQ(t.endTick(), 70);
    std::vector<int64_t> beatTicks;
    // Ticks are due every 31.25 ms; frames at 60 Hz. Run until the sixth beat has sounded.
    while (clicks().size() < 6) {
        const size_t before = clicks().size();
        frame(clock.nowMs() + kFrameMs);
        // The tick that just sounded is one less than mTick, which has already moved past it.
        if (clicks().size() > before) beatTicks.push_back(t.mTick() - 1);
        // Bounds the wait, so a missing sixth click fails the test instead of hanging it.
        ASSERT_LT(clock.nowMs(), 5000) << "the loop never came";
    }
    EXPECT_EQ(beatTicks, (std::vector<int64_t>{0, 16, 32, 48, 64, 0}));
    auto cl = clicks();
    EXPECT_EQ(cl[4].channel, kDownbeatChannel) << "tick 64 is the downbeat of bar 2";
    EXPECT_EQ(cl[5].channel, kBeatChannel) << "the second pass begins on beat 2";
    EXPECT_EQ(t.display().beatText.text, "2");
    EXPECT_EQ(t.display().barText.text, "2");
    EXPECT_TRUE(t.display().greenLamp.visible);
    EXPECT_FALSE(t.display().redLamp.visible);
    // Counted from the start, the first tick of the second pass is number 70, due at 71 x 31.25 =
    // 2218.75 ms.
    EXPECT_DOUBLE_EQ(cl[5].dueMs, app.tempoMS * 71) << "no gap at the loop";
    EXPECT_EQ(t.state(), TransportState::Playing);
}

TEST_F(TransportTest, LoopOffStopsAtTheEndTick) {
    giveScore(70);
    app.beat = DrumGrid(16, DrumStep{{0, 0, 0, 0, 0, 0, 0, 1}});
    t.setLoop(false);
    t.onStartPlay(kSourcePlay);
    // Tick 70 is due at 2218.75 ms and this runs to about 2270 ms, which gives the transport the
    // frame it needs to meet the end tick and stop.
    runUntil(app.tempoMS * 72 + 20);
    EXPECT_EQ(t.state(), TransportState::Stopped);
    EXPECT_EQ(t.activeClock(), ClockKind::None);
    EXPECT_EQ(t.display().playGlyph, "d");
    EXPECT_EQ(drums().size(), 18u) << "steps at ticks 0, 4, ... 68";
}

struct RecCase {
    int stopRecAfter;
    int64_t touchAfterTicks;  // ticks processed before the first keyboard touch; < 0: none
    int64_t recAfterTicks;    // recording ticks before REC is pressed; < 0: wait for the limit
    int64_t endTick;
    int64_t stopMetroTick;  // the recording tick at which it stopped (limit case)
};

// The stop waits for a beat. When the first touch comes after 41 ticks, beats fall on recording
// ticks 7, 23, 39 and so on, as the beats run on from the arming. The first at or after 256 is
// 263, since 41 + 263 = 304 = 19 x 16. The score still ends at the limit of 256.
TEST_F(TransportTest, RecordingStopsOnTheFirstBeatAtOrAfterTheBarLimit) {
    RecCase cases[] = {
        {4, 0, -1, 256, 256},     // touched on a downbeat: stops exactly at the limit
        {4, 41, -1, 256, 263},    // touched mid-beat: stops on the next beat after 256
        {4, 41, 128, 256, 128},   // REC after two bars: the end tick is still the limit
        {0, 10, 300, 300, 300},   // no limit: the recording runs until REC
        {2, -1, 200, 128, 0},     // armed, never touched: no notes, end tick from the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stopRecAfter " + std::to_string(c.stopRecAfter) + " touch " +
                     std::to_string(c.touchAfterTicks) + " rec " + std::to_string(c.recAfterTicks));
        app.stopRecAfter = c.stopRecAfter;
        clock.set(0);
        t.onStartRec();
        ASSERT_EQ(t.state(), TransportState::Armed);
        // Frame exactly on each due time (plus a hair) so that one tick is processed per frame.
        auto step = [&] { frame(t.nextDue() + 0.001); };
        // Ticks count from the arming here: this decides where within a beat the recording starts.
        if (c.touchAfterTicks >= 0) {
            while (t.mTick() < c.touchAfterTicks) step();
            t.noteBeganOnBar();
            ASSERT_EQ(t.state(), TransportState::Recording);
            // The first touch sets the recording tick back to zero; until then it has been
            // counting while armed, which is what the untouched case waits on.
            EXPECT_EQ(t.metroMTick(), 0);
        } else {
            while (t.metroMTick() < c.recAfterTicks) step();
        }
        // Holds the recording tick about to be processed, read before each step, so that after an
        // automatic stop it names the tick that caused it.
        int64_t lastMetro = 0;
        while (t.state() != TransportState::Stopped) {
            if (c.recAfterTicks >= 0 && t.metroMTick() >= c.recAfterTicks) {
                lastMetro = t.metroMTick();
                t.onStartRec();
                break;
            }
            lastMetro = t.metroMTick();
            step();
            ASSERT_LT(clock.nowMs(), 60000);
        }
        EXPECT_EQ(t.state(), TransportState::Stopped);
        // The stop tick is checked only where the limit ends the recording. In the other rows the
        // REC press decides it.
        if (c.recAfterTicks < 0) {
            EXPECT_EQ(lastMetro, c.stopMetroTick);
        }
        ASSERT_TRUE(t.score().has_value());
        EXPECT_EQ(t.score()->endTick(), c.endTick);
        EXPECT_EQ(t.score()->events.back().kind, EventKind::EndMarker);
        // noteBeganOnBar starts the recording without going through the recorder, so no note is
        // stored even in the touched cases.
        EXPECT_EQ(t.score()->noteCount(), 0u);
        // The click that arming switched on goes off again with the stop, both in the transport
        // and in the stored setting.
        EXPECT_FALSE(t.clickOn());
        EXPECT_EQ(store.values.at("playClick"), Value(false));
        EXPECT_EQ(t.display().recGlyph, "j");
        EXPECT_EQ(t.activeClock(), ClockKind::None);
    }
}

TEST_F(TransportTest, TheLimitBeatItselfDoesNotClick) {
    app.stopRecAfter = 1;
    // Nothing sets the click here, as arming turns it on. With the touch before the first tick,
    // recording ticks and beats line up and the limit of 64 is itself a beat.
    t.onStartRec();
    t.noteBeganOnBar();
    while (t.state() != TransportState::Stopped) frame(t.nextDue() + 0.001);
    EXPECT_EQ(clicks().size(), 4u) << "beats 0, 16, 32, 48; the stop at 64 is silent";
}

TEST_F(TransportTest, ArmingSwitchesTheClickOnAndStoresIt) {
    // Both earlier settings are tried, so the click is seen to be on after arming whether it was
    // on or off before.
    for (bool before : {false, true}) {
        t.setClick(before, true);
        // Stale values are planted so that the clearing of the file name and of the step count can
        // be seen.
        app.midiFile2Play = "x.mid";
        app.beatCnt = 7;
        t.onStartRec();
        EXPECT_TRUE(t.clickOn());
        EXPECT_EQ(store.values.at("playClick"), Value(true));
        EXPECT_EQ(app.midiFile2Play, "");
        EXPECT_EQ(app.beatCnt, 0);
        const auto& d = t.display();
        EXPECT_EQ(d.holdText.text, "ARM");
        EXPECT_EQ(d.pageText.text, "ARM ready to record...");
        EXPECT_EQ(d.pageText.color.g, kGold.g);
        EXPECT_EQ(d.beatText.text, "1");
        EXPECT_TRUE(d.barText.visible);
        EXPECT_EQ(d.recGlyph, "i");
        ASSERT_TRUE(t.score().has_value());
        EXPECT_FALSE(t.score()->saved);
        EXPECT_EQ(registrations.back(), ClockKind::Record);
        // A second press while armed stops the transport, which also lets the next pass arm
        // afresh.
        t.onStartRec();
        EXPECT_EQ(registrations.back(), ClockKind::None);
    }
}

TEST_F(TransportTest, RecordingStartTurnsTheReadoutsRed) {
    t.onStartRec();
    runUntil(200);
    // Only the recording tick restarts at the first touch. The running tick count stays, so the
    // click goes on without a jump.
    const int64_t mBefore = t.mTick();
    t.noteBeganOnBar();
    EXPECT_EQ(t.display().holdText.text, "REC");
    EXPECT_EQ(t.display().pageText.text, "RECORDING");
    EXPECT_TRUE(testing::isRed(t.display().beatText.color));
    EXPECT_EQ(t.mTick(), mBefore) << "the clock runs on undisturbed";
    t.noteBeganOnBar();  // a second touch does not restart the recording
    runUntil(400);
    EXPECT_GT(t.metroMTick(), 0);
}

// While playing, either play source or Stop ends it, and REC changes nothing. While armed or
// recording, only REC ends it and the play events are ignored.
TEST_F(TransportTest, StateTable) {
    enum Setup { Stopped, PlayingScore, PlayingBeatBox, Armed, Recording };
    struct Case {
        Setup from;
        const char* event;  // "Play", "BeatBox", "Stop", "REC"
        TransportState to;
    } cases[] = {
        {Stopped, "Play", TransportState::Playing},      {Stopped, "BeatBox", TransportState::Playing},
        {Stopped, "Stop", TransportState::Stopped},      {Stopped, "REC", TransportState::Armed},
        {PlayingScore, "Play", TransportState::Stopped}, {PlayingScore, "Stop", TransportState::Stopped},
        {PlayingScore, "BeatBox", TransportState::Stopped}, {PlayingScore, "REC", TransportState::Playing},
        {PlayingBeatBox, "BeatBox", TransportState::Stopped}, {Armed, "Play", TransportState::Armed},
        {Armed, "BeatBox", TransportState::Armed},       {Armed, "REC", TransportState::Stopped},
        {Recording, "Play", TransportState::Recording},  {Recording, "REC", TransportState::Stopped},
        {Armed, "Stop", TransportState::Armed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " + " + c.event);
        // Each case has its own state and transport, so nothing carries over from the row before;
        // the clock, audio and store are shared.
        AppState a;
        a.beat = factoryPatterns()[0].grid;
        Transport tr(a, clock, &audio, &store);
        int pickerCloses = 0;
        tr.closePicker = [&] { ++pickerCloses; };
        tr.score() = Score::newRecording(a.beat_len_ms);
        // An end tick of 640 is 20 s away at 120 bpm, far beyond the 100 ms run below, so no case
        // stops by reaching the end.
        tr.score()->close(640, a.beat_len_ms);
        switch (c.from) {
            case Stopped: break;
            case PlayingScore: tr.onStartPlay(kSourcePlay); break;
            case PlayingBeatBox: tr.onStartPlay(kSourceBeatBox); break;
            case Armed: tr.onStartRec(); break;
            case Recording: tr.onStartRec(); tr.noteBeganOnBar(); break;
        }
        clock.advance(100);
        tr.tick(clock.nowMs());
        // Drops the closes caused by setting up the starting state, leaving only those of the
        // event under test.
        pickerCloses = 0;
        const std::string ev = c.event;
        // The call returns true even for events that leave the state as it is, such as Play while
        // armed.
        EXPECT_TRUE(ev == "REC" ? tr.onStartRec() : tr.onStartPlay(ev));
        EXPECT_EQ(tr.state(), c.to);
        EXPECT_EQ(pickerCloses, 1) << "an open picker closes first";
        // A clock is active in every state but Stopped.
        EXPECT_EQ(tr.activeClock() == ClockKind::None, c.to == TransportState::Stopped);
    }
}

TEST_F(TransportTest, StatusTextAndEndTickByPlaySource) {
    struct Case {
        const char* source;
        bool score;
        const char* file;
        const char* text;
        // The end tick follows the source as well as the score: Play takes the score's 640, while
        // Play without a score and the Beat Box both get the open end of 1000000.
        int64_t end;
    } cases[] = {
        {"Play", true, "", "Playing NEW Sequence...", 640},
        {"Play", true, "Take1.mid", "Playing MIDI: Take1.mid", 640},
        {"Play", false, "", "Touch a key to play a vibe", 1000000},
        {"BeatBox", true, "", "Playing BeatBox and Metronome...", 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the score of the previous row, so that the row without one really has none.
        t.score().reset();
        if (c.score) giveScore(640);
        app.midiFile2Play = c.file;
        t.onStartPlay(c.source);
        const auto& d = t.display();
        EXPECT_EQ(d.pageText.text, c.text);
        EXPECT_EQ(d.pageText.color.g, 1.0f);
        EXPECT_EQ(t.endTick(), c.end);
        EXPECT_EQ(d.holdText.text, "PLAY");
        EXPECT_EQ(d.barText.text, "1");
        EXPECT_EQ(d.bpmText.text, "120 bpm 4/ 4");
        EXPECT_EQ(d.playGlyph, "i");
        t.onStartPlay(kSourceStop);
        EXPECT_FALSE(t.display().holdText.visible);
        EXPECT_EQ(t.display().pageText.text, "");
        EXPECT_EQ(t.display().playGlyph, "d");
        EXPECT_FALSE(t.display().redLamp.visible || t.display().greenLamp.visible);
    }
}

TEST_F(TransportTest, StallOf200msLosesNoClickOrStepAndShowsTheWarning) {
    app.beat = DrumGrid(16, DrumStep{{0, 0, 0, 0, 0, 0, 0, 1}});  // a kick on every step
    t.setClick(true, false);
    t.onStartPlay(kSourceBeatBox);
    bool warned = false;
    for (int f = 1; clock.nowMs() < 4000; ++f) {
        const double at = f * kFrameMs;
        // Skips the frame without moving the clock, so the next frame arrives with about 200 /
        // 31.25 = 6.4 ticks due. At one tick a frame, with 16.7 ms of new time in each, the
        // backlog shrinks by about 0.47 ticks a frame and is gone after some 14 frames.
        if (at > 1000 && at < 1200) continue;  // no frames for 200 ms
        const int64_t before = t.mTick();
        frame(at);
        EXPECT_LE(t.mTick() - before, 1) << "at most one tick per frame";
        if (t.display().warning) {
            warned = true;
            EXPECT_GE(at, 1200) << "the warning shows only after the stall";
        }
    }
    EXPECT_TRUE(warned);
    EXPECT_FALSE(t.display().warning) << "caught up by the end";
    // Every tick was processed once: the clock stands where the time says.
    const int64_t ticks = t.mTick();
    // Counts the ticks due before the clock. At 100 ms it would give ceil(3.2) - 1 = 3, for the
    // ticks due at 31.25, 62.5 and 93.75.
    EXPECT_EQ(ticks, static_cast<int64_t>(std::ceil(clock.nowMs() / app.tempoMS)) - 1);
    auto cl = clicks();
    auto dr = drums();
    // Rounds up, because tick 0 already carries a click: 16 ticks processed give one click and 17
    // give two. The drum steps work alike with 4.
    ASSERT_EQ(static_cast<int64_t>(cl.size()), (ticks + 15) / 16);
    ASSERT_EQ(static_cast<int64_t>(dr.size()), (ticks + 3) / 4);
    // Each sound carries its own tick's due time, so the late ones still land on the grid.
    for (size_t k = 0; k < cl.size(); ++k) EXPECT_DOUBLE_EQ(cl[k].dueMs, app.tempoMS * (16 * k + 1));
    for (size_t k = 0; k < dr.size(); ++k) EXPECT_DOUBLE_EQ(dr[k].dueMs, app.tempoMS * (4 * k + 1));
}

TEST_F(TransportTest, JitteredFramesScheduleExactlyWhatSteadyFramesDo) {
    // Builds a complete transport for each run, so the two share only the sample ids, and returns
    // every sound as its id and due time in the order it was handed over.
    auto run = [&](unsigned seed, double maxJitter) {
        AppState a;
        a.beat = factoryPatterns()[0].grid;
        a.playBB = true;
        a.drumSetSounds = app.drumSetSounds;
        RecordingAudio au;
        VirtualClock c;
        Transport tr(a, c, &au, nullptr);
        tr.loadClick(folders);
        tr.setClick(true, false);
        tr.onStartPlay(kSourceBeatBox);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(0, maxJitter);
        for (int f = 1; f <= 600; ++f) {
            // Jitter of up to 10 ms is less than a frame, so the clock still moves forward on
            // every frame.
            c.set(f * kFrameMs + jitter(rng));
            tr.tick(c.nowMs());
        }
        std::vector<std::pair<SampleId, double>> out;
        for (const auto& p : au.plays) out.emplace_back(p.id, p.dueMs);
        return out;
    };
    auto steady = run(1, 0);
    auto jittered = run(7, 10);
    // The last frames of the two runs differ in time, so one may reach a tick more than the other.
    // Only the common part is compared, and the check below makes sure that it is not trivially
    // short.
    const size_t n = std::min(steady.size(), jittered.size());
    ASSERT_GT(n, 50u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(steady[i].first, jittered[i].first) << i;
        EXPECT_DOUBLE_EQ(steady[i].second, jittered[i].second) << i;
    }
}

TEST_F(TransportTest, SignatureChangedWhileRunningCountsFromTheNextTick) {
    t.onStartPlay(kSourceBeatBox);
    // Run until beatCnt is 14 in 4/4 (13 steps into the second bar after 14 steps).
    while (app.beatCnt != 14) frame(t.nextDue() + 0.001);
    app.timeSign = 2;  // 3/4, as the metronome settings would
    // beatCnt, at 14, now lies outside a bar of 12 steps. The step already counted still sounds
    // from the 16-row grid, and only then does the count go to 0 instead of 15.
    app.bar_slots = 12;
    size_t before = drums().size();
    while (t.mTick() % 4 != 0) frame(t.nextDue() + 0.001);
    // mTick is now a multiple of 4, so this one frame processes the tick that carries the step.
    frame(t.nextDue() + 0.001);
    auto dr = drums();
    ASSERT_EQ(dr.size() - before, 1u) << "row 15 of 4/4 Beat holds the open hi-hat only";
    EXPECT_EQ(dr.back().id, 1001);
    EXPECT_EQ(app.beatCnt, 0);
    before = drums().size();
    // Four ticks contain exactly one step.
    for (int i = 0; i < 4; ++i) frame(t.nextDue() + 0.001);
    EXPECT_EQ(drums().size() - before, 2u) << "then row 1: rim and kick";
    EXPECT_EQ(app.beatCnt, 1);
}

TEST_F(TransportTest, TempoChangedWhileRunningTakesEffectAtTheNextTick) {
    t.onStartPlay(kSourceBeatBox);
    frame(40);
    EXPECT_DOUBLE_EQ(t.nextDue(), 62.5);
    frame(70);
    // The tick length doubles from 31.25 to 62.5 ms. It is read when a due time is worked out, so
    // it first counts after the tick at 93.75 ms, giving 156.25 ms.
    app.setBpm(60);  // the Beat Box's slider while running
    EXPECT_DOUBLE_EQ(t.nextDue(), 93.75) << "the pending tick keeps its due time";
    frame(100);
    EXPECT_DOUBLE_EQ(t.nextDue(), 93.75 + 62.5) << "and the next one is a 60 bpm tick later";
}

TEST_F(TransportTest, ClickOffStillFlashesTheLamps) {
    t.setClick(false, false);
    t.onStartPlay(kSourceBeatBox);
    // In 600 ms two beats pass: the downbeat at 31.25 ms flashes red and beat 2 at 531.25 ms
    // flashes green. The third would come at 1031.25 ms.
    runUntil(600);
    EXPECT_TRUE(clicks().empty());
    EXPECT_EQ(t.display().redLamp.flashes, 1);
    EXPECT_EQ(t.display().greenLamp.flashes, 1);
    EXPECT_DOUBLE_EQ(t.display().greenLamp.fadeMs, 150);
}

TEST_F(TransportTest, ClickSamplesLoadOnReservedFullVolumeChannels) {
    EXPECT_EQ(audio.reserved, 2);
    EXPECT_EQ(audio.volume.at(1), 1.0f);
    EXPECT_EQ(audio.volume.at(2), 1.0f);
    EXPECT_EQ(audio.wasLoaded("/res/audio/metronome/707_RIM_2.wav"), true);
    RecordingAudio broken;
    broken.missing.insert("/res/audio/metronome/DrumulatorBlock_2.wav");
    Transport tr(app, clock, &broken, nullptr);
    // A failed load is reported by a text naming the file; an empty text means success, as in
    // SetUp.
    EXPECT_NE(tr.loadClick(folders).find("DrumulatorBlock_2.wav"), std::string::npos);
    tr.setClick(true, false);
    tr.onStartPlay(kSourceBeatBox);
    // The time is passed straight to tick, so the shared clock need not move. The 983 ms cover
    // both a downbeat and an ordinary beat, so the missing sample's turn comes whichever of the
    // two it serves.
    for (int f = 1; f < 60; ++f) tr.tick(f * kFrameMs);  // runs on without the missing sample
    EXPECT_EQ(tr.state(), TransportState::Playing);
}

TEST_F(TransportTest, EveryLoopPassSoundsTheWholeScore) {
    Score s = Score::newRecording(app.beat_len_ms);
    for (auto [start, pitch] : {std::pair{0, 60}, {20, 62}, {40, 64}}) s.events.push_back(ScoreEvent::note(start, 8, pitch));
    s.close(64, app.beat_len_ms);
    t.score() = s;
    t.setLoop(true);
    t.onStartPlay(kSourcePlay);
    step(3 * 64);
    const auto b = bars();
    ASSERT_EQ(b.size(), 9u) << "three notes in each of three passes";
    for (size_t k = 0; k < b.size(); ++k) {
        const int pass = static_cast<int>(k / 3), start = (k % 3 == 0) ? 0 : (k % 3 == 1 ? 20 : 40);
        // Pitches 60, 62 and 64 sound on bars 8, 10 and 12.
        EXPECT_EQ(b[k].id, kBarIdBase + (k % 3 == 0 ? 8 : (k % 3 == 1 ? 10 : 12))) << k;
        // The passes follow each other without a gap: the second note of the second pass is due at
        // 31.25 x (64 + 20 + 1) = 2656.25 ms.
        EXPECT_DOUBLE_EQ(b[k].dueMs, app.tempoMS * (pass * 64 + start + 1)) << k;
    }
}

TEST_F(TransportTest, TheBeatBoxSourceNeverPlaysTheScore) {
    giveScore(64);
    t.setClick(true, false);
    t.onStartPlay(kSourceBeatBox);
    EXPECT_EQ(t.endTick(), kOpenEndTick);
    // 200 ticks are 50 steps, or three bars of 16 and two steps more, and the beats at 0, 16, ...
    // 192 make 13 clicks.
    step(200);
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(drums().size(), 38u) << "12 hits a bar of 4/4 Beat, three bars and rim and kick of step 1";
    EXPECT_EQ(clicks().size(), 13u);
    t.onStartPlay(kSourceStop);
    t.onStartPlay(kSourcePlay);  // the same score from the transport's PLAY does sound
    step(1);
    EXPECT_EQ(bars().size(), 1u);
}

TEST_F(TransportTest, RotorStepIsResetWhenPlayingStartsAndStopsAndWhenARecordingStarsOrStops) {
    struct Case {
        const char* name;
        std::function<void()> before, action;
    };
    const Case cases[] = {
        {"PLAY", [] {}, [&] { t.onStartPlay(kSourcePlay); }},
        {"Beat Box play", [] {}, [&] { t.onStartPlay(kSourceBeatBox); }},
        {"stop playing", [&] { t.onStartPlay(kSourcePlay); }, [&] { t.onStartPlay(kSourceStop); }},
        {"arm", [] {}, [&] { t.onStartRec(); }},
        {"REC stops a recording", [&] { t.onStartRec(), t.noteBeganOnBar(), step(10); }, [&] { t.onStartRec(); }},
        {"the bar limit stops a recording", [&] { app.stopRecAfter = 1, t.onStartRec(), t.noteBeganOnBar(); },
         [&] { stepToMetro(64), step(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        giveScore(640);
        c.before();
        // Set after `before`, so that only the action itself can bring it back to 0.
        app.rotorCnt = 3;  // the Rotator was played meanwhile
        c.action();
        EXPECT_EQ(app.rotorCnt, 0);
        // The cases share one transport, so whatever the action left running is stopped, and the
        // bar limit that one row lowers is put back.
        if (t.state() == TransportState::Playing) t.onStartPlay(kSourceStop);
        if (t.recordingMode()) t.onStartRec();
        app.stopRecAfter = 4;
    }
}

TEST_F(TransportTest, TheRecorderStampsTouchesWithTheTransportsTickAndKeepsAReleaseAfterTheLimit) {
    app.stopRecAfter = 1;  // 64 ticks
    app.quantizeIdx = 1;   // Off
    t.onStartRec();
    // With the start at tick 41, beats fall on recording ticks 7, 23, 39, 55 and 71. That leaves
    // ticks 64 to 70 in which a release can follow the limit while the recording still runs.
    step(41);  // the first touch falls mid-beat, so the stop beat comes after the limit
    Recorder& r = t.recorder();
    r.touchBegan(60, {});
    EXPECT_EQ(t.state(), TransportState::Recording);
    stepToMetro(10);
    r.touchEnded(true);
    stepToMetro(20);
    r.touchBegan(62, ChordSlots{{66, 69, 0, 0}});
    stepToMetro(30);
    r.movedOnto(64, {});
    stepToMetro(40);
    r.touchEnded(true);
    stepToMetro(56);
    r.touchBegan(67, {});
    stepToMetro(67);  // past the limit; the stop comes on the next beat, at 71
    ASSERT_EQ(t.state(), TransportState::Recording);
    r.touchEnded(true);
    // The target is never reached: the recording stops itself at 71 and the helper returns.
    stepToMetro(100);
    ASSERT_EQ(t.state(), TransportState::Stopped);
    const Score& s = *t.score();
    std::vector<std::array<int64_t, 3>> notes;
    for (const auto& e : s.events)
        if (e.kind == EventKind::Note) notes.push_back({e.tick, e.duration, e.pitch});
    // A plain release keeps the full time held, 10 ticks for pitch 60. Sliding on at 30 leaves the
    // chord begun at 20 with 6 ticks. The last note, released at 67, runs past the end tick of 64
    // and is kept whole.
    EXPECT_EQ(notes, (std::vector<std::array<int64_t, 3>>{
                         {0, 10, 60}, {20, 6, 62}, {20, 6, 66}, {20, 6, 69}, {30, 10, 64}, {56, 11, 67}}));
    EXPECT_EQ(s.endTick(), 64);
}

TEST_F(TransportTest, AChordHeldWhenTheRecordingStopsIsStoredEndingThere) {
    struct Case {
        const char* name;
        int stopRecAfter;
        int64_t recAt;  // the recording tick at which REC is pressed; < 0: the bar limit stops it
        // A chord held from tick 40 is cut where the recording ends for it. The automatic stop
        // comes on the beat at 71 but counts as the limit, 64 - 40 = 24 ticks. REC at 52 gives 12
        // ticks although the score still ends at 256. Without a limit, the press at 60 sets both.
        int64_t end, duration;
    };
    const Case cases[] = {
        {"held through the automatic stop", 1, -1, 64, 24},
        {"held when REC is pressed before the limit", 4, 52, 256, 12},
        {"held when REC is pressed with no limit", 0, 60, 60, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.stopRecAfter = c.stopRecAfter;
        t.onStartRec();
        step(41);
        // A short first note starts the recording, so the chord under test begins at a tick other
        // than 0.
        t.recorder().touchBegan(53, {});
        stepToMetro(4);
        t.recorder().touchEnded(true);
        stepToMetro(40);
        t.recorder().touchBegan(60, ChordSlots{{64, 67, 0, 0}});
        if (c.recAt >= 0) {
            stepToMetro(c.recAt);
            t.onStartRec();
        } else {
            while (t.state() != TransportState::Stopped) step();
        }
        ASSERT_EQ(t.state(), TransportState::Stopped);
        const Score& s = *t.score();
        ASSERT_EQ(s.noteCount(), 4u);
        // Indices 6 to 8 are the three notes of the held chord, in the order 60, 64, 67.
        for (size_t i = 6; i < 9; ++i) {
            EXPECT_EQ(s.events[i].tick, 40);
            EXPECT_EQ(s.events[i].duration, c.duration);
        }
        EXPECT_EQ(s.events[8].pitch, 67);
        EXPECT_EQ(s.endTick(), c.end);
        t.recorder().touchEnded(true);  // the finger lifts after the stop: nothing more is stored
        EXPECT_EQ(t.score()->noteCount(), 4u);
    }
}

TEST_F(TransportTest, ARecordingStoppedBeforeItsFirstTickPlaysAsNoScore) {
    app.stopRecAfter = 0;  // "None"
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop on" : "loop off");
        t.onStartRec();
        t.onStartRec();  // REC pressed twice before the first tick
        // The score exists but has no length, so a loop over it would have no tick to repeat. It
        // is played as if there were no score, with the open end.
        ASSERT_EQ(t.score()->endTick(), 0);
        t.setLoop(loop);
        // The stopped recording has switched the click off, so it is set again.
        t.setClick(true, false);
        audio.plays.clear();
        t.onStartPlay(kSourcePlay);
        EXPECT_EQ(t.display().pageText.text, "Touch a key to play a vibe");
        EXPECT_EQ(t.endTick(), kOpenEndTick);
        step(64);
        EXPECT_EQ(t.state(), TransportState::Playing);
        EXPECT_EQ(t.mTick(), 64) << "the clock runs";
        EXPECT_EQ(clicks().size(), 4u);
        EXPECT_EQ(drums().size(), 12u) << "a bar of 4/4 Beat";
        t.onStartPlay(kSourceStop);
    }
}

TEST_F(TransportTest, AFileReadElsewhereIsAppliedOnlyWhileStopped) {
    // 750000 microseconds a beat make a tick of 750 / 16 = 46.875 ms, which tells the file's tempo
    // from the 120 bpm in use.
    Score file = Score::newRecording(750000);  // 80 bpm
    file.events.push_back(ScoreEvent::note(4, 8, 62));
    file.close(48, 750000);
    const std::string bytes = writeSmf(file);

    giveScore(64);
    t.onStartPlay(kSourcePlay);
    step(10);
    // A refusal has to leave both the playing score and the tempo alone; a half-applied file would
    // change the tick length under a running clock.
    LoadOutcome out = t.applyLoadedFile("x.mid", readMidiLoad(bytes, "x.mid"), {});
    EXPECT_FALSE(out.loaded) << "not while playing";
    EXPECT_EQ(t.score()->endTick(), 64);
    EXPECT_EQ(app.bpm, 120);
    t.onStartPlay(kSourceStop);
    audio.plays.clear();

    out = t.applyLoadedFile("x.mid", readMidiLoad(bytes, "x.mid"), {});
    ASSERT_TRUE(out.loaded);
    EXPECT_EQ(out.status.text, "Ready to Play: x.mid");
    EXPECT_EQ(t.display().bpmText.text, "80 bpm 4/ 4");
    EXPECT_EQ(t.score()->endTick(), 48);
    EXPECT_EQ(t.player().cursor(), 5u);
    t.onStartPlay(kSourcePlay);
    step(5);
    ASSERT_EQ(bars().size(), 1u);
    EXPECT_EQ(bars()[0].id, kBarIdBase + 10);
    // Five steps process ticks 0 to 4, so the next due time is that of tick 5, and one tick length
    // before it is tick 4.
    EXPECT_DOUBLE_EQ(bars()[0].dueMs, t.nextDue() - app.tempoMS) << "on tick 4, the last processed, at 80 bpm";
}

// A take made by touches through the real transport and recorder: random bars, chords,
// slides, releases after the limit, chords held through the stop, any quantise grid.
Score randomTake(std::mt19937& rng, int timeSign) {
    AppState a;
    a.timeSign = timeSign;
    // At least one bar, never 0: nothing here presses REC, so without a limit the loop below would
    // not end.
    a.stopRecAfter = std::uniform_int_distribution<int>(1, 3)(rng);
    a.quantizeIdx = std::uniform_int_distribution<int>(1, 5)(rng);
    VirtualClock c;
    Transport tr(a, c, nullptr, nullptr);
    auto step = [&] {
        c.set(tr.nextDue() + 0.001);
        tr.tick(c.nowMs());
    };
    auto pitch = [&] { return std::uniform_int_distribution<int>(53, 89)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    tr.onStartRec();
    // Up to 40 ticks pass while armed, so the first touch often falls within a beat and the stop
    // comes after the limit.
    for (int n = std::uniform_int_distribution<int>(0, 40)(rng); n > 0; --n) step();
    Recorder& r = tr.recorder();
    while (tr.state() != TransportState::Stopped) {
        const int p = pitch();
        const ChordSlots slots = chance(0.5) ? voicingSlots(p, std::vector<int>{4, 7, 11}) : ChordSlots{};
        // Nothing held starts a touch, so the first pass always begins the recording. Otherwise
        // about three in ten choices slide to the new pitch and the rest lift the finger.
        if (!r.currentPitch()) r.touchBegan(p, slots);
        else if (chance(0.3)) r.movedOnto(p, slots);
        else r.touchEnded(chance(0.9));
        // The state is tested before every step, as the bar limit can stop the transport in the
        // middle of a wait, possibly with a chord still held.
        for (int n = std::uniform_int_distribution<int>(1, 14)(rng); n > 0 && tr.state() != TransportState::Stopped; --n)
            step();
    }
    return *tr.score();
}

// Everything the transport sounds while it plays a score with the loop on for `ticks` ticks:
// bars, click and drum steps, each with its due time.
std::vector<std::pair<SampleId, double>> playLooped(const Score& s, int timeSign, int64_t ticks) {
    AppState a;
    a.timeSign = timeSign;
    a.beat = DrumGrid(static_cast<size_t>(a.signature().slots), DrumStep{{0, 0, 0, 0, 0, 0, 0, 1}});
    a.bar_slots = a.signature().slots;
    a.playBB = true;
    // One id for all voices is enough, since the comparison needs to see when each step sounds and
    // not which drum.
    for (auto& kit : a.drumSetSounds)
        for (auto& id : kit) id = 1007;
    VirtualClock c;
    RecordingAudio au;
    Transport tr(a, c, &au, nullptr);
    tr.loadClick(Folders{"/res", "/docs"});
    tr.setClick(true, false);
    AudioKeyboard kb(au);
    tr.player().setKeyboard(&kb);
    tr.setLoop(true);
    tr.score() = s;
    tr.onStartPlay(kSourcePlay);
    for (int64_t k = 0; k < ticks; ++k) {
        c.set(tr.nextDue() + 0.001);
        tr.tick(c.nowMs());
    }
    std::vector<std::pair<SampleId, double>> out;
    for (const auto& p : au.plays) out.emplace_back(p.id, p.dueMs);
    return out;
}

TEST(SaveAndReload, ARecordingLoopsAfterASaveAndALoadExactlyAsItDidBefore) {
    // A fixed seed makes the same 300 takes on every run, so a failing take can be found again by
    // its number.
    std::mt19937 rng(20240611);
    const int signatures[] = {3, 8, 2, 9, 11};
    int differing = 0, withLateEnds = 0;
    for (int take = 0; take < 300; ++take) {
        const int timeSign = signatures[take % 5];
        const Score recorded = randomTake(rng, timeSign);
        // Leaves the loop at the first note that outlasts the end tick, so takes are counted and
        // not notes.
        for (const auto& e : recorded.events)
            if (e.kind == EventKind::Note && e.end() > recorded.endTick()) {
                ++withLateEnds;
                break;
            }
        const SmfReadResult back = readSmf(writeSmf(recorded));
        ASSERT_TRUE(back.score) << back.error;
        EXPECT_EQ(back.score->endTick(), recorded.endTick()) << "take " << take;
        // Three whole passes and 5 ticks of a fourth. A note ending past the end tick shows its
        // effect only once the loop has wrapped.
        const int64_t ticks = 3 * recorded.endTick() + 5;
        // Both runs use the same clock arithmetic, so the due times can be compared for exact
        // equality.
        if (playLooped(*back.score, timeSign, ticks) != playLooped(recorded, timeSign, ticks)) ++differing;
    }
    EXPECT_EQ(differing, 0) << "of 300 takes";
    EXPECT_GT(withLateEnds, 30) << "the takes must include notes released after the limit";
}

TEST(TouchTiming, ATouchAsTheClickIsHeardIsStoredOnItsBeatWhicheverFrameHandlesIt) {
    struct Case {
        int bpm;
        double latencyMs;    // lookahead plus the device's output latency
        double lateTouchMs;  // touches fall 0..this after the click is heard
    };
    // Latency can exceed a tick: at 160 bpm a tick is 23.4 ms, so with 50 ms the click is heard
    // over two ticks after it was due. Touches up to 8 ms late stay within half a tick even at 200
    // bpm, where that is 9.375 ms.
    const Case cases[] = {{120, 29.3, 0}, {120, 29.3, 8}, {200, 24, 8}, {30, 40, 8}, {97, 0, 8}, {160, 50, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bpm) + " bpm, latency " + std::to_string(c.latencyMs));
        AppState a;
        a.setBpm(c.bpm);
        a.quantizeIdx = 1;  // Off
        a.stopRecAfter = 0;
        VirtualClock clock;
        Transport tr(a, clock, nullptr, nullptr);
        tr.setOutputLatencyMs(c.latencyMs);
        clock.set(1000);
        tr.onStartRec();
        // Tick k is due at 1000 + (k + 1) x tick and heard the latency later.
        const auto heard = [&](int64_t k) { return 1000 + static_cast<double>(k + 1) * a.tempoMS + c.latencyMs; };
        std::mt19937 rng(static_cast<unsigned>(c.bpm));
        std::uniform_real_distribution<double> frameJitter(0, 8), late(0, c.lateTouchMs);
        // Touches on the clicks of beats 3 to 18, each lifted half a beat later.
        std::multimap<double, std::pair<bool, int>> events;  // time -> (down, pitch)
        for (int beat = 3; beat < 19; ++beat) {
            const double at = heard(int64_t{beat} * 16) + late(rng);
            events.emplace(at, std::pair{true, 53 + beat});
            // The release keeps the touch's own lateness, so the time between them is exactly 8
            // ticks.
            events.emplace(at + 8 * a.tempoMS, std::pair{false, 0});
        }
        for (int64_t f = 1; !events.empty(); ++f) {
            clock.set(1000 + static_cast<double>(f) * kFrameMs + frameJitter(rng));
            // Touches are handed over at the first frame after they happen, in order of time and
            // before that frame's tick, with their own time attached. The stored tick must come
            // from that time and not from the frame's.
            while (!events.empty() && events.begin()->first <= clock.nowMs()) {
                const auto [at, what] = *events.begin();
                events.erase(events.begin());
                if (what.first)
                    tr.recorder().touchBegan(what.second, {}, at);
                else
                    tr.recorder().touchEnded(true, at);
            }
            tr.tick(clock.nowMs());
        }
        // Both counters advance together once the recording runs, so their difference is the
        // running tick on which it began.
        const int64_t tickZero = tr.mTick() - tr.metroMTick();
        EXPECT_EQ(tickZero, 3 * 16) << "the recording begins on the beat of the first touch";
        tr.onStartRec();
        std::vector<std::pair<int64_t, int64_t>> notes;
        for (const auto& e : tr.score()->events)
            if (e.kind == EventKind::Note) notes.emplace_back(e.tick, e.duration);
        std::vector<std::pair<int64_t, int64_t>> want;
        // The sixteen touches of beats 3 to 18 are stored counting from the first, so they land on
        // ticks 0, 16, ... 240.
        for (int beat = 0; beat < 16; ++beat) want.emplace_back(16 * beat, 8);
        EXPECT_EQ(notes, want);
    }
}

TEST(TouchTiming, WithoutAnEventTimeATouchCountsAtTheTickTheClockLastLeft) {
    AppState a;
    a.quantizeIdx = 1;
    VirtualClock clock;
    Transport tr(a, clock, nullptr, nullptr);
    tr.setOutputLatencyMs(29.3);
    tr.onStartRec();
    for (int i = 0; i < 20; ++i) {
        clock.set(tr.nextDue() + 0.001);
        tr.tick(clock.nowMs());
    }
    clock.advance(25);  // handled late in the frame: no effect without the event's own time
    tr.recorder().touchBegan(60, {});
    EXPECT_EQ(tr.metroMTick(), 0);
    EXPECT_EQ(tr.recordTick(std::nullopt), 0);
    // With the recording tick at 0, the next due time is that of recording tick 0, which is heard
    // 29.3 ms later. Three tick lengths after that is tick 3.
    EXPECT_EQ(tr.recordTick(tr.nextDue() + 29.3 + 3 * a.tempoMS), 3);
    // A time before the recording's first tick gives a negative tick: 2.4 ticks early rounds to
    // -2.
    EXPECT_EQ(tr.recordTick(tr.nextDue() + 29.3 - 2 * a.tempoMS - 0.4 * a.tempoMS), -2) << "nearest tick";
}

}  // namespace
}  // namespace hm
