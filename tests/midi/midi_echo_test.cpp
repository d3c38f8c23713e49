// What sounds, sent on as MIDI notes: bars from the moment their sample starts until they go
// dark, scheduled plays at the time they sound, a bar struck again let go first, drums and the
// click on channel 10 only when asked, and nothing else.
#include "midi/midi_echo.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes/recording_audio.h"
#include "fakes/recording_midi.h"
#include "midi/midi_input.h"

namespace hm {
namespace {

using Lines = std::vector<std::string>;

struct EchoRig {
    test::RecordingAudio audio;
    test::RecordingMidi midi;
    VirtualClock clock{1000};
    MidiEcho echo{audio, clock, 24};
    std::set<int> lit;

    EchoRig() {
        echo.setResourceDir("/res");
        for (int bar = 1; bar <= 37; ++bar)
            echo.addSample("audio/notes/vibe/" + std::to_string(bar) + ".wav", {EchoNote::Kind::Bar, 52 + bar});
        echo.addSample("audio/beatbox/Jazz_1/kick1.wav", {EchoNote::Kind::Percussion, 36});
        echo.setMidi(&midi);
    }
    SampleId bar(int i) { return echo.load("/res/audio/notes/vibe/" + std::to_string(i) + ".wav"); }
    void sync() { echo.syncLights([this](int b) { return lit.count(b) > 0; }); }
};

TEST(MidiEcho, ABarSoundsFromItsStartUntilItGoesDark) {
    EchoRig r;
    const SampleId c = r.bar(8), g = r.bar(15);
    PlayOptions full;
    PlayOptions soft;
    soft.gain = velocityLevel(64);
    r.echo.play(c, full);
    r.echo.play(g, soft);
    r.lit = {8, 15};
    r.sync();
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "on 67 v64 @1000"}));
    EXPECT_EQ(r.echo.sounding(), (std::vector<int>{8, 15}));
    r.clock.advance(250);
    r.lit = {15};
    r.sync();
    r.clock.advance(10);
    r.lit.clear();
    r.sync();
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "on 67 v64 @1000", "off 60 @1250", "off 67 @1260"}));
    EXPECT_EQ(r.audio.plays.size(), 2u) << "the engine still plays every sound";
}

TEST(MidiEcho, AScheduledPlayGoesOutWhenItSoundsAndKeepsItsLengthToTheNoteOff) {
    EchoRig r;
    const SampleId c = r.bar(8);
    PlayOptions due;
    due.dueMs = 995;  // a tick handled 5 ms late; it sounds at 995 + 24
    r.echo.play(c, due);
    r.lit = {8};
    r.sync();
    r.clock.advance(100);  // its highlight ends in a frame 100 ms on: let go as far ahead
    r.lit.clear();
    r.sync();
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1019", "off 60 @1119"}));
}

TEST(MidiEcho, ABarStruckAgainIsLetGoFirstAndAChordInOneGoStaysOn) {
    EchoRig r;
    const SampleId c = r.bar(8);
    r.echo.play(c);
    r.lit = {8};
    r.sync();
    r.clock.advance(40);
    // Hold on: the next touch clears and lights the same bar again in one event.
    r.echo.play(c);
    r.sync();
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "off 60 @1040", "on 60 v127 @1040"}));
    r.echo.stopAll();
    EXPECT_EQ(r.midi.lines().back(), "off 60 @1040");
    EXPECT_EQ(r.audio.stopAllCalls, 1);
    EXPECT_TRUE(r.echo.sounding().empty());
}

TEST(MidiEcho, DrumsAndTheClickOnlyWhenAskedOnChannelTen) {
    EchoRig r;
    const SampleId kick = r.echo.load("/res/audio/beatbox/Jazz_1/kick1.wav");
    PlayOptions due;
    due.dueMs = 1000;
    r.echo.play(kick, due);
    EXPECT_TRUE(r.midi.sent.empty());
    r.echo.setPercussion(true);
    r.echo.play(kick, due);
    EXPECT_EQ(r.midi.lines(), (Lines{"ch9 on 36 v127 @1024", "ch9 off 36 @1054"}));
}

TEST(MidiEcho, OtherSamplesAndNoOutputSendNothing) {
    EchoRig r;
    const SampleId intro = r.echo.load("/res/audio/intro.mp3");
    const SampleId elsewhere = r.echo.load("/other/audio/notes/vibe/8.wav");
    r.echo.play(intro);
    r.echo.play(elsewhere);
    EXPECT_TRUE(r.midi.sent.empty());
    const SampleId c = r.bar(8);
    r.echo.play(c);
    // The output goes: what sounds is let go there first; then nothing is sent.
    r.echo.setMidi(nullptr);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "off 60 @1000"}));
    r.echo.play(c);
    EXPECT_EQ(r.midi.sent.size(), 2u);
    EXPECT_EQ(r.audio.plays.size(), 4u);
    r.audio.missing.insert("/res/audio/notes/vibe/9.wav");
    EXPECT_EQ(r.bar(9), 0) << "a sample that does not load is not known";
}

// The recorder takes the engine's delays off what the player played against the click; with
// MIDI on the echo stands in front of the engine and must tell the same delays.
TEST(MidiEcho, TellsTheDelaysOfTheEngineBehindIt) {
    struct DelayedAudio : test::RecordingAudio {
        double lookaheadMs() const override { return 24; }
        double outputLatencyMs() const override { return 37.5; }
    } audio;
    VirtualClock clock{0};
    MidiEcho echo{audio, clock, 24};
    EXPECT_EQ(echo.lookaheadMs(), 24);
    EXPECT_EQ(echo.outputLatencyMs(), 37.5);
}

}  // namespace
}  // namespace hm
