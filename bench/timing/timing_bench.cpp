// How exactly the Sequencer's click and drums sound against the ideal grid.
//
// Simulates 60 s of 120 bpm 4/4 playback (click on, a rim shot on every sixteenth) with video
// frames at 60 Hz plus random jitter of 0..8 ms and one 200 ms stall, renders it with the
// offline engine, finds the onsets in the rendered audio and compares them with the ideal grid
// after removing the constant offset (the engine's lookahead). Two runs in the same process:
//   scheduled: every sound carries its tick's due time (what the transport does);
//   per frame: every sound starts at the frame in which its tick was processed.
//
//   bench_timing [RESOURCE_DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/myapp.h"
#include "platform/sdl/audio_engine.h"
#include "core/clock.h"
#include "core/folders.h"
#include "rhythm/patterns.h"
#include "sequencer/transport.h"

namespace hm {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kSeconds = 60;
constexpr double kStallStartMs = 30000, kStallMs = 200;
constexpr int kRate = AudioEngine::kSampleRate;

class VirtualClock : public Clock {
public:
    double now = 0;
    double nowMs() const override { return now; }
};

// Sounds every play at the frame it is asked in: the due time is replaced by "now".
class PerFrameAudio : public AudioOut {
public:
    PerFrameAudio(AudioEngine& e, const VirtualClock& c) : e_(e), c_(c) {}
    SampleId load(const std::string& p) override { return e_.load(p); }
    void release(SampleId id) override { e_.release(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        PlayOptions late = o;
        late.dueMs = c_.now;
        return e_.play(id, late);
    }
    void setChannelVolume(int ch, float v) override { e_.setChannelVolume(ch, v); }
    void reserveChannels(int n) override { e_.reserveChannels(n); }
    void stopAll() override { e_.stopAll(); }
    void stopChannel(int ch) override { e_.stopChannel(ch); }
    bool isPlaying(VoiceId v) const override { return e_.isPlaying(v); }
    void pump() override { e_.pump(); }
    bool hasDevice() const override { return false; }
    int sampleRate() const override { return kRate; }

private:
    AudioEngine& e_;
    const VirtualClock& c_;
};

struct Result {
    std::vector<int64_t> onsets;  // frames
    std::vector<int64_t> starts;  // the engine's log of start frames
    double startMs = 0;           // when PLAY was pressed
    int64_t ticks = 0;
    bool ok = false;
};

Result simulate(const Folders& folders, bool scheduled, unsigned seed) {
    Result r;
    AudioEngine::Config cfg;
    cfg.offline = true;
    AudioEngine engine(cfg);
    VirtualClock clock;
    PerFrameAudio perFrame(engine, clock);
    AudioOut& out = scheduled ? static_cast<AudioOut&>(engine) : perFrame;

    AppState app;
    app.playBB = true;
    app.drumSetIdx = 1;
    app.beat = DrumGrid(16, DrumStep{{0, 0, 1, 0, 0, 0, 0, 0}});  // rim on every step
    for (size_t d = 0; d < app.drumSources.size(); ++d)
        app.drumSetSounds[0][d] = out.load(folders.resource(app.bbPath + app.drumSets[0] + "/" + app.drumSources[d]));
    if (app.drumSetSounds[0][2] == 0) {
        std::fprintf(stderr, "missing drum samples under %s\n", folders.resourceDir.c_str());
        return r;
    }
    Transport t(app, clock, &out, nullptr);
    if (std::string e = t.loadClick(folders); !e.empty()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        return r;
    }
    t.setClick(true, false);

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0, 8);
    clock.now = 1000;  // a second of silence first
    engine.renderUntilMs(clock.now);
    r.startMs = clock.now;
    t.onStartPlay(kSourceBeatBox);
    const double endMs = r.startMs + kSeconds * 1000;
    for (int64_t k = 1;; ++k) {
        const double at = r.startMs + k * kFrameMs + jitter(rng);
        if (at > endMs) break;
        if (at > r.startMs + kStallStartMs && at < r.startMs + kStallStartMs + kStallMs) continue;
        clock.now = std::max(clock.now, at);
        t.tick(clock.now);
        engine.renderUntilMs(clock.now);
        engine.pump();
    }
    r.ticks = t.mTick();
    for (const auto& st : engine.starts()) r.starts.push_back(st.frame);
    t.onStartPlay(kSourceStop);
    engine.renderUntilMs(clock.now + 500);

    // Onsets: the first sample above the threshold after at least 40 ms below it.
    const auto& pcm = engine.output();
    const int64_t first = engine.outputStart();
    const float threshold = 0.004f;
    const int64_t quiet = kRate * 40 / 1000;
    int64_t lastLoud = -quiet - 1;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const float a = std::max(std::fabs(pcm[i]), std::fabs(pcm[i + 1]));
        const int64_t frame = first + static_cast<int64_t>(i / 2);
        if (a >= threshold) {
            if (frame - lastLoud > quiet) r.onsets.push_back(frame);
            lastLoud = frame;
        }
    }
    r.ok = true;
    return r;
}

struct Stats {
    size_t expected = 0, found = 0;
    double offsetFrames = 0;  // the constant removed (median)
    double maxOut = 0, rmsOut = 0;  // outside the stall's catch-up
    double maxAll = 0;
    double drift = 0;  // mean deviation of the last ten onsets
    size_t late = 0;   // onsets more than one frame off the grid, outside the stall
};

Stats analyse(const Result& r) {
    Stats s;
    const double tickMs = tempoMsFor(120);
    const size_t steps = static_cast<size_t>((r.ticks + 3) / 4);
    s.expected = steps;
    s.found = r.onsets.size();
    if (r.onsets.empty()) return s;
    // The constant offset, from the first onsets (well before the stall), matched in order.
    std::vector<double> head;
    for (size_t k = 0; k < std::min<size_t>(20, r.onsets.size()); ++k)
        head.push_back(static_cast<double>(r.onsets[k]) -
                       (r.startMs + tickMs * (4.0 * static_cast<double>(k) + 1)) * kRate / 1000.0);
    std::sort(head.begin(), head.end());
    const double guess = head[head.size() / 2];
    // Each grid point takes the nearest onset (late sounds of the catch-up may merge).
    std::vector<double> dev;
    std::vector<bool> inStall;
    size_t j = 0;
    for (size_t k = 0; k < steps; ++k) {
        const double dueMs = r.startMs + tickMs * (4.0 * static_cast<double>(k) + 1);
        const double ideal = dueMs * kRate / 1000.0 + guess;
        while (j + 1 < r.onsets.size() &&
               std::fabs(static_cast<double>(r.onsets[j + 1]) - ideal) <= std::fabs(static_cast<double>(r.onsets[j]) - ideal))
            ++j;
        dev.push_back(static_cast<double>(r.onsets[j]) - dueMs * kRate / 1000.0);
        // Ticks due from the stall's start until the clock has caught up (about 400 ms).
        const double rel = dueMs - r.startMs;
        inStall.push_back(rel >= kStallStartMs - 30 && rel <= kStallStartMs + kStallMs + 450);
    }
    // Beats sound the click on top of the step, and the summed attack crosses the detector's
    // threshold a little earlier: each kind of onset keeps its own constant.
    auto median = [&](bool beats) {
        std::vector<double> v;
        for (size_t k = 0; k < dev.size(); ++k)
            if ((k % 4 == 0) == beats && !inStall[k]) v.push_back(dev[k]);
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double offBeat = median(true), offStep = median(false);
    s.offsetFrames = offStep;
    double sq = 0;
    size_t n = 0;
    for (size_t k = 0; k < dev.size(); ++k) {
        const double d = dev[k] - (k % 4 == 0 ? offBeat : offStep);
        s.maxAll = std::max(s.maxAll, std::fabs(d));
        if (inStall[k]) continue;
        s.maxOut = std::max(s.maxOut, std::fabs(d));
        sq += d * d;
        ++n;
        if (std::fabs(d) > 1) ++s.late;
    }
    s.rmsOut = n ? std::sqrt(sq / static_cast<double>(n)) : 0;
    const size_t tail = std::min<size_t>(10, dev.size());
    for (size_t k = dev.size() - tail; k < dev.size(); ++k)
        s.drift += (dev[k] - (k % 4 == 0 ? offBeat : offStep)) / static_cast<double>(tail);
    return s;
}

// The engine's own start log against the exact frames the ticks were due on (lookahead
// included): what the mixer did, free of the onset detector.
double startLogMaxDeviation(const Result& r) {
    const double tickMs = tempoMsFor(120);
    const double lookahead = AudioEngine::kLookaheadMs;
    double worst = 0;
    for (int64_t f : r.starts) {
        const double rel = static_cast<double>(f) / (kRate / 1000.0) - lookahead - r.startMs;
        const double tick = std::round(rel / tickMs);
        if (tick * tickMs >= kStallStartMs - 30 && tick * tickMs <= kStallStartMs + kStallMs + 450) continue;
        const double ideal = std::round((r.startMs + tick * tickMs) * kRate / 1000.0) +
                             std::round(lookahead * kRate / 1000.0);
        worst = std::max(worst, std::fabs(static_cast<double>(f) - ideal));
    }
    return worst;
}

void print(const char* name, const Stats& s) {
    auto ms = [](double frames) { return frames * 1000.0 / kRate; };
    std::printf("%-10s onsets %zu/%zu  offset %.0f fr (%.2f ms)  outside stall: max %.1f fr (%.3f ms), "
                "rms %.2f fr (%.3f ms), >1 fr: %zu  |  with stall: max %.0f fr (%.1f ms)  drift %.1f fr\n",
                name, s.found, s.expected, s.offsetFrames, ms(s.offsetFrames), s.maxOut, ms(s.maxOut), s.rmsOut,
                ms(s.rmsOut), s.late, s.maxAll, ms(s.maxAll), s.drift);
}

}  // namespace
}  // namespace hm

int main(int argc, char** argv) {
    using namespace hm;
    Folders folders{argc > 1 ? argv[1] : defaultResourceDir(), "/tmp"};
    std::printf("60 s at 120 bpm 4/4, click + rim on every 16th, 60 Hz frames + 0..8 ms jitter, one 200 ms "
                "stall at 30 s; engine lookahead %.1f ms; 1 frame = %.4f ms\n",
                AudioEngine::kLookaheadMs, 1000.0 / kRate);
    int rc = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        Result a = simulate(folders, true, seed), b = simulate(folders, false, seed);
        if (!a.ok || !b.ok) return 1;
        Stats sa = analyse(a), sb = analyse(b);
        std::printf("seed %u\n", seed);
        print("scheduled", sa);
        print("per frame", sb);
        // A deviation under one frame is counted as one frame, so the ratio stays finite.
        std::printf("%-10s rms ratio per-frame/scheduled >= %.0fx, max ratio >= %.0fx\n", "",
                    sb.rmsOut / std::max(sa.rmsOut, 1.0), sb.maxOut / std::max(sa.maxOut, 1.0));
        std::printf("%-10s engine start log, scheduled, outside stall: max %.0f fr from the due frame\n", "",
                    startLogMaxDeviation(a));
        if (sa.maxOut > 1) rc = 3;  // the goal: at most one audio frame outside the stall
    }
    return rc;
}
