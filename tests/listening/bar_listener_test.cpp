#include "listening/audio/bar_listener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/clock.h"
#include "fakes/recording_audio.h"
#include "fakes/temp_folder.h"
#include "instrument/sounded.h"
#include "listening/audio/mic_listener.h"
#include "platform/samples/sound_file_input.h"
#include "platform/samples/wav_file.h"

namespace hm {
namespace {

// The app's own bar samples, mixed as a player would strike them.
class Bars {
public:
    explicit Bars(int instrument) {
        static const char* folders[] = {"vibe2", "vibe", "marimba"};
        for (int b = 1; b <= 37; ++b) {
            std::string why;
            const std::string path = std::string(HARMOLIN_RESOURCES) + "/audio/notes/" + folders[instrument - 1] + "/" +
                                     std::to_string(b) + ".wav";
            if (!readSoundMono(path, BarListener::kRate, samples_[static_cast<size_t>(b)], why)) ADD_FAILURE() << path << ": " << why;
        }
    }
    void strike(std::vector<float>& out, double atMs, const std::vector<int>& notes, float gain = 0.5f) const {
        const size_t at = static_cast<size_t>(atMs * 48);
        for (int n : notes) {
            const std::vector<float>& s = samples_[static_cast<size_t>(n - 52)];
            if (out.size() < at + s.size()) out.resize(at + s.size(), 0.0f);
            for (size_t i = 0; i < s.size(); ++i) out[at + i] += gain * s[i];
        }
    }

private:
    std::array<std::vector<float>, 38> samples_;
};

struct Heard {
    double ms;
    std::vector<int> notes;
};

std::vector<Heard> hear(const std::vector<float>& sound, int instrument,
                        const std::function<void(BarListener&)>& before = {}) {
    BarListenerOptions o;
    o.instrument = instrument;
    BarListener l(o);
    l.restart(0);
    if (before) before(l);
    std::vector<float> padded = sound;
    padded.resize(sound.size() + 48000, 0.0f);
    for (size_t i = 0; i < padded.size(); i += 480) l.feed(padded.data() + i, std::min<size_t>(480, padded.size() - i));
    std::vector<Heard> out;
    for (const Strike& s : l.take()) {
        EXPECT_EQ(s.source, Strike::Source::Audio);
        out.push_back({s.timeMs, s.notes});
    }
    return out;
}

std::string describe(const std::vector<Heard>& h) {
    std::string s;
    for (const Heard& x : h) {
        s += std::to_string(static_cast<int>(x.ms)) + ":";
        for (int n : x.notes) s += " " + std::to_string(n);
        s += "; ";
    }
    return s;
}

class BarListenerTest : public ::testing::TestWithParam<int> {};

TEST_P(BarListenerTest, HearsEachStrikeOnItsOnsetAndNotWhatStillRings) {
    const int inst = GetParam();
    const Bars bars(inst);
    struct Case {
        const char* what;
        std::vector<std::pair<double, std::vector<int>>> strikes;  // as played
        std::vector<std::vector<int>> heard;
    };
    const Case cases[] = {
        {"a voicing", {{500, {60, 64, 67, 71}}}, {{60, 64, 67, 71}}},
        {"a semitone apart, low", {{500, {55, 56, 63}}}, {{55, 56, 63}}},
        // A low C's partial two octaves up stands on the high C: alone it is no note; struck,
        // the high C is one.
        {"C alone", {{500, {60}}}, {{60}}},
        {"C and the C two octaves up", {{500, {60, 84}}}, {{60, 84}}},
        // The chord still rings when a note is added to it: only that note is struck.
        {"a note added over a ringing chord", {{500, {60, 64, 67}}, {1100, {71}}}, {{60, 64, 67}, {71}}},
        {"two chords", {{500, {62, 65, 69, 72}}, {1700, {67, 71, 74, 77}}}, {{62, 65, 69, 72}, {67, 71, 74, 77}}},
    };
    for (const Case& c : cases) {
        std::vector<float> sound(48000, 0.0f);
        for (const auto& [ms, notes] : c.strikes) bars.strike(sound, ms, notes);
        const std::vector<Heard> h = hear(sound, inst);
        ASSERT_EQ(h.size(), c.heard.size()) << c.what << ": " << describe(h);
        for (size_t k = 0; k < h.size(); ++k) {
            EXPECT_EQ(h[k].notes, c.heard[k]) << c.what << ": " << describe(h);
            EXPECT_NEAR(h[k].ms, c.strikes[k].first, 20) << c.what;
        }
    }
}

TEST_P(BarListenerTest, ANoteStruckAgainWhileItRingsIsHeardAgain) {
    const Bars bars(GetParam());
    std::vector<float> sound;
    bars.strike(sound, 500, {64}, 0.1f);
    bars.strike(sound, 1200, {64}, 0.8f);
    const std::vector<Heard> h = hear(sound, GetParam());
    ASSERT_EQ(h.size(), 2u) << describe(h);
    EXPECT_EQ(h[1].notes, (std::vector<int>{64}));
}

TEST_P(BarListenerTest, WhatTheAppPlayedIsNotThePlayers) {
    const Bars bars(GetParam());
    std::vector<float> sound;
    bars.strike(sound, 500, {60, 64, 67});   // the app's own, through the room
    bars.strike(sound, 1300, {72, 76});      // the player's
    auto toldEngine = [](BarListener& l) {
        // The engine sent them to sound at 495 ms: a few milliseconds before the microphone
        // hears them.
        for (int n : {60, 64, 67}) l.engineSounded(n, 495, 0.5f);
    };
    const std::vector<Heard> h = hear(sound, GetParam(), toldEngine);
    ASSERT_EQ(h.size(), 1u) << describe(h);
    EXPECT_EQ(h[0].notes, (std::vector<int>{72, 76}));
    // Untold, the same sound is heard as two strikes.
    EXPECT_EQ(hear(sound, GetParam()).size(), 2u);
}

// An engine that hears its sounds a while after it is asked: a lookahead after a due time,
// then the device's latency.
struct LateAudio : test::RecordingAudio {
    double lookaheadMs() const override { return 24; }
    double outputLatencyMs() const override { return 6; }
};

// The microphone's listener in the app reads the stream of what sounded: a note the keyboard
// started is not the player's, whether it sounded at once or on a due time.
TEST_P(BarListenerTest, TheMicrophoneTakesWhatTheStreamSaysSoundedForTheApps) {
    const int inst = GetParam();
    const Bars bars(inst);
    std::vector<float> mono;
    bars.strike(mono, 500, {60, 64, 67});  // the app's own, through the room
    bars.strike(mono, 1300, {72, 76});     // the player's
    bars.strike(mono, 2200, {62, 65});     // the app's own again
    std::vector<float> stereo;
    for (float v : mono) stereo.insert(stereo.end(), {v, v});
    test::TempFolder dir;
    std::string why;
    ASSERT_TRUE(audio::writeStereoWav(dir.file("room.wav"), stereo, 48000, why)) << why;

    struct Told {
        double atMs;     // when the stream is told
        double dueMs;    // the note's due time (< 0: at once)
        std::vector<int> bars;
    };
    struct Case {
        const char* what;
        std::vector<Told> told;
        std::vector<std::vector<int>> heard;
    };
    // Heard at 500 and 2200: at once told 30 ms before (the latency and the lookahead's
    // worth of a frame), or due 30 ms before and told earlier.
    const Case cases[] = {
        {"told nothing", {}, {{60, 64, 67}, {72, 76}, {62, 65}}},
        {"both told", {{470, 476, {8, 12, 15}}, {2194, -1, {10, 13}}}, {{72, 76}}},
        {"one told", {{2194, -1, {10, 13}}}, {{60, 64, 67}, {72, 76}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock(0);
        LateAudio audio;
        SoundFileInput input(dir.file("room.wav"));
        SoundStream stream;
        MicListener mic(nullptr, input, "", clock, &audio);
        stream.add(&mic);
        std::vector<std::vector<int>> heard;
        mic.onStrike = [&](const Strike& s) { heard.push_back(s.notes); };
        ASSERT_TRUE(mic.start(inst, why)) << why;
        size_t next = 0;
        for (double t = 0; t <= 3500; t += 2) {
            clock.set(t);
            while (next < c.told.size() && c.told[next].atMs <= t) {
                BarNote n;
                n.id = stream.newNoteId();
                n.bars = c.told[next].bars;
                n.dueMs = c.told[next].dueMs;
                n.timeMs = t;
                n.velocity = 0.5f;
                stream.noteStarted(n);
                ++next;
            }
            input.pump(t);
        }
        EXPECT_EQ(heard, c.heard);
        stream.remove(&mic);
    }
}

TEST_P(BarListenerTest, RoomNoiseAloneIsNoStrike) {
    std::mt19937 rng(5);
    std::normal_distribution<float> white(0, 0.003f);
    std::vector<float> sound(48000 * 3);
    for (float& v : sound) v = white(rng);
    EXPECT_TRUE(hear(sound, GetParam()).empty());
    EXPECT_TRUE(hear(std::vector<float>(48000, 0.0f), GetParam()).empty());
}

INSTANTIATE_TEST_SUITE_P(Instruments, BarListenerTest, ::testing::Values(1, 2, 3));

TEST(BarListener, LevelMeterFollowsTheSound) {
    BarListener l;
    l.restart(1000);
    std::vector<float> quiet(4800, 0.0f), loud(4800);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = 0.5f * static_cast<float>(std::sin(i * 0.05));
    l.feed(quiet.data(), quiet.size());
    EXPECT_LE(l.levelDb(), -100);
    l.feed(loud.data(), loud.size());
    EXPECT_NEAR(l.levelDb(), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
    EXPECT_DOUBLE_EQ(l.fedUntilMs(), 1200);
    EXPECT_LE(BarListener::decisionDelayMs(), 90);
}

}  // namespace
}  // namespace hm
