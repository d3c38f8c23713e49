#pragma once
// Small signal-processing kit for the sound generators: a seeded noise source, biquads,
// damped modes, envelopes and level helpers. Mono float buffers at 48 kHz.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hm::gen {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline std::size_t samplesFor(double seconds) { return static_cast<std::size_t>(seconds * kRate + 0.5); }

// xorshift64*: fixed seeds keep every asset identical from build to build.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t s_;
};

// RBJ cookbook biquad, direct form II transposed.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double tick(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    static Biquad lowpass(double f, double q);
    static Biquad highpass(double f, double q);
    static Biquad bandpass(double f, double q);  // 0 dB peak gain
    static Biquad peaking(double f, double q, double gainDb);
};

void filter(Buffer& x, Biquad bq);

// Adds amp * (1 - e^(-t/attack)) * e^(-t/tau) * sin(2 pi f t + phase), with tau from T60
// (seconds to fall by 60 dB), starting at sample `start`. Exact in pitch: the phasor
// recursion multiplies by one fixed complex number per sample.
void addMode(Buffer& out, double f, double amp, double t60, double attack, double phase = 0.0,
             std::size_t start = 0);

// Exponential decay envelope value at time t for a T60.
inline double decay60(double t, double t60) { return std::exp(-6.907755278982137 * t / t60); }

// Sine whose frequency glides from f0 to f1 with time constant glide, amplitude decaying with
// T60 and an attack ramp. Used for drum bodies.
void addSweep(Buffer& out, double f0, double f1, double glide, double amp, double t60,
              double attack = 0.0005, std::size_t start = 0);

// White noise burst through a filter, shaped by attack and T60.
void addNoise(Buffer& out, Rng& rng, Biquad shape, double amp, double t60, double attack = 0.0002,
              std::size_t start = 0, double length = -1.0);

float peakOf(const Buffer& x);
void scale(Buffer& x, double g);
void normalizePeak(Buffer& x, double targetDb);
// Cuts the tail where the signal stays below `db` relative to its peak, with a short fade.
void trimBelow(Buffer& x, double db, double fadeSeconds = 0.02);
void softClip(Buffer& x, double drive);  // tanh saturation, gain compensated at small levels
// Sample-rate and bit reduction for the vintage drum machine.
void crush(Buffer& x, double holdRate, int bits);
// A small room: Schroeder combs and allpasses, wet mixed in.
void room(Buffer& x, double size, double wet, double damping, uint64_t seed);

}  // namespace hm::gen
