// The master limiter on its own: exact below its threshold, never above it, and a gain that
// comes back slowly and steadily.
#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using hm::audio::Limiter;
using hm::audio::LimiterConfig;

namespace {

std::vector<float> sine(int frames, double amplitude, double hz = 440) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / 48000));
    return x;
}

// Runs planar blocks of 256 frames through the limiter; returns interleaved output.
std::vector<float> run(Limiter& lim, const std::vector<float>& l, const std::vector<float>& r) {
    std::vector<float> out(2 * l.size());
    for (size_t at = 0; at < l.size(); at += 256) {
        const int n = static_cast<int>(std::min<size_t>(256, l.size() - at));
        lim.process(l.data() + at, r.data() + at, out.data() + 2 * at, n);
    }
    return out;
}

TEST(Limiter, BelowItsThresholdEverySamplePassesBitForBit) {
    Limiter lim;
    const auto l = sine(48000, 0.89), r = sine(48000, -0.5, 97);
    const auto out = run(lim, l, r);
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(out[2 * i], l[i]) << i;
        ASSERT_EQ(out[2 * i + 1], r[i]) << i;
    }
    EXPECT_EQ(lim.limitedFrames(), 0);
    EXPECT_EQ(lim.gain(), 1.0f);
}

TEST(Limiter, NothingGetsAboveTheThresholdAndBothSidesFollowOneGain) {
    struct Case {
        double amplitude;
        const char* what;
    };
    const Case cases[] = {{1.2, "a little over"}, {4.0, "far over"}, {50.0, "absurdly over"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limiter lim;
        const auto l = sine(9600, c.amplitude), r = sine(9600, c.amplitude / 2);
        const auto out = run(lim, l, r);
        float peak = 0;
        for (float x : out) peak = std::max(peak, std::fabs(x));
        EXPECT_LE(peak, lim.threshold());
        EXPECT_GT(peak, lim.threshold() * 0.99f);  // turned down to the threshold, not far below
        // Linked: right stays half of left wherever left is clearly sounding.
        for (size_t i = 0; i < l.size(); ++i)
            if (std::fabs(out[2 * i]) > 0.05f) {
                ASSERT_NEAR(out[2 * i + 1] / out[2 * i], 0.5f, 1e-4) << i;
            }
    }
}

TEST(Limiter, TheGainHoldsThenComesBackSteadilyToExactlyOne) {
    LimiterConfig cfg;
    Limiter lim(cfg);
    // 100 ms at twice the threshold, then a quiet tone.
    std::vector<float> l = sine(4800, 2 * cfg.threshold), quiet = sine(96000, 0.1);
    l.insert(l.end(), quiet.begin(), quiet.end());
    std::vector<float> gains;
    std::vector<float> out(2 * 256);
    for (size_t at = 0; at < l.size(); at += 256) {
        const int n = static_cast<int>(std::min<size_t>(256, l.size() - at));
        lim.process(l.data() + at, l.data() + at, out.data(), n);
        gains.push_back(lim.gain());
    }
    const size_t loudBlocks = 4800 / 256;
    EXPECT_NEAR(gains[loudBlocks - 1], 0.5f, 0.01f);
    // Held for 50 ms after the last loud frame, then rising, never falling, never jumping.
    const size_t holdBlocks = 2400 / 256;
    EXPECT_NEAR(gains[loudBlocks + holdBlocks - 2], gains[loudBlocks - 1], 1e-6);
    const float perBlock = std::pow(10.0f, static_cast<float>(cfg.releaseDbPerSecond) / 20 * 256 / 48000);
    for (size_t b = loudBlocks + 1; b < gains.size(); ++b) {
        EXPECT_GE(gains[b], gains[b - 1]) << b;
        EXPECT_LE(gains[b], gains[b - 1] * perBlock * 1.0001f) << b;
    }
    // 6 dB back at 8 dB a second: under a second, then transparent again, bit for bit.
    EXPECT_EQ(gains.back(), 1.0f);
    const int64_t limited = lim.limitedFrames();
    EXPECT_GT(limited, 4800 + 2400);
    EXPECT_LT(limited, 4800 + 2400 + 48000);
    const auto tail = sine(256, 0.3);
    lim.process(tail.data(), tail.data(), out.data(), 256);
    for (size_t i = 0; i < tail.size(); ++i) ASSERT_EQ(out[2 * i], tail[i]);
}

}  // namespace
