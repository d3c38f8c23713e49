// The audio-side rules: the mixing code never allocates, the rings keep order across threads,
// and the clock mapping ignores callback jitter.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>

#include "platform/audio/frame_clock.h"
#include "platform/audio/spsc_queue.h"

// The replacement pair below is malloc/free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace hm::audio;

namespace {

SampleData constantSample(hm::SampleId id, int channels, int64_t frames, float v) {
    SampleData s;
    s.id = id;
    s.channels = channels;
    s.frames = frames;
    s.data.assign(static_cast<size_t>(frames * channels), v);
    return s;
}

Command play(const SampleData* s, hm::VoiceId voice, int channel = 0, int64_t at = -1) {
    Command c;
    c.type = Command::Play;
    c.sample = s;
    c.voice = voice;
    c.channel = channel;
    c.startFrame = at;
    return c;
}

TEST(Mixer, ProcessNeverAllocates) {
    MixerConfig cfg;
    cfg.channels = 8;
    Mixer m(cfg);
    SampleData mono = constantSample(1, 1, 5000, 0.1f), stereo = constantSample(2, 2, 300, 0.2f);
    std::vector<float> out(2 * 256);
    hm::VoiceId v = 1;

    g_allocations = 0;
    g_counting = true;
    for (int block = 0; block < 200; ++block) {
        // Every kind of command, steals (more plays than channels), schedules and releases.
        for (int i = 0; i < 5; ++i) m.send(play(i % 2 ? &mono : &stereo, v++, 0, m.frame() + 100 * i));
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
        Event e;
        while (m.receive(e)) {
        }
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m.lostEvents(), 0);
}

TEST(Mixer, StartsAtTheSampleOffsetInsideTheBuffer) {
    Mixer m(MixerConfig{});
    SampleData s = constantSample(1, 1, 10, 0.5f);
    std::vector<float> out(2 * 256);
    m.process(out.data(), 256);
    m.send(play(&s, 1, 0, 256 + 77));
    m.process(out.data(), 256);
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
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    std::vector<int64_t> frames;
    while (m.receive(e))
        if (e.type == Event::Started) frames.push_back(e.frame);
    EXPECT_EQ(frames, (std::vector<int64_t>{256, 256, 256}));
}

TEST(Mixer, LoudMixIsClampedNotWrapped) {
    Mixer m(MixerConfig{});
    SampleData s = constantSample(1, 1, 100, 0.9f);
    for (int i = 0; i < 4; ++i) m.send(play(&s, i + 1));
    std::vector<float> out(2 * 64);
    m.process(out.data(), 64);
    EXPECT_EQ(out[10], 1.0f);
}

TEST(SpscQueue, KeepsOrderAcrossThreadsAndRefusesWhenFull) {
    SpscQueue<int> q(5);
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
    q.publish();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(q.pop(x));
        EXPECT_EQ(x, 100 + i);
    }

    constexpr int kCount = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kCount;)
            if (q.push(i)) ++i;
    });
    int expected = 0;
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

TEST(FrameClock, SmoothsCallbackJitterAndFollowsJumps) {
    const double fpms = 48;
    FrameClockEstimator est(fpms, 4 * 256 + 480);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(0.0, 3.0);  // callbacks wake up to 3 ms late
    const double trueOffset = -48 * 1000.0;                   // frame 0 was at clock 1000 ms
    double worstRaw = 0, worst = 0;
    for (int k = 0; k < 2000; ++k) {
        int64_t frame = 256LL * k;
        double ideal = 1000.0 + static_cast<double>(frame) / fpms;
        double ms = ideal + jitter(rng);
        est.observe(frame, ms);
        if (k > 500) {
            // Compare against the mean lateness (1.5 ms), the constant a listener never hears.
            double err = std::fabs(est.frameAt(ideal + 1.5) - static_cast<double>(frame));
            worst = std::max(worst, err);
            worstRaw = std::max(worstRaw, std::fabs((static_cast<double>(frame) - ms * fpms) - (trueOffset - 1.5 * fpms)));
        }
    }
    EXPECT_GT(worstRaw, 48.0);  // the unsmoothed mapping would be off by more than 1 ms
    EXPECT_LT(worst, 12.0);     // the smoothed one stays within a quarter of a millisecond

    // The device loses 100 ms: a lasting jump is taken after a few buffers, not averaged in.
    for (int k = 2000; k < 2020; ++k) {
        int64_t frame = 256LL * k;
        est.observe(frame, 1100.0 + static_cast<double>(frame) / fpms);
    }
    EXPECT_NEAR(est.offset(), trueOffset - 100 * fpms, 1.0);
}

}  // namespace
