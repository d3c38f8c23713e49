/*
 * Feeds a whole recording to the bar listener in small pieces, as if it came from a live input,
 * and turns a strike into one tab-separated text line.
 */
#include "listen.h"

#include <cstdio>

#include "harmony/chordsmap.h"
#include "listening/audio/bar_listener.h"
#include "listening/recognition.h"

namespace hm {

std::vector<Strike> listenTo(const std::vector<float>& mono, int instrument) {
    BarListenerOptions o;
    o.instrument = instrument;
    BarListener listener(o);
    listener.restart(0);
    constexpr size_t kChunk = 480;  // 10 ms, as a capture device delivers it
    // The last piece is cut to what is left: 1000 samples go in as 480, 480 and 40.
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
    // Only the best match is named; the middle column still shows the notes when there is none.
    const std::string name = r.best() ? entryNameLine(*r.best(), chordsmap(lang), flats) : "-";
    return std::string(at) + '\t' + notes + '\t' + name;
}

}  // namespace hm
