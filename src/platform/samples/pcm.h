#pragma once
// A decoded sample at the engine's rate, as the mixer reads it: one plane per channel, and the
// peak level of every block of kPeakBlock frames (for choosing the quietest voice to steal).
#include <cstdint>
#include <memory>
#include <vector>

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

}  // namespace hm::audio
