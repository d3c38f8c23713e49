/*
 * Adds tones, sweeps and noise bursts to a caller's buffer, then filters, saturates, levels or
 * trims it in place. The add functions mix on top of what is there and do not resize, so several
 * can layer one sound; only trimBelow shortens a buffer and only room lengthens one. Filters are
 * passed by value, so each call works on its own copy of the filter state. Random numbers come
 * from the caller's generator, or from a seed in room, which makes the results repeatable.
 */
#include "dsp.h"

#include <algorithm>

namespace hm::gen {

namespace {
struct Rbj {
    double w, cw, sw, alpha;
    Rbj(double f, double q) {
        // Capping at 0.49 of the sample rate keeps the angle below pi, where sin and therefore
        // alpha stay positive, as a stable filter needs.
        w = 2.0 * kPi * std::min(f, 0.49 * kRate) / kRate;
        cw = std::cos(w);
        sw = std::sin(w);
        alpha = sw / (2.0 * q);
    }
};
Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad b;
    b.b0 = b0 / a0;
    b.b1 = b1 / a0;
    b.b2 = b2 / a0;
    b.a1 = a1 / a0;
    b.a2 = a2 / a0;
    return b;
}
constexpr double kLn1000 = 6.907755278982137;
}  // namespace

Biquad Biquad::lowpass(double f, double q) {
    Rbj r(f, q);
    return make((1 - r.cw) / 2, 1 - r.cw, (1 - r.cw) / 2, 1 + r.alpha, -2 * r.cw, 1 - r.alpha);
}
Biquad Biquad::highpass(double f, double q) {
    Rbj r(f, q);
    return make((1 + r.cw) / 2, -(1 + r.cw), (1 + r.cw) / 2, 1 + r.alpha, -2 * r.cw, 1 - r.alpha);
}
Biquad Biquad::bandpass(double f, double q) {
    Rbj r(f, q);
    return make(r.alpha, 0, -r.alpha, 1 + r.alpha, -2 * r.cw, 1 - r.alpha);
}
Biquad Biquad::peaking(double f, double q, double gainDb) {
    Rbj r(f, q);
    // Divides by 40 rather than 20 because a acts once in the numerator and once in the
    // denominator, so the gain at the peak is a squared.
    double a = std::pow(10.0, gainDb / 40.0);
    return make(1 + r.alpha * a, -2 * r.cw, 1 - r.alpha * a, 1 + r.alpha / a, -2 * r.cw, 1 - r.alpha / a);
}

void filter(Buffer& x, Biquad bq) {
    for (auto& v : x) v = static_cast<float>(bq.tick(v));
}

void addMode(Buffer& out, double f, double amp, double t60, double attack, double phase, std::size_t start) {
    // A mode near or above half the sample rate would alias, so it is dropped silently.
    if (f <= 0 || f >= 0.48 * kRate || amp == 0 || start >= out.size()) return;
    const double w = 2.0 * kPi * f / kRate;
    const double d = kLn1000 / (t60 * kRate);
    const double da = attack > 0 ? 1.0 / (attack * kRate) : 1e9;
    const std::complex<double> m1 = std::polar(std::exp(-d), w);
    // The ramp is multiplied out: (1 - e^(-t/attack)) * e^(-t/tau) is the difference of two plain
    // decays, so z2 is a second phasor that fades faster.
    const std::complex<double> m2 = std::polar(std::exp(-d - da), w);
    std::complex<double> z1 = std::polar(amp, phase);
    std::complex<double> z2 = attack > 0 ? z1 : std::complex<double>{};
    const double floor = std::abs(amp) * 1e-6;
    for (std::size_t n = start; n < out.size(); ++n) {
        out[n] += static_cast<float>((z1 - z2).imag());
        z1 *= m1;
        z2 *= m2;
        // Looks only once in 1024 samples to save a magnitude per sample, and stops 120 dB below
        // the start.
        if (((n - start) & 1023) == 0 && std::abs(z1) < floor) break;
    }
}

void addSweep(Buffer& out, double f0, double f1, double glide, double amp, double t60, double attack,
              std::size_t start) {
    double ph = 0;
    for (std::size_t n = start; n < out.size(); ++n) {
        double t = static_cast<double>(n - start) / kRate;
        double f = f1 + (f0 - f1) * std::exp(-t / glide);
        double env = decay60(t, t60) * (attack > 0 ? 1.0 - std::exp(-t / attack) : 1.0);
        // With an attack ramp the envelope begins at 0, so the test waits for ten attack times.
        if (env < 1e-6 && t > attack * 10) break;
        out[n] += static_cast<float>(amp * env * std::sin(ph));
        ph += 2.0 * kPi * f / kRate;
    }
}

void addNoise(Buffer& out, Rng& rng, Biquad shape, double amp, double t60, double attack, std::size_t start,
              double length) {
    std::size_t end = out.size();
    if (length > 0) end = std::min(end, start + samplesFor(length));
    for (std::size_t n = start; n < end; ++n) {
        double t = static_cast<double>(n - start) / kRate;
        double env = decay60(t, t60) * (attack > 0 ? 1.0 - std::exp(-t / attack) : 1.0);
        // One draw per sample, so the length of this burst decides which random numbers the next
        // one gets.
        double v = shape.tick(rng.bipolar());
        if (env < 1e-6 && t > attack * 10) break;
        out[n] += static_cast<float>(amp * env * v);
    }
}

float peakOf(const Buffer& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

void scale(Buffer& x, double g) {
    for (auto& v : x) v = static_cast<float>(v * g);
}

void normalizePeak(Buffer& x, double targetDb) {
    float p = peakOf(x);
    if (p > 0) scale(x, dbToGain(targetDb) / p);
}

void trimBelow(Buffer& x, double db, double fadeSeconds) {
    float p = peakOf(x);
    if (p <= 0) return;
    const float thr = static_cast<float>(p * dbToGain(db));
    std::size_t last = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) >= thr) last = n;
    std::size_t end = std::min(x.size(), last + 1);
    x.resize(end);
    std::size_t fade = std::min(end, samplesFor(fadeSeconds));
    for (std::size_t k = 0; k < fade; ++k) {
        // Reaches 0 on the last sample, where the cosine's argument is pi.
        double g = 0.5 + 0.5 * std::cos(kPi * static_cast<double>(k + 1) / static_cast<double>(fade));
        x[end - fade + k] = static_cast<float>(x[end - fade + k] * g);
    }
}

void softClip(Buffer& x, double drive) {
    for (auto& v : x) v = static_cast<float>(std::tanh(v * drive) / drive);
}

void crush(Buffer& x, double holdRate, int bits) {
    const double step = static_cast<double>(kRate) / holdRate;
    const double q = std::pow(2.0, bits - 1);
    // Starting at step captures the first sample at once. At 25000 Hz step is 1.92, so values are
    // held for one or two samples.
    double acc = step, held = 0;
    for (auto& v : x) {
        acc += 1.0;
        if (acc >= step) {
            acc -= step;
            held = std::round(v * q) / q;
        }
        v = static_cast<float>(held);
    }
}

void room(Buffer& x, double size, double wet, double damping, uint64_t seed) {
    Rng rng(seed);
    const double base[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    std::size_t tail = samplesFor(0.35 * size + 0.1);
    Buffer in = x;
    in.resize(x.size() + tail, 0.0f);
    Buffer acc(in.size(), 0.0f);
    for (double b : base) {
        // The generator varies each comb by up to 3 %; the minimum of 1 keeps the modulo below
        // valid for tiny sizes.
        std::size_t len = std::max<std::size_t>(1, samplesFor(b * size * rng.range(0.97, 1.03)));
        std::vector<double> line(len, 0.0);
        double fb = 0.72, lp = 0;
        std::size_t i = 0;
        for (std::size_t n = 0; n < in.size(); ++n) {
            double y = line[i];
            // A lowpass inside the feedback loop: larger damping makes high frequencies die out
            // sooner.
            lp = y * (1 - damping) + lp * damping;
            line[i] = in[n] + fb * lp;
            i = (i + 1) % len;
            acc[n] += static_cast<float>(y * 0.25);
        }
    }
    for (double b : {0.005, 0.0017}) {
        std::size_t len = std::max<std::size_t>(1, samplesFor(b * size));
        std::vector<double> line(len, 0.0);
        std::size_t i = 0;
        for (auto& v : acc) {
            double d = line[i];
            double y = -0.7 * v + d;
            line[i] = v + 0.7 * y;
            i = (i + 1) % len;
            v = static_cast<float>(y);
        }
    }
    x.resize(in.size(), 0.0f);
    for (std::size_t n = 0; n < x.size(); ++n) x[n] = static_cast<float>(in[n] + wet * acc[n]);
}

}  // namespace hm::gen
