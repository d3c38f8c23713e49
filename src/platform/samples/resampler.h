#pragma once
// Sample-rate conversion at load time, with libsoxr at its high quality setting (20-bit
// precision, linear phase; the output is aligned with the input, no filter delay).
// Interleaved input and output.
#include <string>
#include <vector>

namespace hm::audio {

// False (with why) when the conversion failed; out is then empty.
bool resample(const std::vector<float>& in, int channels, int inRate, int outRate, std::vector<float>& out,
              std::string& why);

}  // namespace hm::audio
