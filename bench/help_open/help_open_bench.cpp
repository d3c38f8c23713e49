// Opening a help page: from the release of its topic button on the help index to the end of
// the first frame that shows the page, drawn by the real renderer (offscreen), with the
// pictures the build made. Every opening is a first one: a fresh application each time, so no
// picture is in the renderer's cache yet.
//
//   SDL_VIDEODRIVER=offscreen bench_help_open [RESOURCES] [--runs N] [--goal-ms MS]
//
// Exits 1 when the slowest topic's median misses the goal (100 ms).
#include <cstdio>
#include <string>
#include <vector>

#include "common/bench_util.h"
#include "harness/harness.h"
#include "platform/ui/display.h"
#include "screens/help_scene.h"

int main(int argc, char** argv) {
    using namespace hm;
    const std::string resources = bench::positional(argc, argv, "");
    const int runs = static_cast<int>(bench::flag(argc, argv, "--runs", 7));
    const double goal = bench::flag(argc, argv, "--goal-ms", 100);

    double worst = 0;
    for (int topic = 1; topic <= 6; ++topic) {
        std::vector<double> ms;
        int loaded = 0, missing = 0;
        for (int r = 0; r < runs; ++r) {
            HarnessOptions o;
            o.firstScene = "";
            o.resourceDir = resources;
            o.checkInvariants = false;
            Harness h(o);
            if (!h.ok()) {
                std::fprintf(stderr, "bench_help_open: %s\n", h.error().c_str());
                return 2;
            }
            h.scenes().gotoScene("help_menu", Transition::None);
            h.step(2);
            DisplayObject* button = h.find("help_menu.topic" + std::to_string(topic));
            if (!button) {
                std::fprintf(stderr, "bench_help_open: no topic button %d\n", topic);
                return 2;
            }
            const Bounds b = button->stageBounds();
            const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            h.touch(x, y, TouchPhase::Began);
            h.step(1);
            const double t0 = bench::steadyMs();
            h.touch(x, y, TouchPhase::Ended);  // builds the page
            h.step(1);                         // its first frame
            ms.push_back(bench::steadyMs() - t0);
            auto* page = dynamic_cast<HelpScene*>(h.scenes().find("help"));
            if (!page) {
                std::fprintf(stderr, "bench_help_open: topic %d did not open\n", topic);
                return 2;
            }
            loaded = missing = 0;
            for (const auto& p : page->pictures()) {
                loaded += p.loaded;
                missing += p.missing;
            }
        }
        const bench::Summary s = bench::summarise(ms);
        char what[64];
        std::snprintf(what, sizeof what, "topic %d (%d shown, %d told missing)", topic, loaded, missing);
        bench::print(what, s, "ms");
        worst = std::max(worst, s.median);
    }
    const bool ok = worst <= goal;
    std::printf("bench_help_open: slowest topic's median %.1f ms to the first frame (goal %.0f)%s\n", worst, goal,
                ok ? "" : "  MISSED");
    return ok ? 0 : 1;
}
