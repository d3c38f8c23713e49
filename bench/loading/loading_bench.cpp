// Loading a player's own 44.1 kHz recordings: the gold vibraphone's 37 samples, converted to
// 16-bit 44.1 kHz WAV files in a resource folder of their own (as the README invites), loaded
// by the real keyboard into the real-time engine (SDL's dummy driver).
//
// First visit: a fresh engine, nothing decoded yet. Second visit: the keyboard built again in
// the same engine, as when the player comes back to the Coach. Measured: how long building the
// keyboard holds the UI thread, and when all 37 samples are ready to sound.
// Goals: ready within 1 s on the first visit and within 250 ms on the second.
//
//   bench_loading [RESOURCE_DIR] [--runs N] [--sleep-per-load-ms X]
// --sleep-per-load-ms X makes every load X ms slower (a slow disk, say): to see it fail.
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/log.h"
#include "state/myapp.h"
#include "common/bench_util.h"
#include "keyboard/keyboard_controller.h"
#include "platform/samples/resampler.h"
#include "platform/audio/audio_engine.h"
#include "core/folders.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Copies the generated 48 kHz notes as 44.1 kHz 16-bit files.
bool makeRecordings(const Folders& from, const fs::path& to) {
    fs::create_directories(to / "audio/notes/vibe");
    for (int bar = 1; bar <= 37; ++bar) {
        const std::string name = "audio/notes/vibe/" + std::to_string(bar) + ".wav";
        SF_INFO info{};
        SNDFILE* f = sf_open(from.resource(name).c_str(), SFM_READ, &info);
        if (!f) return false;
        std::vector<float> x(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(f, x.data(), info.frames);
        sf_close(f);
        std::vector<float> y;
        std::string why;
        if (!audio::resample(x, info.channels, info.samplerate, 44100, y, why)) return false;
        SF_INFO out{};
        out.samplerate = 44100;
        out.channels = info.channels;
        out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* g = sf_open((to / name).c_str(), SFM_WRITE, &out);
        if (!g) return false;
        sf_command(g, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        sf_writef_float(g, y.data(), static_cast<sf_count_t>(y.size() / static_cast<size_t>(info.channels)));
        sf_close(g);
    }
    return true;
}

// Loads through the engine, each load made slower on purpose when asked.
class SlowLoads : public bench::ForwardingAudio {
public:
    SlowLoads(AudioEngine& e, double ms) : ForwardingAudio(e), ms_(ms) {}
    SampleId load(const std::string& p) override {
        if (ms_ > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms_ * 1000)));
        return ForwardingAudio::load(p);
    }

private:
    double ms_;
};

struct Visit {
    double builtMs = 0, readyMs = 0;
    int missing = 0;
};

Visit visit(AudioEngine& engine, AudioOut& out, AppState& app, const Folders& folders) {
    Visit v;
    const double t0 = bench::steadyMs();
    auto kb = std::make_unique<KeyboardController>(app, &out, &folders, 1024, 768);
    v.builtMs = bench::steadyMs() - t0;
    for (;;) {
        int ready = 0;
        for (int bar = 1; bar <= 37; ++bar) {
            const SampleId id = kb->sample(bar);
            if (id == 0) ++v.missing;
            else if (engine.sampleReady(id)) ++ready;
        }
        if (ready + v.missing == 37) break;
        v.missing = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    v.readyMs = bench::steadyMs() - t0;
    kb.reset();  // the scene goes
    return v;
}

}  // namespace
}  // namespace hm

int main(int argc, char** argv) {
    using namespace hm;
    setDebugOutput(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string resources = bench::positional(argc, argv, defaultResourceDir());
    const int runs = static_cast<int>(bench::flag(argc, argv, "--runs", 7));
    const double sleepMs = bench::flag(argc, argv, "--sleep-per-load-ms", 0);
    const fs::path dir = fs::temp_directory_path() / ("hm_bench_loading_" + std::to_string(getpid()));
    if (!makeRecordings(Folders{resources, "/tmp"}, dir)) {
        std::fprintf(stderr, "cannot read the generated notes under %s\n", resources.c_str());
        return 1;
    }
    Folders folders{dir.string(), "/tmp"};
    std::printf("Loading the gold vibraphone's 37 notes as the player's own 44.1 kHz 16-bit recordings, through the "
                "keyboard, into the real-time engine. Goals: ready within 1000 ms on a first visit, 250 ms on a "
                "second.\n");
    if (sleepMs > 0) std::printf("Every load %.1f ms slower, on purpose.\n", sleepMs);
    std::vector<double> firstBuilt, firstReady, secondBuilt, secondReady;
    int missing = 0;
    for (int r = 0; r < runs; ++r) {
        AudioEngine engine;  // a fresh process's engine: nothing decoded yet
        SlowLoads out(engine, sleepMs);
        AppState app;
        app.kbdType = 2;
        Visit a = visit(engine, out, app, folders);
        Visit b = visit(engine, out, app, folders);
        firstBuilt.push_back(a.builtMs);
        firstReady.push_back(a.readyMs);
        secondBuilt.push_back(b.builtMs);
        secondReady.push_back(b.readyMs);
        missing += a.missing + b.missing;
    }
    const bench::Summary fr = bench::summarise(firstReady), sr = bench::summarise(secondReady);
    bench::print("first visit: keyboard built (UI)", bench::summarise(firstBuilt), "ms");
    bench::print("first visit: all 37 ready", fr, "ms");
    bench::print("second visit: keyboard built (UI)", bench::summarise(secondBuilt), "ms");
    bench::print("second visit: all 37 ready", sr, "ms");
    fs::remove_all(dir);
    const bool ok = missing == 0 && fr.max <= 1000 && sr.max <= 250;
    std::printf("%s: worst first visit %.1f ms (goal 1000), worst second visit %.1f ms (goal 250)%s\n",
                ok ? "PASS" : "FAIL", fr.max, sr.max, missing ? ", some samples did not load" : "");
    return ok ? 0 : 1;
}
