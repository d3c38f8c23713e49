// The engine on the system's output through SDL (the dummy driver in the suite).
#include "platform/sdl/sdl_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../platform_audio/audio_test_util.h"
#include "core/clock.h"
#include "core/log.h"
#include "platform/audio/audio_engine.h"
#include "text/translations.h"

namespace hm {
namespace {

// Two tests run an AudioEngine on an SdlDevice in real time: one plays a short sound to its end,
// the other asks for a device name that does not exist and expects silence and a message to the
// player. Both give the engine a steady clock in milliseconds. Clock and device are declared
// before the engine, which gets pointers to them, so it is destroyed first.
struct Steady : Clock {
    double nowMs() const override {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

TEST(SdlDevice, TheEnginePlaysThroughItsCallback) {
    // The last argument 0 keeps a driver already set in the environment; the dummy one is only the
    // fallback.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Steady clock;
    audio::SdlDevice device;
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    AudioEngine eng(cfg);
    ASSERT_TRUE(eng.hasDevice());
    testing::TempDir dir("sdl_device");
    ASSERT_TRUE(testing::writeSound(dir.file("dc.wav"), std::vector<float>(2400, 0.5f), 1, 48000));  // 50 ms
    const SampleId s = eng.load(dir.file("dc.wav"));
    ASSERT_NE(s, 0);
    // The sample becomes ready some time after load returns, so this polls for at least 2 s before
    // the assertion gives up.
    for (int i = 0; i < 2000 && !eng.sampleReady(s); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(eng.sampleReady(s));
    bool done = false;
    PlayOptions o;
    o.onComplete = [&] { done = true; };
    const VoiceId v = eng.play(s, o);
    ASSERT_NE(v, 0);
    // The loop waits up to about 3 s for a 50 ms sound, pumping the engine each round.
    for (int i = 0; i < 300 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        eng.pump();
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(eng.isPlaying(v));
    // The callback has published its clock mapping: now maps to about the frames mixed so far.
    EXPECT_GT(eng.frameForDueMs(clock.nowMs()), 0);
}

TEST(SdlDevice, AnOutputThatCannotBeOpenedLeavesTheEngineSilentAndThePlayerTold) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setPlayerTexts(textsIn("en"));
    // Drops messages left by earlier tests, since the last check compares the whole list.
    takePlayerMessages();
    Steady clock;
    audio::SdlDevice device;
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.deviceName = "no such audio device";
    AudioEngine eng(cfg);
    EXPECT_FALSE(eng.hasDevice());
    EXPECT_EQ(eng.outputLatencyMs(), 0);
    EXPECT_EQ(takePlayerMessages(), std::vector<std::string>{"No sound device was found: Harmolin runs silently."});
}

}  // namespace
}  // namespace hm
