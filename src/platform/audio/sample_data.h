#pragma once
// The mixer's view of a decoded sample.
#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/samples/pcm.h"

namespace hm::audio {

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
