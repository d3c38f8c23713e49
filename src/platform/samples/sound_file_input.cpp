/*
 * Plays a sound file as if it were a live input. open reads the whole file as mono at kRate, and
 * each pump hands the sink the blocks due by the given time, counted from the first pump.
 * delivered_ is the position in samples; past the end of the file silence follows until close.
 */
#include "platform/samples/sound_file_input.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/samples/resampler.h"

namespace hm {

bool readSoundMono(const std::string& path, int rate, std::vector<float>& out, std::string& why) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    // An hour at most, so a damaged header cannot ask for gigabytes.
    constexpr sf_count_t kMaxFrames = sf_count_t{3600} * 192000;
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 8000 || info.samplerate > 384000 ||
        info.frames < 0 || info.frames > kMaxFrames) {
        sf_close(f);
        why = "not a sound this reader knows";
        return false;
    }
    std::vector<float> inter(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    // Sized by the frames really read, which may be fewer than the header promised.
    std::vector<float> mono(static_cast<size_t>(std::max<sf_count_t>(got, 0)));
    for (size_t i = 0; i < mono.size(); ++i) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c) s += inter[i * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
        // The average keeps the level: 0.5 in both channels stays 0.5.
        s /= static_cast<float>(info.channels);
        mono[i] = std::isfinite(s) ? s : 0.0f;
    }
    if (info.samplerate == rate) {
        out = std::move(mono);
        return true;
    }
    return audio::resample(mono, 1, info.samplerate, rate, out, why);
}

bool SoundFileInput::open(const std::string&, Sink sink, std::string& why) {
    // Closed first, so a failed read leaves the input closed and pump() does nothing.
    close();
    if (!readSoundMono(path_, kRate, samples_, why)) {
        why = "cannot read " + path_ + ": " + why;
        return false;
    }
    sink_ = std::move(sink);
    open_ = true;
    started_ = false;
    delivered_ = 0;
    return true;
}

void SoundFileInput::close() {
    open_ = false;
    sink_ = nullptr;
}

void SoundFileInput::pump(double nowMs) {
    if (!open_ || !sink_) return;
    if (!started_) {
        started_ = true;
        startMs_ = nowMs;
    }
    // As a device would: in blocks of 10 ms, each handed over once it has been heard whole.
    constexpr size_t kBlock = kRate / 100;
    static const std::vector<float> silence(kBlock, 0.0f);
    const double due = (nowMs - startMs_) * kRate / 1000.0;
    // 25 ms after the start two blocks have gone out and the third waits for 30 ms. The small
    // margin keeps rounding from delaying a block that is just due.
    while (static_cast<double>(delivered_ + kBlock) <= due + 1e-6) {
        // A block comes straight from the samples while a whole one is left, then once from a copy
        // padded with zeros, then from the shared silence.
        const float* block = delivered_ + kBlock <= samples_.size() ? samples_.data() + delivered_ : nullptr;
        std::vector<float> tail;
        if (!block) {
            tail.assign(kBlock, 0.0f);
            if (delivered_ < samples_.size())
                std::copy(samples_.begin() + static_cast<long>(delivered_), samples_.end(), tail.begin());
            block = delivered_ < samples_.size() ? tail.data() : silence.data();
        }
        // Advanced before the call, so the time given is that of the block's end: the first one
        // carries startMs_ + 10.
        delivered_ += kBlock;
        sink_(block, kBlock, startMs_ + static_cast<double>(delivered_) * 1000.0 / kRate);
    }
}

}  // namespace hm
