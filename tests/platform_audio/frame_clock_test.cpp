// The mapping from the millisecond clock to the device's frames, on its own and inside the
// engine, through callbacks that come late and devices that take several buffers at once.
#include "platform/audio/frame_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/device.h"
#include "platform/audio/audio_engine.h"

namespace {

using hm::audio::FrameClock;

constexpr int kBuffer = 256;

// How late a device thread wakes up after its hardware asked, in ms.
struct Jitter {
    const char* name;
    double uniformMs;    // plus 0..this
    double hiccupMs;     // and, once in a hundred wakes, up to this more
};
constexpr Jitter kSteady{"steady", 0.05, 0.5};
constexpr Jitter kJittery{"jittery", 0.5, 3.0};

class Lateness {
public:
    Lateness(const Jitter& j, unsigned seed) : j_(j), rng_(seed) {}
    double next() {
        double late = u_(rng_) * j_.uniformMs;
        if (u_(rng_) < 0.01) late += u_(rng_) * j_.hiccupMs;
        return late;
    }

private:
    Jitter j_;
    std::mt19937 rng_;
    std::uniform_real_distribution<double> u_{0.0, 1.0};
};

// A device whose crystal runs 80 ppm fast: frame f is asked for, on time, at t0 + f / rate.
constexpr double kRate = 48.0 * (1 + 80e-6);  // frames per ms
constexpr double kT0 = 1000.0;

TEST(FrameClock, FollowsTheDeviceToAFrameThroughLateAndBurstyPulls) {
    for (int pull : {1, 2, 4})
        for (const Jitter& j : {kSteady, kJittery}) {
            SCOPED_TRACE(std::to_string(pull) + " buffers a pull, " + j.name);
            FrameClock clock(48.0, 30.0);
            Lateness late(j, 11);
            double worst = 0;
            const int64_t pullFrames = int64_t{pull} * kBuffer;
            for (int64_t f = 0; f < 60000 * kRate; f += pullFrames) {
                const double asked = kT0 + static_cast<double>(f) / kRate;
                const double now = asked + late.next();
                clock.observe(f, now);
                if (asked < kT0 + 10000) continue;  // settling, while the app starts up
                // Where a play due 50 ms from now lands.
                const double target = now + 50;
                worst = std::max(worst, std::fabs(clock.frameAt(target) - (target - kT0) * kRate));
            }
            EXPECT_LE(worst, 1.0);
            EXPECT_NEAR(clock.framesPerMs(), kRate, 48 * 2e-6);
        }
}

TEST(FrameClock, IgnoresOneLateWakeAndStartsAfreshWhenTheDeviceLosesAudio) {
    FrameClock clock(48.0, 30.0);
    Lateness late(kSteady, 5);
    auto error = [&](int64_t f, double lostMs) {
        return std::fabs(clock.frameAt(kT0 + lostMs + f / kRate) - static_cast<double>(f));
    };
    int64_t f = 0;
    for (; f < 10000 * kRate; f += kBuffer) clock.observe(f, kT0 + f / kRate + late.next());
    clock.observe(f, kT0 + f / kRate + 40);  // one wake 40 ms late, then on time again
    f += kBuffer;
    EXPECT_LE(error(f, 0), 1.0);
    // The device drops 100 ms: from now on every frame is asked for 100 ms later.
    int pullsOff = 0;
    for (int k = 0; k < 200; ++k, f += kBuffer) {
        clock.observe(f, kT0 + 100 + f / kRate + late.next());
        if (error(f + kBuffer, 100) > 1.0) ++pullsOff;
    }
    EXPECT_LE(pullsOff, 8);  // a few pulls to be sure it is a jump, then a fresh start
    EXPECT_LE(error(f, 100), 1.0);
}

// A device that runs at another rate than the one it was opened with is believed while its
// frames last at most a fifth longer or shorter than the nominal ones; a measured rate beyond
// that is a bad measurement, and the nominal rate stays.
TEST(FrameClock, BelievesAMeasuredRateOnlyNearTheNominalOne) {
    struct Case {
        double factor;  // the device's frames per ms, against the nominal 48
        bool believed;
    };
    const Case cases[] = {
        {44.1 / 48, true}, {0.85, true}, {1.24, true},  // frames 18% longer, 19% shorter
        {0.82, false}, {1.27, false},                   // 22% longer, 21% shorter
        {0.5, false}, {2.0, false},                     // a device that counts samples, not frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        FrameClock clock(48.0, 30.0);
        Lateness late(kSteady, 3);
        const double rate = 48.0 * c.factor;
        for (int64_t f = 0; f < 20000 * rate; f += kBuffer) clock.observe(f, kT0 + static_cast<double>(f) / rate + late.next());
        EXPECT_NEAR(clock.framesPerMs(), c.believed ? rate : 48.0, 48 * 1e-4);
    }
}

// ---- inside the engine ----------------------------------------------------------------------

class FakeClock : public hm::Clock {
public:
    double nowMs() const override { return ms; }
    double ms = 0;
};

struct ScheduleResult {
    double lookaheadMs = 0;
    double worstFrames = 0;  // heard against due + lookahead, outside the settling
    int64_t lateStarts = 0;
    size_t judged = 0;
};

// 20 s: the device wakes up late now and then and takes `pull` buffers each time; the UI runs
// 60 frames a second up to 8 ms late and hands over a click due every 125 ms in the first
// frame after it is due.
ScheduleResult schedule(int pull, double frameLatenessMs) {
    FakeClock clock;
    hm::testing::ManualDevice device;
    hm::AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.logStarts = true;
    cfg.frameLatenessMs = frameLatenessMs;
    hm::AudioEngine eng(cfg);
    EXPECT_TRUE(eng.hasDevice());

    hm::testing::TempDir dir("clock" + std::to_string(pull));
    const std::string p = dir.file("tick.wav");
    EXPECT_TRUE(hm::testing::writeSound(p, std::vector<float>(240, 0.5f), 1, 48000));
    const hm::SampleId tick = eng.load(p);
    for (int i = 0; i < 5000 && !eng.sampleReady(tick); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(eng.sampleReady(tick));

    Lateness wake(kJittery, 3);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> uiLate(0, 8);
    const int64_t pullFrames = int64_t{pull} * kBuffer;
    // The device asks for frame f at kT0 + (f - latency) / rate on time; it is heard at
    // kT0 + f / rate.
    int64_t nextFrame = 0;
    double nextWake = kT0 - kBuffer / kRate + wake.next();
    int uiFrame = 1;
    double nextUi = kT0 + 1000.0 / 60 + uiLate(rng);
    double nextDue = kT0 + 500;
    std::vector<double> dues;
    while (nextUi < kT0 + 20000) {
        if (nextWake <= nextUi) {
            clock.ms = nextWake;
            device.pull(pull);
            nextFrame += pullFrames;
            nextWake = kT0 + static_cast<double>(nextFrame - kBuffer) / kRate + wake.next();
        } else {
            clock.ms = nextUi;
            while (nextDue <= clock.ms) {
                hm::PlayOptions o;
                o.dueMs = nextDue;
                eng.play(tick, o);
                dues.push_back(nextDue);
                nextDue += 125;
            }
            eng.pump();
            ++uiFrame;
            nextUi = kT0 + uiFrame * 1000.0 / 60 + uiLate(rng);
        }
    }
    eng.pump();
    ScheduleResult r;
    r.lookaheadMs = eng.lookaheadMs();
    EXPECT_TRUE(eng.lookaheadSettled());
    r.lateStarts = eng.lateStarts();
    const auto& starts = eng.starts();
    EXPECT_EQ(starts.size(), dues.size());
    for (size_t i = 0; i < std::min(starts.size(), dues.size()); ++i) {
        if (dues[i] < kT0 + 5000) continue;
        // Handed to the device a lookahead after its due time, heard a buffer (its latency)
        // after that.
        const double heard = kT0 + static_cast<double>(starts[i].frame) / kRate;
        r.worstFrames =
            std::max(r.worstFrames, std::fabs(heard - (dues[i] + r.lookaheadMs + kBuffer / kRate)) * kRate);
        ++r.judged;
    }
    return r;
}

TEST(DeviceEngine, ScheduledPlaysAreHeardAtTheirDueTimePlusTheLookahead) {
    for (int pull : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(pull) + " buffers a pull");
        ScheduleResult r = schedule(pull, 25.0);
        EXPECT_GT(r.judged, 100u);
        EXPECT_LE(r.worstFrames, 1.0);
        EXPECT_EQ(r.lateStarts, 0);
        // 25 ms of frame lateness, one whole pull and 1 ms of margin: nothing more.
        EXPECT_NEAR(r.lookaheadMs, 25.0 + pull * kBuffer / 48.0 + 1.0, 1e-9);
    }
}

TEST(DeviceEngine, TheDefaultLookaheadIsOneFrameOnePullAndAMillisecond) {
    hm::testing::ManualDevice device;
    FakeClock clock;
    hm::AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    hm::AudioEngine eng(cfg);
    for (int i = 0; i < 64; ++i) {
        clock.ms += kBuffer / kRate;
        device.pull(1);
    }
    ASSERT_TRUE(eng.lookaheadSettled());
    EXPECT_NEAR(eng.lookaheadMs(), 1000.0 / 60 + kBuffer / 48.0 + 1.0, 1e-9);  // 23 ms
}

TEST(DeviceEngine, TooShortALookaheadMakesSoundsLateAndIsCaught) {
    // Allowing only 2 ms of frame lateness where the UI runs 16.7 ms frames up to 8 ms late.
    ScheduleResult r = schedule(2, 2.0);
    EXPECT_GT(r.lateStarts, 0);
    EXPECT_GT(r.worstFrames, 1.0);
}

}  // namespace
