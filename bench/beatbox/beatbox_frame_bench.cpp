// The CPU time of one frame of the Beat Box on the offscreen renderer at 1280 x 800, a plain
// program run on demand. Two cases:
//   busiest: 7/4 (28 columns) with every pad on, the transport playing at 200 bpm, the LED run
//            recolouring the hits and moving the run LED at every step, eight drums a step;
//   still:   the same screen with the transport stopped and no input.
// Each frame is the application's own (posted work, events, timers, transitions, the clock's
// listener, the audio pump, drawing); the offline audio render the harness does between frames
// stands in for the audio thread and is not counted. The UI thread's CPU time is judged; the
// process's CPU time and the wall time are shown beside it.
//
//   bench_beatbox_frame [--frames N] [--goal-ms MS] [--resources DIR]
// Exits 1 when the median or the 99th percentile of either case is above the goal (4 ms), 2 when
// the case could not be set up.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "beatbox/opener_scene.h"
#include "harness/harness.h"
#include "platform/ui/controls/step_grid.h"
#include "platform/ui/controls/step_grid.h"
#include "rhythm/beatbox_scene.h"

namespace {

double clockMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One frame's cost: the UI thread's CPU time (judged), the whole process's CPU time (with the
// threads the offscreen driver presents on) and the wall time.
struct Sample {
    double ui = 0, process = 0, wall = 0;
};

struct Stats {
    double median = 0, p99 = 0, max = 0;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    return {at(0.5), at(0.99), v.back()};
}

// One frame as the harness steps it, with only the application's frame timed.
Sample timedFrame(hm::Harness& h) {
    h.clock().advance(hm::Harness::kFrameMs);
    h.audio().renderUntilMs(h.clock().nowMs());
    const double u0 = clockMs(CLOCK_THREAD_CPUTIME_ID), p0 = clockMs(CLOCK_PROCESS_CPUTIME_ID),
                 w0 = clockMs(CLOCK_MONOTONIC);
    h.app().runFrame();
    return {clockMs(CLOCK_THREAD_CPUTIME_ID) - u0, clockMs(CLOCK_PROCESS_CPUTIME_ID) - p0,
            clockMs(CLOCK_MONOTONIC) - w0};
}

struct Report {
    Stats ui, process, wall;
};

Report report(const std::vector<Sample>& v) {
    std::vector<double> ui, process, wall;
    for (const Sample& s : v) {
        ui.push_back(s.ui);
        process.push_back(s.process);
        wall.push_back(s.wall);
    }
    return {stats(ui), stats(process), stats(wall)};
}

void print(const char* what, const Report& r) {
    std::printf("  %s\n", what);
    std::printf("    UI thread CPU   median %6.3f  p99 %6.3f  max %6.3f\n", r.ui.median, r.ui.p99, r.ui.max);
    std::printf("    process CPU     median %6.3f  p99 %6.3f  max %6.3f\n", r.process.median, r.process.p99,
                r.process.max);
    std::printf("    wall            median %6.3f  p99 %6.3f  max %6.3f\n", r.wall.median, r.wall.p99, r.wall.max);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1200;
    double goalMs = 4.0;
    std::string resources;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(100, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--goal-ms") && i + 1 < argc) goalMs = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--resources") && i + 1 < argc) resources = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_beatbox_frame [--frames N] [--goal-ms MS] [--resources DIR]\n");
            return 2;
        }
    }
    if (resources.empty())
        if (const char* r = std::getenv("HARMOLIN_RESOURCES")) resources = r;

    hm::HarnessOptions o;
    o.firstScene = "";
    o.resourceDir = resources;
    o.checkInvariants = false;  // no gtest here to report to
    o.registerScenes = [](hm::SceneManager& s) {
        s.registerScene(hm::test::OpenerScene::kId, [] { return std::make_unique<hm::test::OpenerScene>(); });
    };
    hm::Harness h(o);
    if (!h.ok()) {
        std::fprintf(stderr, "the app did not start: %s\n", h.error().c_str());
        return 2;
    }
    hm::AppState& app = h.myapp();
    h.scenes().gotoScene(hm::test::OpenerScene::kId, hm::Transition::None, 0);
    h.step(2);
    app.timeSign = 6;  // "7/ 4", 28 steps
    app.bar_slots = app.signature().slots;
    app.beat = hm::DrumGrid(28, hm::DrumStep{1, 1, 1, 1, 1, 1, 1, 1});
    app.setBpm(200);
    auto* opener = dynamic_cast<hm::test::OpenerScene*>(h.scenes().current());
    opener->openBeatBox();
    h.stepMs(600);  // past the slide; texts and images cached
    auto* box = dynamic_cast<hm::BeatBoxScene*>(h.scenes().current());
    if (!box || !box->grid() || box->grid()->columns() != 28 || app.ledsGrid.size() != 28) {
        std::fprintf(stderr, "the Beat Box did not open on a 28-column grid\n");
        return 2;
    }

    // Still: nothing changes from frame to frame.
    for (int i = 0; i < 60; ++i) timedFrame(h);
    std::vector<Sample> still;
    for (int i = 0; i < frames; ++i) still.push_back(timedFrame(h));

    // Busiest: playing, every step lights eight red hits and puts the previous eight back.
    box->pressPlay();
    for (int i = 0; i < 60; ++i) timedFrame(h);
    std::vector<Sample> busy;
    const int64_t tick0 = opener->transport->mTick();
    for (int i = 0; i < frames; ++i) busy.push_back(timedFrame(h));
    const int64_t steps = (opener->transport->mTick() - tick0) / 4;
    int red = 0;
    for (int c = 1; c <= 28; ++c)
        for (int r = 1; r <= 8; ++r) red += box->grid()->cellColor(c, r).g == 0 ? 1 : 0;
    if (!opener->transport->isPlay() || steps < frames / 6 || red != 8) {
        std::fprintf(stderr, "the busiest case did not run: %lld steps, %d red pads\n", static_cast<long long>(steps), red);
        return 2;
    }

    const Report b = report(busy), s = report(still);
    std::printf("Beat Box frame at 1280 x 800, offscreen renderer, %d frames a case, ms per frame\n", frames);
    const std::string busyTitle =
        "busiest: 28 x 8 pads on, 200 bpm, LED run (" + std::to_string(steps) + " steps)";
    print(busyTitle.c_str(), b);
    print("nothing changed: the same screen, stopped, no input", s);
    const bool met = b.ui.median <= goalMs && b.ui.p99 <= goalMs && s.ui.median <= goalMs && s.ui.p99 <= goalMs;
    std::printf("%s: UI thread CPU median and 99th percentile at most %.2f ms\n", met ? "goal met" : "goal missed",
                goalMs);
    return met ? 0 : 1;
}
