// The CPU time of a frame of the chord drill's progress screen, drawing a pass of 48 cards of
// 16 chord types (three keys each) over the last week, at 1280 x 800 on the offscreen renderer
// and, when there is a display (run under xvfb-run), in a window with the renderer the app
// picks there; a plain program run on demand. The frames judged are the frames that draw, each
// after what a player does on the screen:
//   range:   another range of days chosen: the grid of 16 x 12 cells, the day-by-day line and
//            the slowest five built and drawn afresh;
//   history: a cell touched, its history shown over the chart;
//   hidden:  the cell touched again, its history hidden;
//   opened:  the screen entered from the drill, read from the real practice store (SQLite).
// Each frame is the application's own (posted work, events, timers, transitions, the frame
// listeners, the audio pump, drawing); the offline audio render the harness does between frames
// stands in for the audio thread and is not counted.
//
//   bench_progress_frame [--rounds N] [--goal-ms MS]
// Exits 1 when a goal is missed (the median or the 99th percentile of a case's frames above
// 4 ms, or a frame that should draw and did not), 2 when the case could not be set up.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bench_util.h"
#include "harness/harness.h"
#include "platform/ui/renderer.h"
#include "practice/cards.h"
#include "practice/choice.h"
#include "practice/practice_store.h"
#include "practice/scene/progress_scene.h"
#include "state/context.h"

namespace {

double clockMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Frames {
    std::vector<double> ui, wall;
    size_t missing = 0;  // frames that should have drawn and did not
};

// One frame as the harness steps it, with only the application's frame timed; true when it
// was drawn and shown.
bool timedFrame(hm::Harness& h, Frames* into) {
    hm::Renderer& r = *h.app().renderer();
    h.clock().advance(hm::Harness::kFrameMs);
    h.audio().renderUntilMs(h.clock().nowMs());
    const uint64_t before = r.stats().presented;
    const double u0 = clockMs(CLOCK_THREAD_CPUTIME_ID), w0 = clockMs(CLOCK_MONOTONIC);
    h.app().runFrame();
    const double u = clockMs(CLOCK_THREAD_CPUTIME_ID) - u0, w = clockMs(CLOCK_MONOTONIC) - w0;
    const bool shown = r.stats().presented != before;
    if (into) {
        into->ui.push_back(u);
        into->wall.push_back(w);
        into->missing += shown ? 0 : 1;
    }
    return shown;
}

void show(const char* what, const Frames& f) {
    std::printf("%s: %zu frames, %zu of them not drawn\n", what, f.ui.size(), f.missing);
    hm::bench::print("  UI thread CPU", hm::bench::summarise(f.ui), "ms");
    hm::bench::print("  wall", hm::bench::summarise(f.wall), "ms");
}

// 48 cards: 16 chord types in three keys each, over the last seven days, a third of them wrong.
void keepAPass(hm::practice::PracticeStore& store) {
    using namespace hm::practice;
    const std::vector<TypeRef>& all = drillableTypes();
    const int64_t now = systemMs();
    for (int i = 0; i < 48; ++i) {
        const TypeRef t = all[static_cast<size_t>((i / 3) * 2)];
        CardResult r;
        r.atMs = now - static_cast<int64_t>(i % 7) * 86400000 - i * 1000;
        r.day = localDay(r.atMs);
        r.key = (i * 5) % 12;
        r.type = t;
        r.disposition = 1;
        r.bar = rootBarFor(r.key, t, 1);
        if (r.bar == 0) r.bar = 8;
        r.tempo = 90;
        r.verdict = i % 3 == 0 ? Verdict::Wrong : Verdict::Right;
        r.reactionMs = 100 + (i * 37) % 400;
        r.played = {60, 64, 67, 71};
        store.add(r);
    }
}

int run(bool window, int rounds, double goalMs) {
    hm::HarnessOptions o;
    o.firstScene = "";
    o.windowWidth = 1280;
    o.windowHeight = 800;
    o.window = window;
    hm::Harness h(o);
    if (!h.ok() || !h.ctx().practice) {
        std::fprintf(stderr, "the app did not start: %s\n", h.error().c_str());
        return 2;
    }
    keepAPass(*h.ctx().practice);
    h.scenes().gotoScene("drill", hm::Transition::None, 0);
    h.stepMs(300);
    std::printf("\nprogress screen at 1280 x 800 %s on the %s renderer, ms per frame\n",
                window ? "in a window" : "offscreen", h.app().renderer()->driverName().c_str());

    Frames opened, range, history, hidden;
    auto scene = [&]() -> hm::ProgressScene* {
        return dynamic_cast<hm::ProgressScene*>(h.scenes().find("drill_progress"));
    };
    for (int i = 0; i < rounds; ++i) {
        // Entered from the drill (and back, untimed), with no transition to wait for.
        h.scenes().gotoScene("drill_progress", hm::Transition::None, 0);
        timedFrame(h, &opened);
        h.scenes().gotoScene("drill", hm::Transition::None, 0);
        timedFrame(h, nullptr);
    }
    h.scenes().gotoScene("drill_progress", hm::Transition::None, 0);
    for (int i = 0; i < 30; ++i) timedFrame(h, nullptr);
    hm::ProgressScene* p = scene();
    if (!p || p->progress().cards != 48 || p->progress().types.size() != 16) {
        std::fprintf(stderr, "the progress screen does not show the pass: %d cards, %zu types\n",
                     p ? p->progress().cards : -1, p ? p->progress().types.size() : 0);
        return 2;
    }
    const int ranges[] = {30, 365, 7};
    for (int i = 0; i < rounds; ++i) {
        p->chooseRange(ranges[i % 3]);
        timedFrame(h, &range);
        for (int k = 0; k < 3; ++k) timedFrame(h, nullptr);
        p->showHistory(i % 16, (i * 5) % 12);
        timedFrame(h, &history);
        p->showHistory(i % 16, (i * 5) % 12);  // touched again: hidden
        timedFrame(h, &hidden);
        for (int k = 0; k < 3; ++k) timedFrame(h, nullptr);
    }
    show("range: the whole screen built afresh", range);
    show("history: a cell's history shown", history);
    show("hidden: the history touched again, hidden", hidden);
    show("opened: entered from the drill", opened);
    bool met = true;
    auto judge = [&](const Frames& f, const char* what) {
        const auto s = hm::bench::summarise(window ? f.wall : f.ui);
        const bool ok = s.median <= goalMs && s.p99 <= goalMs && f.missing == 0;
        std::printf("  %-10s %s median %.3f, p99 %.3f ms, %zu frames not drawn (goal %.2f ms): %s\n", what,
                    window ? "wall" : "UI CPU", s.median, s.p99, f.missing, goalMs, ok ? "met" : "MISSED");
        met = met && ok;
    };
    judge(range, "range");
    judge(history, "history");
    judge(hidden, "hidden");
    judge(opened, "opened");
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::max(30, static_cast<int>(hm::bench::flag(argc, argv, "--rounds", 300)));
    const double goalMs = hm::bench::flag(argc, argv, "--goal-ms", 4.0);
    int rc = run(false, rounds, goalMs);
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        setenv("SDL_RENDER_VSYNC", "0", 1);
        rc = std::max(rc, run(true, rounds, goalMs));
    } else {
        std::printf("\nno display: the window was not measured (run under xvfb-run)\n");
        rc = std::max(rc, 1);
    }
    std::printf(rc == 0 ? "goal met\n" : "goal MISSED\n");
    return rc;
}
