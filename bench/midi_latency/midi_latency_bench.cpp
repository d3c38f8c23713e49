// How long a struck MIDI key takes to be heard: from a JACK client's note-on to the first sample
// of the chord out of the audio device's callback.
//
// A JACK server of its own runs on the dummy driver with 256-frame periods. A controller (a
// JACK client of this program) writes a note-on into its period; the real app runs in real
// time with the Coach open: the real MIDI service on JACK (RtMidi's thread, the post onto the
// UI thread, the frame loop woken by it), the Coach's keyboard panel and the real audio engine
// on SDL's audio thread (its dummy driver, 256-frame buffers: Debian's SDL has no JACK driver,
// so the sound cannot go out through JACK). Measured on the monotonic clock: from the moment the
// controller hands the note-on to JACK (in its process callback) to the moment the device
// callback hands over the buffer that holds the chord's first non-zero sample. Before each
// note the sound is stopped and the device has handed over silence.
//
// The goal: every note within one JACK period plus one device period plus 1 ms (11.67 ms).
// Exit code 3 when a note misses it, 2 when it could not be measured.
//
//   bench_midi_latency [RESOURCE_DIR] [--notes N] [--goal-ms MS]
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "core/clock.h"
#include "jack_server.h"
#include "common/bench_util.h"
#include "platform/audio/audio_engine.h"
#include "platform/sdl/sdl_device.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"

namespace {

using namespace hm;

// The controller: a MIDI output port that sends what is asked at the start of a period.
struct Controller {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<int> pending{0};  // 1 note-on, 2 note-off
    std::mutex mu;
    std::vector<int64_t> noteOnUs;  // when each note-on went into JACK, on the monotonic clock

    static int process(jack_nframes_t n, void* self) {
        auto* c = static_cast<Controller*>(self);
        void* buf = jack_port_get_buffer(c->port, n);
        jack_midi_clear_buffer(buf);
        const int what = c->pending.exchange(0);
        if (what == 0) return 0;
        jack_midi_data_t* d = jack_midi_event_reserve(buf, 0, 3);
        if (!d) return 0;
        d[0] = what == 1 ? 0x90 : 0x80;
        d[1] = 60;
        d[2] = what == 1 ? 100 : 0;
        if (what == 1) {
            // The moment the note-on goes into JACK, in the controller's own period (the
            // dummy driver's frame clock is too loose in non-realtime mode to be the ruler).
            const int64_t now = SteadyClock::monotonicNs() / 1000;
            std::lock_guard lock(c->mu);
            c->noteOnUs.push_back(now);
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string resources = HARMOLIN_RESOURCES_DEFAULT;
    int notes = 60;
    const double jackPeriodMs = 256 / 48.0, devicePeriodMs = 256 / 48.0;
    double goalMs = jackPeriodMs + devicePeriodMs + 1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--notes" && i + 1 < argc) notes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--goal-ms" && i + 1 < argc) goalMs = std::atof(argv[++i]);
        else resources = a;
    }
    const bool window = std::getenv("DISPLAY") != nullptr;
    if (!window) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("HARMOLIN_MIDI_API", "jack", 1);

    hm::test::JackServer server(256, 48000);
    if (!server.ok()) {
        std::fprintf(stderr, "bench_midi_latency: no JACK server: %s\n", server.error().c_str());
        return 2;
    }
    Controller ctl;
    jack_status_t status{};
    ctl.client = jack_client_open("Bench Controller", JackNoStartServer, &status);
    if (!ctl.client) {
        std::fprintf(stderr, "bench_midi_latency: cannot open a JACK client\n");
        return 2;
    }
    ctl.port = jack_port_register(ctl.client, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(ctl.client, &Controller::process, &ctl);
    jack_activate(ctl.client);

    SteadyClock clock(0);  // on the monotonic clock's own base
    audio::SdlDevice sdl;
    bench::SoundWatch watch;
    bench::WatchedDevice device(sdl, &bench::SoundWatch::after, &watch);
    AudioEngine::Config ec;
    ec.bufferFrames = 256;
    ec.clock = &clock;
    ec.device = &device;
    AudioEngine engine(ec);
    if (!engine.hasDevice()) {
        std::fprintf(stderr, "bench_midi_latency: no SDL audio device\n");
        return 2;
    }
    char docs[] = "/tmp/harmolin-bench-midi-XXXXXX";
    if (!::mkdtemp(docs)) return 2;
    AppOptions o;
    o.headless = !window;
    o.windowed = window;
    o.documentsDir = docs;
    o.resourceDir = resources;
    o.firstScene = "vibe";
    o.clock = &clock;
    o.audio = &engine;
    o.midi = true;
    o.midiIn = "all";
    o.midiOut = "none";
    o.registerScenes = registerAllScenes;
    Application app(o);
    std::string why;
    if (!app.start(&why)) {
        std::fprintf(stderr, "bench_midi_latency: %s\n", why.c_str());
        return 2;
    }
    std::vector<double> ms;
    int lost = 0;
    std::string failure;
    std::thread player([&] {
        // The Coach faded in, its notes loaded and the first note heard: the port is connected.
        const double until = bench::steadyMs() + 20000;
        bool ready = false;
        while (!ready && bench::steadyMs() < until) {
            bench::onUiThread(app, [&] {
                ready = app.scenes().currentId() == "vibe" && !app.scenes().inTransition() && engine.pendingLoads() == 0;
            });
            if (ready) {
                watch.armed = true;
                ctl.pending = 1;
                ready = watch.waitForSound(500);
                ctl.pending = 2;
            }
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ready) {
            failure = "the Coach did not sound a MIDI note";
            bench::onUiThread(app, [&] { app.quit(); });
            return;
        }
        {
            std::lock_guard lock(ctl.mu);
            ctl.noteOnUs.clear();
        }
        for (int i = 0; i < notes; ++i) {
            bench::onUiThread(app, [&] { engine.stopAll(); });
            watch.waitForSilence(3, 2000);
            // Any phase of the JACK period and of the device's.
            std::this_thread::sleep_for(std::chrono::microseconds(3000 + 997 * (i % 11)));
            watch.armed = true;
            ctl.pending = 1;
            if (watch.waitForSound(300)) {
                std::lock_guard lock(ctl.mu);
                if (!ctl.noteOnUs.empty()) ms.push_back(watch.handedMs.load() - static_cast<double>(ctl.noteOnUs.back()) / 1000);
                ctl.noteOnUs.clear();
            } else {
                ++lost;
            }
            ctl.pending = 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        bench::onUiThread(app, [&] { app.quit(); });
    });
    app.run();
    player.join();
    jack_client_close(ctl.client);
    std::filesystem::remove_all(docs);
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_midi_latency: %s\n", failure.c_str());
        return 2;
    }
    const bench::Summary s = bench::summarise(ms);
    std::printf("MIDI note-on from a JACK client (dummy driver, 256-frame periods, 48 kHz) to the first sample of the "
                "Coach's chord out of SDL's audio callback (256-frame buffers), %s, %zu notes\n",
                window ? "in a window" : "offscreen", ms.size());
    bench::print("  note-on to first sample handed over", s, "ms");
    const bool met = lost == 0 && !ms.empty() && s.max <= goalMs;
    std::printf("  goal: every note within %.2f ms (a JACK period, a device period and 1 ms)%s: %s\n", goalMs,
                lost ? (", " + std::to_string(lost) + " notes never sounded").c_str() : "", met ? "met" : "MISSED");
    return met ? 0 : 3;
}
