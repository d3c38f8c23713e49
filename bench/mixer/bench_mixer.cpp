// Mixing cost as voice-milliseconds of audio mixed per CPU-millisecond, at 8, 64 and 256 voices.
//
//  Harmolin/Offline     our mixer rendering offline on the benchmark thread (pure mixing).
//  Harmolin/DiskDevice  our engine in real-time mode on SDL's "disk" driver (no delay, to
//                       /dev/null): the callback path, SDL's audio thread included.
//  SDLMixer/DiskDevice  SDL2_mixer on the same driver, same samples, same format and buffer.
// The device variants are measured alike: process CPU time over a stretch of mixed frames
// while the benchmark thread sleeps. Every benchmark runs five times (unless
// --benchmark_repetitions says otherwise); the summary gives medians and spread and judges the
// goals at 64 voices, on the same device path, same samples, format and buffer: our engine's
// median throughput at least 20 times SDL2_mixer's with mono samples and 10 times with stereo
// ones. They sit just under what the mixer does, so that a loop doing twice the work fails.
//
//   bench_mixer [--burn-us X] [Google Benchmark flags]
// --burn-us X spends X microseconds more in each of our callbacks (the mix of a 256-frame
// buffer of 64 voices costs a few microseconds): to see the goals fail.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <map>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#ifdef HARMOLIN_HAVE_SDL_MIXER
#include <SDL_mixer.h>
#endif

#include "common/bench_util.h"
#include "core/log.h"
#include "platform/audio/audio_engine.h"
#include "platform/sdl/sdl_device.h"

namespace {

// Measures how much CPU time mixing takes and turns it into throughput. Each benchmark starts its
// voices on shared generated WAV files, has about a second of audio mixed per iteration, and
// passes frames and CPU time to a Tally, which sets the iteration time and the counters. Collector
// gathers those counters per repetition under the benchmark's name, and main looks two of the
// names up again to compare medians and choose the exit code. The names built by nameOf must
// therefore match the registration in voiceCounts. The WAV files live in a directory named after
// the process id, which main removes once the runs are over.
constexpr int kRate = 48000;
constexpr int kBuffer = 256;
constexpr int kSamples = 8;
constexpr int kSampleSeconds = 10;
constexpr int64_t kFramesPerIteration = kRate;  // one second of audio per measurement

// The clock id decides whose time is counted: the calling thread's or the whole process's. 2 s and
// 500,000,000 ns give 2500 ms.
double cpuMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Decaying partials, as a struck bar, written once per channel count.
const std::vector<std::string>& sampleFiles(int channels) {
    // Indexed directly by channel count, so only 1 and 2 are meaningful and slot 0 stays empty. A
    // filled list is returned as it is, so later benchmarks reuse the same files.
    static std::vector<std::string> files[3];
    auto& list = files[channels];
    if (!list.empty()) return list;
    auto dir = std::filesystem::temp_directory_path() / ("hm_bench_mixer_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int k = 0; k < kSamples; ++k) {
        std::string path = (dir / ("bar" + std::to_string(channels) + "_" + std::to_string(k) + ".wav")).string();
        const int frames = kRate * kSampleSeconds;
        std::vector<float> data(static_cast<size_t>(frames * channels));
        // Each file is a semitone above the last: k = 0 gives 220 Hz, k = 7 about 329.6 Hz.
        double f0 = 220.0 * std::pow(2.0, k / 12.0);
        for (int i = 0; i < frames; ++i) {
            double t = static_cast<double>(i) / kRate;
            // The amplitude falls by a factor e every 4 s, so at the 10 s end about 8% is left.
            double x = 0.05 * std::exp(-t / 4) *
                       (std::sin(2 * std::numbers::pi * f0 * t) + 0.3 * std::sin(2 * std::numbers::pi * 4 * f0 * t));
            // Interleaved, with the same value in each channel: stereo frame 5 fills indices 10
            // and 11.
            for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i * channels + c)] = static_cast<float>(x);
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(f, data.data(), frames);
        sf_close(f);
        list.push_back(path);
    }
    return list;
}

// Must run before SDL's audio subsystem starts, since the driver is chosen then. The last argument
// 1 replaces values already in the environment.
void useDiskDriver() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

struct Tally {
    double voiceMs = 0, cpu = 0;
    // 64 voices over 48000 frames add 64000 voice-ms. Were that to take 400 ms of CPU, report
    // would give 160 voice-ms per CPU-ms, and 2.5 times real time for the full set of voices.
    // Google Benchmark wants the iteration time in seconds, hence the division.
    void add(benchmark::State& state, int voices, int64_t frames, double cpuMsUsed) {
        state.SetIterationTime(cpuMsUsed / 1e3);
        voiceMs += voices * static_cast<double>(frames) * 1000.0 / kRate;
        cpu += cpuMsUsed;
    }
    void report(benchmark::State& state) {
        state.counters["voice_ms_per_cpu_ms"] = cpu > 0 ? voiceMs / cpu : 0;
        state.counters["realtime_x"] = cpu > 0 ? (voiceMs / state.range(0)) / cpu : 0;
    }
};

// Keeps every voice sounding: replays the ones that ended, round the samples.
struct Voices {
    hm::AudioEngine& eng;
    std::vector<hm::SampleId> ids;
    std::vector<hm::VoiceId> live;
    // live persists between calls, so only empty or ended slots are started. Slot i takes sample i
    // modulo the number of ids, so with 8 samples slot 9 replays sample 1. ids must not be empty,
    // or the modulo divides by zero.
    void fill(int n) {
        eng.pump();
        live.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < live.size(); ++i)
            if (!live[i] || !eng.isPlaying(live[i])) live[i] = eng.play(ids[i % ids.size()]);
    }
};

void Harmolin_Offline(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    hm::AudioEngine::Config cfg;
    cfg.offline = true;
    cfg.channels = voices;
    cfg.keepOutput = false;
    hm::AudioEngine eng(cfg);
    Voices v{eng, {}, {}};
    for (const auto& f : sampleFiles(channels)) v.ids.push_back(eng.load(f));
    Tally tally;
    for (auto _ : state) {
        v.fill(voices);
        // Read after fill, so that restarting voices is not charged to the mixing. The thread
        // clock is enough because rendering happens on this thread.
        double c0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        eng.renderFrames(kFramesPerIteration);
        tally.add(state, voices, kFramesPerIteration, cpuMs(CLOCK_THREAD_CPUTIME_ID) - c0);
    }
    tally.report(state);
}

// Waits (sleeping) until frameNow() has advanced by a second of audio; returns frames, CPU ms.
template <class F>
std::pair<int64_t, double> measureDevice(F frameNow) {
    // The sleep overshoots the target, so the frames really passed are returned rather than the
    // target. With a count moving in steps of 256, 187 steps give 47872, too few, and the wait
    // goes on to at least 48128. frameNow must keep rising, or the loop does not end.
    int64_t f0 = frameNow();
    double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    while (frameNow() - f0 < kFramesPerIteration) std::this_thread::sleep_for(std::chrono::microseconds(200));
    double c1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    return {frameNow() - f0, c1 - c0};
}

double g_burnUs = 0;
void burn(void*, const float*, int, double) { hm::bench::burnUs(g_burnUs); }

void Harmolin_DiskDevice(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    useDiskDriver();
    // Declared in order of dependence: the engine points to the wrapper, which wraps the SDL
    // device. Destruction runs in reverse, so the engine goes first.
    hm::audio::SdlDevice sdl;
    hm::bench::WatchedDevice device(sdl, g_burnUs > 0 ? &burn : nullptr, nullptr);
    hm::AudioEngine::Config cfg;
    cfg.channels = voices;
    cfg.bufferFrames = kBuffer;
    cfg.device = &device;
    hm::AudioEngine eng(cfg);
    if (!eng.hasDevice()) {
        // A skipped run is left out by Collector, so main then reports that it cannot judge and
        // returns 2.
        state.SkipWithError("no disk audio device");
        return;
    }
    Voices v{eng, {}, {}};
    for (const auto& f : sampleFiles(channels)) v.ids.push_back(eng.load(f));
    // Loading work still going on in other threads would count on the process clock, so measuring
    // waits until every sample is ready.
    for (hm::SampleId id : v.ids)
        while (!eng.sampleReady(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Tally tally;
    for (auto _ : state) {
        v.fill(voices);
        auto [frames, cpu] = measureDevice([&] { return eng.framesRendered(); });
        tally.add(state, voices, frames, cpu);
    }
    tally.report(state);
}

#ifdef HARMOLIN_HAVE_SDL_MIXER
// Atomic because the post-mix hook adds to it on SDL's audio thread while the benchmark thread
// reads it. It is not reset between runs, as measureDevice uses only differences.
std::atomic<int64_t> g_mixedFrames{0};
// len is in bytes and a stereo float frame takes 8, so 2048 bytes are 256 frames. This relies on
// the device being opened as stereo AUDIO_F32SYS with no changes allowed.
void countFrames(void*, Uint8*, int len) { g_mixedFrames += len / static_cast<int>(2 * sizeof(float)); }

void SDLMixer_DiskDevice(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    useDiskDriver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, kBuffer, nullptr, 0) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL2_mixer starts with 8 channels; without this, the larger voice counts would find no free
    // channel.
    Mix_AllocateChannels(voices);
    std::vector<Mix_Chunk*> chunks;
    // Chunks are converted to the device's format on loading, so the device must already be open.
    for (const auto& f : sampleFiles(channels)) chunks.push_back(Mix_LoadWAV(f.c_str()));
    Mix_SetPostMix(countFrames, nullptr);
    // Loops without end (-1), so no refill is needed between iterations.
    for (int i = 0; i < voices; ++i) Mix_PlayChannel(-1, chunks[static_cast<size_t>(i) % chunks.size()], -1);
    Tally tally;
    for (auto _ : state) {
        auto [frames, cpu] = measureDevice([] { return g_mixedFrames.load(); });
        tally.add(state, voices, frames, cpu);
    }
    tally.report(state);
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (auto* c : chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#endif

void voiceCounts(benchmark::internal::Benchmark* b) {
    for (int channels : {1, 2})
        for (int voices : {8, 64, 256}) b->Args({voices, channels});
    // The minimum time and manual timing both become part of the benchmark's name, so a change
    // here needs the same change in nameOf.
    b->ArgNames({"voices", "src_ch"})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK(Harmolin_Offline)->Apply(voiceCounts);
BENCHMARK(Harmolin_DiskDevice)->Apply(voiceCounts);
#ifdef HARMOLIN_HAVE_SDL_MIXER
BENCHMARK(SDLMixer_DiskDevice)->Apply(voiceCounts);
#endif


// Keeps every repetition's throughput, by benchmark family and arguments.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the library also reports aggregates such as the mean. Taking them
            // in would mix summaries with the raw values that main summarises itself.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto it = r.counters.find("voice_ms_per_cpu_ms");
            if (it != r.counters.end()) results[r.benchmark_name()].push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> results;
};

std::string nameOf(const char* family, int voices, int srcCh) {
    return std::string(family) + "/voices:" + std::to_string(voices) + "/src_ch:" + std::to_string(srcCh) +
           "/min_time:0.500/manual_time";
}

}  // namespace

int main(int argc, char** argv) {
    hm::setDebugOutput(false);
    std::vector<char*> args;
    bool repetitions = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--burn-us") == 0 && i + 1 < argc) {
            g_burnUs = std::atof(argv[++i]);
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitions = true;
        args.push_back(argv[i]);
    }
    std::string reps = "--benchmark_repetitions=5";
    if (!repetitions) args.push_back(reps.data());
    int n = static_cast<int>(args.size());
#ifndef HARMOLIN_HAVE_SDL_MIXER
    std::printf("SDL2_mixer was not found when this was built: there is nothing to compare against. Install it "
                "(HARMOLIN_BENCH=1 ./tools/install-deps.sh) and build again.\n");
#endif
    if (g_burnUs > 0) std::printf("Each of our callbacks spends %.0f us more, on purpose.\n", g_burnUs);
    benchmark::Initialize(&n, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("hm_bench_mixer_" + std::to_string(getpid())));

    std::printf("\nThroughput, voice-ms of audio mixed per CPU-ms (median, min..max over the repetitions):\n");
    for (const auto& [name, values] : collector.results) {
        const auto s = hm::bench::summarise(values);
        std::printf("  %-58s %9.0f  (%.0f..%.0f)\n", name.c_str(), s.median, s.min, s.max);
    }
    int rc = 0;
    for (int srcCh : {1, 2}) {
        const double goal = srcCh == 1 ? 20.0 : 10.0;
        const auto ours = collector.results.find(nameOf("Harmolin_DiskDevice", 64, srcCh));
        const auto theirs = collector.results.find(nameOf("SDLMixer_DiskDevice", 64, srcCh));
        if (ours == collector.results.end() || theirs == collector.results.end()) {
            std::printf("64 voices, %d-channel samples: CANNOT JUDGE, %s missing\n", srcCh,
                        theirs == collector.results.end() ? "SDL2_mixer's run is" : "our run is");
            rc = 2;
            continue;
        }
        const auto a = hm::bench::summarise(ours->second), b = hm::bench::summarise(theirs->second);
        const double ratio = a.median / b.median;
        const bool ok = ratio >= goal;
        std::printf("64 voices, %d-channel samples: ours / SDL2_mixer = %.2f (spread %.2f..%.2f), goal %.0f  ->  %s\n",
                    srcCh, ratio, a.min / b.max, a.max / b.min, goal, ok ? "PASS" : "FAIL");
        if (!ok && rc == 0) rc = 1;
    }
    return rc;
}
