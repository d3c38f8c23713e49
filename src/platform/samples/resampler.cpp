/*
 * Converts a whole buffer in one soxr call, counting in frames and multiplying by the channels for
 * vector sizes.
 */
#include "platform/samples/resampler.h"

#include <soxr.h>

#include <cmath>

namespace hm::audio {

bool resample(const std::vector<float>& in, int channels, int inRate, int outRate, std::vector<float>& out,
              std::string& why) {
    // This would empty the input if in and out were the same vector, so they must differ.
    out.clear();
    if (channels < 1 || inRate < 1 || outRate < 1) {
        why = "bad conversion parameters";
        return false;
    }
    if (inRate == outRate || in.empty()) {
        out = in;
        return true;
    }
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    // soxr writes at most this many frames: 22050 frames going from 44100 to 48000 Hz make room
    // for 24000.
    const size_t outFrames = static_cast<size_t>(
        std::llround(static_cast<double>(inFrames) * outRate / static_cast<double>(inRate)));
    out.resize(outFrames * static_cast<size_t>(channels));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // the loader runs files side by side
    size_t used = 0, made = 0;
    soxr_error_t err = soxr_oneshot(inRate, outRate, static_cast<unsigned>(channels), in.data(), inFrames, &used,
                                    out.data(), outFrames, &made, &io, &quality, &runtime);
    if (err) {
        why = std::string("sample-rate conversion failed: ") + err;
        out.clear();
        return false;
    }
    // Fewer frames may have been made than there was room for; the unused end is cut off.
    out.resize(made * static_cast<size_t>(channels));
    return true;
}

}  // namespace hm::audio
