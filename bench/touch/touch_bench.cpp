// Touch to sound on the player's path: the real app runs in real time with the Coach open, and
// a touch (a left mouse press on a bar, as a finger or the mouse gives it) is pushed into its
// event queue from another thread, as the window system hands one over. The app's own loop
// takes it, the Coach's keyboard plays the chord, the engine mixes it on SDL's audio thread
// (its dummy driver by default, 256-frame buffers). Measured on the monotonic clock: from the
// push to the moment the device callback hands over the buffer that holds the first non-zero
// sample of the chord. The device's own latency comes after it.
//
// Goal: every touch within one buffer (256 frames, 5.33 ms) plus 1 ms.
//
//   bench_touch [RESOURCE_DIR] [--touches N] [--driver dummy|disk]
// In a window when there is a display (run under xvfb-run), else offscreen (where SDL looks for
// events every millisecond instead of being woken). Exit code 0 met, 1 missed, 2 could not
// measure.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#include "app/application.h"
#include "state/context.h"
#include "common/bench_util.h"
#include "core/log.h"
#include "keyboard/coach_scene.h"
#include "keyboard/keyboard_controller.h"
#include "platform/audio/audio_engine.h"
#include "platform/sdl/sdl_device.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"

namespace {

using namespace hm;

// The engine, noting when the app hands it the first play after each push (UI thread).
class PlayClock : public bench::ForwardingAudio {
public:
    explicit PlayClock(AudioOut& to) : ForwardingAudio(to) {}
    VoiceId play(SampleId id, const PlayOptions& o) override {
        if (waiting.exchange(false)) playedMs.store(bench::steadyMs());
        return ForwardingAudio::play(id, o);
    }
    std::atomic<bool> waiting{false};
    std::atomic<double> playedMs{0};
};

struct Target {
    bool ready = false;
    Uint32 window = 0;
    int x = 0, y = 0;  // window coordinates
};

// Where bar `bar` of the Coach is in the window, once the Coach has faded in and its notes
// are loaded.
Target findBar(Application& app, AudioEngine& engine, int bar) {
    Target t;
    auto* coach = dynamic_cast<CoachScene*>(app.scenes().find(CoachScene::kId));
    if (!coach || app.scenes().currentId() != CoachScene::kId || app.scenes().inTransition() || !coach->keyboard() ||
        engine.pendingLoads() > 0)
        return t;
    for (int b = 1; b <= 37; ++b)
        if (!engine.sampleReady(coach->keyboard()->sample(b))) return t;
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 64 && !w; ++id) {
        SDL_Window* c = SDL_GetWindowFromID(id);
        if (c && std::strcmp(SDL_GetWindowTitle(c), "Harmolin") == 0) w = c;
    }
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    if (!r) return t;
    const BarLayout& b = coach->keyboard()->bar(bar);
    const float lx = static_cast<float>(b.light.x + b.light.w / 2);
    const float ly = static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60);
    SDL_RenderLogicalToWindow(r, lx, ly, &t.x, &t.y);
    t.window = SDL_GetWindowID(w);
    t.ready = true;
    return t;
}

void push(const Target& t, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = t.window;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = t.x;
    e.button.y = t.y;
    SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
    setDebugOutput(false);
    const std::string resources = bench::positional(argc, argv, HARMOLIN_RESOURCES_DEFAULT);
    const int touches = static_cast<int>(bench::flag(argc, argv, "--touches", 300));
    const bool disk = bench::has(argc, argv, "disk");
    setenv("SDL_AUDIODRIVER", disk ? "disk" : "dummy", 1);
    if (disk) setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    const bool window = std::getenv("DISPLAY") != nullptr;

    SteadyClock clock(0);  // on the monotonic clock's own base, as steadyMs()
    audio::SdlDevice sdl;
    bench::SoundWatch watch;
    bench::WatchedDevice device(sdl, &bench::SoundWatch::after, &watch);
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.bufferFrames = 256;
    AudioEngine engine(cfg);
    if (!engine.hasDevice()) {
        std::fprintf(stderr, "no SDL audio device (%s driver)\n", disk ? "disk" : "dummy");
        return 2;
    }
    char docs[] = "/tmp/harmolin-bench-touch-XXXXXX";
    if (!::mkdtemp(docs)) return 2;
    AppOptions o;
    o.headless = !window;
    o.windowed = window;
    o.documentsDir = docs;
    o.resourceDir = resources;
    o.clock = &clock;
    PlayClock played(engine);
    o.audio = &played;
    o.midi = false;
    o.firstScene = CoachScene::kId;
    o.registerScenes = registerAllScenes;
    Application app(o);
    std::string why;
    if (!app.start(&why)) {
        std::fprintf(stderr, "bench_touch: %s\n", why.c_str());
        return 2;
    }

    const double goalMs = 256.0 / 48.0 + 1.0;
    std::printf("Touch to sound on the player's path: a press pushed into the running app's event queue (%s), the "
                "Coach's chord, to the device callback handing over its first non-zero sample; SDL %s audio driver, "
                "256-frame buffers. Goal: every touch within %.2f ms.\n",
                window ? "in a window" : "offscreen", SDL_GetCurrentAudioDriver(), goalMs);
    std::vector<double> latencies, handled, mixed;
    int lost = 0;
    std::string failure;
    std::thread player([&] {
        const int bars[] = {8, 13, 20, 27, 3, 31};
        std::vector<Target> targets;
        const double until = bench::steadyMs() + 20000;
        while (targets.empty() && bench::steadyMs() < until) {
            bench::onUiThread(app, [&] {
                for (int b : bars) {
                    Target t = findBar(app, engine, b);
                    if (!t.ready) {
                        targets.clear();
                        return;
                    }
                    targets.push_back(t);
                }
            });
            if (targets.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (targets.empty()) {
            failure = "the Coach did not open with its notes loaded";
            app.quit();
            return;
        }
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> gap(10.0, 30.0);  // ms: any phase of the buffer and the frame
        for (int i = 0; i < touches; ++i) {
            // Silence first: what rang is stopped, and the device has handed over silent buffers.
            bench::onUiThread(app, [&] { engine.stopAll(); });
            watch.waitForSilence(3, 2000);
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(gap(rng) * 1000)));
            const Target& t = targets[static_cast<size_t>(i) % targets.size()];
            played.waiting.store(true);
            watch.armed.store(true, std::memory_order_release);
            const double pushedMs = bench::steadyMs();
            push(t, true);
            if (!watch.waitForSound(200))
                ++lost;
            else {
                latencies.push_back(watch.handedMs.load() - pushedMs);
                handled.push_back(played.playedMs.load() - pushedMs);
                mixed.push_back(watch.handedMs.load() - played.playedMs.load());
            }
            push(t, false);
        }
        bench::onUiThread(app, [&] { app.quit(); });
    });
    app.run();
    player.join();
    std::filesystem::remove_all(docs);
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_touch: %s\n", failure.c_str());
        return 2;
    }
    const bench::Summary s = bench::summarise(latencies);
    bench::print("touch to first sound handed over", s, "ms");
    bench::print("  of which: push to the app's play", bench::summarise(handled), "ms");
    bench::print("  then: play to the sound handed over", bench::summarise(mixed), "ms");
    std::printf("engine reports: output latency %.2f ms (device latency plus half a buffer)\n", engine.outputLatencyMs());
    const bool ok = lost == 0 && !latencies.empty() && s.max <= goalMs;
    std::printf("%s: worst %.3f ms against %.2f ms%s\n", ok ? "PASS" : "FAIL", s.max, goalMs,
                lost ? (", " + std::to_string(lost) + " touches never sounded").c_str() : "");
    return ok ? 0 : 1;
}
