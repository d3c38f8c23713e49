/*
 * Encodes interleaved float stereo as 16-bit PCM with libsndfile into the AtomicFile's temporary
 * path, and commits it only after both the write and the close have succeeded.
 */
#include "platform/samples/wav_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

#include "core/atomic_file.h"

namespace hm::audio {

bool writeStereoWav(const std::string& path, const std::vector<float>& out, int rate, std::string& why) {
    AtomicFile file(path);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    errno = 0;
    SNDFILE* f = sf_open(file.tempPath().c_str(), SFM_WRITE, &info);
    if (!f) {
        why = errno ? std::strerror(errno) : sf_strerror(nullptr);
        return false;
    }
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_count_t frames = static_cast<sf_count_t>(out.size() / 2);
    errno = 0;
    bool ok = sf_writef_float(f, out.data(), frames) == frames;
    // sf_close runs even after a short write, so the handle is freed, and the && keeps the earlier
    // failure.
    ok = (sf_close(f) == 0) && ok;
    if (!ok) {
        why = errno ? std::strerror(errno) : "the sound could not be written";
        return false;
    }
    return file.commit(&why);
}

}  // namespace hm::audio
