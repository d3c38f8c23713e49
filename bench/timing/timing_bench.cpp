// Sequencer onsets and the lookahead, on the player's path.
//
// The real app runs in real time with the Sequencer open: its frame loop paces 60 frames a
// second and handles input and drawing, the Sequencer's clock ticks in it (one tick per frame
// at most, each tick's sounds scheduled at its due time), and the click and the Beat Box (hi-hat
// and rim shot on every sixteenth) play for 60 s at 119 bpm, started as the Beat Box's Play
// does. At that tempo the ticks fall at every phase of the frames, so every lateness a tick
// can have in the first frame after it is due is tried. At 30 s one frame stalls for 200 ms. The engine mixes in its real callback with its real
// clock mapping, for a device simulated in real time (sim_device.h) that takes one, two or four
// 256-frame buffers at each wake-up; the three runs go side by side, each in a process of its
// own.
//
// Judged with nothing fitted, on the device's own clock, from what the device was handed:
//   - every onset outside the stall and its catch-up is heard within one audio frame of its
//     due time plus the lookahead the engine reports plus the device's latency;
//   - the lookahead is at most one frame (16.7 ms) plus what the device takes in one pull plus
//     1 ms: 23 ms with one 256-frame buffer a pull.
// Exit code 0 when both are met, 1 when not, 2 when the run could not be made.
//
//   bench_timing [RESOURCE_DIR] [--seconds S] [--late-ms X] [--pull N]
// --late-ms X keeps the UI thread busy for 0..X ms at the start of every frame, beyond what the
// lookahead allows for: to see the onsets fail. --pull N runs one device alone.
// In a window when there is a display (run under xvfb-run), else offscreen.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "state/context.h"
#include "state/myapp.h"
#include "common/bench_util.h"
#include "core/clock.h"
#include "core/folders.h"
#include "core/log.h"
#include "platform/audio/audio_engine.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "rhythm/patterns.h"
#include "sequencer/scene/sequencer_scene.h"
#include "sequencer/transport.h"
#include "timing/sim_device.h"

extern char** environ;

namespace hm {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kBuffer = 256;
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
    bool ok = false;
    std::string error;
    double lookaheadMs = 0, goalMs = 0, latencyMs = 0, stallAt = 0;
    bench::Summary errorFrames;  // onset minus (due + lookahead + latency), outside the stall
    bench::Summary lateness;     // handed over minus due, outside the stall (ms)
    bench::Summary frameGap;     // between the starts of successive frames (ms)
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

// What the bench does from inside the app's frames, on the UI thread.
struct Driver {
    enum class Step { Opening, Settling, Playing, Done } step = Step::Opening;
    Application* app = nullptr;
    AudioEngine* engine = nullptr;
    const Clock* clock = nullptr;
    double seconds = 60, lateMs = 0;
    double settleFrom = 0, start = -1, stallAt = -1;
    bool stalled = false;
    std::string error;
    std::vector<double> frameStarts;
    std::mt19937 rng{7};

    SequencerScene* scene() {
        return dynamic_cast<SequencerScene*>(app->scenes().find(SequencerScene::kId));
    }
    void frame(double now) {
        frameStarts.push_back(now);
        if (lateMs > 0 && step == Step::Playing) bench::burnUs(std::uniform_real_distribution<double>(0, lateMs)(rng) * 1000);
        switch (step) {
        case Step::Opening:
            if (app->scenes().currentId() == SequencerScene::kId && scene()) {
                step = Step::Settling;
                settleFrom = now;
            }
            break;
        case Step::Settling:
            // The app opens its device at start-up, seconds before anything is scheduled.
            if (engine->pendingLoads() == 0 && engine->lookaheadSettled() && now > settleFrom + 3000) {
                AppState& s = *app->context().myapp;
                s.playBB = true;
                s.drumSetIdx = 1;
                s.beat = DrumGrid(16, DrumStep{{1, 0, 1, 0, 0, 0, 0, 0}});  // hi-hat and rim on every step
                // A tick lasts 225 / 119 frames, so the ticks fall at every phase of the frames
                // (at 120 bpm only eight phases would ever be tried).
                s.setBpm(119);
                SequencerScene* seq = scene();
                if (!seq->transport().clickOn()) seq->toggleClick();
                seq->onStartPlay(kSourceBeatBox);
                if (!seq->transport().isPlay()) {
                    error = "the Sequencer did not start playing";
                    app->quit();
                    return;
                }
                start = now;
                step = Step::Playing;
            }
            break;
        case Step::Playing:
            if (!stalled && now >= start + kStallAtMs) {
                stalled = true;
                stallAt = now;
                bench::burnUs(kStallMs * 1000);  // one frame that takes 200 ms
            }
            if (now >= start + seconds * 1000) {
                scene()->onStartPlay(kSourceStop);
                step = Step::Done;
                settleFrom = now;
            }
            break;
        case Step::Done:
            if (now > settleFrom + 300) app->quit();
            break;
        }
    }
};

bool inStall(double due, double stallAt) { return due >= stallAt - 30 && due <= stallAt + kStallMs + 450; }

Result run(const std::string& resources, int pull, double seconds, double lateMs) {
    Result r;
    SteadyClock clock(0);  // on the monotonic clock's own base, as steadyMs()
    bench::SimDevice::Params dp;
    dp.pull = pull;
    dp.seconds = seconds + 30;
    dp.seed = static_cast<unsigned>(pull);
    bench::SimDevice device(dp);
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.bufferFrames = kBuffer;
    cfg.logStarts = true;
    AudioEngine engine(cfg);
    LoggingAudio out(engine, clock);

    char docs[] = "/tmp/harmolin-bench-timing-XXXXXX";
    if (!::mkdtemp(docs)) {
        r.error = "no temporary folder";
        return r;
    }
    AppOptions o;
    const bool window = std::getenv("DISPLAY") != nullptr;
    o.headless = !window;
    o.windowed = window;
    o.documentsDir = docs;
    o.resourceDir = resources;
    o.clock = &clock;
    o.audio = &out;
    o.midi = false;
    o.firstScene = SequencerScene::kId;
    o.registerScenes = registerAllScenes;
    Driver d;
    d.seconds = seconds;
    d.lateMs = lateMs;
    d.engine = &engine;
    d.clock = &clock;
    {
        Application app(o);
        d.app = &app;
        std::string why;
        if (!app.start(&why)) {
            r.error = why;
            return r;
        }
        app.frames().addFrameListener([&d](double now) { d.frame(now); });
        app.run();
        if (d.error.empty() && d.step != Driver::Step::Done) d.error = "the run ended early";
    }
    device.close();
    engine.pump();
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    if (!d.error.empty()) {
        r.error = d.error;
        return r;
    }
    r.lookaheadMs = engine.lookaheadMs();
    r.goalMs = kFrameMs + pull * kBuffer / 48.0 + 1.0;
    r.latencyMs = device.latencyFrames() / 48.0;
    r.lateStarts = engine.lateStarts();
    r.stallAt = d.stallAt - d.start;
    std::vector<double> gaps;
    for (size_t i = 1; i < d.frameStarts.size(); ++i)
        if (d.frameStarts[i] > d.start && !inStall(d.frameStarts[i], d.stallAt))
            gaps.push_back(d.frameStarts[i] - d.frameStarts[i - 1]);
    r.frameGap = bench::summarise(gaps);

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
        if (!inStall(p.dueMs, d.stallAt)) late.push_back(p.handedMs - p.dueMs);
    }
    r.lateness = bench::summarise(late);
    std::vector<double> errs;
    for (size_t k = 0; k < dues.size(); ++k) {
        const double due = dues[k];
        if (inStall(due, d.stallAt)) continue;
        size_t firstSound = 0;
        while (firstSound + 1 < mixes[k].size() && std::fabs(mixes[k][firstSound]) < 1e-9) ++firstSound;
        // The frame heard at due + lookahead + latency, on the device's clock.
        const double heardAt = (due + r.lookaheadMs + r.latencyMs - device.heardMs(0)) * device.framesPerMs();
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
    r.ok = static_cast<double>(r.judged) > seconds * 6 && r.off == 0 && r.missing == 0 &&
           r.lookaheadMs <= r.goalMs + 1e-9;
    return r;
}

int runOne(const std::string& resources, int pull, double seconds, double lateMs) {
    const Result r = run(resources, pull, seconds, lateMs);
    if (!r.error.empty()) {
        std::printf("%d buffer%s a pull: %s\n", pull, pull > 1 ? "s" : "", r.error.c_str());
        return 2;
    }
    std::printf("%d buffer%s a pull: lookahead %.2f ms (goal at most %.2f: one frame, one pull, 1 ms), device "
                "latency %.2f ms, so the click and the drums are heard %.2f ms after their due time; late starts "
                "%lld; the stall came %.0f ms in\n",
                pull, pull > 1 ? "s" : "", r.lookaheadMs, r.goalMs, r.latencyMs, r.lookaheadMs + r.latencyMs,
                static_cast<long long>(r.lateStarts), r.stallAt);
    bench::print("  onset - (due + lookahead + latency)", r.errorFrames, "fr");
    bench::print("  tick handed over after due", r.lateness, "ms");
    bench::print("  from one frame's start to the next", r.frameGap, "ms");
    std::printf("  judged %zu onsets: %zu more than 1 frame off, %zu missing, %zu not at a logged start; lookahead "
                "%s  ->  %s\n",
                r.judged, r.off, r.missing, r.logMismatch, r.lookaheadMs <= r.goalMs + 1e-9 ? "within its goal" : "OVER ITS GOAL",
                r.ok ? "PASS" : "FAIL");
    return r.ok ? 0 : 1;
}

}  // namespace
}  // namespace hm

int main(int argc, char** argv) {
    using namespace hm;
    setDebugOutput(false);
    const std::string resources = bench::positional(argc, argv, defaultResourceDir());
    const double seconds = bench::flag(argc, argv, "--seconds", 60);
    const double lateMs = bench::flag(argc, argv, "--late-ms", 0);
    const int pull = static_cast<int>(bench::flag(argc, argv, "--pull", 0));
    if (pull > 0) {
        const int rc = runOne(resources, pull, seconds, lateMs);
        std::fflush(stdout);
        return rc;
    }
    std::printf("Sequencer onsets on the player's path: the real app %s, its frame loop at 60 Hz, the Sequencer "
                "playing %.0f s at 119 bpm 4/4 (click + hi-hat and rim on every 16th), one 200 ms frame at 30 s; "
                "simulated device: 256-frame buffers, +50 ppm crystal, wake-ups up to 1 ms late; 1 frame = "
                "0.0208 ms.\nGoals: every onset outside the stall heard within 1 frame of due + the engine's "
                "lookahead + the device's latency; the lookahead at most one frame + one pull + 1 ms.\n",
                std::getenv("DISPLAY") ? "in a window" : "offscreen", seconds);
    if (lateMs > 0) std::printf("Every frame starts with 0..%.1f ms of extra work, on purpose.\n", lateMs);
    std::fflush(stdout);
    // One process per device, side by side: SDL's video is one per process.
    struct Child {
        int pull;
        pid_t pid = 0;
        std::string log;
    };
    std::vector<Child> children(3);
    children[0].pull = 1;
    children[1].pull = 2;
    children[2].pull = 4;
    bool started = true;
    for (Child& c : children) {
        c.log = "/tmp/harmolin-bench-timing-" + std::to_string(getpid()) + "-" + std::to_string(c.pull) + ".txt";
        std::vector<std::string> args{argv[0], resources, "--pull", std::to_string(c.pull), "--seconds",
                                      std::to_string(seconds), "--late-ms", std::to_string(lateMs)};
        std::vector<char*> cargs;
        for (auto& a : args) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawn(&c.pid, argv[0], &fa, nullptr, cargs.data(), environ) != 0) started = false;
        posix_spawn_file_actions_destroy(&fa);
    }
    int worst = started ? 0 : 2;
    for (Child& c : children) {
        int status = 0;
        if (c.pid > 0) waitpid(c.pid, &status, 0);
        const int rc = c.pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 2;
        std::ifstream in(c.log);
        std::stringstream text;
        text << in.rdbuf();
        std::printf("\n%s", text.str().c_str());
        if (rc != 0 && text.str().find("PASS") == std::string::npos && text.str().find("FAIL") == std::string::npos)
            std::printf("%d buffers a pull: the run ended with code %d\n", c.pull, rc);
        std::remove(c.log.c_str());
        worst = std::max(worst, rc);
    }
    std::printf("\n%s\n", worst == 0 ? "PASS" : worst == 1 ? "FAIL" : "FAIL: a run could not be made");
    return worst;
}
