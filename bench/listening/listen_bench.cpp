// How well and how fast the Coach hears strikes, judged against its goals:
//   - accuracy: at least 95 % of strikes heard with exactly their notes and their onset within
//     20 ms, at most 1 strike in 100 invented, on recordings of General MIDI's vibraphone and
//     marimba rendered by fluidsynth from Debian's sound font (velocities 70 to 120, a strike
//     every 1.5 s held 1.2 s), and on the app's own three instruments with room noise at
//     -30 dB and a small room's reverb. Heard through the app's own road for a recording:
//     SoundFileInput on a virtual clock stepped at 60 frames a second into the MicListener;
//   - the naming time: a strike named within 100 ms of its onset. Measured twice: on the
//     virtual clock (the frame in which the strike reaches the Coach), and in real time, a
//     recording handed over as a capture device does (blocks of 256 frames from a thread of
//     its own, paced by the monotonic clock) into the MicListener's worker, to the moment the
//     strike is posted to the UI thread; the screen shows it at the next frame;
//   - the cost: at most 5 % of one core, as CPU time (the process's, over the real-time run:
//     the pacing thread sleeps; the worker listens) against the sound's duration;
//   - a controller's strike named before the next frame: the real app headless, a controller's
//     notes delivered as the MIDI service delivers them, the chord line read back at once.
// Exit code 3 when a goal is missed.
//
//   bench_listen [--strikes N] [--seed S] [--realtime-s T] [--goal-exact F] [--goal-invented N]
//                [--goal-ms MS] [--goal-cpu PERCENT]
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench_util.h"
#include "core/atomic_file.h"
#include "fakes/recording_midi.h"
#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "listening/audio/mic_listener.h"
#include "platform/samples/sound_file_input.h"
#include "program.h"
#include "recordings.h"

namespace {

using namespace hm;
namespace fs = std::filesystem;

double cpuMs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Condition {
    std::string name;
    int instrument;
    int program;  // fluidsynth's, or -1 for the app's own samples
};

struct Heard {
    rec::Judgement judgement;
    std::vector<double> namedAfterMs;  // per strike heard exactly: when it reached the Coach
};

// Through the app's road for a recording: the frame loop at 60 Hz on a virtual clock.
Heard hearOnTheVirtualClock(const std::string& wav, int instrument, const std::vector<rec::PlannedStrike>& plan,
                            double& cpuSpentMs, double& soundMs) {
    VirtualClock clock(1000);
    SoundFileInput input(wav);
    MicListener mic(nullptr, input, "");
    std::vector<std::pair<Strike, double>> got;  // strike, clock when it arrived
    mic.onStrike = [&](const Strike& s) { got.push_back({s, clock.nowMs()}); };
    std::string why;
    if (!mic.start(instrument, why)) {
        std::fprintf(stderr, "cannot listen to %s: %s\n", wav.c_str(), why.c_str());
        std::exit(1);
    }
    const double startMs = clock.nowMs();
    const double endMs = startMs + (plan.empty() ? 0 : plan.back().onsetS * 1000) + 3000;
    const double cpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    input.pump(clock.nowMs());
    while (clock.nowMs() < endMs) {
        clock.advance(1000.0 / 60);
        input.pump(clock.nowMs());
    }
    cpuSpentMs = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    soundMs = endMs - startMs;
    std::vector<rec::HeardStrike> heard;
    for (const auto& [s, at] : got) heard.push_back({(s.timeMs - startMs) / 1000.0, s.notes, ""});
    Heard h;
    h.judgement = rec::judge(plan, heard);
    for (const auto& [s, at] : got) {
        for (const rec::PlannedStrike& p : plan)
            if (std::fabs((s.timeMs - startMs) / 1000.0 - p.onsetS) <= rec::kOnsetToleranceS && s.notes == p.notes)
                h.namedAfterMs.push_back(at - (startMs + p.onsetS * 1000));
    }
    return h;
}

// A capture device's road in real time: blocks of 256 frames from a thread of its own, each
// handed over when it would have been heard whole.
class PacedInput : public AudioInput {
public:
    PacedInput(std::vector<float> samples, const Clock& clock) : samples_(std::move(samples)), clock_(clock) {}
    ~PacedInput() override { close(); }
    std::vector<std::string> devices() override { return {"paced"}; }
    bool open(const std::string&, Sink sink, std::string&) override {
        sink_ = std::move(sink);
        running_ = true;
        startMs_ = clock_.nowMs();
        thread_ = std::thread([this] {
            constexpr size_t kBlock = 256;
            for (size_t at = 0; running_ && at + kBlock <= samples_.size(); at += kBlock) {
                const double due = startMs_ + static_cast<double>(at + kBlock) * 1000.0 / kRate;
                while (running_ && clock_.nowMs() < due)
                    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>((due - clock_.nowMs()) * 1000) + 1));
                sink_(samples_.data() + at, kBlock, clock_.nowMs());
            }
            done_ = true;
        });
        return true;
    }
    void close() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    bool isOpen() const override { return running_; }
    std::string name() const override { return "paced"; }
    double startMs() const { return startMs_; }
    bool done() const { return done_; }

private:
    std::vector<float> samples_;
    const Clock& clock_;
    Sink sink_;
    std::thread thread_;
    std::atomic<bool> running_{false}, done_{false};
    double startMs_ = 0;
};

// Runs what is posted at once, on the posting thread.
struct NotingPoster : UiPoster {
    std::mutex mu;
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mu);
        fn();
    }
};

int fail(const char* what) {
    std::printf("MISSED: %s\n", what);
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hm::bench;
    const int strikes = static_cast<int>(flag(argc, argv, "--strikes", 300));
    const uint32_t seed = static_cast<uint32_t>(flag(argc, argv, "--seed", 1234));
    const double realtimeS = flag(argc, argv, "--realtime-s", 30);
    const double goalExact = flag(argc, argv, "--goal-exact", 0.95);
    const double goalInvented = flag(argc, argv, "--goal-invented", 1.0);
    const double goalMs = flag(argc, argv, "--goal-ms", 100);
    const double goalCpu = flag(argc, argv, "--goal-cpu", 5);
    const std::string resources = HARMOLIN_RESOURCES_DEFAULT;
    const fs::path dir = fs::temp_directory_path() / ("hm-listen-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int rc = 0;
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    std::printf("machine load %.2f %.2f %.2f on %u cores; %d strikes a recording, seed %u\n", load[0], load[1],
                load[2], std::thread::hardware_concurrency(), strikes, seed);

    rec::PlanOptions po;
    po.seed = seed;
    po.count = strikes;
    const std::vector<rec::PlannedStrike> plan = rec::planStrikes(po);
    const std::vector<Condition> conditions = {
        {"fluidsynth vibraphone (GM 11)", 2, 11},   {"fluidsynth marimba (GM 12)", 3, 12},
        {"own silver vibraphone, room, noise", 1, -1}, {"own gold vibraphone, room, noise", 2, -1},
        {"own marimba, room, noise", 3, -1},
    };
    std::vector<double> named;
    double cpuAll = 0, soundAll = 0;
    std::string ownGold;
    for (const Condition& c : conditions) {
        const std::string wav = (dir / ("rec" + std::to_string(&c - conditions.data()) + ".wav")).string();
        std::string why;
        if (c.program >= 0) {
            const std::string mid = (dir / "plan.mid").string();
            if (!writeFileAtomically(mid, rec::planMidi(plan, po, c.program), &why)) return fail(why.c_str());
            std::ostringstream out, err;
            if (runProgram("/usr/bin/fluidsynth",
                           {"-ni", "-q", "-r", "48000", "-F", wav, "/usr/share/sounds/sf2/FluidR3_GM.sf2", mid}, out,
                           err) != 0) {
                std::printf("fluidsynth failed: %s\n", err.str().c_str());
                return 1;
            }
        } else {
            rec::OwnRenderOptions o;
            o.instrument = c.instrument;
            o.seed = seed;
            if (!rec::renderOwn(plan, po, o, resources, wav, why)) return fail(why.c_str());
            if (c.instrument == 2) ownGold = wav;
        }
        double cpu = 0, sound = 0;
        const Heard h = hearOnTheVirtualClock(wav, c.instrument, plan, cpu, sound);
        cpuAll += cpu;
        soundAll += sound;
        named.insert(named.end(), h.namedAfterMs.begin(), h.namedAfterMs.end());
        const rec::Judgement& j = h.judgement;
        std::printf("%-38s %5.1f %% exact, %3d wrong notes, %2d late, %2d missed, %2d invented (%.1f in 100), worst onset %.1f ms\n",
                    c.name.c_str(), 100 * j.exactShare(), j.wrongNotes, j.late, j.missed, j.invented,
                    j.inventedPer100(), j.worstOnsetMs);
        if (j.exactShare() < goalExact || j.inventedPer100() > goalInvented) rc = fail(c.name.c_str());
    }
    print("named after onset, virtual clock", summarise(named), "ms");
    std::printf("analysis on the virtual clock: %.2f %% of one core (thread CPU time over sound time)\n",
                100 * cpuAll / soundAll);
    if (summarise(named).max > goalMs + 1e-6) rc = fail("a strike named more than the goal after its onset (virtual clock)");

    // Real time, the capture device's road.
    {
        std::vector<float> samples;
        std::string why;
        if (!readSoundMono(ownGold, AudioInput::kRate, samples, why)) return fail(why.c_str());
        samples.resize(std::min(samples.size(), static_cast<size_t>(realtimeS * AudioInput::kRate)));
        SteadyClock clock;
        PacedInput input(samples, clock);
        NotingPoster poster;
        MicListener mic(&poster, input, "");
        std::mutex mu;
        std::vector<std::pair<Strike, double>> got;
        mic.onStrike = [&](const Strike& s) {
            std::lock_guard lock(mu);
            got.push_back({s, clock.nowMs()});
        };
        const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID), wall0 = clock.nowMs();
        std::string err;
        if (!mic.start(2, err)) return fail(err.c_str());
        while (!input.done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = clock.nowMs() - wall0;
        mic.stop();
        std::vector<double> after;
        int exact = 0, heardInTime = 0;
        const double start = input.startMs();
        for (const auto& [s, at] : got)
            for (const rec::PlannedStrike& p : plan)
                if (std::fabs((s.timeMs - start) / 1000.0 - p.onsetS) <= 0.02 && s.notes == p.notes) {
                    ++exact;
                    after.push_back(at - (start + p.onsetS * 1000));
                    heardInTime += at - (start + p.onsetS * 1000) <= goalMs;
                }
        print("named after onset, real time", summarise(after), "ms");
        std::printf("real time: %d strikes heard exactly in %.0f s; CPU %.2f %% of one core (process CPU %.0f ms in %.0f ms)\n",
                    exact, wall / 1000, 100 * cpu / wall, cpu, wall);
        if (after.empty() || summarise(after).max > goalMs + 1e-6) rc = fail("a strike posted more than the goal after its onset (real time)");
        if (100 * cpu / wall > goalCpu) rc = fail("the listener's CPU time");
    }

    // A controller's strike, named before the next frame.
    {
        test::RecordingMidi midi;
        HarnessOptions o;
        o.firstScene = "";
        o.midi = true;
        o.midiService = &midi;
        Harness h(o);
        h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
        h.stepMs(500);
        h.tapObject("coach.listen");
        h.step(1);
        std::vector<double> handled;
        int named = 0;
        const std::vector<std::vector<int>> chords = {{62, 65, 69, 72}, {60, 64, 67, 71}, {67, 71, 74, 78}};
        const std::vector<std::string> names = {"D  Minor 7  Chord 1", "C  Major 7  Chord 1", "G  Major 7  Chord 1"};
        for (int k = 0; k < 60; ++k) {
            const size_t c = static_cast<size_t>(k) % chords.size();
            const uint64_t frame = h.app().frames().frameCount();
            const double t0 = steadyMs();
            for (int n : chords[c]) {
                MidiMessage m = MidiMessage::noteOn(0, n, 100);
                m.timeMs = h.nowMs();
                midi.receive(m);
            }
            handled.push_back(steadyMs() - t0);
            named += h.textOf("coach.chordLine") == names[c] && h.app().frames().frameCount() == frame;
            h.stepMs(200);
        }
        print("controller strike to chord line", summarise(handled), "ms");
        std::printf("controller strikes named before the next frame: %d of 60\n", named);
        if (named != 60 || summarise(handled).max > 1000.0 / 60) rc = fail("a controller's strike named within one frame");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf(rc == 0 ? "all goals met\n" : "goals missed\n");
    return rc;
}
