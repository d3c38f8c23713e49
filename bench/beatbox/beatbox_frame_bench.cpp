// The CPU time of a frame of the Beat Box at 1280 x 800 on the offscreen renderer and, when
// there is a display (run under xvfb-run), in a window with the renderer the app picks there;
// a plain program run on demand. Two cases in each:
//   busiest: 7/4 (28 columns) with every pad on, the transport playing at 200 bpm; the frames
//            judged are those in which a step ran the LED run (eight hits turned red, the
//            previous eight back to gold, the run LED moved on, eight drums played), which
//            are the frames that draw; the others have nothing new to show;
//   still:   the same screen with the transport stopped and no input.
// Each frame is the application's own (posted work, events, timers, transitions, the clock's
// listener, the audio pump, drawing); the offline audio render the harness does between
// frames stands in for the audio thread and is not counted. The UI thread's CPU time is
// judged offscreen; in a window the wall time is judged too, since there the picture is handed
// to the display server as part of the frame. The process's CPU time is shown beside them.
//
//   bench_beatbox_frame [--frames N] [--goal-ms MS]
// Exits 1 when a goal is missed: the median or the 99th percentile of either case above
// 4 ms, or a step whose frame was not shown (the run LED would stutter); 2 when the case
// could not be set up.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "beatbox/beatbox_world.h"
#include "common/bench_util.h"
#include "platform/ui/renderer.h"

namespace {

double clockMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Frames {
    std::vector<double> ui, process, wall;
    size_t shown = 0;
};

// One frame as the harness steps it, with only the application's frame timed. Returns true
// when the frame was drawn and shown.
bool timedFrame(hm::Harness& h, Frames* into, bool onlyShown) {
    hm::Renderer& r = *h.app().renderer();
    h.clock().advance(hm::Harness::kFrameMs);
    h.audio().renderUntilMs(h.clock().nowMs());
    const uint64_t before = r.stats().presented;
    const double u0 = clockMs(CLOCK_THREAD_CPUTIME_ID), p0 = clockMs(CLOCK_PROCESS_CPUTIME_ID),
                 w0 = clockMs(CLOCK_MONOTONIC);
    h.app().runFrame();
    const double u = clockMs(CLOCK_THREAD_CPUTIME_ID) - u0, p = clockMs(CLOCK_PROCESS_CPUTIME_ID) - p0,
                 w = clockMs(CLOCK_MONOTONIC) - w0;
    const bool shown = r.stats().presented != before;
    if (into && (shown || !onlyShown)) {
        into->ui.push_back(u);
        into->process.push_back(p);
        into->wall.push_back(w);
        into->shown += shown ? 1 : 0;
    }
    return shown;
}

void show(const char* what, const Frames& f) {
    std::printf("%s: %zu frames, %zu of them drawn and shown\n", what, f.ui.size(), f.shown);
    hm::bench::print("  UI thread CPU", hm::bench::summarise(f.ui), "ms");
    hm::bench::print("  process CPU", hm::bench::summarise(f.process), "ms");
    hm::bench::print("  wall", hm::bench::summarise(f.wall), "ms");
}

// Runs both cases, offscreen or in a window: 0 met, 1 missed, 2 not set up.
int run(bool window, int frames, double goalMs) {
    hm::test::BeatBoxWorld w(1280, 800, "PC", window);
    hm::Harness& h = w.h;
    if (!h.ok()) {
        std::fprintf(stderr, "the app did not start: %s\n", h.error().c_str());
        return 2;
    }
    hm::AppState& app = w.app;
    app.timeSign = 6;  // "7/ 4", 28 steps
    app.bar_slots = app.signature().slots;
    app.beat = hm::DrumGrid(28, hm::DrumStep{1, 1, 1, 1, 1, 1, 1, 1});
    app.setBpm(200);
    w.openBeatBox();
    h.stepMs(200);  // texts and images cached
    hm::test::OpenerScene* opener = &w.opener();
    hm::BeatBoxScene* box = w.box();
    if (w.current() != hm::BeatBoxScene::kId || !box->grid() || box->grid()->columns() != 28 ||
        app.ledsGrid.size() != 28) {
        std::fprintf(stderr, "the Beat Box did not open on a 28-column grid\n");
        return 2;
    }
    std::printf("\nBeat Box at 1280 x 800 %s on the %s renderer, ms per frame\n", window ? "in a window" : "offscreen",
                h.app().renderer()->driverName().c_str());

    Frames still;
    for (int i = 0; i < 60; ++i) timedFrame(h, nullptr, false);
    for (int i = 0; i < frames; ++i) timedFrame(h, &still, false);

    box->pressPlay();
    for (int i = 0; i < 60; ++i) timedFrame(h, nullptr, false);
    Frames busy;
    const int64_t tick0 = opener->transport->mTick();
    for (int i = 0; i < frames; ++i) timedFrame(h, &busy, true);
    const int64_t steps = (opener->transport->mTick() - tick0) / 4;
    int red = 0;
    for (int c = 1; c <= 28; ++c)
        for (int r = 1; r <= 8; ++r) red += box->grid()->cellColor(c, r).g == 0 ? 1 : 0;
    if (!opener->transport->isPlay() || steps < frames / 6 || red != 8) {
        std::fprintf(stderr, "the busiest case did not run: %lld steps, %d red pads\n", static_cast<long long>(steps), red);
        return 2;
    }

    show("busiest: 28 x 8 pads on, 200 bpm, the frames of a step", busy);
    show("nothing changed: the same screen, stopped, no input", still);
    const auto b = hm::bench::summarise(busy.ui), s = hm::bench::summarise(still.ui);
    bool met = true;
    auto judge = [&](bool ok, const std::string& what) {
        std::printf("  %-58s %s\n", what.c_str(), ok ? "met" : "MISSED");
        met = met && ok;
    };
    char goal[64];
    std::snprintf(goal, sizeof goal, "%.2f ms", goalMs);
    judge(b.median <= goalMs && b.p99 <= goalMs, std::string("busiest: UI thread median and p99 <= ") + goal);
    judge(s.median <= goalMs && s.p99 <= goalMs, std::string("still: UI thread median and p99 <= ") + goal);
    if (window) {
        const auto bw = hm::bench::summarise(busy.wall);
        judge(bw.median <= goalMs && bw.p99 <= goalMs, std::string("busiest: wall median and p99 <= ") + goal);
    }
    // Every step changes the lamps, so every step must reach the screen: else the LED stutters.
    judge(static_cast<int64_t>(busy.shown) >= steps - 1,
          "every step shown (" + std::to_string(busy.shown) + " frames for " + std::to_string(steps) + " steps)");
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = std::max(100, static_cast<int>(hm::bench::flag(argc, argv, "--frames", 1200)));
    const double goalMs = hm::bench::flag(argc, argv, "--goal-ms", 4.0);
    int rc = run(false, frames, goalMs);
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        setenv("SDL_RENDER_VSYNC", "0", 1);  // a frame's time is its work, not the wait for the display
        rc = std::max(rc, run(true, frames, goalMs));
    } else {
        std::printf("\nno display: the window was not measured (run under xvfb-run)\n");
        rc = std::max(rc, 1);
    }
    std::printf(rc == 0 ? "goal met\n" : "goal MISSED\n");
    return rc;
}
