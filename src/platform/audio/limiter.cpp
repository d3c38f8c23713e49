#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace hm::audio {

namespace {
// A frame that comes within half a decibel of the threshold at the current gain is loud still.
constexpr float kStillLoud = 0.944f;
}  // namespace

Limiter::Limiter(const LimiterConfig& cfg)
    : threshold_(std::clamp(cfg.threshold, 0.01f, 0.999f)),
      release_(static_cast<float>(std::pow(10.0, std::max(cfg.releaseDbPerSecond, 0.1) / 20.0 / cfg.rate))),
      holdFrames_(static_cast<int>(std::lround(std::max(cfg.holdMs, 0.0) * cfg.rate / 1000.0))) {}

void Limiter::process(const float* l, const float* r, float* out, int n) {
    const float t = threshold_;
    int over = 0;
    for (int i = 0; i < n; ++i) over |= static_cast<int>(std::fabs(l[i]) > t) | static_cast<int>(std::fabs(r[i]) > t);
    if (!over && gain_ == 1.0f) {
        for (int i = 0; i < n; ++i) {
            out[2 * i] = l[i];
            out[2 * i + 1] = r[i];
        }
        return;
    }
    float g = gain_;
    int hold = hold_;
    for (int i = 0; i < n; ++i) {
        const float peak = std::max(std::fabs(l[i]), std::fabs(r[i]));
        const float need = peak > t ? t / peak : 1.0f;
        if (need < g) {
            g = need;
            hold = holdFrames_;
        } else if (peak * g > t * kStillLoud) {
            hold = holdFrames_;  // a steady loud passage keeps the gain where it is
        } else if (hold > 0) {
            --hold;
        } else if (g < 1.0f) {
            g = std::min({g * release_, need, 1.0f});
        }
        if (g < 1.0f) ++limited_;
        // The product can round a hair above t; the clamp keeps the promise exactly.
        out[2 * i] = std::clamp(l[i] * g, -t, t);
        out[2 * i + 1] = std::clamp(r[i] * g, -t, t);
    }
    gain_ = g;
    hold_ = hold;
}

}  // namespace hm::audio
