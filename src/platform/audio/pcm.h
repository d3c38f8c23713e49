#pragma once
// A decoded sample at the engine's rate, as the mixer reads it: one plane per channel, and the
// peak level of every block of kPeakBlock frames (for choosing the quietest voice to steal).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"

namespace hm::audio {

inline constexpr int kPeakBlock = 256;

struct Pcm {
    int channels = 1;  // 1 or 2
    int64_t frames = 0;
    std::vector<float> data;   // planar: channel 0, then channel 1
    std::vector<float> peaks;  // max |x| over both channels, per kPeakBlock frames

    const float* plane(int c) const { return data.data() + static_cast<size_t>(c) * static_cast<size_t>(frames); }
    size_t bytes() const { return (data.size() + peaks.size()) * sizeof(float); }

    // From interleaved frames; non-finite values become silence.
    static std::shared_ptr<Pcm> fromInterleaved(const float* x, int64_t frames, int channels);
};

// What a play command points at. The mixer only reads it; the engine keeps it (and the Pcm it
// views) alive until the mixer has acknowledged its release.
struct SampleData {
    SampleId id = 0;
    int channels = 1;
    int64_t frames = 0;
    const float* plane[2] = {nullptr, nullptr};
    const float* peaks = nullptr;
    std::shared_ptr<const Pcm> pcm;

    static SampleData view(SampleId id, std::shared_ptr<const Pcm> pcm);
    // The loudest the sample gets from frame pos on, over the next block or two.
    float levelAt(int64_t pos) const {
        if (pos >= frames || !peaks) return 0.0f;
        const int64_t blocks = (frames + kPeakBlock - 1) / kPeakBlock;
        const int64_t b = pos / kPeakBlock;
        float p = peaks[b];
        if (b + 1 < blocks && peaks[b + 1] > p) p = peaks[b + 1];
        return p;
    }
};

}  // namespace hm::audio
