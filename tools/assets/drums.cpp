// Drum synthesis: seven kits of eight sounds, and the two metronome clicks.
// Drum machines are built the way their circuits were (pitched sines, square-wave metal,
// filtered noise); the acoustic kits from membrane and shell modes, cymbal partials and a room.
#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace hm::gen {

// Indexed by the kit number renderDrum takes, so the order has to follow its switch: entry 0 is
// rendered by tr707, entries 3 and 4 by acoustic with second false and true, and entry 6 by the
// default case. Reordering one without the other would put sounds under the wrong kit name.
const std::array<const char*, kKits> kKitNames = {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1",
                                                  "Acoustic_2",   "Jazz_1",      "Percussions"};
// Parallel to the Drum enum and to kDrumPeakDb: one index picks the file name, the sound and the
// peak level. The higher tom, tom2, comes before tom1, so index 4 is TOM2 and index 5 is TOM1.
const std::array<const char*, kDrums> kDrumFiles = {"hh1.wav",  "hh2.wav",  "rim1.wav",   "sticks1.wav",
                                                    "tom2.wav", "tom1.wav", "snare1.wav", "kick1.wav"};

namespace {

// The values are used as numbers: renderDrum casts its argument straight to this type, and the
// kits that call room add the value to the reverb seed.
enum Drum { HH1, HH2, RIM, STICKS, TOM2, TOM1, SNARE, KICK };

// Peak level per row: hats and small sounds sit lower than the kick, as in a mixed kit.
constexpr double kDrumPeakDb[kDrums] = {-23, -24, -24, -24, -22, -22, -21, -19};

// Returns silence of a fixed length, 5760 samples for 0.12 s. The add functions mix into it and do
// not lengthen it, so a decay that is still sounding at the end gets cut there.
Buffer buf(double seconds) { return Buffer(samplesFor(seconds), 0.0f); }

// Six detuned square oscillators, the classic analogue cymbal source.
void addMetal(Buffer& out, const double (&freqs)[6], double amp, double t60, double attack, Biquad bp,
              Biquad hp) {
    // Staggered starting phases keep the squares from stepping together. On the first sample four
    // are high and two low, which gives 2 / 6 or 0.33; equal phases would give a full step of 1.
    double ph[6] = {0, 0.13, 0.29, 0.41, 0.57, 0.73};
    for (std::size_t n = 0; n < out.size(); ++n) {
        double t = static_cast<double>(n) / kRate;
        double env = decay60(t, t60) * (1.0 - std::exp(-t / attack));
        // The attack ramp makes the envelope 0 at t = 0, so without the 10 ms guard the loop would
        // end on its first sample. Later, 1e-6 is reached at about twice t60, since decay60 falls
        // by a factor of 1000 per t60.
        if (env < 1e-6 && t > 0.01) break;
        double s = 0;
        for (int k = 0; k < 6; ++k) {
            ph[k] += freqs[k] / kRate;
            ph[k] -= std::floor(ph[k]);
            s += ph[k] < 0.5 ? 1.0 : -1.0;
        }
        // Dividing by 6 bounds the mix to 1 before filtering. The filters are copies that keep
        // their state from sample to sample, and the envelope comes after them, so it shapes their
        // ringing too.
        out[n] += static_cast<float>(amp * env * hp.tick(bp.tick(s / 6.0)));
    }
}

// A struck cymbal: many inharmonic partials whose decay shortens with frequency, plus wash.
void addCymbal(Buffer& out, Rng& rng, int count, double fLo, double fHi, double amp, double t60, double attack,
               double washAmp, double washHp) {
    for (int k = 0; k < count; ++k) {
        // Spreads the partials evenly in pitch rather than in hertz: between 3200 and 15000 a draw
        // of 0.5 gives about 6928 Hz, the geometric mean.
        double f = fLo * std::pow(fHi / fLo, rng.uniform());
        // Partials with random phases add up in power, so dividing by the square root of count
        // keeps the level about the same when count changes.
        double a = amp * rng.range(0.3, 1.0) / std::sqrt(static_cast<double>(count));
        // At four times fLo the last factor is about 0.62, so the top of the cymbal tends to die
        // away first.
        double d = t60 * rng.range(0.5, 1.2) * std::pow(fLo / f, 0.35);
        addMode(out, f, a, d, attack, rng.range(0, 2 * kPi));
    }
    // The wash gets its own buffer so that the 13 kHz lowpass does not dull the partials already
    // in out.
    Buffer wash(out.size(), 0.0f);
    addNoise(wash, rng, Biquad::highpass(washHp, 0.7), washAmp, t60 * 0.8, attack);
    filter(wash, Biquad::lowpass(13000, 0.7));
    for (std::size_t n = 0; n < out.size(); ++n) out[n] += wash[n];
}

// A drum head: circular-membrane modes gliding down a little as the head relaxes.
void addMembrane(Buffer& out, double f, double amp, double t60, double glide, double bend, double brightness) {
    const double ratios[] = {1.0, 1.594, 2.136, 2.296, 2.653};
    const double amps[] = {1.0, 0.55, 0.35, 0.28, 0.2};
    for (int k = 0; k < 5; ++k) {
        // brightness weakens the overtones and leaves the fundamental alone, as its power is 0 for
        // k = 0. At 0.7 the fifth mode gets 0.2 * 0.24, about 0.048 of amp.
        double a = amp * amps[k] * std::pow(brightness, k);
        // The modes start too high by the same factor and settle with the same time constant, so
        // their ratios hold during the glide. Higher modes fade sooner: the fifth has t60 divided
        // by 3.4.
        addSweep(out, f * ratios[k] * bend, f * ratios[k], glide, a, t60 / (1.0 + 0.6 * k), 0.0006);
    }
}

// len is the T60 of the burst, not its duration: addNoise gets no length limit here and runs until
// its envelope is negligible or the buffer ends.
void addClick(Buffer& out, Rng& rng, double amp, double freq, double len = 0.004) {
    addNoise(out, rng, Biquad::highpass(freq, 0.7), amp, len, 0.0001);
}

// Hand clap: a few quick noise bursts then a tail.
void addClap(Buffer& out, Rng& rng, double amp, double f) {
    const double offs[] = {0.0, 0.009, 0.019, 0.027};
    // Each burst is cut off at 12 ms while the next starts 8 to 10 ms after the one before, so
    // neighbours overlap slightly and the clap has no silent gaps.
    for (double o : offs)
        addNoise(out, rng, Biquad::bandpass(f, 1.4), amp, 0.03, 0.0003, samplesFor(o), 0.012);
    // Starts 2 ms after the last burst, weaker and through a slightly wider band, and has no
    // length limit, so it rings out.
    addNoise(out, rng, Biquad::bandpass(f, 1.1), amp * 0.6, 0.22, 0.002, samplesFor(0.029));
}

// Each case sizes the buffer for its own sound and mixes layers into it; the steps after the
// switch then treat the eight sounds alike. The other kit functions follow this pattern with their
// own finishing steps, or none.
Buffer tr707(Drum d, Rng& rng) {
    Buffer b;
    switch (d) {
        case HH1: {
            b = buf(0.12);
            const double f[6] = {263, 400, 421, 531, 588, 811};
            addMetal(b, f, 0.8, 0.09, 0.0003, Biquad::bandpass(9000, 0.9), Biquad::highpass(7000, 0.7));
            addNoise(b, rng, Biquad::highpass(8000, 0.7), 0.35, 0.07);
            break;
        }
        case HH2: {
            b = buf(0.7);
            const double f[6] = {263, 400, 421, 531, 588, 811};
            addMetal(b, f, 0.8, 0.55, 0.0005, Biquad::bandpass(8500, 0.8), Biquad::highpass(6500, 0.7));
            addNoise(b, rng, Biquad::highpass(7500, 0.7), 0.3, 0.45);
            break;
        }
        case RIM:
            b = buf(0.08);
            addMode(b, 1850, 1.0, 0.03, 0.0001);
            addMode(b, 520, 0.6, 0.02, 0.0001);
            addClick(b, rng, 0.5, 3000, 0.003);
            break;
        case STICKS:  // the machine's hand clap
            b = buf(0.35);
            addClap(b, rng, 1.0, 1300);
            break;
        case TOM2:
            b = buf(0.45);
            // The pitch falls exponentially: after one time constant of 50 ms it is at 205 + 85 /
            // e, about 236 Hz.
            addSweep(b, 290, 205, 0.05, 1.0, 0.38, 0.0004);
            addNoise(b, rng, Biquad::bandpass(2500, 1.0), 0.2, 0.03);
            break;
        case TOM1:
            b = buf(0.55);
            addSweep(b, 190, 135, 0.06, 1.0, 0.48, 0.0004);
            addNoise(b, rng, Biquad::bandpass(1800, 1.0), 0.2, 0.03);
            break;
        case SNARE:
            b = buf(0.35);
            addSweep(b, 260, 190, 0.02, 0.7, 0.10, 0.0003);
            addNoise(b, rng, Biquad::highpass(1800, 0.7), 0.9, 0.22, 0.0003);
            addNoise(b, rng, Biquad::bandpass(5000, 1.0), 0.4, 0.12);
            break;
        case KICK:
            b = buf(0.45);
            addSweep(b, 190, 55, 0.018, 1.0, 0.38, 0.0003);
            addClick(b, rng, 0.35, 2500, 0.004);
            // Saturates body and click together, so it has to follow both. A sample at 1.0 comes
            // out at tanh(1.6) / 1.6, about 0.58, while quiet samples pass almost unchanged.
            softClip(b, 1.6);
            break;
    }
    // Must come before the lowpass, which rounds off the steps it leaves. Nine bits give 256
    // levels per unit, and renderDrum normalises only later, so the amplitudes chosen above decide
    // how coarse the result is.
    crush(b, 25000, 9);  // the era's sample playback: low rate, few bits
    filter(b, Biquad::lowpass(11000, 0.7));
    return b;
}

Buffer cr78(Drum d, Rng& rng) {
    Buffer b;
    switch (d) {
        case HH1:  // very short "tick" hat
            b = buf(0.06);
            addNoise(b, rng, Biquad::highpass(8500, 1.2), 1.0, 0.04, 0.0002);
            break;
        case HH2: {  // the machine's cymbal
            b = buf(0.6);
            const double f[6] = {318, 479, 532, 601, 707, 902};
            addMetal(b, f, 0.7, 0.45, 0.001, Biquad::bandpass(7000, 1.5), Biquad::highpass(5000, 0.7));
            break;
        }
        case RIM:  // woody rim shot
            b = buf(0.08);
            addMode(b, 1150, 1.0, 0.035, 0.0002);
            addMode(b, 1630, 0.4, 0.025, 0.0002);
            break;
        case STICKS:  // guiro-like scrape
            b = buf(0.25);
            // Seven grains of 15 ms, one every 22 ms, leave 7 ms of silence between them, so the
            // notches are heard separately. The last ends at 147 ms, inside the buffer.
            for (int k = 0; k < 7; ++k)
                addNoise(b, rng, Biquad::bandpass(3200, 3.0), 0.8, 0.02, 0.0005, samplesFor(0.022 * k), 0.015);
            break;
        case TOM2:  // bongo
            b = buf(0.18);
            addSweep(b, 470, 420, 0.02, 1.0, 0.12, 0.0004);
            break;
        case TOM1:  // conga
            b = buf(0.25);
            addSweep(b, 310, 270, 0.03, 1.0, 0.19, 0.0004);
            break;
        case SNARE:
            b = buf(0.18);
            addMode(b, 240, 0.6, 0.06, 0.0003);
            addNoise(b, rng, Biquad::bandpass(3200, 0.8), 1.0, 0.09, 0.0003);
            break;
        case KICK:  // soft resonant thump, no click
            b = buf(0.35);
            addSweep(b, 82, 66, 0.03, 1.0, 0.26, 0.002);
            filter(b, Biquad::lowpass(400, 0.7));
            break;
    }
    filter(b, Biquad::lowpass(12000, 0.7));
    return b;
}

Buffer tr808(Drum d, Rng& rng) {
    Buffer b;
    const double metal[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    switch (d) {
        case HH1:
            b = buf(0.1);
            addMetal(b, metal, 1.0, 0.08, 0.0002, Biquad::bandpass(10000, 1.0), Biquad::highpass(7000, 0.7));
            break;
        case HH2:
            b = buf(0.8);
            addMetal(b, metal, 1.0, 0.6, 0.0003, Biquad::bandpass(10000, 1.0), Biquad::highpass(7000, 0.7));
            break;
        case RIM:
            b = buf(0.06);
            addMode(b, 1700, 1.0, 0.018, 0.0001);
            addMode(b, 455, 0.7, 0.018, 0.0001);
            filter(b, Biquad::highpass(300, 0.7));
            break;
        case STICKS:  // claves
            b = buf(0.12);
            addMode(b, 2500, 1.0, 0.07, 0.0001);
            break;
        case TOM2:
            b = buf(0.7);
            addSweep(b, 200, 165, 0.08, 1.0, 0.6, 0.0005);
            addNoise(b, rng, Biquad::lowpass(2000, 0.7), 0.06, 0.2);
            break;
        case TOM1:
            b = buf(0.9);
            addSweep(b, 125, 100, 0.1, 1.0, 0.8, 0.0005);
            addNoise(b, rng, Biquad::lowpass(1500, 0.7), 0.06, 0.25);
            break;
        case SNARE:
            b = buf(0.35);
            addMode(b, 180, 0.8, 0.12, 0.0003);
            addMode(b, 330, 0.5, 0.08, 0.0003);
            addNoise(b, rng, Biquad::highpass(1800, 0.7), 0.8, 0.2, 0.0003);
            break;
        case KICK:  // long boom
            // After 1.6 s a T60 of 1.4 s has fallen by about 69 dB, past the -60 dB point where
            // renderDrum trims, so the buffer's end does not cut the boom short.
            b = buf(1.6);
            addSweep(b, 120, 49, 0.025, 1.0, 1.4, 0.0008);
            softClip(b, 1.3);
            break;
    }
    return b;
}

// Acoustic kits. `tight` shifts tunings and damping for the second kit.
Buffer acoustic(Drum d, Rng& rng, bool second) {
    Buffer b;
    // About two semitones up for the second kit. The hats and the kick do not use it; the kick
    // goes the other way, from 58 down to 52 Hz.
    const double tune = second ? 1.12 : 1.0;
    switch (d) {
        case HH1:
            b = buf(0.2);
            addCymbal(b, rng, 32, 3200, 15000, 0.9, second ? 0.09 : 0.12, 0.0003, 0.45, 6500);
            addNoise(b, rng, Biquad::bandpass(second ? 2600 : 2200, 2.0), 0.25, 0.02);  // the "chick"
            break;
        case HH2:
            b = buf(1.4);
            addCymbal(b, rng, 40, 2800, 16000, 0.9, second ? 0.8 : 1.1, 0.0005, 0.35, 6000);
            break;
        case RIM:  // cross-stick
            b = buf(0.12);
            addMode(b, 510 * tune, 0.8, 0.06, 0.0002);
            addMode(b, 1280 * tune, 0.6, 0.04, 0.0002);
            addMode(b, 2450 * tune, 0.4, 0.02, 0.0001);
            addClick(b, rng, 0.4, 3500, 0.003);
            break;
        case STICKS:  // stick on stick
            b = buf(0.1);
            addMode(b, 2950 * tune, 1.0, 0.03, 0.0001);
            addMode(b, 4700 * tune, 0.6, 0.02, 0.0001);
            addMode(b, 1720 * tune, 0.4, 0.025, 0.0001);
            break;
        case TOM2:
            b = buf(0.8);
            addMembrane(b, 210 * tune, 1.0, second ? 0.45 : 0.65, 0.05, 1.08, 0.7);
            addClick(b, rng, 0.25, 2500, 0.004);
            break;
        case TOM1:
            b = buf(1.0);
            addMembrane(b, 138 * tune, 1.0, second ? 0.55 : 0.8, 0.06, 1.08, 0.7);
            addClick(b, rng, 0.25, 2000, 0.004);
            break;
        case SNARE:
            b = buf(0.5);
            addMembrane(b, 190 * tune, 0.7, 0.18, 0.02, 1.05, 0.8);
            addNoise(b, rng, Biquad::bandpass(4200 * tune, 0.6), 1.1, second ? 0.22 : 0.28, 0.0008);
            addClick(b, rng, 0.4, 3000, 0.003);
            break;
        case KICK:
            b = buf(0.7);
            // The strong bend starts the fundamental at about 81 Hz, or 73 Hz in the second kit,
            // and the 20 ms glide drops it quickly, which gives the punch.
            addMembrane(b, second ? 52 : 58, 1.0, second ? 0.4 : 0.5, 0.02, 1.4, 0.5);
            addNoise(b, rng, Biquad::lowpass(3500, 0.7), 0.35, 0.012, 0.0002);  // beater
            if (second) addClick(b, rng, 0.3, 3000, 0.004);
            softClip(b, 1.2);
            break;
    }
    // Seeds run from 77 to 84 for the first kit and from 87 to 94 for the second, so no two drums
    // share one. The call also lengthens the buffer, by about 0.42 s or 0.59 s. Saturation comes
    // before it, so the reflections stay undistorted.
    room(b, second ? 1.4 : 0.9, second ? 0.16 : 0.10, 0.35, 77 + static_cast<int>(d) + (second ? 10 : 0));
    return b;
}

Buffer jazz(Drum d, Rng& rng) {
    Buffer b;
    switch (d) {
        case HH1: {  // ride cymbal: a stick "ping" over a long bronze ring
            b = buf(2.4);
            addCymbal(b, rng, 36, 2400, 12000, 0.7, 1.9, 0.0004, 0.12, 5000);
            addMode(b, 3420, 0.25, 0.8, 0.0002);  // bell of the ride
            addMode(b, 5190, 0.15, 0.5, 0.0002);
            addClick(b, rng, 0.3, 4000, 0.003);
            break;
        }
        case HH2:  // hi-hat closed with the foot: a soft "chick"
            b = buf(0.2);
            addCymbal(b, rng, 24, 2500, 9000, 0.8, 0.11, 0.002, 0.4, 4000);
            addNoise(b, rng, Biquad::bandpass(1400, 1.5), 0.35, 0.05, 0.001);
            break;
        case RIM:
            b = buf(0.14);
            addMode(b, 560, 0.8, 0.09, 0.0003);
            addMode(b, 1350, 0.5, 0.05, 0.0002);
            addClick(b, rng, 0.3, 3000, 0.003);
            break;
        case STICKS:  // stick on the rim, with the shell ringing
            b = buf(0.14);
            addMode(b, 3200, 0.9, 0.035, 0.0001);
            addMode(b, 760, 0.4, 0.08, 0.0002);
            break;
        case TOM2:  // small, tuned high and open
            b = buf(1.0);
            addMembrane(b, 265, 1.0, 0.85, 0.04, 1.03, 0.6);
            break;
        case TOM1:
            b = buf(1.2);
            addMembrane(b, 180, 1.0, 1.0, 0.05, 1.03, 0.6);
            break;
        case SNARE:  // brush sweep
            b = buf(0.5);
            // The 30 ms attack turns the hit into a swell, with the ramp at 63 % after 30 ms.
            addNoise(b, rng, Biquad::bandpass(3200, 0.6), 1.0, 0.45, 0.03);
            addNoise(b, rng, Biquad::bandpass(6500, 1.0), 0.25, 0.3, 0.05);
            addMembrane(b, 200, 0.12, 0.12, 0.02, 1.0, 0.5);
            filter(b, Biquad::lowpass(9000, 0.7));
            break;
        case KICK:  // felt beater on an open bass drum
            b = buf(0.8);
            addMembrane(b, 66, 1.0, 0.65, 0.03, 1.15, 0.55);
            addNoise(b, rng, Biquad::lowpass(1200, 0.7), 0.15, 0.01, 0.001);
            break;
    }
    room(b, 1.1, 0.12, 0.45, 200 + static_cast<int>(d));
    return b;
}

Buffer latin(Drum d, Rng& rng) {
    Buffer b;
    switch (d) {
        case HH1:  // shaker: a forward and back grain
            b = buf(0.16);
            // The first grain runs to 70 ms and the second from 50 to 110 ms, so they overlap by
            // 20 ms and the sound does not stop between strokes.
            addNoise(b, rng, Biquad::bandpass(6500, 1.2), 1.0, 0.06, 0.01, 0, 0.07);
            addNoise(b, rng, Biquad::bandpass(7200, 1.2), 0.6, 0.05, 0.008, samplesFor(0.05), 0.06);
            break;
        case HH2:  // cowbell
            b = buf(0.5);
            addMode(b, 562, 1.0, 0.32, 0.0002);
            addMode(b, 845, 0.8, 0.28, 0.0002);
            addMode(b, 1690, 0.25, 0.12, 0.0002);
            addMode(b, 2533, 0.12, 0.08, 0.0002);
            break;
        case RIM:  // woodblock
            b = buf(0.12);
            addMode(b, 980, 1.0, 0.07, 0.0001);
            addMode(b, 2260, 0.4, 0.04, 0.0001);
            break;
        case STICKS:  // claves
            b = buf(0.25);
            addMode(b, 2480, 1.0, 0.16, 0.0001);
            addMode(b, 6100, 0.1, 0.03, 0.0001);
            break;
        case TOM2:  // conga (quinto), open tone with a slap
            b = buf(0.5);
            addMembrane(b, 330, 1.0, 0.38, 0.015, 1.04, 0.45);
            addNoise(b, rng, Biquad::bandpass(2500, 1.0), 0.35, 0.012, 0.0002);
            break;
        case TOM1:  // tumba
            b = buf(0.6);
            addMembrane(b, 196, 1.0, 0.5, 0.02, 1.04, 0.45);
            addNoise(b, rng, Biquad::bandpass(1800, 1.0), 0.25, 0.012, 0.0002);
            break;
        case SNARE:  // timbale with its ringing steel shell
            b = buf(0.8);
            addMembrane(b, 480, 0.7, 0.35, 0.01, 1.02, 0.7);
            addMode(b, 1310, 0.2, 0.45, 0.0002);
            addMode(b, 2140, 0.12, 0.35, 0.0002);
            addNoise(b, rng, Biquad::bandpass(3200, 0.7), 1.0, 0.06, 0.0002);  // rim-shot crack
            addClick(b, rng, 0.5, 3000, 0.003);
            break;
        case KICK:  // surdo
            b = buf(1.0);
            addMembrane(b, 58, 1.0, 0.9, 0.03, 1.08, 0.5);
            addNoise(b, rng, Biquad::lowpass(900, 0.7), 0.2, 0.015, 0.001);
            break;
    }
    room(b, 1.0, 0.10, 0.4, 300 + static_cast<int>(d));
    return b;
}

}  // namespace

// Builds one drum and brings it to its final level and length. The generator is seeded from kit
// and drum and created anew for each call, so sounds can be rendered in any order with the same
// result. drum must be in 0 to kDrums - 1, because it also indexes the level table.
Buffer renderDrum(int kit, int drum) {
    Rng rng(static_cast<uint64_t>(kit * 100 + drum + 1));
    const Drum d = static_cast<Drum>(drum);
    Buffer b;
    switch (kit) {
        case 0: b = tr707(d, rng); break;
        case 1: b = cr78(d, rng); break;
        case 2: b = tr808(d, rng); break;
        case 3: b = acoustic(d, rng, false); break;
        case 4: b = acoustic(d, rng, true); break;
        case 5: b = jazz(d, rng); break;
        default: b = latin(d, rng); break;
    }
    // Runs before normalising, because removing low frequencies changes the peak.
    filter(b, Biquad::highpass(25, 0.7));  // no DC or sub-sonic rumble
    normalizePeak(b, kDrumPeakDb[drum]);
    // The threshold is relative to the peak, so it does not depend on the row's level; the 10 ms
    // fade brings the new end to zero.
    trimBelow(b, -60.0, 0.01);
    return b;
}

// Uses the same finishing chain as renderDrum, but with a highpass at 300 Hz. Each of the two
// clicks has its own fixed seed, so it comes out the same on every run.
Buffer renderClick(bool downbeat) {
    // Short, bright and in the band a chord leaves free; the downbeat is higher and brighter.
    Rng rng(downbeat ? 707 : 808);
    Buffer b = buf(0.09);
    if (downbeat) {
        addMode(b, 2350, 1.0, 0.035, 0.0001);
        addMode(b, 3900, 0.45, 0.02, 0.0001);
        addMode(b, 620, 0.35, 0.02, 0.0001);
        addClick(b, rng, 0.5, 5000, 0.002);
    } else {
        addMode(b, 1480, 1.0, 0.04, 0.0001);
        addMode(b, 3350, 0.3, 0.02, 0.0001);
        addClick(b, rng, 0.3, 4000, 0.002);
    }
    filter(b, Biquad::highpass(300, 0.7));
    // The plain beat sits 1.5 dB lower, at about 84 % of the downbeat's peak amplitude.
    normalizePeak(b, downbeat ? kClickPeakDb : kClickPeakDb - 1.5);
    trimBelow(b, -60.0, 0.005);
    return b;
}

}  // namespace hm::gen
