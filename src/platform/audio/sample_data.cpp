/*
 * Fills the raw plane and peak pointers the mixer reads from a Pcm it shares.
 */
#include "platform/audio/sample_data.h"

namespace hm::audio {

SampleData SampleData::view(SampleId id, std::shared_ptr<const Pcm> pcm) {
    SampleData s;
    s.id = id;
    if (!pcm) return s;
    s.channels = pcm->channels;
    s.frames = pcm->frames;
    s.plane[0] = pcm->plane(0);
    // Mono repeats its one plane, so neither entry stays null.
    s.plane[1] = pcm->channels > 1 ? pcm->plane(1) : s.plane[0];
    s.peaks = pcm->peaks.data();
    s.pcm = std::move(pcm);
    return s;
}

}  // namespace hm::audio
