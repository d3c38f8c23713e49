#include "listen.h"

#include <sndfile.h>

#include <cstdio>

#include "harmony/chordsmap.h"
#include "listening/audio/bar_listener.h"
#include "listening/recognition.h"
#include "platform/samples/resampler.h"

namespace hm {

bool readSoundMono48k(const std::string& path, std::vector<float>& out, std::string& why) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 8000 || info.frames < 0) {
        sf_close(f);
        why = "not a sound this reader knows";
        return false;
    }
    std::vector<float> inter(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    std::vector<float> mono(static_cast<size_t>(std::max<sf_count_t>(got, 0)));
    for (size_t i = 0; i < mono.size(); ++i) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c) s += inter[i * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
        mono[i] = s / static_cast<float>(info.channels);
    }
    if (info.samplerate == BarListener::kRate) {
        out = std::move(mono);
        return true;
    }
    return audio::resample(mono, 1, info.samplerate, BarListener::kRate, out, why);
}

std::vector<Strike> listenTo(const std::vector<float>& mono, int instrument) {
    BarListenerOptions o;
    o.instrument = instrument;
    BarListener listener(o);
    listener.restart(0);
    constexpr size_t kChunk = 480;  // 10 ms, as a capture device delivers it
    for (size_t i = 0; i < mono.size(); i += kChunk) listener.feed(mono.data() + i, std::min(kChunk, mono.size() - i));
    // Silence after the end, so a strike near it is still decided.
    const std::vector<float> tail(static_cast<size_t>(BarListener::kRate / 2), 0.0f);
    listener.feed(tail.data(), tail.size());
    return listener.take();
}

std::string strikeLine(const Strike& s, const std::string& lang, bool flats) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", s.timeMs / 1000.0);
    std::string notes;
    for (int n : s.notes) notes += (notes.empty() ? "" : " ") + std::to_string(n);
    const Recognition r = recognise(s.notes);
    const std::string name = r.best() ? entryNameLine(*r.best(), chordsmap(lang), flats) : "-";
    return std::string(at) + '\t' + notes + '\t' + name;
}

}  // namespace hm
