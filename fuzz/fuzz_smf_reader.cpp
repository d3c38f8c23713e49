// Any byte sequence gives a score or a refusal. A score that is given must be well formed and
// survive a write and a second read with the same events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sequencer/smf.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const hm::SmfReadResult r = hm::readSmf(bytes);
    check(r.score.has_value() != !r.error.empty());
    if (!r.score) return 0;
    const hm::Score& s = *r.score;
    check(!s.events.empty() && s.events.back().kind == hm::EventKind::EndMarker);
    int64_t lastStart = 0;
    for (const hm::ScoreEvent& e : s.events) {
        check(e.tick >= 0 && e.tick <= s.endTick());
        if (e.kind != hm::EventKind::Note) continue;
        check(e.duration >= 1 && e.end() <= s.endTick() && e.tick >= lastStart);
        lastStart = e.tick;
    }
    const std::string written = hm::writeSmf(s);
    const hm::SmfReadResult again = hm::readSmf(written);
    check(again.score.has_value());
    check(again.score->events == s.events);
    check(hm::writeSmf(*again.score) == written);
    return 0;
}
