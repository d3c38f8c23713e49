#pragma once
// Writing rendered audio to a WAV file.
#include <string>
#include <vector>

namespace hm::audio {

// Writes interleaved stereo frames as 16-bit WAV at `rate` (clipped at full scale), through a
// temporary file renamed over `path` when complete. False, with why, when it fails; then `path`
// is as it was.
bool writeStereoWav(const std::string& path, const std::vector<float>& interleaved, int rate, std::string& why);

}  // namespace hm::audio
