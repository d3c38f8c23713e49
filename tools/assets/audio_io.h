#pragma once
// Writing the generated sounds with libsndfile.
#include <string>

#include "dsp.h"

namespace hm::gen {

// 16-bit PCM WAV at 48 kHz, TPDF-dithered; `channels` interleaved. False with a message on failure.
bool writeWav(const std::string& path, const Buffer& samples, int channels, std::string& error);
// MP3 (MPEG layer III) at 48 kHz through libsndfile's LAME encoder.
bool writeMp3(const std::string& path, const Buffer& samples, int channels, std::string& error);

}  // namespace hm::gen
