// Touch to sound on the real-time engine: from the input event's timestamp to the moment the
// callback hands the device the buffer that holds the sound's first non-zero sample, through
// SDL's own audio thread (its dummy driver by default, in real time, 256-frame buffers).
// This is the engine's part; the device's own latency comes after it.
//
// Goal: at most one buffer (256 frames, 5.33 ms) plus 1 ms, every time.
//
//   bench_touch [--touches N] [--driver dummy|disk] [--delay-ms D]
// --delay-ms D waits D ms between the event and play(), as a late event loop would: to see
// the benchmark fail.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#include "core/log.h"
#include "common/bench_util.h"
#include "platform/sdl/sdl_device.h"
#include "platform/audio/audio_engine.h"
#include <sndfile.h>

namespace {

using namespace hm;

struct Watch {
    std::atomic<bool> armed{false};
    std::atomic<double> handedMs{0};
};

void afterRender(void* user, const float* out, int frames, double handedMs) {
    auto* w = static_cast<Watch*>(user);
    if (!w->armed.load(std::memory_order_acquire)) return;
    for (int i = 0; i < 2 * frames; ++i)
        if (out[i] != 0.0f) {
            w->handedMs.store(handedMs, std::memory_order_relaxed);
            w->armed.store(false, std::memory_order_release);
            return;
        }
}

std::string writeClick(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tick.wav").string();
    std::vector<float> x(240);  // 5 ms
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * (1.0f - static_cast<float>(i) / 240.0f);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return "";
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(f);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    setDebugOutput(false);
    const int touches = static_cast<int>(bench::flag(argc, argv, "--touches", 400));
    const double delayMs = bench::flag(argc, argv, "--delay-ms", 0);
    const bool disk = bench::has(argc, argv, "disk");
    setenv("SDL_AUDIODRIVER", disk ? "disk" : "dummy", 1);
    if (disk) {
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }

    const auto dir = std::filesystem::temp_directory_path() / ("hm_bench_touch_" + std::to_string(getpid()));
    const std::string click = writeClick(dir);
    SteadyClock clock(0);  // on the monotonic clock's own base, as steadyMs()
    audio::SdlDevice sdl;
    Watch watch;
    bench::WatchedDevice device(sdl, &afterRender, &watch);
    AudioEngine::Config cfg;
    cfg.clock = &clock;
    cfg.device = &device;
    cfg.bufferFrames = 256;
    AudioEngine engine(cfg);
    if (!engine.hasDevice()) {
        std::fprintf(stderr, "no SDL audio device (%s driver)\n", disk ? "disk" : "dummy");
        return 1;
    }
    const SampleId tick = engine.load(click);
    while (tick && !engine.sampleReady(tick)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!tick) {
        std::fprintf(stderr, "cannot load %s\n", click.c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device settles

    const double goalMs = 256.0 / 48.0 + 1.0;
    std::printf("Touch to sound on the real-time engine, SDL %s driver, 256-frame buffers: event time to the "
                "callback handing over the first non-zero sample. Goal: every touch within %.2f ms.\n",
                SDL_GetCurrentAudioDriver(), goalMs);
    if (delayMs > 0) std::printf("Every event is handed over %.1f ms late, on purpose.\n", delayMs);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> gap(10.0, 30.0);  // ms between touches: any phase of the buffer
    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < touches; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(gap(rng) * 1000)));
        watch.armed.store(true, std::memory_order_release);
        const double eventMs = bench::steadyMs();  // the input event's own timestamp
        if (delayMs > 0) bench::burnUs(delayMs * 1000);
        const VoiceId v = engine.play(tick);
        const double until = eventMs + 200;
        while (watch.armed.load(std::memory_order_acquire) && bench::steadyMs() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (watch.armed.exchange(false)) {
            ++lost;
        } else {
            latencies.push_back(watch.handedMs.load() - eventMs);
        }
        while (engine.isPlaying(v)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.pump();
    }
    const bench::Summary s = bench::summarise(latencies);
    bench::print("touch to first sound handed over", s, "ms");
    std::printf("engine reports: output latency %.2f ms (device latency plus half a buffer), lookahead %.1f ms\n",
                engine.outputLatencyMs(), engine.lookaheadMs());
    std::filesystem::remove_all(dir);
    const bool ok = lost == 0 && s.max <= goalMs;
    std::printf("%s: worst %.3f ms against %.2f ms%s\n", ok ? "PASS" : "FAIL", s.max, goalMs,
                lost ? (", " + std::to_string(lost) + " touches never sounded").c_str() : "");
    return ok ? 0 : 1;
}
