// How long a struck MIDI key takes to reach the audio engine, in audio frames at 48 kHz.
//
// A JACK server of its own runs on the dummy driver with 256-frame periods. A controller (a
// JACK client of this program) writes a note-on into its period, every 250 ms; the
// real app runs in real time with the Coach open: the real MIDI service on JACK (RtMidi's
// thread, the post onto the UI thread, the frame loop woken by it), the Coach's keyboard panel
// and the real audio engine on its own audio thread (SDL's dummy device: Debian's SDL has no
// JACK driver, so the sound cannot come back through JACK). Measured on the monotonic clock:
// from the moment the controller hands the note-on to JACK (in its process callback) to the
// moment the keyboard hands the voicing to the engine; JACK's routing to the app's port (this
// period or the next) is inside it. What follows is the engine's own: the command reaches the
// next buffer the audio thread mixes (at most one buffer, 256 frames, later).
//
// The goal: at most one buffer (256 frames) beyond the engine's own buffer, for every note.
// Exit code 3 when a note misses it.
//
//   bench_midi_latency [RESOURCE_DIR] [--notes N] [--goal-frames F]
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
#include "platform/audio/audio_engine.h"
#include "platform/sdl/sdl_device.h"

namespace {

using namespace hm;
constexpr double kRate = 48000;

// The engine, with the moment of every play on the monotonic clock.
class TimedAudio : public AudioOut {
public:
    explicit TimedAudio(AudioOut& inner) : inner_(inner) {}
    std::vector<int64_t> playNs;  // UI thread only
    SampleId load(const std::string& p) override { return inner_.load(p); }
    void release(SampleId id) override { inner_.release(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        playNs.push_back(SteadyClock::monotonicNs());
        return inner_.play(id, o);
    }
    void setChannelVolume(int c, float v) override { inner_.setChannelVolume(c, v); }
    void reserveChannels(int n) override { inner_.reserveChannels(n); }
    void stopAll() override { inner_.stopAll(); }
    void stopChannel(int c) override { inner_.stopChannel(c); }
    bool isPlaying(VoiceId v) const override { return inner_.isPlaying(v); }
    void beginBatch() override { inner_.beginBatch(); }
    void endBatch() override { inner_.endBatch(); }
    void pump() override { inner_.pump(); }
    bool hasDevice() const override { return inner_.hasDevice(); }
    int sampleRate() const override { return inner_.sampleRate(); }

private:
    AudioOut& inner_;
};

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
    int notes = 40;
    double goal = 256;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--notes" && i + 1 < argc) notes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--goal-frames" && i + 1 < argc) goal = std::atof(argv[++i]);
        else resources = a;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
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

    audio::SdlDevice device;
    AudioEngine::Config ec;
    ec.bufferFrames = 256;
    ec.device = &device;
    AudioEngine engine(ec);
    TimedAudio timed(engine);
    char docs[] = "/tmp/harmolin-bench-midi-XXXXXX";
    if (!::mkdtemp(docs)) return 2;
    AppOptions o;
    o.windowed = true;
    o.documentsDir = docs;
    o.resourceDir = resources;
    o.firstScene = "vibe";
    o.audio = &timed;
    o.midi = true;
    o.midiIn = "all";
    o.midiOut = "none";
    const double warmS = 2.0, everyS = 0.25;
    o.frames = static_cast<int64_t>((warmS + everyS * notes + 1.0) * 60);
    o.registerScenes = registerAllScenes;
    Application app(o);
    std::string why;
    if (!app.start(&why)) {
        std::fprintf(stderr, "bench_midi_latency: %s\n", why.c_str());
        return 2;
    }
    std::thread player([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(warmS));
        for (int i = 0; i < notes; ++i) {
            ctl.pending = 1;
            std::this_thread::sleep_for(std::chrono::duration<double>(everyS / 2));
            ctl.pending = 2;
            std::this_thread::sleep_for(std::chrono::duration<double>(everyS / 2));
        }
    });
    app.run();
    player.join();
    jack_client_close(ctl.client);

    // Each note-on against the first play after it.
    std::vector<double> frames;
    size_t p = 0;
    for (int64_t on : ctl.noteOnUs) {
        while (p < timed.playNs.size() && timed.playNs[p] / 1000 < on) ++p;
        if (p == timed.playNs.size()) break;
        frames.push_back(static_cast<double>(timed.playNs[p] / 1000 - on) * kRate / 1e6);
        while (p < timed.playNs.size() && timed.playNs[p] / 1000 < on + 10000) ++p;  // the rest of the chord
    }
    std::filesystem::remove_all(docs);
    if (frames.size() < static_cast<size_t>(notes) * 9 / 10) {
        std::fprintf(stderr, "bench_midi_latency: only %zu of %zu notes sounded\n", frames.size(), ctl.noteOnUs.size());
        return 3;
    }
    std::vector<double> s = frames;
    std::sort(s.begin(), s.end());
    auto q = [&](double f) { return s[static_cast<size_t>(std::lround(f * static_cast<double>(s.size() - 1)))]; };
    std::printf("MIDI note-on to the engine's play, JACK dummy driver, 256-frame periods, 48 kHz, %zu notes\n", s.size());
    std::printf("  frames: min %.0f  median %.0f  p90 %.0f  max %.0f  (median %.2f ms)\n", s.front(), q(0.5), q(0.9),
                s.back(), q(0.5) / kRate * 1000);
    std::printf("  then the engine's own buffer: the next of its 256-frame buffers\n");
    const bool met = s.back() <= goal;
    std::printf("  goal: every note within %.0f frames beyond the engine's own buffer: %s\n", goal, met ? "met" : "MISSED");
    return met ? 0 : 3;
}
