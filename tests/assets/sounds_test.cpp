// The generated sounds, measured: pitch, partials, levels, lengths and the loudest mix.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>

#include "asset_check.h"

namespace {

using namespace hm::test;
namespace fs = std::filesystem;
const fs::path kRes = HARMOLIN_RESOURCES;

const char* const kInstruments[] = {"vibe", "vibe2", "marimba"};
const char* const kKits[] = {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1", "Acoustic_2", "Jazz_1", "Percussions"};
const char* const kDrums[] = {"hh1", "hh2", "rim1", "sticks1", "tom2", "tom1", "snare1", "kick1"};

// Files are read once for the whole test program.
const Sound& sound(const std::string& rel) {
    static std::map<std::string, Sound> cache;
    auto it = cache.find(rel);
    if (it == cache.end()) it = cache.emplace(rel, readSound((kRes / rel).string())).first;
    return it->second;
}
const Sound& note(const std::string& inst, int bar) {
    return sound("audio/notes/" + inst + "/" + std::to_string(bar) + ".wav");
}
const Sound& drum(const std::string& kit, const std::string& d) { return sound("audio/beatbox/" + kit + "/" + d + ".wav"); }

double expectedHz(int bar) { return 440.0 * std::pow(2.0, (52 + bar - 69) / 12.0); }

class Instrument : public ::testing::TestWithParam<const char*> {};

TEST_P(Instrument, EveryNoteIsTunedWithinThreeCents) {
    for (int bar = 1; bar <= 37; ++bar) {
        const Sound& s = note(GetParam(), bar);
        ASSERT_TRUE(s.ok) << bar;
        ASSERT_EQ(s.rate, 48000);
        auto x = s.mono();
        const double f = expectedHz(bar);
        // Past the mallet's contact; long enough to resolve a fraction of a cent.
        std::size_t from = 1440, len = std::min<std::size_t>(24000, x.size() - from);
        double got = peakFrequency(x, from, len, f * 0.94, f * 1.06, s.rate);
        EXPECT_NEAR(cents(got, f), 0.0, 3.0) << GetParam() << " bar " << bar << " measured " << got << " Hz";
    }
}

TEST_P(Instrument, UpperPartialsStandNearFourAndTenTimesTheFundamental) {
    const bool vibe = std::string(GetParam()) != "marimba";
    for (int bar = 1; bar <= 37; ++bar) {
        auto x = note(GetParam(), bar).mono();
        const double f = expectedHz(bar);
        // A short window early in the note: the upper partials die first.
        double m1, m4, m10;
        double f1 = peakFrequency(x, 120, 2400, f * 0.9, f * 1.1, 48000, &m1);
        double f4 = peakFrequency(x, 120, 2400, f * 3.7, f * 4.3, 48000, &m4);
        EXPECT_NEAR(f4 / f1, 4.0, vibe ? 0.08 : 0.12) << GetParam() << " bar " << bar;
        EXPECT_GT(db(m4 / m1), -40.0) << GetParam() << " bar " << bar;  // really there, not noise
        if (!vibe) continue;  // on rosewood the third partial is faint at the top: not measured
        double f10 = peakFrequency(x, 120, 2400, f * 9.3, f * 10.7, 48000, &m10);
        EXPECT_NEAR(f10 / f1, 10.0, 0.2) << GetParam() << " bar " << bar;
        EXPECT_GT(db(m10 / m1), -50.0) << GetParam() << " bar " << bar;
    }
}

TEST_P(Instrument, NotesAreTrimmedAndWellBelowFullScale) {
    const std::string inst = GetParam();
    for (int bar = 1; bar <= 37; ++bar) {
        const Sound& s = note(inst, bar);
        ASSERT_EQ(s.channels, 1);
        float p = peak(s.data);
        EXPECT_LT(db(p), -12.0) << bar;  // the whole set sits at one level
        EXPECT_GT(db(p), -20.0) << bar;
        // The last 20 ms lie under -55 dB of the peak: cut at -60 dB with a short fade.
        std::vector<float> tail(s.data.end() - 960, s.data.end());
        EXPECT_LT(db(peak(tail) / p), -55.0) << bar;
        double secs = s.frames() / 48000.0;
        if (inst == "marimba") {
            EXPECT_LT(secs, 1.5) << bar;
            EXPECT_GT(secs, 0.25) << bar;
        } else {
            EXPECT_GT(secs, 2.0) << bar;  // a vibraphone rings for seconds
            EXPECT_LT(secs, 10.0) << bar;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, Instrument, ::testing::ValuesIn(kInstruments));

// Depth of the slow amplitude pulsing between 0.3 s and 1.5 s, in dB (RMS of the envelope
// around its own 250 ms moving average, so the decay itself does not count).
double tremoloDepthDb(const std::vector<float>& x) {
    const std::size_t hop = 480;  // 10 ms
    std::vector<double> env;
    for (std::size_t i = 14400; i + hop <= std::min<std::size_t>(x.size(), 72000); i += hop) {
        double e = 0;
        for (std::size_t k = 0; k < hop; ++k) e += x[i + k] * x[i + k];
        env.push_back(10 * std::log10(e / hop + 1e-20));
    }
    double acc = 0;
    int n = 0;
    for (std::size_t i = 12; i + 12 < env.size(); ++i) {
        double avg = 0;
        for (std::size_t k = i - 12; k <= i + 12; ++k) avg += env[k];
        avg /= 25;
        acc += (env[i] - avg) * (env[i] - avg);
        ++n;
    }
    return std::sqrt(acc / std::max(n, 1));
}

double brightness(const std::vector<float>& x, double f) {
    double m1, m4;
    peakFrequency(x, 240, 4800, f * 0.95, f * 1.05, 48000, &m1);
    peakFrequency(x, 240, 4800, f * 3.8, f * 4.2, 48000, &m4);
    return db(m4 / m1);
}

TEST(Vibraphones, GoldPulsesWithItsMotorAndSilverIsDryAndBrighter) {
    for (int bar : {1, 10, 19, 28, 37}) {
        auto gold = note("vibe", bar).mono(), silver = note("vibe2", bar).mono();
        EXPECT_GT(tremoloDepthDb(gold), 1.0) << bar;
        EXPECT_LT(tremoloDepthDb(silver), 0.3) << bar;
        EXPECT_GT(brightness(silver, expectedHz(bar)), brightness(gold, expectedHz(bar)) + 3.0) << bar;
    }
}

// A rough fingerprint of a drum: the share of its energy in each octave band from 40 Hz,
// how much of it lies in the first 30 ms, and its length.
std::vector<double> fingerprint(const std::vector<float>& x) {
    const std::size_t n = 16384;
    auto p = powerSpectrum(x, n);
    std::vector<double> f;
    double total = 0;
    for (double lo = 40; lo < 20000; lo *= 2) {
        double e = 0;
        for (std::size_t k = static_cast<std::size_t>(lo * n / 48000); k < std::min(p.size(), static_cast<std::size_t>(2 * lo * n / 48000)); ++k)
            e += p[k];
        f.push_back(e);
        total += e;
    }
    for (auto& b : f) b = std::sqrt(b / total);
    double early = 0, all = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        all += x[i] * x[i];
        if (i < 1440) early += x[i] * x[i];
    }
    f.push_back(0.5 * early / all);
    f.push_back(0.15 * std::log(static_cast<double>(x.size()) / 48000.0));
    return f;
}

TEST(DrumKits, EightClearlyDifferentSoundsInEveryKit) {
    for (const char* kit : kKits) {
        std::vector<std::vector<double>> fp;
        for (const char* d : kDrums) {
            const Sound& s = drum(kit, d);
            ASSERT_TRUE(s.ok) << kit << "/" << d;
            ASSERT_EQ(s.rate, 48000);
            EXPECT_LT(db(peak(s.data)), -12.0) << kit << "/" << d;
            EXPECT_LT(s.frames(), 48000u * 3) << kit << "/" << d;
            fp.push_back(fingerprint(s.mono()));
        }
        for (int a = 0; a < 8; ++a)
            for (int b = a + 1; b < 8; ++b) {
                double d2 = 0;
                for (std::size_t k = 0; k < fp[a].size(); ++k) d2 += (fp[a][k] - fp[b][k]) * (fp[a][k] - fp[b][k]);
                EXPECT_GT(std::sqrt(d2), 0.12) << kit << ": " << kDrums[a] << " and " << kDrums[b] << " sound alike";
            }
    }
}

double centroid(const std::vector<float>& x) {
    double num = 0, den = 0;
    for (double f = 200; f < 12000; f *= 1.05) {
        double m = dtft(x, 0, std::min<std::size_t>(x.size(), 2400), f, 48000);
        num += f * m * m;
        den += m * m;
    }
    return num / den;
}

TEST(Clicks, ShortAndTheDownbeatIsBrighter) {
    const Sound& down = sound("audio/metronome/707_RIM_2.wav");
    const Sound& beat = sound("audio/metronome/DrumulatorBlock_2.wav");
    ASSERT_TRUE(down.ok && beat.ok);
    EXPECT_LT(down.frames(), 48000u / 5);
    EXPECT_LT(beat.frames(), 48000u / 5);
    EXPECT_GT(centroid(down.mono()), centroid(beat.mono()) * 1.2);
    EXPECT_LT(db(peak(down.data)), -12.0);
    EXPECT_LT(db(peak(beat.data)), -12.0);
}

// The loudest moment the app can make: a five-note chord, all eight drums and the downbeat
// click started together (and a little apart), each at unit gain.
TEST(Levels, ChordDrumsAndClickTogetherDoNotClip) {
    const std::array<std::array<int, 5>, 3> chords = {{{1, 5, 8, 12, 15}, {13, 17, 20, 24, 27}, {23, 27, 30, 34, 37}}};
    const auto& click = sound("audio/metronome/707_RIM_2.wav").data;
    float worst = 0;
    std::string where;
    for (const char* inst : kInstruments)
        for (const auto& chord : chords)
            for (const char* kit : kKits)
                for (std::size_t offset : {0u, 96u, 240u, 528u}) {  // 0, 2, 5, 11 ms
                    std::vector<float> mix(48000 * 3, 0.0f);
                    auto add = [&](const std::vector<float>& x, std::size_t at) {
                        for (std::size_t i = 0; i < x.size() && at + i < mix.size(); ++i) mix[at + i] += x[i];
                    };
                    for (int bar : chord) add(note(inst, bar).data, 0);
                    for (const char* d : kDrums) add(drum(kit, d).data, offset);
                    add(click, offset);
                    float p = peak(mix);
                    if (p > worst) worst = p, where = std::string(inst) + " with " + kit;
                }
    EXPECT_LT(worst, 0.97f) << "loudest mix " << db(worst) << " dBFS: " << where;
    std::printf("loudest mix: %.2f dBFS (%s)\n", db(worst), where.c_str());
}

TEST(Intro, AShortPhraseThatRingsOut) {
    const Sound& s = sound("audio/intro.mp3");
    ASSERT_TRUE(s.ok) << "intro.mp3 does not decode";
    EXPECT_EQ(s.rate, 48000);
    double secs = static_cast<double>(s.frames()) / s.rate;
    EXPECT_GE(secs, 4.0);
    EXPECT_LE(secs, 8.2);
    EXPECT_LT(peak(s.data), 0.99f);
    // Still sounding a second before the end: the last chord rings.
    auto m = s.mono();
    std::size_t at = m.size() - static_cast<std::size_t>(s.rate) * 3 / 2;
    std::vector<float> late(m.begin() + at, m.begin() + at + s.rate / 2);
    EXPECT_GT(db(peak(late)), -30.0);
}

}  // namespace
