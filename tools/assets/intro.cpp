// The splash phrase: a ii-V-I in C on the gold vibraphone, four-mallet voicings rolled a
// little as a player would, a short melodic turn, and a C6/9 left to ring.
#include <algorithm>
#include <cmath>
#include <map>

#include "sounds.h"

namespace hm::gen {

namespace {
struct Strike {
    double time;
    int midi;
    double gain;
};

constexpr Strike kPhrase[] = {
    // Dm9 (F A C E)
    {0.00, 65, 0.70}, {0.03, 69, 0.68}, {0.06, 72, 0.72}, {0.09, 76, 0.90},
    // G13 (F B E A)
    {0.95, 65, 0.66}, {0.97, 71, 0.68}, {1.00, 76, 0.74}, {1.03, 81, 0.92},
    // Cmaj9 (E G B D)
    {1.90, 64, 0.70}, {1.92, 67, 0.68}, {1.95, 71, 0.72}, {1.98, 74, 0.88},
    // turn on top
    {2.50, 79, 0.70}, {2.72, 76, 0.62}, {2.92, 74, 0.66},
    // C6/9 rolled from the bottom, top G last
    {3.30, 60, 0.72}, {3.36, 64, 0.70}, {3.42, 69, 0.74}, {3.48, 74, 0.80}, {3.62, 79, 0.95},
};
constexpr double kLength = 7.2;
}  // namespace

Buffer renderIntro() {
    std::map<int, Buffer> notes;
    for (const auto& s : kPhrase)
        if (!notes.count(s.midi)) notes[s.midi] = renderNote(Instrument::GoldVibe, s.midi - 52);
    const std::size_t frames = samplesFor(kLength);
    Buffer out(frames * 2, 0.0f);
    for (const auto& s : kPhrase) {
        const Buffer& n = notes[s.midi];
        // Low bars to the left, high to the right, as the player stands at the instrument.
        double pan = kPi / 4 + (s.midi - 71) / 36.0 * 0.9;
        double gl = s.gain * std::cos(pan), gr = s.gain * std::sin(pan);
        std::size_t at = samplesFor(s.time);
        for (std::size_t k = 0; k < n.size() && at + k < frames; ++k) {
            out[2 * (at + k)] += static_cast<float>(n[k] * gl);
            out[2 * (at + k) + 1] += static_cast<float>(n[k] * gr);
        }
    }
    // Let the last chord ring, then fade over the final second.
    const std::size_t fade = samplesFor(1.2);
    for (std::size_t k = 0; k < fade; ++k) {
        double g = 0.5 + 0.5 * std::cos(kPi * static_cast<double>(k) / static_cast<double>(fade));
        std::size_t i = frames - fade + k;
        out[2 * i] = static_cast<float>(out[2 * i] * g);
        out[2 * i + 1] = static_cast<float>(out[2 * i + 1] * g);
    }
    normalizePeak(out, -4.0);
    return out;
}

}  // namespace hm::gen
