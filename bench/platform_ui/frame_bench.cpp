// The cost of one frame of a real screen (events, timers, transitions, listeners, audio
// pump, drawing) on the offscreen software renderer, with its caches warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "harness/harness.h"

namespace {

void frameOf(benchmark::State& state, const char* scene) {
    hm::HarnessOptions o;
    o.firstScene = scene;
    if (const char* r = std::getenv("HARMOLIN_RESOURCES")) o.resourceDir = r;
    hm::Harness h(o);
    if (!h.ok()) {
        state.SkipWithError(h.error().c_str());
        return;
    }
    h.step(60);  // past the opening fade; texts and images cached
    for (auto _ : state) h.step(1);
}

void BM_FrameMenu(benchmark::State& s) { frameOf(s, "menu"); }
void BM_FrameSplash(benchmark::State& s) { frameOf(s, "splash"); }
void BM_FrameCoach(benchmark::State& s) { frameOf(s, "vibe"); }
BENCHMARK(BM_FrameMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSplash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCoach)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
