/*
 * Converts interleaved audio from one sample rate to another by windowed-sinc interpolation. Each
 * output frame is mapped back to a fractional input position, and the input frames around it are
 * summed with weights read from a precomputed table. The table holds one half of the symmetric
 * kernel and is shared by every rate pair; resample() stretches it to fit the cutoff.
 */
#include "platform/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hm::audio {

namespace {

constexpr int kZeroCrossings = 32;
constexpr int kTableResolution = 512;  // entries per zero crossing, linearly interpolated
constexpr double kBeta = 8.6;
constexpr double kCutoff = 0.91;

// Sums the power series of the modified Bessel function I0, which shapes the Kaiser window; all
// terms are positive, so it can stop once one is negligible.
double besselI0(double x) {
    double sum = 1, term = 1, q = x * x / 4;
    for (int k = 1; k < 64; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

// Windowed sinc over [0, kZeroCrossings] zero crossings.
const std::vector<float>& table() {
    // Built on the first call; C++ makes this initialisation safe when several threads arrive
    // together.
    static const std::vector<float> t = [] {
        std::vector<float> v(kZeroCrossings * kTableResolution + 2, 0.0f);
        double i0b = besselI0(kBeta);
        for (int k = 0; k <= kZeroCrossings * kTableResolution; ++k) {
            double u = static_cast<double>(k) / kTableResolution;
            double sinc = k == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            double r = u / kZeroCrossings;
            double w = besselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / i0b;
            v[static_cast<size_t>(k)] = static_cast<float>(sinc * w);
        }
        return v;
    }();
    return t;
}

}  // namespace

std::vector<float> resample(const std::vector<float>& in, int channels, int inRate, int outRate) {
    if (inRate == outRate || in.empty() || channels < 1) return in;
    const std::vector<float>& tab = table();
    const int64_t inFrames = static_cast<int64_t>(in.size()) / channels;
    // Rounds up: 100 frames from 44100 to 48000 Hz give 108.84, so 109.
    const int64_t outFrames = (inFrames * outRate + inRate - 1) / inRate;
    // Cutoff relative to the input rate's Nyquist frequency; downsampling narrows it.
    const double fc = std::min(1.0, static_cast<double>(outRate) / inRate) * kCutoff;
    // Halving the rate gives fc = 0.455, so the kernel reaches about 70 input frames each way.
    const double halfWidth = kZeroCrossings / fc;  // in input samples
    std::vector<float> out(static_cast<size_t>(outFrames * channels), 0.0f);
    std::vector<double> acc(static_cast<size_t>(channels));

    for (int64_t n = 0; n < outFrames; ++n) {
        // Exact input position n * inRate / outRate.
        const int64_t num = n * inRate;
        const double x = static_cast<double>(num / outRate) + static_cast<double>(num % outRate) / outRate;
        int64_t j0 = static_cast<int64_t>(std::ceil(x - halfWidth));
        int64_t j1 = static_cast<int64_t>(std::floor(x + halfWidth));
        // Frames beyond either end count as silence.
        j0 = std::max<int64_t>(j0, 0);
        j1 = std::min<int64_t>(j1, inFrames - 1);
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int64_t j = j0; j <= j1; ++j) {
            double u = std::fabs(x - static_cast<double>(j)) * fc * kTableResolution;
            auto k = static_cast<size_t>(u);
            // Rounding can land exactly on the kernel's edge, past the last interval to
            // interpolate.
            if (k >= static_cast<size_t>(kZeroCrossings * kTableResolution)) continue;
            double frac = u - static_cast<double>(k);
            // Scaling by fc keeps the gain near 1 however wide the kernel is.
            double w = fc * (tab[k] + (tab[k + 1] - tab[k]) * frac);
            const float* src = &in[static_cast<size_t>(j * channels)];
            for (int c = 0; c < channels; ++c) acc[static_cast<size_t>(c)] += w * src[c];
        }
        float* dst = &out[static_cast<size_t>(n * channels)];
        for (int c = 0; c < channels; ++c) dst[c] = static_cast<float>(acc[static_cast<size_t>(c)]);
    }
    return out;
}

}  // namespace hm::audio
