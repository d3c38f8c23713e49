// The transport through the real offline audio engine: every click starts on its due frame.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/audio/audio_engine.h"
#include "core/clock.h"
#include "core/folders.h"
#include "sequencer/transport.h"

namespace hm {
namespace {

TEST(TransportAudio, ClickOfBeatKStartsExactlyOnItsDueFrameThroughJitteredFrames) {
    AudioEngine::Config cfg;
    cfg.offline = true;
    AudioEngine engine(cfg);
    VirtualClock clock;
    AppState app;
    app.beat = DrumGrid(16, DrumStep{});
    Transport t(app, clock, &engine, nullptr);
    ASSERT_EQ(t.loadClick(Folders{HARMOLIN_RESOURCES, "/tmp"}), "");
    t.setClick(true, false);
    clock.set(100);
    t.onStartPlay(kSourceBeatBox);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(0, 7);  // a frame up to 7 ms late
    for (int f = 1; f <= 240; ++f) {
        clock.set(100 + f * (1000.0 / 60) + jitter(rng));
        t.tick(clock.nowMs());
        // The tick comes before the render to the same time, so a click handed over in this frame
        // is known before the engine renders on.
        engine.renderUntilMs(clock.nowMs());
    }
    std::vector<AudioEngine::Start> clicks;
    for (const auto& s : engine.starts())
        if (s.channel == kDownbeatChannel || s.channel == kBeatChannel) clicks.push_back(s);
    // At 31.25 ms a tick, beats fall 500 ms apart from 131.25 ms on, so about 4 s of frames hold
    // eight; seven already reach the second bar's downbeat.
    ASSERT_GE(clicks.size(), 7u);
    for (size_t k = 0; k < clicks.size(); ++k) {
        // The first tick is due one tick after the start at 100 ms, hence the + 1: beat 1 is tick
        // 16, due at 100 + 31.25 x 17 = 631.25 ms. The engine sounds it kLookaheadMs later.
        const double dueMs = 100 + app.tempoMS * (16.0 * static_cast<double>(k) + 1);
        const int64_t dueFrame = std::llround((dueMs + AudioEngine::kLookaheadMs) * AudioEngine::kSampleRate / 1000.0);
        EXPECT_EQ(clicks[k].frame, dueFrame) << "beat " << k;
        EXPECT_EQ(clicks[k].channel, k % 4 == 0 ? kDownbeatChannel : kBeatChannel) << "beat " << k;
    }
}

}  // namespace
}  // namespace hm
