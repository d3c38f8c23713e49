#pragma once
// Reading and measuring the generated assets in the tests.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace hm::test {

constexpr double kPi = 3.14159265358979323846;

struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> data;  // interleaved
    bool ok = false;
    std::size_t frames() const { return channels ? data.size() / channels : 0; }
    std::vector<float> mono() const {
        std::vector<float> m(frames());
        for (std::size_t i = 0; i < m.size(); ++i) {
            double s = 0;
            for (int c = 0; c < channels; ++c) s += data[i * channels + c];
            m[i] = static_cast<float>(s / channels);
        }
        return m;
    }
};

inline Sound readSound(const std::string& path) {
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    // MP3 frame counts can be an estimate; read until the decoder stops.
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t got;
    while ((got = sf_readf_float(f, block.data(), 4096)) > 0)
        s.data.insert(s.data.end(), block.begin(), block.begin() + got * info.channels);
    sf_close(f);
    s.ok = !s.data.empty();
    return s;
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

inline double db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

// Magnitude of the Hann-windowed DTFT of x[from, from + len) at frequency f.
inline double dtft(const std::vector<float>& x, std::size_t from, std::size_t len, double f, int rate) {
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi * f / rate);
    std::complex<double> ph = 1.0, acc = 0.0;
    for (std::size_t n = 0; n < len && from + n < x.size(); ++n) {
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(n) / static_cast<double>(len - 1));
        acc += ph * static_cast<double>(x[from + n]) * w;
        ph *= step;
    }
    return std::abs(acc);
}

// The frequency of the strongest component between lo and hi: a coarse scan, a fine scan
// round the best bin, then a parabola through the three best points (on a log scale).
inline double peakFrequency(const std::vector<float>& x, std::size_t from, std::size_t len, double lo, double hi,
                            int rate, double* magnitude = nullptr) {
    auto scan = [&](double a, double b, int steps, double& best) {
        double bestF = a;
        best = -1;
        const double r = std::pow(b / a, 1.0 / steps);
        double f = a;
        for (int i = 0; i <= steps; ++i, f *= r) {
            double m = dtft(x, from, len, f, rate);
            if (m > best) best = m, bestF = f;
        }
        return std::make_pair(bestF, r);
    };
    double m;
    auto [f1, r1] = scan(lo, hi, 200, m);
    auto [f2, r2] = scan(f1 / r1, f1 * r1, 40, m);
    double ym = std::log(dtft(x, from, len, f2 / r2, rate) + 1e-30), y0 = std::log(m + 1e-30),
           yp = std::log(dtft(x, from, len, f2 * r2, rate) + 1e-30);
    double denom = ym - 2 * y0 + yp;
    double off = std::fabs(denom) > 1e-12 ? 0.5 * (ym - yp) / denom : 0.0;
    if (magnitude) *magnitude = m;
    return f2 * std::pow(r2, std::clamp(off, -1.0, 1.0));
}

// Power spectrum of the first n samples (n a power of two, zero-padded), bins 0..n/2.
inline std::vector<double> powerSpectrum(const std::vector<float>& x, std::size_t n) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n && i < x.size(); ++i) a[i] = x[i];
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
                auto t = a[i + k + len / 2] * u;
                a[i + k + len / 2] = a[i + k] - t;
                a[i + k] += t;
            }
        }
    }
    std::vector<double> p(n / 2 + 1);
    for (std::size_t k = 0; k < p.size(); ++k) p[k] = std::norm(a[k]);
    return p;
}

inline double cents(double f, double ref) { return 1200.0 * std::log2(f / ref); }

}  // namespace hm::test
