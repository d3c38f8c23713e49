// Where a take lands when the player plays with the click as heard.
//
// The transport records through the real offline audio engine at 60 frames a second with
// 0..8 ms of jitter on every frame. A scripted player touches a bar at the moment each click
// is heard, that is at the frame the engine started the click sample (its own start log), and
// lifts half a beat later; the touch reaches the recorder in the next frame, as input events
// do. With quantise Off, each stored start is compared with its beat's tick on the clock's
// ticks (the recording's tick 0 is where the first touch fell, so a take whose every note is
// equally late still counts as late: played back from its tick 0, it would start late). Two
// ways of
// stamping a touch are measured: the event's own time less the output latency (what the
// Sequencer does) and the tick the clock last left when the frame handles the touch. A second
// script touches 0..8 ms after the heard click, as a player does who plays with it.
//
// The goal: every stored start on its beat's tick (deviation 0) with event times, in every
// case. Exit code 3 when it is missed.
//
//   bench_rec_timing [RESOURCE_DIR] [--latency-ms MS] [--late-touch-ms MS]
//     --latency-ms: the output latency handed to the transport (default: the engine's
//     lookahead, all the latency an offline render has)
//     --late-touch-ms: how late after the click the second script touches, at most (default 8)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "platform/audio/audio_engine.h"
#include "core/clock.h"
#include "core/folders.h"
#include "sequencer/transport.h"

namespace hm {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kFramesPerMs = AudioEngine::kSampleRate / 1000.0;
constexpr int kBeats = 64;  // touches per run

struct Run {
    std::map<int64_t, int> deviations;  // stored start minus the beat's tick -> count
    int stored = 0;
    bool ok = false;
};

Run simulate(const Folders& folders, int bpm, bool eventTimes, double touchJitterMs, double latencyMs,
             unsigned seed) {
    Run run;
    AudioEngine::Config cfg;
    cfg.offline = true;
    cfg.keepOutput = false;
    AudioEngine engine(cfg);
    VirtualClock clock;
    AppState app;
    app.setBpm(bpm);
    app.quantizeIdx = 1;   // Off
    app.stopRecAfter = 0;  // the script stops the recording
    app.playBB = false;
    Transport t(app, clock, &engine, nullptr);
    if (std::string e = t.loadClick(folders); !e.empty()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        return run;
    }
    t.setOutputLatencyMs(latencyMs);

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> frameJitter(0, 8), touchJitter(0, touchJitterMs);
    clock.set(1000);
    engine.renderUntilMs(clock.nowMs());
    t.onStartRec();  // switches the click on

    // The player's touches, in time order; each reaches the recorder in the first frame that
    // begins after it.
    std::multimap<double, bool> events;  // time -> down (true) or up
    size_t seenStarts = 0;
    int clicksHeard = 0, touches = 0;
    std::optional<int64_t> anchor;
    for (int64_t k = 1; t.recordingMode(); ++k) {
        clock.set(std::max(clock.nowMs(), 1000 + k * kFrameMs + frameJitter(rng)));
        // Input first, then the per-frame clock, as the frame loop runs them.
        while (!events.empty() && events.begin()->first <= clock.nowMs()) {
            const auto [atMs, down] = *events.begin();
            events.erase(events.begin());
            const std::optional<double> at = eventTimes ? std::optional<double>(atMs) : std::nullopt;
            if (down)
                t.recorder().touchBegan(65, {}, at);
            else
                t.recorder().touchEnded(true, at);
            // Where the recording's tick 0 stands on the clock's ticks, counted from arming.
            if (!anchor) anchor = t.mTick() - t.metroMTick();
        }
        if (touches >= kBeats && events.empty()) {
            t.onStartRec();
            break;
        }
        t.tick(clock.nowMs());
        engine.renderUntilMs(clock.nowMs());
        // The clicks that started sounding by now: heard at their first output frame.
        const auto& starts = engine.starts();
        for (; seenStarts < starts.size(); ++seenStarts) {
            const auto& st = starts[seenStarts];
            if (st.channel != kDownbeatChannel && st.channel != kBeatChannel) continue;
            // Wait a bar before playing along, then touch on every beat.
            if (++clicksHeard <= 4 || touches >= kBeats) continue;
            const double heard = static_cast<double>(st.frame) / kFramesPerMs + touchJitter(rng);
            events.emplace(heard, true);
            events.emplace(heard + app.tempoMS * 8, false);  // lifted half a beat later
            ++touches;
        }
        if (k > 10000000) return run;
    }
    // The player touched on the clicks of beats 4, 5, 6 ... after arming (beat 0 is the first
    // tick): each note belongs on its beat's tick, counted on the clock's ticks.
    const Score& s = *t.score();
    int64_t beat = 4;
    for (const auto& e : s.events) {
        if (e.kind != EventKind::Note) continue;
        ++run.deviations[e.tick + anchor.value_or(0) - beat * app.ticksPerBeat()];
        ++beat;
        ++run.stored;
    }
    run.ok = true;
    return run;
}

}  // namespace
}  // namespace hm

int main(int argc, char** argv) {
    using namespace hm;
    std::string resources = defaultResourceDir();
    double latency = AudioEngine::kLookaheadMs;
    double lateTouchMs = 8;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--latency-ms" && i + 1 < argc)
            latency = std::atof(argv[++i]);
        else if (a == "--late-touch-ms" && i + 1 < argc)
            lateTouchMs = std::atof(argv[++i]);
        else
            resources = a;
    }
    const Folders folders{resources, "/tmp"};
    std::printf("%d touches on the heard click per run, 60 fps frames + 0..8 ms jitter, quantise Off; "
                "output latency handed to the transport %.1f ms (engine lookahead %.1f ms)\n",
                kBeats, latency, AudioEngine::kLookaheadMs);
    int rc = 0;
    for (double touchJitter : {0.0, lateTouchMs}) {
        for (int bpm : {30, 60, 120, 160, 200}) {
            for (bool eventTimes : {true, false}) {
                std::map<int64_t, int> all;
                int stored = 0;
                for (unsigned seed : {1u, 2u, 3u}) {
                    const Run r = simulate(folders, bpm, eventTimes, touchJitter, latency, seed);
                    if (!r.ok) return 1;
                    for (auto [d, n] : r.deviations) all[d] += n;
                    stored += r.stored;
                }
                std::string hist;
                for (auto [d, n] : all) hist += " " + std::to_string(d) + ":" + std::to_string(n);
                const bool onBeat = all.size() == 1 && all.begin()->first == 0 && stored == 3 * kBeats;
                std::printf("touch +0..%.0f ms  %3d bpm  %-18s stored %3d  deviation in ticks (value:count)%s  %s\n",
                            touchJitter, bpm, eventTimes ? "event time" : "frame handling it", stored,
                            hist.c_str(), eventTimes ? (onBeat ? "ok" : "FAIL") : "");
                if (eventTimes && !onBeat) rc = 3;
            }
        }
    }
    std::printf(rc == 0 ? "goal met: every stored start on its beat's tick\n"
                        : "goal missed: stored starts off their beat's tick\n");
    return rc;
}
