// The cost of one frame of the real app: events, timers and transitions, listeners, the audio
// pump, drawing and presenting, through the real renderer. Each case runs twice: on the
// offscreen renderer (what the headless tests and scripts use) and in a window with the
// renderer the app picks there (run under Xvfb: `xvfb-run -s "-screen 0 1920x1080x24"`).
//
// In the window the display's refresh is not waited for (SDL_RENDER_VSYNC=0): a frame's time
// is then its work (drawing, and handing the picture to the X server), not the wait for the
// next refresh, which the frame loop's 60 per second pacing leaves room for anyway. With no
// graphics device (Xvfb) the app draws a window with SDL's software renderer.
//
// Goals, judged on every run (the program exits 1 when one is missed or cannot be measured):
//   - a frame that changes what is shown (the Coach playing a new chord with Hold and the
//     mallets, or the whole screen drawn again) costs at most 4 ms, median of the frames;
//   - an idle frame (nothing changed, nothing moving) draws and presents nothing;
//   - a frame of the Sequencer while it records with the click, the drums and a held
//     five-note chord (its clock ticking, lamps flashing, readouts counting) costs at most
//     4 ms of processor time, median of the frames that draw;
//   - a frame of the Sequencer while it plays a demo file with the click and the drums (notes
//     lighting and sounding, lamps, readouts changing on every beat) takes at most 4 ms: every
//     frame that draws, in a window and offscreen, the UI thread's work of the slowest one
//     included, and the wall time to its 99th percentile;
//   - opening the Coach from the menu (its button released, then the frames of the cross-fade
//     and a few more) costs at most 4 ms of the UI thread's processor time in any one of them:
//     the handling of the release, and every frame, on the first visit and on later ones.
// Times are per frame; the tables give the median and the spread (10th and 90th percentile,
// worst) of the wall time, and the median processor time of the whole process (the GL
// driver's own threads included). The offline audio render of the harness runs outside the
// timed part: in the app the audio has its own thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "keyboard/keyboard_controller.h"
#include "library/file_list_scene.h"
#include "platform/ui/controls/table_view.h"
#include "sequencer/scene/sequencer_scene.h"
#include "platform/ui/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kChangingGoalMs = 4.0;
constexpr double kRecordingCpuGoalMs = 4.0;
constexpr int kFrames = 600;

struct Verdict {
    std::string name, driver, goal;
    double medianMs = 0, p10Ms = 0, p90Ms = 0, maxMs = 0, cpuMs = 0;
    bool met = false;
    std::string note;
};
std::vector<Verdict>& verdicts() {
    static std::vector<Verdict> v;
    return v;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct Spread {
    double median, p10, p90, max;
};
Spread spreadOf(const std::vector<double>& ms) {
    return {percentile(ms, 0.5), percentile(ms, 0.1), percentile(ms, 0.9), percentile(ms, 1.0)};
}

// Wall and processor time of each frame measured.
struct Times {
    std::vector<double> wall, cpu, thread;  // thread: the UI thread's own processor time
};

double threadNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void report(benchmark::State& state, Verdict v, const Times& t) {
    const std::vector<double>& ms = t.wall;
    Spread s = spreadOf(ms);
    v.cpuMs = percentile(t.cpu, 0.5);
    state.counters["cpu_median_ms"] = v.cpuMs;
    v.medianMs = s.median;
    v.p10Ms = s.p10;
    v.p90Ms = s.p90;
    v.maxMs = s.max;
    state.counters["median_ms"] = s.median;
    state.counters["p10_ms"] = s.p10;
    state.counters["p90_ms"] = s.p90;
    state.counters["max_ms"] = s.max;
    state.SetLabel(v.driver);
    verdicts().push_back(std::move(v));
}

void fail(benchmark::State& state, const std::string& name, const std::string& why) {
    Verdict v;
    v.name = name;
    v.note = why;
    verdicts().push_back(v);
    state.SkipWithError(why.c_str());
}

// The Coach, settled, with Hold on and the mallets shown (their stored default).
std::unique_ptr<hm::Harness> openCoach(bool window, std::string* why) {
    hm::HarnessOptions o;
    o.firstScene = "vibe";
    o.window = window;
    if (const char* r = std::getenv("HARMOLIN_RESOURCES")) o.resourceDir = r;
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        *why = "no display for the window: run under xvfb-run";
        return nullptr;
    }
    if (window) setenv("SDL_RENDER_VSYNC", "0", 1);
    auto h = std::make_unique<hm::Harness>(o);
    if (!h->ok()) {
        *why = "the app did not start: " + h->error();
        return nullptr;
    }
    h->step(60);  // past the opening fade
    if (!h->tapObject("coach.hold") || h->textOf("coach.hold.label") != "Hold ON") {
        *why = "the Coach's Hold button did not turn on";
        return nullptr;
    }
    h->step(30);
    return h;
}

hm::Point barPoint(hm::Harness& h, int bar) {
    auto* coach = dynamic_cast<hm::CoachScene*>(h.scenes().find("vibe"));
    const hm::BarLayout& b = coach->keyboard()->bar(bar);
    float x = static_cast<float>(b.light.x + b.light.w / 2);
    float y = static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60);
    return {x, y};
}

double cpuNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One frame of the app as the frame loop runs it, timed; the harness's offline audio is
// rendered first, untimed. Returns the wall time.
template <class Input>
double timedFrame(hm::Harness& h, Times* times, Input&& input) {
    h.clock().advance(hm::Harness::kFrameMs);
    h.audio().renderUntilMs(h.nowMs());
    const double c0 = cpuNowMs(), u0 = threadNowMs();
    auto t0 = Clock::now();
    input();
    h.app().runFrame();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (times) {
        times->wall.push_back(wall);
        times->cpu.push_back(cpuNowMs() - c0);
        times->thread.push_back(threadNowMs() - u0);
    }
    return wall;
}

std::string caseName(const char* what, bool window) { return std::string(what) + (window ? " (window)" : " (offscreen)"); }

// Times kFrames frames, each after `input`, and judges them: a changing frame is shown every
// time, its median within the goal; an idle one is neither drawn nor shown.
enum class Kind { Changing, Idle, ProcessorTime, EveryFrame };
void measure(benchmark::State& state, const std::string& name, hm::Harness& h, Kind kind,
             const std::function<void()>& input) {
    hm::Renderer* r = h.app().renderer();
    const hm::RenderStats before = r->stats();
    Times times;
    std::vector<double> drawnCpu, drawnWall, drawnThread;  // the frames that drew
    for (auto _ : state) {
        const uint64_t draws = r->stats().treeDraws;
        state.SetIterationTime(timedFrame(h, &times, input) / 1000);
        if (r->stats().treeDraws != draws) {
            drawnCpu.push_back(times.cpu.back());
            drawnWall.push_back(times.wall.back());
            drawnThread.push_back(times.thread.back());
        }
    }
    const hm::RenderStats after = r->stats();
    const uint64_t frames = times.wall.size();
    const uint64_t drawn = after.treeDraws - before.treeDraws, shown = after.presented - before.presented;
    Verdict v;
    v.name = name;
    v.driver = r->driverName();
    if (kind == Kind::Changing) {
        v.goal = "median <= 4 ms";
        v.met = spreadOf(times.wall).median <= kChangingGoalMs && shown == frames;
        if (shown != frames) v.note = std::to_string(shown) + " of " + std::to_string(frames) + " frames shown";
    } else if (kind == Kind::ProcessorTime) {
        // Judged on the frames that draw: the others cost next to nothing and would hide them.
        const double median = percentile(drawnCpu, 0.5), p90 = percentile(drawnCpu, 0.9);
        v.goal = "drawn cpu <= " + std::to_string(static_cast<int>(kRecordingCpuGoalMs)) + " ms";
        v.met = !drawnCpu.empty() && median <= kRecordingCpuGoalMs;
        char note[160];
        std::snprintf(note, sizeof note, "%zu of %zu frames drew; their cpu median %.3f ms, p90 %.3f ms, worst %.3f ms",
                      drawnCpu.size(), static_cast<size_t>(frames), median, p90, percentile(drawnCpu, 1.0));
        v.note = note;
        state.counters["drawn_cpu_median_ms"] = median;
        state.counters["drawn_cpu_p90_ms"] = p90;
    } else if (kind == Kind::EveryFrame) {
        // Every frame's work (the UI thread's processor time, the slowest included), and the
        // wall time to its 99th percentile: beyond it, on a shared machine, lies the time the
        // thread waited for a processor, which is not the frame's doing.
        const double p99 = percentile(drawnWall, 0.99), worst = percentile(drawnWall, 1.0);
        const double worstWork = percentile(drawnThread, 1.0);
        size_t over = 0;
        for (double w : drawnWall) over += w > kChangingGoalMs ? 1 : 0;
        v.goal = "every frame <= 4 ms";
        v.met = drawnWall.size() >= frames / 4 && worstWork <= kChangingGoalMs && p99 <= kChangingGoalMs;
        char note[240];
        std::snprintf(note, sizeof note,
                      "%zu of %zu frames drew: UI thread worst %.3f ms; wall median %.3f ms, p99 %.3f ms, worst %.3f ms "
                      "(%zu over 4 ms)",
                      drawnWall.size(), static_cast<size_t>(frames), worstWork, percentile(drawnWall, 0.5), p99, worst,
                      over);
        v.note = note;
        state.counters["drawn_p99_ms"] = p99;
        state.counters["drawn_worst_ms"] = worst;
        state.counters["drawn_worst_work_ms"] = worstWork;
    } else {
        v.goal = "nothing drawn";
        v.met = drawn == 0 && shown == 0;
        v.note = std::to_string(drawn) + " drawn, " + std::to_string(shown) + " presented in " +
                 std::to_string(frames) + " frames";
    }
    state.counters["drawn"] = static_cast<double>(drawn);
    state.counters["pictures"] = static_cast<double>(after.cachedGroups);
    report(state, v, times);
}

// The Coach in a window or offscreen, with a chord held on bar 8 (or nullptr and a reason).
std::unique_ptr<hm::Harness> coachWithChord(benchmark::State& state, const std::string& name) {
    std::string why;
    auto h = openCoach(state.range(0) != 0, &why);
    if (!h) {
        fail(state, name, why);
        return nullptr;
    }
    hm::Point p = barPoint(*h, 8);
    h->touch(p.x, p.y, hm::TouchPhase::Began);
    h->touch(p.x, p.y, hm::TouchPhase::Ended);
    h->step(60);
    return h;
}

// A new held chord every frame: lights, mallets, chord name and notes all change.
void BM_CoachChordChange(benchmark::State& state) {
    const std::string name = caseName("Coach, new held chord each frame", state.range(0) != 0);
    auto h = coachWithChord(state, name);
    if (!h) return;
    std::vector<hm::Point> points;
    for (int root : {8, 13, 10, 15, 12, 17}) points.push_back(barPoint(*h, root));
    size_t k = 0;
    auto play = [&] {
        hm::Point p = points[k++ % points.size()];
        h->touch(p.x, p.y, hm::TouchPhase::Began);
        h->touch(p.x, p.y, hm::TouchPhase::Ended);
    };
    // Twice round first, so that every chord's texts are made and the pictures stand.
    for (size_t i = 0; i < 2 * points.size(); ++i) timedFrame(*h, nullptr, play);
    measure(state, name, *h, Kind::Changing, play);
}

// The whole screen drawn again every frame (what a window's expose costs), the group
// pictures in place.
void BM_CoachRedraw(benchmark::State& state) {
    const std::string name = caseName("Coach, whole screen drawn again", state.range(0) != 0);
    auto h = coachWithChord(state, name);
    if (!h) return;
    hm::Renderer* r = h->app().renderer();
    measure(state, name, *h, Kind::Changing, [r] { r->invalidate(); });
}

// Nothing changes and nothing moves: the frame must neither draw nor present.
void BM_CoachIdle(benchmark::State& state) {
    const std::string name = caseName("Coach, idle with a held chord", state.range(0) != 0);
    auto h = coachWithChord(state, name);
    if (!h) return;
    measure(state, name, *h, Kind::Idle, [] {});
}

// The app started on no scene, in a window or offscreen, with these keys stored, and the
// Sequencer opened on the gold vibraphone (or nullptr, with the case failed).
std::unique_ptr<hm::Harness> openSequencer(benchmark::State& state, const std::string& name, bool window,
                                           const std::vector<std::pair<std::string, hm::Value>>& keys,
                                           hm::SequencerScene** seq) {
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        fail(state, name, "no display for the window: run under xvfb-run");
        return nullptr;
    }
    if (window) setenv("SDL_RENDER_VSYNC", "0", 1);
    hm::HarnessOptions o;
    o.firstScene = "";
    o.window = window;
    if (const char* r = std::getenv("HARMOLIN_RESOURCES")) o.resourceDir = r;
    auto h = std::make_unique<hm::Harness>(o);
    if (!h->ok()) {
        fail(state, name, "the app did not start: " + h->error());
        return nullptr;
    }
    for (const auto& [key, value] : keys) h->ctx().store->save(key, value);
    h->myapp().kbdType = 2;
    h->scenes().gotoScene("vibe_midi", hm::Transition::CrossFade, 400);
    h->step(60);
    *seq = dynamic_cast<hm::SequencerScene*>(h->scenes().find("vibe_midi"));
    if (!*seq) {
        fail(state, name, "the Sequencer did not open");
        return nullptr;
    }
    return h;
}

// The Sequencer recording: the click and the Beat Box on, a five-note chord (Major 6/9,
// Chord 1) held on C while the clock runs; no bar limit, so it records through every frame.
void BM_SequencerRecording(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const std::string name = caseName("Sequencer, recording a held 5-note chord", window);
    hm::SequencerScene* seq = nullptr;
    auto h = openSequencer(state, name, window,
                           {{"pickIndexSeq", hm::Value(3)}, {"pickIndex2Seq", hm::Value(2)},
                            {"pickIndex3Seq", hm::Value(1)}, {"stopRecAfter", hm::Value(0)},
                            {"playClick", hm::Value(true)}, {"playBB", hm::Value(true)}},
                           &seq);
    if (!h) return;
    if (!h->tapObject("RECbtn")) {
        fail(state, name, "the Sequencer did not arm");
        return;
    }
    h->step(30);
    const hm::BarLayout& b = seq->keyboard()->bar(8);
    h->touch(static_cast<float>(b.light.x + b.light.w / 2), static_cast<float>(b.bar.y + 60), hm::TouchPhase::Began);
    if (seq->transport().state() != hm::TransportState::Recording || seq->keyboard()->litBars().size() != 5) {
        fail(state, name, "the five-note chord is not held in a recording");
        return;
    }
    // A bar and a half first, so that every readout's text is made and the pictures stand.
    for (int i = 0; i < 180; ++i) timedFrame(*h, nullptr, [] {});
    measure(state, name, *h, Kind::ProcessorTime, [] {});
    if (seq->transport().state() != hm::TransportState::Recording) fail(state, name, "the recording stopped");
}

// The Sequencer playing a demo file with the click and the Beat Box on, as the player starts
// it: the file chosen in the file list, then PLAY. Every frame that draws is judged.
void BM_SequencerPlaying(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const std::string name = caseName("Sequencer, playing a demo with click and drums", window);
    hm::SequencerScene* seq = nullptr;
    auto h = openSequencer(state, name, window,
                           {{"playClick", hm::Value(true)}, {"playBB", hm::Value(true)}, {"isLoop", hm::Value(1)}},
                           &seq);
    if (!h) return;
    if (!h->tapObject("fileListBtn")) {
        fail(state, name, "the file list did not open");
        return;
    }
    h->step(30);
    auto* list = dynamic_cast<hm::FileListScene*>(h->scenes().find(hm::FileListScene::kId));
    const std::string demo = "HL_DEMO_Blues.mid";
    const auto& files = list ? list->files() : std::vector<std::string>{};
    const auto at = std::find(files.begin(), files.end(), demo);
    if (at == files.end()) {
        fail(state, name, "the file list did not list " + demo);
        return;
    }
    const int row = static_cast<int>(at - files.begin()) + 1;
    list->table()->scrollToRow(row);
    h->step(2);
    const hm::Bounds b = list->table()->row(row)->stageBounds();
    h->tap(b.xMin + 60, (b.yMin + b.yMax) / 2);
    h->step(30);
    h->stepUntil([&] { return !seq->loading(); }, 300);
    if (!h->tapObject("PLAYbtn") || !seq->transport().isPlay()) {
        fail(state, name, "the demo did not start playing");
        return;
    }
    // Two bars first, so that every readout's text is made and the pictures stand.
    for (int i = 0; i < 240; ++i) timedFrame(*h, nullptr, [] {});
    measure(state, name, *h, Kind::EveryFrame, [] {});
    if (!seq->transport().isPlay()) fail(state, name, "the demo stopped playing");
}

// The Coach opened from the menu three times (back to the menu in between), each time timed
// from the release of its button to a second after: the UI thread's processor time of the
// release's handling and of every frame.
void BM_CoachOpening(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const std::string name = caseName("Coach, opened from the menu", window);
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        fail(state, name, "no display for the window: run under xvfb-run");
        return;
    }
    if (window) setenv("SDL_RENDER_VSYNC", "0", 1);
    hm::HarnessOptions o;
    o.firstScene = "menu";
    o.window = window;
    if (const char* r = std::getenv("HARMOLIN_RESOURCES")) o.resourceDir = r;
    auto h = std::make_unique<hm::Harness>(o);
    if (!h->ok()) {
        fail(state, name, "the app did not start: " + h->error());
        return;
    }
    h->step(120);
    std::vector<double> cpu, wall, first;
    double worstRelease = 0;
    int visits = 0;
    for (auto _ : state) {
        for (int visit = 0; visit < 3; ++visit) {
            hm::DisplayObject* button = h->find("menu.coach.gold");
            if (!button || h->scenes().currentId() != "menu") {
                fail(state, name, "the menu is not showing its Coach button");
                return;
            }
            const hm::Bounds b = button->stageBounds();
            const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            h->touch(x, y, hm::TouchPhase::Began);
            h->step(1);
            const double c0 = threadNowMs();
            h->touch(x, y, hm::TouchPhase::Ended);  // the scene change starts here
            const double release = threadNowMs() - c0;
            worstRelease = std::max(worstRelease, release);
            cpu.push_back(release);
            wall.push_back(release);
            for (int f = 0; f < 60; ++f) {
                const double t0 = threadNowMs();
                const double w = timedFrame(*h, nullptr, [] {});
                cpu.push_back(threadNowMs() - t0);
                wall.push_back(w);
                if (visit == 0) first.push_back(cpu.back());
            }
            if (h->scenes().currentId() != "vibe") {
                fail(state, name, "the Coach did not open");
                return;
            }
            ++visits;
            h->step(30);
            if (!h->tapObject("coach.back")) {
                fail(state, name, "the Coach's Back button is missing");
                return;
            }
            h->step(90);
        }
    }
    state.SetIterationTime(1e-3);
    Verdict v;
    v.name = name;
    v.driver = h->app().renderer()->driverName();
    v.goal = "every frame cpu <= 4 ms";
    const double worst = percentile(cpu, 1.0);
    v.met = visits == 3 && worst <= kChangingGoalMs;
    char note[200];
    std::snprintf(note, sizeof note, "%d visits: the release's handling at worst %.3f ms; the worst frame %.3f ms (first visit %.3f ms)",
                  visits, worstRelease, worst, percentile(first, 1.0));
    v.note = note;
    report(state, v, Times{wall, cpu, cpu});
}

BENCHMARK(BM_CoachOpening)->ArgName("window")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequencerPlaying)->ArgName("window")->Arg(0)->Arg(1)->Iterations(2 * kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
// Offscreen only: in a window the process's processor time is mostly the GL driver's threads.
BENCHMARK(BM_SequencerRecording)->ArgName("window")->Arg(0)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoachChordChange)->ArgName("window")->Arg(0)->Arg(1)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoachRedraw)->ArgName("window")->Arg(0)->Arg(1)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoachIdle)->ArgName("window")->Arg(0)->Arg(1)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool allMet = true;
    std::printf("\n%-46s %-9s %8s %8s %8s %8s %8s  %-15s %s\n", "frame", "renderer", "median", "p10", "p90",
                "worst", "cpu", "goal", "result");
    for (const Verdict& v : verdicts()) {
        allMet = allMet && v.met;
        if (v.goal.empty()) {
            std::printf("%-46s %-9s %8s %8s %8s %8s %8s  %-15s NOT MEASURED: %s\n", v.name.c_str(), "-", "-", "-",
                        "-", "-", "-", "-", v.note.c_str());
            continue;
        }
        std::printf("%-46s %-9s %6.3fms %6.3fms %6.3fms %6.3fms %6.3fms  %-15s %s%s%s\n", v.name.c_str(),
                    v.driver.c_str(), v.medianMs, v.p10Ms, v.p90Ms, v.maxMs, v.cpuMs, v.goal.c_str(),
                    v.met ? "met" : "MISSED", v.note.empty() ? "" : ": ", v.note.c_str());
    }
    if (verdicts().empty()) {
        std::printf("no frame case ran\n");
        return 1;
    }
    std::printf(allMet ? "\nevery frame goal met\n" : "\nframe goals MISSED\n");
    return allMet ? 0 : 1;
}
