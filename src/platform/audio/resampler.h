#pragma once
// Sample-rate conversion at load time: windowed sinc (Kaiser window, beta 8.6, 32 zero
// crossings each side, cutoff at 91% of the lower Nyquist frequency). Interleaved input.
#include <cstdint>
#include <vector>

namespace hm::audio {

std::vector<float> resample(const std::vector<float>& in, int channels, int inRate, int outRate);

}  // namespace hm::audio
