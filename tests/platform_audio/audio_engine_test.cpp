/*
 * Exercises AudioEngine end to end: tests write small sound files, load them, issue plays, then
 * check the mixed output, the log of starts and the completion counts. Most tests use an offline
 * engine, where renderFrames() or renderUntilMs() moves time on and the samples stay readable. The
 * others use an engine without a device on a virtual clock, advancing it and calling pump(). Each
 * test must create its engine before loading anything, and must call pump() before it expects a
 * completion callback. Constant-valued samples let the expected mix be worked out as a plain sum
 * times kG.
 */
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <thread>

#include "audio_test_util.h"

using namespace hm;
using hm::testing::TempDir;
using hm::testing::writeSound;

namespace {

// Lookahead in frames, at 48 frames per millisecond for the 48 kHz output. Tests add it to the
// frame of a due time; a play that is immediate or long past due starts without it.
constexpr int64_t kLook = static_cast<int64_t>(AudioEngine::kLookaheadMs * 48);
constexpr float kG = AudioEngine::kMixGain;  // every voice is mixed this much down

// PlayOptions built field by field.
struct Opt {
    PlayOptions o;
    Opt& channel(int c) { o.channel = c; return *this; }
    Opt& dueMs(double ms) { o.dueMs = ms; return *this; }
    Opt& gain(float g) { o.gain = g; return *this; }
    Opt& onComplete(std::function<void()> f) { o.onComplete = std::move(f); return *this; }
    // Lets a chain such as Opt().channel(2).dueMs(500) be passed straight to play(). The
    // conversion returns a copy, so nothing refers to the temporary Opt after the call.
    operator PlayOptions() const { return o; }
};


class EngineTest : public ::testing::Test {
protected:
    // Google Test sets current_test_info() before it constructs the fixture, so the test's own
    // name can label its directory here.
    EngineTest() : dir(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // Replaces any engine made earlier in the same test, so samples have to be loaded again
    // afterwards. References from an earlier call are dead from then on; tests that make several
    // engines go through eng instead.
    AudioEngine& engine(int channels = 32) {
        AudioEngine::Config cfg;
        cfg.offline = true;
        cfg.channels = channels;
        eng = std::make_unique<AudioEngine>(cfg);
        return *eng;
    }
    // Real time on the fixture's clock, with no device: it runs silently, loads do not wait.
    AudioEngine& silentEngine() {
        AudioEngine::Config cfg;
        cfg.clock = &clock;
        eng = std::make_unique<AudioEngine>(cfg);
        return *eng;
    }
    // A mono sample holding one constant value: easy to find in the mix.
    SampleId dc(float value, int frames, int rate = 48000) {
        // The counter gives each sample its own file. Without it, two calls in one test would
        // overwrite the same file, and sounds of different levels could be confused.
        std::string p = dir.file("dc" + std::to_string(n++) + ".wav");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(writeSound(p, std::vector<float>(static_cast<size_t>(frames), value), 1, rate));
        SampleId id = eng->load(p);
        EXPECT_NE(id, 0);
        waitReady(id);
        return id;
    }
    // Real time, samples are decoded on workers; offline, load() has waited already.
    void waitReady(SampleId id) {
        // Polls for at least two seconds before giving up, so a decode that never finishes fails
        // the test instead of hanging it. An id of 0 skips the wait and passes, as the failed load
        // is reported by the caller.
        for (int i = 0; i < 2000 && id != 0 && !eng->sampleReady(id); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(id == 0 || eng->sampleReady(id));
    }
    // Takes an absolute frame, counted since the engine was made, and turns it into an index of
    // the interleaved stereo buffer. Subtracting outputStart() keeps this right after
    // clearOutput(). There is no range check, so the frame must have been rendered and not
    // cleared.
    float left(int64_t frame) const {
        return eng->output()[static_cast<size_t>(2 * (frame - eng->outputStart()))];
    }
    float right(int64_t frame) const {
        return eng->output()[static_cast<size_t>(2 * (frame - eng->outputStart()) + 1)];
    }
    // Returns the first frame at or after from whose left side is not exactly zero, or -1 if there
    // is none. The limit is the length of the buffer, so use it while the output still begins at
    // frame 0.
    int64_t firstSound(int64_t from = 0) const {
        int64_t frames = static_cast<int64_t>(eng->output().size() / 2);
        for (int64_t f = from; f < frames; ++f)
            if (left(f) != 0.0f) return f;
        return -1;
    }

    TempDir dir;
    VirtualClock clock{1000};
    // Declared after the directory and the clock so that it is destroyed before them: the engine
    // holds a pointer to the clock.
    std::unique_ptr<AudioEngine> eng;
    int n = 0;
};

TEST_F(EngineTest, ScheduledPlayStartsOnItsFramePlusLookahead) {
    engine();
    SampleId s = dc(0.5f, 100);
    // Like the harness: per video frame the clock advances 1000/60 ms, the frame's work
    // issues plays whose due time has just passed, then the matching frames are rendered.
    const double dues[] = {0.0, 40.0, 100.0, 250.5, 333.3, 512.25};
    double clock = 0;
    size_t next = 0;
    std::vector<int64_t> expected;
    for (int frame = 0; frame < 45; ++frame) {
        clock = frame * 1000.0 / 60.0;
        // A play is issued in the first video frame at or after its due time. The one due at 40 ms
        // goes out at 50 ms (frame 3), yet must start at 40 * 48 = 1920 plus the lookahead, not at
        // the time of the call.
        while (next < std::size(dues) && dues[next] <= clock) {
            ASSERT_NE(eng->play(s, Opt().dueMs(dues[next])), 0);
            expected.push_back(std::llround(dues[next] * 48) + kLook);
            ++next;
        }
        eng->renderUntilMs(clock);
    }
    // Renders past the last video frame so that the final sounds, including their lookahead, are
    // complete before the output is read.
    eng->renderUntilMs(clock + 100);
    ASSERT_EQ(eng->starts().size(), std::size(dues));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(dues[i]);
        EXPECT_EQ(eng->starts()[i].frame, expected[i]);
        // Checks both edges to the exact frame: silence just before the start, sound on the first
        // and the hundredth frame, silence after. This works because the due times lie at least 40
        // ms apart and a sound lasts about 2 ms, so no two overlap.
        EXPECT_EQ(left(expected[i] - 1), 0.0f);
        EXPECT_FLOAT_EQ(left(expected[i]), 0.5f * kG);
        EXPECT_FLOAT_EQ(left(expected[i] + 99), 0.5f * kG);
        EXPECT_EQ(left(expected[i] + 100), 0.0f);
    }
}

TEST_F(EngineTest, RenderChunkSizesDoNotMoveStarts) {
    std::vector<std::vector<float>> outs;
    for (int chunk : {1, 37, 256, 5000}) {
        engine();
        SampleId s = dc(0.25f, 300);
        eng->play(s, Opt().dueMs(10.0));
        eng->play(s, Opt().dueMs(10.5));
        // Rounds up to whole chunks, so the lengths differ: 37 gives 6031 frames and 5000 gives
        // 10000. The comparison therefore takes the first 6000 frames, which are 12000 floats in
        // stereo.
        for (int64_t done = 0; done < 6000; done += chunk) eng->renderFrames(chunk);
        outs.push_back(std::vector<float>(eng->output().begin(), eng->output().begin() + 12000));
    }
    for (size_t i = 1; i < outs.size(); ++i) EXPECT_EQ(outs[i], outs[0]);
    // Reads the last engine made, the one with chunks of 5000. As the outputs were found equal,
    // its start at 10 ms * 48 = 480 plus lookahead holds for the other sizes too.
    EXPECT_EQ(firstSound(), 480 + kLook);
}

TEST_F(EngineTest, PastDueAndImmediatePlaysStartAtTheNextFrame) {
    engine();
    SampleId s = dc(0.5f, 10);
    eng->renderFrames(48000);  // clock at 1000 ms
    eng->play(s, Opt().dueMs(100));  // long past
    eng->renderFrames(100);
    eng->play(s);  // as soon as possible
    eng->renderFrames(100);
    ASSERT_EQ(eng->starts().size(), 2u);
    EXPECT_EQ(eng->starts()[0].frame, 48000);
    EXPECT_EQ(eng->starts()[1].frame, 48100);
}

TEST_F(EngineTest, FreePlaysNeverTakeReservedChannels) {
    engine(4);
    eng->reserveChannels(2);
    SampleId s = dc(0.1f, 48000);
    for (int i = 0; i < 6; ++i) {
        eng->play(s);
        eng->renderFrames(10);
    }
    eng->play(s, Opt().channel(1));
    eng->play(s, Opt().channel(2));
    eng->renderFrames(10);
    std::vector<int> channels;
    for (const auto& st : eng->starts()) channels.push_back(st.channel);
    // With channels 1 and 2 reserved, the free plays have 3 and 4. From the third play on both are
    // busy with equally loud voices, and the older one gives way, hence the alternation. Naming a
    // channel is the way to reach a reserved one.
    EXPECT_EQ(channels, (std::vector<int>{3, 4, 3, 4, 3, 4, 1, 2}));
}

TEST_F(EngineTest, AllBusyStealsTheQuietestVoiceWithAShortFade) {
    engine(6);
    eng->reserveChannels(2);
    // The oldest voice was loud but has died away; the reserved channels hold the quietest
    // voices of all, which a free play never takes.
    std::string p = dir.file("struck.wav");
    std::vector<float> struck(48000, 0.01f);
    // Loud for 1000 frames, then 0.01. By the time of the steal 2300 frames have been rendered, so
    // a choice based on the start level or the peak would wrongly spare this voice.
    std::fill(struck.begin(), struck.begin() + 1000, 0.6f);
    ASSERT_TRUE(writeSound(p, struck, 1, 48000));
    SampleId decayed = eng->load(p);
    SampleId whisper = dc(0.001f, 48000);
    eng->play(whisper, Opt().channel(1));
    eng->play(whisper, Opt().channel(2));
    int completedOld = 0;
    VoiceId old = eng->play(decayed, Opt().onComplete([&] { ++completedOld; }));
    eng->renderFrames(100);
    VoiceId mid = eng->play(dc(0.1f, 48000));
    eng->renderFrames(100);
    VoiceId soft = eng->play(dc(0.05f, 48000));
    eng->renderFrames(100);
    VoiceId loud = eng->play(dc(0.2f, 48000));
    eng->renderFrames(2000);  // the struck sample is down to 0.01 now
    ASSERT_EQ(eng->steals(), 0);

    const int64_t stealAt = eng->framesRendered();
    VoiceId first = eng->play(dc(0.3f, 48000));
    // Leaves room between the two steals: the fade of the first is measured over 400 frames,
    // before the second steal at 500 changes the sum.
    eng->renderFrames(500);
    VoiceId second = eng->play(dc(0.3f, 48000));
    eng->renderFrames(500);
    eng->pump();
    ASSERT_NE(first, 0);  // the new sound is never dropped
    ASSERT_NE(second, 0);
    EXPECT_EQ(eng->steals(), 2);
    EXPECT_FALSE(eng->isPlaying(old));   // the quietest, though the oldest too
    EXPECT_FALSE(eng->isPlaying(soft));  // the quietest next, not the oldest (mid)
    EXPECT_TRUE(eng->isPlaying(mid));
    EXPECT_TRUE(eng->isPlaying(loud));
    EXPECT_EQ(completedOld, 1);
    std::vector<int> channels;
    for (const auto& st : eng->starts()) channels.push_back(st.channel);
    // The first four free plays fill 3 to 6. The steals then reuse 3, where the decayed voice was,
    // and 5, where the 0.05 voice was.
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5, 6, 3, 5}));

    // The stolen voice fades out over 2 to 5 ms instead of stopping dead: measured on the
    // sum, with the new voice (0.3) and the survivors (0.1 + 0.05 + 0.2 + 2 x 0.001) in it.
    const float others = (0.3f + 0.1f + 0.05f + 0.2f + 0.002f) * kG;
    auto stolen = [&](int64_t f) { return left(f) - others; };
    EXPECT_NEAR(stolen(stealAt - 1 + 1), 0.01f * kG, 1e-4);
    // The fade may only go down; the small allowance is for float rounding in the sum. Subtracting
    // the new voice at its full 0.3 from the first frame also requires that it starts without a
    // fade-in.
    for (int64_t f = stealAt; f < stealAt + 400; ++f) EXPECT_LE(stolen(f + 1), stolen(f) + 1e-6f);
    EXPECT_GT(stolen(stealAt + 96), 0.001f * kG);   // still sounding after 2 ms
    EXPECT_NEAR(stolen(stealAt + 240), 0.0f, 1e-6);  // silent after 5 ms
}

TEST_F(EngineTest, StopAllStopsPlayingAndCancelsScheduled) {
    engine();
    SampleId s = dc(0.5f, 48000);
    int ended = 0;
    VoiceId now = eng->play(s, Opt().onComplete([&] { ++ended; }));
    VoiceId later = eng->play(s, Opt().channel(5).dueMs(500).onComplete([&] { ++ended; }));
    eng->renderUntilMs(100);
    EXPECT_TRUE(eng->isPlaying(later));  // scheduled counts as playing
    eng->stopAll();
    eng->renderUntilMs(1000);
    eng->pump();
    EXPECT_FALSE(eng->isPlaying(now));
    EXPECT_FALSE(eng->isPlaying(later));
    // Both callbacks run, also the one whose voice was cancelled before it ever started; the log
    // of starts holds just the first voice.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(eng->starts().size(), 1u);
    // The stop came at 100 ms, which is frame 4800. The 240 frames on top allow 5 ms for a
    // fade-out, and everything after must be exact silence.
    EXPECT_EQ(firstSound(4800 + 240), -1);
}

TEST_F(EngineTest, StopChannelStopsOnlyThatChannel) {
    engine();
    SampleId s = dc(0.25f, 48000);
    VoiceId a = eng->play(s, Opt().channel(2));
    VoiceId b = eng->play(s, Opt().channel(3));
    eng->renderFrames(100);
    eng->stopChannel(2);
    eng->renderFrames(1000);
    EXPECT_FALSE(eng->isPlaying(a));
    EXPECT_TRUE(eng->isPlaying(b));
    // The last of the 1100 rendered frames. Channel 3 alone gives 0.25; with channel 2 still
    // sounding it would be 0.5.
    EXPECT_FLOAT_EQ(left(1099), 0.25f * kG);
}

TEST_F(EngineTest, ChannelVolumeScalesAfterARamp) {
    engine();
    SampleId s = dc(0.5f, 48000);
    eng->setChannelVolume(2, 0.25f);
    eng->play(s, Opt().channel(2));
    eng->play(s, Opt().channel(3).gain(0.5f));
    eng->renderFrames(2048);
    // 0.5 * 0.25 from channel 2 + 0.5 * 0.5 from channel 3, once the ramp of one buffer is over.
    EXPECT_FLOAT_EQ(left(1000), (0.125f + 0.25f) * kG);
    EXPECT_GT(left(0), left(255));  // ramped, not stepped
    // Channel 0 addresses all channels at once. Real channels count from 1.
    eng->setChannelVolume(0, 0.0f);  // every channel
    eng->renderFrames(1024);
    EXPECT_EQ(left(3000), 0.0f);
}

TEST_F(EngineTest, NamedChannelPlayReplacesWhatItPlayed) {
    engine();
    SampleId a = dc(0.5f, 48000), b = dc(0.125f, 48000);
    int endedA = 0;
    VoiceId va = eng->play(a, Opt().channel(7).onComplete([&] { ++endedA; }));
    eng->renderFrames(500);
    VoiceId vb = eng->play(b, Opt().channel(7));
    eng->renderFrames(1000);
    eng->pump();
    EXPECT_EQ(endedA, 1);
    EXPECT_FALSE(eng->isPlaying(va));
    EXPECT_TRUE(eng->isPlaying(vb));
    // 900 frames after the replacement, so any fade of the old sound is over and the new one
    // stands alone.
    EXPECT_FLOAT_EQ(left(1400), 0.125f * kG);
}

TEST_F(EngineTest, ReleaseStopsItsVoicesAndForgetsTheSample) {
    engine();
    SampleId s = dc(0.5f, 48000), other = dc(0.25f, 48000);
    int ended = 0;
    VoiceId v = eng->play(s, Opt().onComplete([&] { ++ended; }));
    VoiceId w = eng->play(other);
    eng->play(s, Opt().dueMs(900));
    eng->renderFrames(500);
    eng->release(s);
    // 950 ms is 45600 frames: later than the cancelled start at 900 ms, but short of the 48000
    // frames of the other sample, which must still be playing.
    eng->renderUntilMs(950);  // past the scheduled start, before the other sample ends
    eng->pump();
    EXPECT_FALSE(eng->isPlaying(v));
    EXPECT_TRUE(eng->isPlaying(w));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(eng->play(s), 0);
    // Just 100 frames after the release the sample must be gone from the mix, which is quicker
    // than the 240 frames allowed for the fade of a stolen voice.
    EXPECT_FLOAT_EQ(left(600), 0.25f * kG);
    EXPECT_EQ(eng->starts().size(), 2u);  // the scheduled play of the released sample never started
    eng->release(s);                       // twice is harmless
}

TEST_F(EngineTest, CompletionRunsFromPumpOnceTheVoiceEnded) {
    engine();
    SampleId s = dc(0.5f, 480);
    int called = 0;
    VoiceId v = eng->play(s, Opt().onComplete([&] { ++called; }));
    eng->renderFrames(400);
    eng->pump();
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(eng->isPlaying(v));
    eng->renderFrames(200);
    EXPECT_EQ(called, 0);  // only pump() runs callbacks
    // isPlaying() turns false as soon as the rendering passes the end of the sample, without
    // waiting for pump(). The second pump() below checks that a callback does not run twice.
    EXPECT_FALSE(eng->isPlaying(v));
    eng->pump();
    eng->pump();
    EXPECT_EQ(called, 1);
}

TEST_F(EngineTest, CompletionMayPlayTheNextSound) {
    engine();
    SampleId s = dc(0.5f, 100);
    VoiceId second = 0;
    // The callback calls back into the engine from inside pump(), so pump() has to tolerate a new
    // voice being added while it delivers completions.
    eng->play(s, Opt().onComplete([&] { second = eng->play(s); }));
    eng->renderFrames(256);
    eng->pump();
    ASSERT_NE(second, 0);
    eng->renderFrames(256);
    EXPECT_EQ(eng->starts().size(), 2u);
    // The first sound ended at frame 100, but its callback waited for pump() after 256 frames, so
    // the next sound starts there.
    EXPECT_EQ(eng->starts()[1].frame, 256);
}

// Frequency of a steady tone from its positive-going zero crossings, interpolated between
// samples, over frames [from, to).
double toneHz(const std::vector<float>& out, int64_t from, int64_t to, int stride) {
    double first = -1, last = -1;
    // Starts at -1 because the first crossing only opens the measurement: n crossings enclose n -
    // 1 cycles. With fewer than two crossings the result is 0.
    int cycles = -1;
    for (int64_t f = from + 1; f < to; ++f) {
        const float a = out[static_cast<size_t>((f - 1) * stride)], b = out[static_cast<size_t>(f * stride)];
        if (a < 0 && b >= 0) {
            // Places the crossing on the straight line between two samples. With a = -0.2 and b =
            // 0.6 it lies 0.2 / 0.8 = 0.25 of a frame after the first.
            const double at = static_cast<double>(f - 1) + a / (a - b);
            if (first < 0) first = at;
            last = at;
            ++cycles;
        }
    }
    return cycles > 0 ? cycles * 48000.0 / (last - first) : 0;
}

TEST_F(EngineTest, A441FileKeepsItsPitchAndLength) {
    engine();
    for (double hz : {110.0, 1000.0, 7040.0}) {
        SCOPED_TRACE(hz);
        std::vector<float> sine(44100);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100));
        std::string p = dir.file("sine" + std::to_string(static_cast<int>(hz)) + ".wav");
        ASSERT_TRUE(writeSound(p, sine, 1, 44100));
        SampleId s = eng->load(p);
        ASSERT_NE(s, 0);
        eng->clearOutput();
        const int64_t at = eng->framesRendered();
        VoiceId v = eng->play(s);
        // 44100 frames at 44.1 kHz become 48000 at 48 kHz. The voice must still play at 47990 and
        // be finished at 48010, so the length may be off by less than ten frames or so.
        eng->renderFrames(47990);
        EXPECT_TRUE(eng->isPlaying(v));
        eng->renderFrames(20);
        EXPECT_FALSE(eng->isPlaying(v));  // one second at 48 kHz
        eng->renderFrames(1000);

        const auto& out = eng->output();
        // toneHz() indexes the buffer, which clearOutput() made begin at this play, while left()
        // below needs absolute frames and so adds at. Skipping the first and last tenth of a
        // second keeps the edges of the sound out of the measurement.
        const double got = toneHz(out, 4800, 43200, 2);  // 0.1 .. 0.9 s
        // There are 1200 cents to an octave. A hundredth of a cent is a ratio of about 1.0000058,
        // or 0.0058 Hz at 1000 Hz.
        EXPECT_NEAR(1200 * std::log2(got / hz), 0.0, 0.01) << got << " Hz";  // within a hundredth of a cent
        double sq = 0;
        for (int64_t f = 4800; f < 43200; ++f) sq += left(at + f) * left(at + f);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, before the mix gain.
        // The divisor 38400 is the number of frames summed.
        EXPECT_NEAR(std::sqrt(sq / 38400), kG * 0.5 / std::sqrt(2.0), 0.002);  // the level is kept
        EXPECT_FLOAT_EQ(left(at + 20000), right(at + 20000));  // mono plays centred
    }
}

TEST_F(EngineTest, AFileIsDecodedOnceAndReadAgainWhenItChanges) {
    silentEngine();
    std::string p = dir.file("note.wav");
    ASSERT_TRUE(writeSound(p, std::vector<float>(44100 * 3, 0.25f), 1, 44100));
    SampleId first = eng->load(p);
    ASSERT_NE(first, 0);
    waitReady(first);
    eng->release(first);  // the scene goes; the decoded sound stays with the engine
    SampleId again = eng->load(p);
    ASSERT_NE(again, 0);
    // Each load gives a fresh id even when the decoded sound is reused, so an id that was released
    // does not come back to life.
    EXPECT_NE(again, first);
    EXPECT_TRUE(eng->sampleReady(again)) << "a second visit finds its samples ready at once";

    // A file replaced by another recording is read again.
    ASSERT_TRUE(writeSound(p, std::vector<float>(48000 * 2, -0.5f), 1, 48000));
    // Moves the file time clearly forward, as two writes in quick succession may get the same time
    // on a file system with coarse timestamps.
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(2));
    SampleId changed = eng->load(p);
    waitReady(changed);
    int done = 0;
    eng->play(changed, Opt().onComplete([&] { ++done; }));
    // 1900 ms falls short of the new two seconds, and 2100 ms is past them. Had the old
    // three-second sound been reused, the callback would not have run by then.
    clock.advance(1900);
    eng->pump();
    EXPECT_EQ(done, 0);  // two seconds long now, not three
    clock.advance(200);
    eng->pump();
    EXPECT_EQ(done, 1);
}

TEST_F(EngineTest, APlayBeforeItsSampleIsReadyStartsWhenItIsOrEndsWhenStopped) {
    silentEngine();
    std::vector<float> long44(44100 * 20, 0.1f);  // 20 s at 44.1 kHz: a while to convert
    std::string p = dir.file("long.wav");
    ASSERT_TRUE(writeSound(p, long44, 1, 44100));
    SampleId s = eng->load(p);
    ASSERT_NE(s, 0);
    int stopped = 0, played = 0;
    VoiceId a = eng->play(s, Opt().onComplete([&] { ++stopped; }));
    ASSERT_NE(a, 0);
    EXPECT_TRUE(eng->isPlaying(a));  // waiting for its sample counts as playing
    // Ends the play whether or not its sample has been decoded by now, so the test does not depend
    // on the speed of the workers. The callback is still owed and comes from pump().
    eng->stopAll();
    eng->pump();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(eng->isPlaying(a));

    VoiceId b = eng->play(s, Opt().onComplete([&] { ++played; }));
    waitReady(s);
    eng->pump();  // handed to the mixer now, if it was waiting
    EXPECT_TRUE(eng->isPlaying(b));
    clock.advance(20100);
    eng->pump();
    EXPECT_EQ(played, 1);
    EXPECT_EQ(stopped, 1);
}

TEST_F(EngineTest, StereoKeepsItsSides) {
    engine();
    std::vector<float> st;
    for (int i = 0; i < 1000; ++i) {
        st.push_back(0.5f);
        st.push_back(-0.25f);
    }
    std::string p = dir.file("stereo.wav");
    ASSERT_TRUE(writeSound(p, st, 2, 48000));
    eng->play(eng->load(p));
    eng->renderFrames(1000);
    // The two sides differ in sign and size, so swapped sides or a mix-down to mono (0.125 on
    // both) would show.
    EXPECT_FLOAT_EQ(left(500), 0.5f * kG);
    EXPECT_FLOAT_EQ(right(500), -0.25f * kG);
}

TEST_F(EngineTest, CompressedFormatsDecode) {
    engine();
    std::vector<float> sine(22050);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100));
    struct Format {
        const char* name;
        int format;
    };
    const Format formats[] = {
        {"x.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"x.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"x.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(writeSound(dir.file(f.name), sine, 1, 44100, f.format));
        SampleId s = eng->load(dir.file(f.name));
        ASSERT_NE(s, 0);
        eng->clearOutput();
        VoiceId v = eng->play(s);
        // The half second of tone is 24000 frames at 48 kHz, so the voice must still be playing
        // after 20000.
        eng->renderFrames(20000);
        EXPECT_TRUE(eng->isPlaying(v));
        double peak = 0;
        for (float x : eng->output()) peak = std::max(peak, static_cast<double>(std::fabs(x)));
        // The wide tolerance is for the lossy formats, which do not give back the exact samples.
        EXPECT_NEAR(peak, 0.4 * kG, 0.05);
        eng->stopAll();
        // Lets the stopped voice fade out before the next format clears the output and measures
        // its own peak.
        eng->renderFrames(1000);
    }
}

TEST_F(EngineTest, MissingOrGarbageFilesGiveZero) {
    engine();
    std::string garbage = dir.file("garbage.wav");
    {
        std::ofstream out(garbage, std::ios::binary);
        // A fixed pattern, so each run tests the same bytes. It begins with 0 and 131 and so
        // carries no RIFF header.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 131) % 256));
    }
    std::string text = dir.file("notes.mp3");
    std::ofstream(text) << "this is not audio\n";
    std::string truncated = dir.file("short.wav");
    std::ofstream(truncated, std::ios::binary) << "RIFF\x24\x00\x00\x00WAVEfmt ";
    for (const std::string& p : {dir.file("missing.wav"), garbage, text, truncated, dir.file("")}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(eng->load(p), 0);
    }
    EXPECT_EQ(eng->play(0), 0);
    EXPECT_EQ(eng->play(12345), 0);
    // The engine has the default 32 channels, numbered from 1, so 33 is the first one out of
    // range.
    EXPECT_EQ(eng->play(dc(0.1f, 10), Opt().channel(33)), 0);  // no such channel
    eng->renderFrames(100);
    EXPECT_TRUE(eng->starts().empty());
}

TEST_F(EngineTest, NonFiniteSamplesAndGainsNeverReachTheOutput) {
    engine();
    std::vector<float> bad = {0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f};
    std::string p = dir.file("nan.wav");
    ASSERT_TRUE(writeSound(p, bad, 1, 48000));
    SampleId s = eng->load(p);
    ASSERT_NE(s, 0);
    eng->play(s);
    eng->play(dc(0.25f, 10), Opt().gain(std::numeric_limits<float>::quiet_NaN()));
    eng->play(dc(0.25f, 10), Opt().gain(std::numeric_limits<float>::infinity()));
    eng->play(dc(0.01f, 10), Opt().gain(100.0f));  // capped at 16
    eng->renderFrames(16);
    for (float x : eng->output()) {
        EXPECT_TRUE(std::isfinite(x));
        // One NaN or infinity in any voice would spoil the whole sum, so checking the mix covers
        // all four voices.
        EXPECT_LE(std::fabs(x), 1.0f);
    }
    // Frame 0 has 0.5 from the first sample and 0.01 * 16 = 0.16 from the capped gain; the two
    // voices with non-finite gains add nothing.
    EXPECT_FLOAT_EQ(left(0), (0.5f + 0.16f) * kG);
    EXPECT_FLOAT_EQ(left(1), 0.16f * kG);  // the NaN became silence, the non-finite gains too
}

TEST_F(EngineTest, ExportWritesTheRenderedAudio) {
    engine();
    eng->play(dc(0.5f, 2400));
    eng->renderFrames(4800);
    std::string p = dir.file("out.wav");
    ASSERT_TRUE(eng->writeWav(p));
    // Zeroed because libsndfile requires the format field to be 0 when opening a file for reading,
    // except for raw data.
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 4800);
    std::vector<float> back(9600);
    EXPECT_EQ(sf_readf_float(f, back.data(), 4800), 4800);
    sf_close(f);
    EXPECT_NEAR(back[2 * 100], 0.5f * kG, 1e-4);
    EXPECT_NEAR(back[2 * 100 + 1], 0.5f * kG, 1e-4);
    // The sound lasts 2400 of the 4800 frames: frame 100 above lies inside it, and frame 3000 in
    // the silence that must be exported as well.
    EXPECT_EQ(back[2 * 3000], 0.0f);
    // A missing folder is not created; the export reports failure.
    EXPECT_FALSE(eng->writeWav(dir.file("no/such/folder/out.wav")));
}

TEST_F(EngineTest, NoDeviceRunsSilentlyAndStillCompletes) {
    silentEngine();
    EXPECT_FALSE(eng->hasDevice());
    SampleId s = dc(0.5f, 4800);  // 100 ms
    int done = 0;
    VoiceId v = eng->play(s, Opt().onComplete([&] { ++done; }));
    // A due time is a point on the engine's clock, not a delay, so the current time is added.
    VoiceId later = eng->play(s, Opt().dueMs(clock.nowMs() + 200).onComplete([&] { ++done; }));
    ASSERT_NE(v, 0);
    clock.advance(50);
    eng->pump();
    EXPECT_TRUE(eng->isPlaying(v));
    // Now 110 ms in: the first 100 ms sound is over, while the second, due at 200 ms, still counts
    // as playing. The next step reaches 510 ms, well past its end.
    clock.advance(60);
    eng->pump();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(eng->isPlaying(later));
    clock.advance(400);
    eng->pump();
    EXPECT_EQ(done, 2);
}

}  // namespace
