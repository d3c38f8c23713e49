// The audio-side rules: the mixing code never allocates, mixes what the mixer before it mixed,
// and the rings keep order across threads.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/spsc_queue.h"
#include "platform/audio/audio_engine.h"

// The replacement pair below is malloc/free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Gate for the counter below. The replaced operators serve the whole program, so an allocation on
// any thread counts while this is set. The tests switch it on only around the calls they measure.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// A request for zero bytes becomes one byte, because malloc(0) may return null and that would be
// taken for running out of memory. The default array form calls this one, so new[] is counted too;
// direct malloc calls and over-aligned new are not.
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form needs replacing as well, so that whichever one the compiler picks hands malloc's
// memory back to free.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace hm::audio;

namespace {

// Takes interleaved floats, so the frame count is the size over the channels: 600 floats in stereo
// are 300 frames.
SampleData sampleOf(hm::SampleId id, int channels, const std::vector<float>& interleaved) {
    const int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
    return SampleData::view(id, Pcm::fromInterleaved(interleaved.data(), frames, channels));
}

SampleData constantSample(hm::SampleId id, int channels, int64_t frames, float v) {
    return sampleOf(id, channels, std::vector<float>(static_cast<size_t>(frames * channels), v));
}

// The command carries only a pointer, so the sample has to outlive its use by the mixer. A start
// of -1 means the first frame of the block that picks the command up; other values count frames
// from the mixer's beginning. The gain travels in the value field.
Command play(const SampleData* s, hm::VoiceId voice, int channel = 0, int64_t at = -1, float gain = 1.0f) {
    Command c;
    c.type = Command::Play;
    c.sample = s;
    c.voice = voice;
    c.channel = channel;
    c.startFrame = at;
    c.value = gain;
    return c;
}

Command command(Command::Type type, int channel, float value) {
    Command c;
    c.type = type;
    c.channel = channel;
    c.value = value;
    return c;
}

TEST(Mixer, ProcessNeverAllocates) {
    MixerConfig cfg;
    cfg.channels = 8;
    Mixer m(cfg);
    SampleData mono = constantSample(1, 1, 5000, 0.1f), stereo = constantSample(2, 2, 300, 0.2f),
               loud = constantSample(3, 1, 600, 0.6f);
    std::vector<float> out(2 * 256);
    hm::VoiceId v = 1;

    // Mixer, samples and output buffer already exist here, so only sending, mixing and receiving
    // are counted.
    g_allocations = 0;
    g_counting = true;
    for (int block = 0; block < 200; ++block) {
        // Every kind of command, steals (more plays than channels), schedules and releases.
        for (int i = 0; i < 5; ++i) m.send(play(i % 2 ? &mono : &stereo, v++, 0, m.frame() + 100 * i));
        if (block % 5 == 0) m.send(play(&loud, v++));  // sometimes over the limiter's threshold
        m.send(play(&mono, v++, 2));
        Command c;
        c.type = block % 7 == 0 ? Command::StopAll : Command::Volume;
        c.channel = block % 9;
        c.value = 0.5f;
        m.send(c);
        if (block % 11 == 0) {
            c.type = Command::Release;
            c.sample = &stereo;
            m.send(c);
        }
        c.type = Command::Reserve;
        c.value = static_cast<float>(block % 3);
        m.send(c);
        m.process(out.data(), 256);
        // Emptying the events after each block keeps their queue from filling up, which the check
        // for lost events at the end relies on.
        Event e;
        while (m.receive(e)) {
        }
    }
    // Counting stops before the checks, as the test framework may allocate for itself.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m.lostEvents(), 0);
}

TEST(DeviceEngine, CallbacksNeverAllocate) {
    // The whole callback: telling pulls apart, the clock mapping, the lookahead's settling, the
    // mixer and the limiter, through single and bursty pulls with plays of every kind.
    struct Clock : hm::Clock {
        // Time moves only when the test moves it, so all buffers of one pull see the same moment,
        // as in a real burst.
        double nowMs() const override { return ms; }
        double ms = 0;
    } clock;
    hm::testing::ManualDevice device;
    hm::AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.channels = 16;
    hm::AudioEngine eng(cfg);
    hm::testing::TempDir dir("noalloc");
    ASSERT_TRUE(hm::testing::writeSound(dir.file("x.wav"), std::vector<float>(3000, 0.9f), 1, 48000));
    const hm::SampleId s = eng.load(dir.file("x.wav"));
    // Gives loading about two seconds at least. It must be over before counting starts, since
    // allocations on other threads would be counted too.
    for (int i = 0; i < 2000 && !eng.sampleReady(s); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(eng.sampleReady(s));
    long allocations = 0;
    for (int k = 0; k < 3000; ++k) {
        hm::PlayOptions o;
        // Every third round plays without a due time; the others are due 10 ms ahead.
        o.dueMs = k % 3 ? clock.ms + 10 : -1.0;
        o.channel = k % 7 == 0 ? 2 : 0;
        for (int v = 0; v < (k % 5) * 2; ++v) eng.play(s, o);  // more than the channels: steals
        if (k % 11 == 0) eng.stopChannel(2);
        eng.pump();
        const int pull = 1 + k % 3;
        // Reset for each pull, because play, stopChannel and pump run on the caller's side and may
        // allocate between pulls.
        g_allocations = 0;
        g_counting = true;
        device.pull(pull);
        g_counting = false;
        allocations += g_allocations.load();
        // A pull of three buffers is 768 frames, or 16 ms at 48 frames per ms. Every thirteenth
        // round adds 0.7 ms of lateness.
        clock.ms += pull * 256 / 48.0 + (k % 13 == 0 ? 0.7 : 0.0);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(eng.lookaheadSettled());
    // Proof that the run really went through stealing and limiting, not just around them.
    EXPECT_GT(eng.steals(), 0);
    EXPECT_GT(eng.limitedFrames(), 0);
}

TEST(Mixer, StartsAtTheSampleOffsetInsideTheBuffer) {
    Mixer m(MixerConfig{});
    SampleData s = constantSample(1, 1, 10, 0.5f);
    std::vector<float> out(2 * 256);
    // An empty block first moves the mixer to frame 256, so a mix-up between absolute frames and
    // offsets in the buffer would show.
    m.process(out.data(), 256);
    m.send(play(&s, 1, 0, 256 + 77));
    m.process(out.data(), 256);
    // Output is interleaved, so index 2 * 77 is the left side of frame 77. Ten frames sound, 77 to
    // 86, with silence right before and after.
    EXPECT_EQ(out[2 * 76], 0.0f);
    EXPECT_EQ(out[2 * 77], 0.5f);
    EXPECT_EQ(out[2 * 86], 0.5f);
    EXPECT_EQ(out[2 * 87], 0.0f);
    Event e;
    ASSERT_TRUE(m.receive(e));
    EXPECT_EQ(e.type, Event::Started);
    EXPECT_EQ(e.frame, 256 + 77);
    ASSERT_TRUE(m.receive(e));
    EXPECT_EQ(e.type, Event::Ended);
    // The end is reported as the first frame after the sound: 256 + 77 + 10.
    EXPECT_EQ(e.frame, 256 + 87);
}

TEST(Mixer, StagedPlaysStartTogetherAtThePublish) {
    // A chord staged across a callback: none of it may start before the publish, all of it
    // starts in the same frame after.
    Mixer m(MixerConfig{});
    SampleData s = constantSample(1, 1, 1000, 0.1f);
    std::vector<float> out(2 * 256);
    m.stage(play(&s, 1));
    m.stage(play(&s, 2));
    m.process(out.data(), 256);  // the callback runs in the middle of the chord
    EXPECT_EQ(out[0], 0.0f);
    Event e;
    EXPECT_FALSE(m.receive(e));
    m.stage(play(&s, 3));
    m.publish();
    m.process(out.data(), 256);
    // Three voices of 0.1 add up on the very first frame, so none of them came in later.
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    std::vector<int64_t> frames;
    while (m.receive(e))
        if (e.type == Event::Started) frames.push_back(e.frame);
    EXPECT_EQ(frames, (std::vector<int64_t>{256, 256, 256}));
}

TEST(Mixer, LoudMixIsLimitedBelowFullScale) {
    Mixer m(MixerConfig{});
    SampleData s = constantSample(1, 1, 100, 0.9f);
    // Four voices of 0.9 sum to 3.6, far over the threshold.
    for (int i = 0; i < 4; ++i) m.send(play(&s, i + 1));
    std::vector<float> out(2 * 64);
    m.process(out.data(), 64);
    EXPECT_FLOAT_EQ(out[10], MixerConfig{}.limiter.threshold);
    EXPECT_GT(m.limitedFrames(), 0);
}

// A fixed scenario of mono and stereo voices, named and free channels, scheduled starts,
// volume ramps, a stop, a replacement and a stop-all, against the output of the mixer as it
// was before its voice loops were rewritten (tests/data/audio/mixer_reference.f32, raw
// little-endian float, 6144 stereo frames). The levels stay under the limiter's threshold.
TEST(Mixer, MixesWhatThePreviousMixerMixedToWithinRounding) {
    // A decaying sine, f1 and f2 in radians per frame for left and right. With 3000 frames the
    // level falls to 1/e after 1200.
    auto wave = [](hm::SampleId id, int ch, int frames, double f1, double f2) {
        std::vector<float> x;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < ch; ++c) {
                const double t = i;
                x.push_back(static_cast<float>(0.5 * std::exp(-t / (frames * 0.4)) * std::sin(t * (c ? f2 : f1))));
            }
        return sampleOf(id, ch, x);
    };
    SampleData A = wave(1, 1, 3000, 0.031, 0), B = wave(2, 2, 2000, 0.017, 0.043), C = wave(3, 1, 500, 0.11, 0);
    MixerConfig cfg;
    cfg.channels = 16;
    Mixer m(cfg);
    std::vector<float> all, out(512);
    hm::VoiceId v = 1;
    for (int b = 0; b < 24; ++b) {
        // First frame of this block; starts written as F + n fall n frames into it.
        const int64_t F = b * 256;
        switch (b) {
            case 0: m.send(play(&A, v++, 0, -1, 0.3f)); m.send(play(&B, v++, 5, 100, 0.25f)); break;
            case 2: m.send(command(Command::Volume, 5, 0.5f)); m.send(play(&C, v++, 0, F + 37, 0.6f)); break;
            case 4: m.send(play(&A, v++, 7, F + 200, 0.2f)); break;
            case 6: m.send(command(Command::StopChannel, 5, 0)); break;
            case 8: m.send(play(&B, v++, 0, -1, 0.4f)); m.send(command(Command::Volume, 0, 0.8f)); break;
            // The voice started on channel 7 at frame 1224 would last until 4224, so this play at
            // 2560 replaces it while it still sounds.
            case 10: m.send(play(&A, v++, 7, -1, 0.5f)); break;
            // Offsets 0 to 244, so five overlapping starts fall into one block.
            case 12: for (int k = 0; k < 5; ++k) m.send(play(&C, v++, 0, F + k * 61, 0.15f)); break;
            case 16: m.send(command(Command::StopAll, 0, 0)); break;
            // Starts on the block's last frame, leaving a single frame to mix before the boundary.
            case 18: m.send(play(&B, v++, 0, F + 255, 0.3f)); break;
        }
        m.process(out.data(), 256);
        all.insert(all.end(), out.begin(), out.end());
        Event e;
        while (m.receive(e)) {
        }
    }
    std::ifstream in(std::string(HARMOLIN_TEST_DATA) + "/audio/mixer_reference.f32", std::ios::binary);
    std::vector<float> before(all.size());
    // Reads 6144 * 2 floats of 4 bytes, 49152 in all; a shorter file fails here instead of being
    // compared with zeros.
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(before.data()), static_cast<std::streamsize>(before.size() * 4)));
    double worst = 0, loudest = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(all[i] - before[i])));
        loudest = std::max(loudest, static_cast<double>(std::fabs(before[i])));
    }
    EXPECT_GT(loudest, 0.2);        // the scenario really sounds
    EXPECT_LT(worst, 1e-6) << "largest difference " << worst;
    // With the limiter idle, the comparison above measures the voice mixing alone.
    EXPECT_EQ(m.limitedFrames(), 0);
}

TEST(SpscQueue, KeepsOrderAcrossThreadsAndRefusesWhenFull) {
    SpscQueue<int> q(5);
    // Asked for 5, the queue makes room for 8, and all 8 slots can be used.
    EXPECT_EQ(q.capacity(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(q.push(i));
    EXPECT_FALSE(q.push(8));
    int x;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(q.pop(x));
        EXPECT_EQ(x, i);
    }
    EXPECT_FALSE(q.pop(x));

    // Staged items stay out of sight until published, and count against the capacity.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(q.stage(100 + i));
    EXPECT_FALSE(q.stage(108));
    EXPECT_FALSE(q.pop(x));
    // One publish makes all eight staged items visible, in the order they were staged.
    q.publish();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(q.pop(x));
        EXPECT_EQ(x, 100 + i);
    }

    constexpr int kCount = 200000;
    std::thread producer([&] {
        // The index advances only after a successful push, so a full queue makes the producer
        // retry the same number.
        for (int i = 0; i < kCount;)
            if (q.push(i)) ++i;
    });
    int expected = 0;
    // Remembered in a flag rather than asserted in the loop: leaving the test early would destroy
    // a thread not yet joined, which ends the program.
    bool ordered = true;
    while (expected < kCount) {
        if (q.pop(x)) {
            ordered = ordered && x == expected;
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(ordered);
}

}  // namespace
