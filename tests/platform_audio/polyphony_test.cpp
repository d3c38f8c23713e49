// Polyphony and headroom with the generated instrument, drum and click samples, rendered
// offline: ringing notes are never cut, dense playing never reaches full scale, and ordinary
// playing never touches the limiter.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"

namespace {

using hm::AudioEngine;
using hm::SampleId;

const std::string kRes = HARMOLIN_RESOURCES;
constexpr float kG = AudioEngine::kMixGain;

std::string note(const std::string& inst, int bar) { return kRes + "/audio/notes/" + inst + "/" + std::to_string(bar) + ".wav"; }
std::string drum(const std::string& kit, const std::string& d) { return kRes + "/audio/beatbox/" + kit + "/" + d + ".wav"; }
const std::string kClick = kRes + "/audio/metronome/707_RIM_2.wav";

// The file as libsndfile gives it (mono), to build the expected mix.
std::vector<float> readMono(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> x(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    if (info.channels == 1) return x;
    std::vector<float> m(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < m.size(); ++i) m[i] = x[i * static_cast<size_t>(info.channels)];
    return m;
}

class Polyphony : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(note("vibe", 1))) GTEST_SKIP() << "generated samples missing under " << kRes;
        AudioEngine::Config cfg;
        cfg.offline = true;
        eng = std::make_unique<AudioEngine>(cfg);
    }
    SampleId load(const std::string& path) {
        auto it = ids.find(path);
        if (it != ids.end()) return it->second;
        SampleId id = eng->load(path);
        EXPECT_NE(id, 0) << path;
        return ids[path] = id;
    }
    void playAt(const std::string& path, int64_t frame) {
        eng->renderFrames(frame - eng->framesRendered());
        eng->play(load(path));
    }
    float peak(int64_t from = 0) const {
        float p = 0;
        const auto& out = eng->output();
        for (size_t i = static_cast<size_t>(2 * std::max<int64_t>(0, from - eng->outputStart())); i < out.size(); ++i)
            p = std::max(p, std::fabs(out[i]));
        return p;
    }

    std::unique_ptr<AudioEngine> eng;
    std::map<std::string, SampleId> ids;
};

// Bars of a five-note voicing on bar b (a major ninth chord, spread over two octaves).
std::vector<int> chordOn(int b) { return {b, b + 4, b + 7, b + 11, b + 14}; }

TEST_F(Polyphony, SevenFiveNoteChordsRingOutWhole) {
    // Seven chords in 2.3 s on the gold vibraphone, whose notes ring for up to 7 s.
    struct Hit {
        std::string path;
        int64_t frame;
    };
    std::vector<Hit> hits;
    for (int k = 0; k < 7; ++k)
        for (int bar : chordOn(1 + 3 * k)) hits.push_back({note("vibe", bar), std::llround(k * 2.3 / 6 * 48000)});
    for (const Hit& h : hits) playAt(h.path, h.frame);
    eng->renderFrames(48000 * 10 - eng->framesRendered());

    // Every note sounds from its start to its very last sample: the output is their sum.
    std::vector<float> expected(eng->output().size() / 2, 0.0f);
    int64_t longest = 0;
    for (const Hit& h : hits) {
        const auto x = readMono(h.path);
        longest = std::max<int64_t>(longest, h.frame + static_cast<int64_t>(x.size()));
        for (size_t i = 0; i < x.size(); ++i) expected[static_cast<size_t>(h.frame) + i] += x[i] * kG;
    }
    ASSERT_LT(longest, 48000 * 10);
    EXPECT_GT(longest, 48000 * 7);  // the first chord rings on for seconds after the last
    EXPECT_EQ(eng->steals(), 0);
    EXPECT_EQ(eng->limitedFrames(), 0);
    double worst = 0;
    for (size_t f = 0; f < expected.size(); ++f)
        worst = std::max(worst, static_cast<double>(std::fabs(eng->output()[2 * f] - expected[f])));
    EXPECT_LT(worst, 1e-5);
}

TEST_F(Polyphony, ASingleNotePassesTheLimiterUnchanged) {
    for (int bar : {1, 19, 37}) {
        SCOPED_TRACE(bar);
        eng->clearOutput();
        const int64_t at = eng->framesRendered();
        playAt(note("vibe", bar), at);
        const auto x = readMono(note("vibe", bar));
        eng->renderFrames(static_cast<int64_t>(x.size()) + 100);
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(eng->output()[2 * i], x[i] * kG) << i;
            ASSERT_EQ(eng->output()[2 * i + 1], x[i] * kG) << i;
        }
    }
    EXPECT_EQ(eng->limitedFrames(), 0);
}

TEST_F(Polyphony, AChordWithDrumsAndClickStaysWellUnderTheLimiter) {
    // The loudest ordinary moment: a five-note chord struck with a kick, a snare, a hi-hat and
    // the downbeat click, on every instrument and kit.
    const char* kits[] = {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1", "Acoustic_2", "Jazz_1", "Percussions"};
    float loudest = 0;
    for (const char* inst : {"vibe", "vibe2", "marimba"})
        for (int b : {1, 12, 23})
            for (const char* kit : kits) {
                eng->clearOutput();
                const int64_t at = eng->framesRendered();
                for (int bar : chordOn(b)) playAt(note(inst, bar), at);
                for (const char* d : {"kick1", "snare1", "hh1"}) playAt(drum(kit, d), at);
                playAt(kClick, at);
                eng->renderFrames(9600);
                loudest = std::max(loudest, peak());
                eng->stopAll();
                eng->renderFrames(48000);
            }
    EXPECT_EQ(eng->limitedFrames(), 0);
    // At least 4 dB under the threshold.
    EXPECT_LT(loudest, AudioEngine::kLimiterThreshold * std::pow(10.0f, -4.0f / 20));
    std::printf("chord, drums and click peak at %.1f dBFS; the limiter starts at %.1f dBFS\n",
                20 * std::log10(loudest), 20 * std::log10(AudioEngine::kLimiterThreshold));
}

TEST_F(Polyphony, DensePlayingNeverReachesFullScale) {
    // Sixteen five-note chords at four a second with drums on every eighth and the click on
    // every beat, then a slide across the whole keyboard playing a chord on every bar.
    const int64_t eighth = 48000 / 8;
    for (int k = 0; k < 16; ++k) {
        const int64_t at = k * 48000 / 4;
        for (int bar : chordOn(1 + (k * 5) % 20)) playAt(note("vibe", bar), at);
        for (const char* d : {"kick1", "hh1"}) playAt(drum("Roland_TR808", d), at);
        if (k % 2 == 0) playAt(kClick, at);
        playAt(drum("Roland_TR808", "snare1"), at + eighth);
    }
    const int64_t slide = 4 * 48000;
    for (int bar = 1; bar + 14 <= 37; ++bar)
        for (int b : chordOn(bar)) playAt(note("vibe", b), slide + (bar - 1) * 48000 / 40);
    eng->renderFrames(12 * 48000 - eng->framesRendered());
    EXPECT_LE(peak(), AudioEngine::kLimiterThreshold);
    EXPECT_LT(peak(), 1.0f);
    EXPECT_GT(eng->limitedFrames(), 0) << "the playing was dense enough to need the limiter";
    EXPECT_EQ(eng->steals(), 0) << "and never so dense that a ringing note was cut";
}

}  // namespace
