/*
 * Turns interleaved samples into planes, replacing bad values first and taking the block peaks
 * from the finished planes, so no peak can be NaN.
 */
#include "platform/samples/pcm.h"

#include <algorithm>
#include <cmath>

namespace hm::audio {

std::shared_ptr<Pcm> Pcm::fromInterleaved(const float* x, int64_t frames, int channels) {
    auto p = std::make_shared<Pcm>();
    p->channels = std::clamp(channels, 1, 2);
    p->frames = std::max<int64_t>(frames, 0);
    const size_t n = static_cast<size_t>(p->frames);
    p->data.resize(n * static_cast<size_t>(p->channels));
    for (int c = 0; c < p->channels; ++c) {
        float* dst = p->data.data() + static_cast<size_t>(c) * n;
        for (size_t i = 0; i < n; ++i) {
            // The stride is the caller's channel count, not the clamped one, so with six channels
            // the last four are skipped.
            const float v = x[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            // A damaged float file may hold NaN or infinities; one of them would poison the mix.
            dst[i] = std::isfinite(v) ? v : 0.0f;
        }
    }
    // Rounded up so that a short last block has a peak too: 600 frames give (600 + 255) / 256 = 3
    // blocks.
    p->peaks.assign((n + kPeakBlock - 1) / kPeakBlock, 0.0f);
    for (int c = 0; c < p->channels; ++c) {
        const float* src = p->plane(c);
        for (size_t i = 0; i < n; ++i) {
            float& pk = p->peaks[i / kPeakBlock];
            pk = std::max(pk, std::fabs(src[i]));
        }
    }
    return p;
}

}  // namespace hm::audio
