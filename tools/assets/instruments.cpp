// Modal synthesis of tuned bars. Each bar is a few damped sinusoids at its tuned partials
// (1 : 4 : ~10 for aluminium and for rosewood), struck by a mallet whose softness sets the
// attack time and how strongly the upper partials are excited. The resonator tube under the
// bar reinforces the fundamental; on the gold vibraphone its motor-driven discs add tremolo.
#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace hm::gen {

namespace {

double lerp(double a, double b, double p) { return a + (b - a) * p; }
double loglerp(double a, double b, double p) { return a * std::pow(b / a, p); }

// Gentle roll-off of partials near the top of the audio band, like a yarn mallet's.
double airLoss(double f, double corner) { return 1.0 / std::sqrt(1.0 + std::pow(f / corner, 4.0)); }

// Each bar starts its partials at its own phase (the golden angle apart), so that the attacks
// of a chord do not all peak together.
double startPhase(int bar) { return 2.39996322972865 * bar; }

struct Partial {
    double ratio, amp, t60, attack;
};

Buffer renderGoldVibe(int bar) {
    const double p = (bar - 1) / 36.0;
    const double f1 = midiToHz(52 + bar);
    const double t1 = loglerp(7.5, 3.6, p);  // fundamental ring
    const double att = lerp(0.0022, 0.0011, p);  // soft yarn mallet
    const Partial parts[] = {
        {1.0, 1.0, t1, att},
        {4.0, lerp(0.22, 0.12, p), t1 * 0.30, att * 0.6},
        {9.94, lerp(0.055, 0.035, p), t1 * 0.11, att * 0.5},
    };
    Buffer fund(samplesFor(t1 + 0.3), 0.0f), upper(fund.size(), 0.0f);
    addMode(fund, f1, parts[0].amp, parts[0].t60, parts[0].attack, startPhase(bar));
    for (int k = 1; k < 3; ++k)
        addMode(upper, f1 * parts[k].ratio, parts[k].amp * airLoss(f1 * parts[k].ratio, 9000), parts[k].t60,
                parts[k].attack, startPhase(bar) * (k + 1) + 0.3 * k);
    // Motor tremolo: the resonator discs turn at a slow speed; mostly the fundamental pulses.
    const double rate = 4.2, depthFund = 0.42, depthUpper = 0.12;
    for (std::size_t n = 0; n < fund.size(); ++n) {
        double t = static_cast<double>(n) / kRate;
        double lfo = 0.5 - 0.5 * std::cos(2.0 * kPi * rate * t);  // 0 at the strike: full level
        // The tremolo fades in over the first 150 ms, as the resonator takes over from the bar.
        double in = 1.0 - std::exp(-t / 0.15);
        fund[n] = static_cast<float>(fund[n] * (1.0 - depthFund * in * lfo) +
                                     upper[n] * (1.0 - depthUpper * in * lfo));
    }
    // A yarn mallet's soft thud.
    Rng rng(1000 + bar);
    addNoise(fund, rng, Biquad::lowpass(900 + f1, 0.7), 0.035, 0.012, 0.0008);
    return fund;
}

Buffer renderSilverVibe(int bar) {
    const double p = (bar - 1) / 36.0;
    const double f1 = midiToHz(52 + bar);
    const double t1 = loglerp(5.0, 2.4, p);
    const double att = lerp(0.0009, 0.0005, p);  // harder cord mallet
    const Partial parts[] = {
        {1.0, 1.0, t1, att},
        {4.0, lerp(0.55, 0.32, p), t1 * 0.42, att * 0.5},
        {9.94, lerp(0.24, 0.10, p), t1 * 0.20, att * 0.4},
        {17.2, lerp(0.05, 0.01, p), 0.25, att * 0.4},  // untuned shimmer of a thin bar
    };
    Buffer out(samplesFor(t1 + 0.3), 0.0f);
    for (int k = 0; k < 4; ++k)
        addMode(out, f1 * parts[k].ratio, parts[k].amp * airLoss(f1 * parts[k].ratio, 11000), parts[k].t60,
                parts[k].attack, startPhase(bar) * (k + 1) + 0.2 * k);
    Rng rng(2000 + bar);
    addNoise(out, rng, Biquad::bandpass(3500 + 2 * f1, 0.9), 0.05, 0.006, 0.0002);
    return out;
}

Buffer renderMarimba(int bar) {
    const double p = (bar - 1) / 36.0;
    const double f1 = midiToHz(52 + bar);
    const double t1 = loglerp(1.25, 0.42, p);
    const double att = lerp(0.0016, 0.0006, p);
    // Rosewood: the upper partials die quickly, which is the woody colour.
    const Partial parts[] = {
        {1.0, 1.0, t1, att},
        {3.98, lerp(0.42, 0.22, p), t1 * 0.28, att * 0.5},
        {9.8, lerp(0.16, 0.05, p), t1 * 0.10, att * 0.4},
    };
    Buffer out(samplesFor(t1 + 0.15), 0.0f);
    for (int k = 0; k < 3; ++k)
        addMode(out, f1 * parts[k].ratio, parts[k].amp * airLoss(f1 * parts[k].ratio, 8000), parts[k].t60,
                parts[k].attack, startPhase(bar) * (k + 1) + 0.25 * k);
    // The resonator: a second, slightly delayed and longer fundamental radiated by the tube.
    addMode(out, f1, 0.45, t1 * 1.15, 0.012, startPhase(bar));
    // Mallet knock on the wood.
    Rng rng(3000 + bar);
    addNoise(out, rng, Biquad::bandpass(std::min(3.0 * f1, 4000.0), 0.8), 0.22, 0.014, 0.0003);
    addNoise(out, rng, Biquad::highpass(5000, 0.7), 0.05, 0.004, 0.0001);
    return out;
}

}  // namespace

const char* instrumentFolder(Instrument inst) {
    switch (inst) {
        case Instrument::GoldVibe: return "vibe";
        case Instrument::SilverVibe: return "vibe2";
        case Instrument::Marimba: return "marimba";
    }
    return "vibe";
}

Buffer renderNote(Instrument inst, int bar) {
    Buffer b;
    switch (inst) {
        case Instrument::GoldVibe: b = renderGoldVibe(bar); break;
        case Instrument::SilverVibe: b = renderSilverVibe(bar); break;
        case Instrument::Marimba: b = renderMarimba(bar); break;
    }
    normalizePeak(b, kNotePeakDb);
    trimBelow(b, -60.0, 0.03);
    return b;
}

}  // namespace hm::gen
