#pragma once
// The master limiter at the end of the mix. Below its threshold, with no reduction still being
// released, every sample passes bit for bit. A frame above it lowers the gain at once (there is
// no lookahead: it would delay every touch), the gain is held for a moment and then released
// slowly, so that a run of loud chords is turned down steadily instead of pumping. No output
// sample ever exceeds the threshold, so full scale is never reached.
#include <cstdint>

namespace hm::audio {

struct LimiterConfig {
    float threshold = 0.891f;     // -1 dBFS
    double holdMs = 50.0;
    double releaseDbPerSecond = 8.0;
    int rate = 48000;
};

class Limiter {
public:
    explicit Limiter(const LimiterConfig& cfg = {});

    // Limits the planar block (l and r may be the same buffer) and writes it interleaved.
    void process(const float* l, const float* r, float* out, int n);

    float gain() const { return gain_; }
    float threshold() const { return threshold_; }
    // Frames written with a gain below 1, since the start.
    int64_t limitedFrames() const { return limited_; }

private:
    float threshold_;
    float release_;  // gain factor per frame while recovering
    int holdFrames_;
    float gain_ = 1.0f;
    int hold_ = 0;
    int64_t limited_ = 0;
};

}  // namespace hm::audio
