/*
 * Turns a buffer of interleaved float samples into a WAV or MP3 file with libsndfile. Each writer
 * picks a format and hands writeVia a callback that writes the frames, while writeVia opens,
 * closes and commits the file around it. A failure on the way comes back as false with a message.
 */
#include "audio_io.h"

#include "core/atomic_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace hm::gen {

namespace {

// Writes to a sibling temporary file and renames it over the target, so an interrupted build
// never leaves half a file that a later build would take as done.
bool writeVia(const std::string& path, int format, int channels, std::string& error,
              const std::function<bool(SNDFILE*)>& body) {
    hm::AtomicFile out(path);
    const std::string& tmp = out.tempPath();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    bool ok = body(f);
    // The message belongs to the handle, so it is read before the handle is closed.
    if (!ok) error = "write failed for " + path + ": " + sf_strerror(f);
    // Closing completes the file, so it has to come before the commit puts it in place.
    sf_close(f);
    if (ok && !out.commit(&error)) ok = false;
    return ok;
}

}  // namespace

bool writeWav(const std::string& path, const Buffer& samples, int channels, std::string& error) {
    std::vector<short> pcm(samples.size());
    Rng rng(samples.size() * 31 + static_cast<uint64_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double dither = (rng.uniform() - rng.uniform());  // TPDF, one LSB peak
        double v = std::round(samples[i] * 32767.0 + dither);
        // Without the clamp a full-scale sample could overflow: 1.0 with a dither of 0.7 rounds to
        // 32768, one more than a short holds.
        pcm[i] = static_cast<short>(std::clamp(v, -32767.0, 32767.0));
    }
    return writeVia(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, error, [&](SNDFILE* f) {
        // A frame is one sample for each channel, so channels must not be 0.
        auto frames = static_cast<sf_count_t>(pcm.size() / static_cast<std::size_t>(channels));
        return sf_writef_short(f, pcm.data(), frames) == frames;
    });
}

bool writeMp3(const std::string& path, const Buffer& samples, int channels, std::string& error) {
    return writeVia(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, error, [&](SNDFILE* f) {
        double quality = 0.25;  // 0 = least compression (best quality) .. 1 = most
        sf_command(f, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof quality);
        auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
        return sf_writef_float(f, samples.data(), frames) == frames;
    });
}

}  // namespace hm::gen
