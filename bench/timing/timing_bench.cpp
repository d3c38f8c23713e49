// Sequencer onsets on the real-time engine.
//
// 60 s of 120 bpm 4/4 from the real transport (click on, hi-hat and rim shot on every
// sixteenth), its ticks run by a UI loop in real time at 60 frames a second, each frame up to
// 8 ms late, with one 200 ms stall at 30 s. The engine mixes in its real callback, with its
// real clock mapping, for a device simulated in real time (sim_device.h) that pulls one, two
// or four buffers at a time; the three runs go side by side.
//
// Every onset in what the device was handed is judged against its due time plus the
// lookahead the engine reports, on the device's own clock, with nothing fitted: it must be
// heard within one audio frame of it, outside the stall and its catch-up.
//
//   bench_timing [RESOURCE_DIR] [--seconds S] [--late-ms X]
// --late-ms X makes every UI frame up to X ms later still, beyond what the lookahead allows
// for: to see the benchmark fail.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sndfile.h>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "state/myapp.h"
#include "common/bench_util.h"
#include "core/clock.h"
#include "core/folders.h"
#include "platform/audio/audio_engine.h"
#include "rhythm/patterns.h"
#include "sequencer/transport.h"
#include "timing/sim_device.h"

namespace hm {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kStallAtMs = 30000, kStallMs = 200;

// Hands everything to the engine and notes when each scheduled play was handed over.
class LoggingAudio : public bench::ForwardingAudio {
public:
    struct Play {
        double dueMs, handedMs;
        SampleId id;
    };
    LoggingAudio(AudioEngine& e, const Clock& c) : ForwardingAudio(e), c_(c) {}
    SampleId load(const std::string& p) override {
        const SampleId id = ForwardingAudio::load(p);
        paths[id] = p;
        return id;
    }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        if (o.dueMs >= 0) plays.push_back({o.dueMs, c_.nowMs(), id});
        return ForwardingAudio::play(id, o);
    }
    std::vector<Play> plays;
    std::map<SampleId, std::string> paths;

private:
    const Clock& c_;
};

struct Result {
    int pull = 0;
    bool ok = false;
    std::string error;
    double lookaheadMs = 0, outputLatencyMs = 0;
    bench::Summary errorFrames;   // onset minus due + lookahead, outside the stall
    bench::Summary lateness;      // handed over minus due, outside the stall (ms)
    size_t judged = 0, off = 0, missing = 0, logMismatch = 0;
    int64_t lateStarts = 0;
};

// The first frames of a sample file, as the engine decodes them.
std::vector<double> head(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<double> out(32, 0.0);
    if (!f) return out;
    std::vector<float> x(static_cast<size_t>(32 * info.channels));
    const sf_count_t got = sf_readf_float(f, x.data(), 32);
    sf_close(f);
    for (sf_count_t i = 0; i < got; ++i) out[static_cast<size_t>(i)] = x[static_cast<size_t>(i * info.channels)];
    return out;
}

void sleepUntil(double ms) {
    const double wait = ms - bench::steadyMs();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(wait * 1000)));
}

bool inStall(double relMs) { return relMs >= kStallAtMs - 30 && relMs <= kStallAtMs + kStallMs + 450; }

Result run(const Folders& folders, int pull, double seconds, double lateMs) {
    Result r;
    r.pull = pull;
    SteadyClock clock(0);  // on the monotonic clock's own base, as steadyMs()
    bench::SimDevice::Params dp;
    dp.pull = pull;
    dp.seconds = seconds + 20;
    dp.seed = static_cast<unsigned>(pull);
    bench::SimDevice device(dp);
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.logStarts = true;
    AudioEngine engine(cfg);
    LoggingAudio out(engine, clock);

    AppState app;
    app.playBB = true;
    app.drumSetIdx = 1;
    app.beat = DrumGrid(16, DrumStep{{1, 0, 1, 0, 0, 0, 0, 0}});  // hi-hat and rim on every step
    for (size_t d = 0; d < app.drumSources.size(); ++d)
        app.drumSetSounds[0][d] = out.load(folders.resource(app.bbPath + app.drumSets[0] + "/" + app.drumSources[d]));
    if (app.drumSetSounds[0][2] == 0) {
        r.error = "missing drum samples under " + folders.resourceDir;
        return r;
    }
    Transport t(app, clock, &out, nullptr);
    if (std::string e = t.loadClick(folders); !e.empty()) {
        r.error = e;
        return r;
    }
    t.setClick(true, false);
    // The app opens its device at start-up, seconds before anything is scheduled.
    const double opened = clock.nowMs();
    while (engine.pendingLoads() > 0 || !engine.lookaheadSettled() || clock.nowMs() < opened + 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.pump();
    }
    r.lookaheadMs = engine.lookaheadMs();
    r.outputLatencyMs = engine.outputLatencyMs();

    std::mt19937 rng(static_cast<unsigned>(7 + pull));
    std::uniform_real_distribution<double> jitter(0, 8), extra(0, std::max(lateMs, 0.0));
    const double start = clock.nowMs();
    t.onStartPlay(kSourceBeatBox);
    for (int64_t k = 1;; ++k) {
        const double at = start + static_cast<double>(k) * kFrameMs + jitter(rng);
        if (at > start + seconds * 1000) break;
        if (at > start + kStallAtMs && at < start + kStallAtMs + kStallMs) continue;
        sleepUntil(at + (lateMs > 0 ? extra(rng) : 0));
        t.tick(clock.nowMs());
        engine.pump();
    }
    t.onStartPlay(kSourceStop);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    device.close();
    engine.pump();
    r.lateStarts = engine.lateStarts();
    if (engine.lookaheadMs() != r.lookaheadMs) {
        r.error = "the lookahead changed during the run";
        return r;
    }

    // Onsets: the first non-zero frame after at least 20 ms of silence.
    const auto& pcm = device.kept();
    const int64_t frames = device.framesKept();
    std::vector<int64_t> onsets;
    int64_t lastSound = -100000;
    for (int64_t f = 0; f < frames; ++f) {
        if (pcm[static_cast<size_t>(2 * f)] == 0.0f && pcm[static_cast<size_t>(2 * f + 1)] == 0.0f) continue;
        if (f - lastSound > 960) onsets.push_back(f);
        lastSound = f;
    }
    std::vector<int64_t> logged;
    for (const auto& s : engine.starts()) logged.push_back(s.frame);
    std::sort(logged.begin(), logged.end());

    // What sounds at each due time, and so at which frame after its start the mix of those
    // sounds is first not zero (two first samples of opposite sign cancel).
    std::map<SampleId, std::vector<double>> heads;
    std::vector<double> dues;
    std::vector<std::vector<double>> mixes;
    std::vector<double> late;
    for (const auto& p : out.plays) {
        if (dues.empty() || p.dueMs != dues.back()) {
            dues.push_back(p.dueMs);
            mixes.emplace_back(32, 0.0);
        }
        if (!heads.count(p.id)) heads[p.id] = head(out.paths[p.id]);
        for (size_t i = 0; i < 32; ++i) mixes.back()[i] += heads[p.id][i];
        if (!inStall(p.dueMs - start)) late.push_back(p.handedMs - p.dueMs);
    }
    r.lateness = bench::summarise(late);
    std::vector<double> errs;
    for (size_t k = 0; k < dues.size(); ++k) {
        const double due = dues[k];
        if (inStall(due - start)) continue;
        size_t firstSound = 0;
        while (firstSound + 1 < mixes[k].size() && std::fabs(mixes[k][firstSound]) < 1e-9) ++firstSound;
        const double heardAt = (due + r.lookaheadMs - device.heardMs(0)) * device.framesPerMs();
        const double expected = heardAt + static_cast<double>(firstSound);
        auto it = std::lower_bound(onsets.begin(), onsets.end(), static_cast<int64_t>(expected) - 960);
        ++r.judged;
        if (it == onsets.end() || std::fabs(static_cast<double>(*it) - expected) > 960) {
            ++r.missing;
            continue;
        }
        const double e = static_cast<double>(*it) - expected;
        errs.push_back(e);
        if (std::fabs(e) > 1.0) ++r.off;
        if (!std::binary_search(logged.begin(), logged.end(), *it - static_cast<int64_t>(firstSound))) ++r.logMismatch;
    }
    r.errorFrames = bench::summarise(errs);
    r.ok = static_cast<double>(r.judged) > seconds * 6 && r.off == 0 && r.missing == 0;
    return r;
}

}  // namespace
}  // namespace hm

int main(int argc, char** argv) {
    using namespace hm;
    setDebugOutput(false);
    const std::string resources = bench::positional(argc, argv, defaultResourceDir());
    const double seconds = bench::flag(argc, argv, "--seconds", 60);
    const double lateMs = bench::flag(argc, argv, "--late-ms", 0);
    Folders folders{resources, "/tmp"};
    std::printf("Sequencer onsets on the real-time engine: %.0f s at 120 bpm 4/4, click + hi-hat and rim on every "
                "16th, UI frames at 60 Hz + 0..8 ms jitter, one 200 ms stall at 30 s; simulated device: 256-frame "
                "buffers, +50 ppm crystal, wake-ups up to 1 ms late; 1 frame = 0.0208 ms.\n"
                "Goal: every onset outside the stall heard within 1 frame of due + the engine's lookahead.\n",
                seconds);
    if (lateMs > 0) std::printf("Every UI frame up to %.1f ms later still, on purpose.\n", lateMs);
    std::vector<Result> results(3);
    std::vector<std::thread> runs;
    const int pulls[] = {1, 2, 4};
    for (size_t i = 0; i < 3; ++i)
        runs.emplace_back([&, i] { results[i] = run(folders, pulls[i], seconds, lateMs); });
    for (auto& t : runs) t.join();
    bool ok = true;
    for (const Result& r : results) {
        if (!r.error.empty()) {
            std::printf("%d buffers a pull: %s\n", r.pull, r.error.c_str());
            ok = false;
            continue;
        }
        std::printf("\n%d buffer%s a pull: lookahead %.1f ms, output latency %.2f ms, late starts %lld\n", r.pull,
                    r.pull > 1 ? "s" : "", r.lookaheadMs, r.outputLatencyMs, static_cast<long long>(r.lateStarts));
        bench::print("  onset - (due + lookahead)", r.errorFrames, "fr");
        bench::print("  tick handed over after due", r.lateness, "ms");
        std::printf("  judged %zu onsets: %zu more than 1 frame off, %zu missing, %zu not at a logged start  ->  %s\n",
                    r.judged, r.off, r.missing, r.logMismatch, r.ok ? "PASS" : "FAIL");
        ok = ok && r.ok;
    }
    std::printf("\n%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
