// Running scripts in-process against a probe scene that logs every event it gets, with the
// frame and the clock time it came at: headless on the virtual clock, and in a window in real
// time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "state/context.h"
#include "app/script.h"
#include "core/folders.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

struct Event {
    std::string what;  // "began 10 20", "key down Space", "text héllo"
    double ms;
    uint64_t frame;
};
std::vector<Event> g_events;
double g_createdMs = -1;  // when the probe scene was built, on the app's clock

// A full-screen field that takes touches, keys and typed text.
class ProbeField : public Rect {
public:
    explicit ProbeField(FrameLoop& f) : Rect(1600, 1600), frames_(f) {
        setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            auto r = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
            log(std::string(phaseName(e.phase)) + " " + r(e.x) + " " + r(e.y), e.timeMs);
            return true;
        });
    }
    bool handleKey(const KeyEvent& e) override {
        log(std::string("key ") + (e.down ? "down " : "up ") + e.key, e.timeMs);
        return true;
    }
    bool handleText(const TextEvent& e) override {
        log("text " + e.text, e.timeMs);
        return true;
    }
    bool acceptsTextInput() const override { return true; }

private:
    void log(std::string what, double ms) { g_events.push_back({std::move(what), ms, frames_.frameCount()}); }
    FrameLoop& frames_;
};

// How long the probe scene's background work takes, in real time.
int g_readMs = 150;

class ProbeScene : public Scene {
public:
    void create(const SceneParams&) override {
        auto* f = view().add<ProbeField>(*ctx().frames);
        f->setName("probe.field");
        f->setPosition(0, 0);
        f->setAnchor(0, 0);
        display().setKeyFocus(f);
        g_createdMs = ctx().clock->nowMs();
        view().addText("Ready", 300, 300, TextStyle{})->setName("probe.title");
        // Work done off the UI thread, as a file is read: its outcome comes g_readMs later in
        // real time, whatever the script's clock says.
        Text* status = view().addText("Reading...", 300, 400, TextStyle{});
        status->setName("probe.status");
        FrameLoop* frames = ctx().frames;
        std::weak_ptr<DisplayObject> alive = status->weak_from_this();
        const auto ready = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_readMs);
        worker_ = std::thread([this, frames, alive, ready] {
            while (std::chrono::steady_clock::now() < ready)
                if (stop_) return;
                else std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frames->post([alive] {
                if (auto s = alive.lock()) static_cast<Text&>(*s).setText("Ready to Play: probe.mid");
            });
        });
    }
    void destroy() override {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }
    ~ProbeScene() override {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// The probe scene fades in over its first 400 ms, so the scripts begin with a wait.
struct ScriptRun {
    std::string dir;
    ScriptRun() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = makeTemporaryFolder("harmolin-script-run-");
        g_events.clear();
    }
    ~ScriptRun() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ScriptOutcome run(const std::string& script, bool headless = true) {
        std::ofstream(dir + "/probe.txt") << script;
        AppOptions o;
        o.headless = headless;
        o.windowed = !headless;
        o.windowWidth = 1200;
        o.windowHeight = 800;
        o.script = dir + "/probe.txt";
        o.documentsDir = dir + "/documents";
        o.resourceDir = HARMOLIN_RESOURCES;
        o.runStartUp = false;
        o.firstScene = "probe";
        o.frames = 600;  // a safety net for the real-time runs: ten seconds at most
        o.registerScenes = [](SceneManager& s) { s.registerScene("probe", [] { return std::make_unique<ProbeScene>(); }); };
        return runScript(o);
    }
};

constexpr double kFrame = FrameLoop::kFrameMs;

TEST(ScriptRun, HeadlessStepsFollowTheVirtualClockFrameByFrame) {
    ScriptRun r;
    ScriptOutcome out = r.run(
        "wait 500\n"
        "tap 10 20\n"
        "wait 50\n"
        "drag 0 0 90 30 50\n"
        "key space\n"
        "type héllo wörld\n"
        "wait 10\n"
        "down 5 5\n"
        "move 6 6\n"
        "up 7 7\n");
    ASSERT_EQ(out.exitCode, 0) << out.message;
    EXPECT_EQ(out.message, "");
    struct Want {
        const char* what;
        int frames;  // frames run before it; its time is frames x 1000/60 ms
    };
    const Want want[] = {
        {"began 10 20", 30},  {"ended 10 20", 31},  // a tap: down, one frame, up
        {"began 0 0", 34},                            // 50 ms after the tap's down is covered
        {"moved 30 10", 35},  {"moved 60 20", 36},  {"moved 90 30", 37}, {"ended 90 30", 37},
        {"key down Space", 37}, {"key up Space", 38},
        // typed one character at a time, in one frame
        {"text h", 38}, {"text é", 38}, {"text l", 38}, {"text l", 38}, {"text o", 38}, {"text  ", 38},
        {"text w", 38}, {"text ö", 38}, {"text r", 38}, {"text l", 38}, {"text d", 38},
        {"began 5 5", 39},    {"moved 6 6", 39},    {"ended 7 7", 39},
    };
    ASSERT_EQ(g_events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].what);
        EXPECT_EQ(g_events[i].what, want[i].what);
        EXPECT_EQ(g_events[i].frame, static_cast<uint64_t>(want[i].frames));
        EXPECT_NEAR(g_events[i].ms, want[i].frames * kFrame, 1e-6);
    }
}

TEST(ScriptRun, AFailedLineStopsTheScriptAndNamesTheLine) {
    struct Case {
        const char* script;
        const char* message;  // after the file name
    };
    const Case cases[] = {
        {"wait 100\nexpect probe.title \"Steady\"\ntap 1 1\n",
         ":2: expect probe.title \"Steady\": probe.title shows \"Ready\""},
        {"wait 100\nexpect \"Go\"\ntap 1 1\n", ":2: expect \"Go\": no visible text shows \"Go\""},
        {"wait 100\ntap \"Start\"\ntap 1 1\n", ":2: tap \"Start\": no visible control or text shows \"Start\""},
        {"wait 100\ndrag 1 1 probe.button 100\ntap 1 1\n", ":2: drag 1 1 probe.button 100: no object is named probe.button"},
        {"wait 100\ntap 2 2\ntap 5000 1\ntap 1 1\n", ":3: tap 5000 1: the point 5000 1 lies outside the screen (1200 x 800)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRun r;
        ScriptOutcome out = r.run(c.script);
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_EQ(out.message, r.dir + "/probe.txt" + c.message);
        // Nothing after the failed line ran: the last tap never came.
        for (const Event& e : g_events) EXPECT_NE(e.what, "began 1 1") << "after " << e.frame;
    }
}

TEST(ScriptRun, CaptionsAndMarksShowOverTheScreenAndLetTouchesThrough) {
    ScriptRun r;
    ScriptOutcome out = r.run(
        "wait 500\n"
        "caption \"Mallet 1 strikes\"\n"
        "expect caption.text \"Mallet 1 strikes\"\n"
        "caption \"Mallet 2 strikes\"\n"
        "expect \"Mallet 2 strikes\"\n"
        "mark 100 200 \"1\"\n"
        "mark probe.title \"2\"\n"
        "expect mark.1.label \"1\"\n"
        "expect mark.2.label \"2\"\n"
        "tap mark.1\n"          // centred on its place; the field beneath gets the touch
        "tap mark.2\n"
        "tap caption\n"
        "mark\n"
        "mark 50 60 \"3\"\n"    // numbered afresh
        "tap mark.1\n"
        "caption\n"
        "expect caption.text \"Mallet 2 strikes\"\n");
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.message, r.dir + "/probe.txt:17: expect caption.text \"Mallet 2 strikes\": no object is named caption.text");
    std::vector<std::string> began;
    for (const Event& e : g_events)
        if (e.what.rfind("began", 0) == 0) began.push_back(e.what);
    ASSERT_EQ(began.size(), 4u);
    EXPECT_EQ(began[0], "began 100 200");
    EXPECT_EQ(began[1], "began 300 300");  // the title's centre
    EXPECT_EQ(began[2].substr(0, 10), "began 600 ");  // the caption, in the middle of the bottom
    EXPECT_EQ(began[3], "began 50 60");
}

TEST(ScriptRun, QuitEndsTheScriptThere) {
    ScriptRun r;
    ScriptOutcome out = r.run("wait 500\ntap 1 1\nquit\ntap 2 2\n");
    EXPECT_EQ(out.exitCode, 0) << out.message;
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].what, "ended 1 1");
}

TEST(ScriptRun, AScreenshotLandsWhereTheLineSays) {
    ScriptRun r;
    std::string shot = r.dir + "/shots/deep/probe.png";
    ScriptOutcome out = r.run("wait 50\nshot " + shot + "\n");
    ASSERT_EQ(out.exitCode, 0) << out.message;
    std::ifstream f(shot, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig, 8), "\x89PNG\r\n\x1a\n");

    // A folder that cannot be made: the line fails, and says so.
    std::ofstream(r.dir + "/plain") << "a file, not a folder";
    std::string bad = r.dir + "/plain/probe.png";
    out = r.run("wait 50\nshot " + bad + "\nwait 10\n");
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.message.rfind(r.dir + "/probe.txt:2: shot " + bad + ": the screenshot was not written", 0), 0u)
        << out.message;
    EXPECT_FALSE(fs::exists(bad));
}

// await lets frames run until the screen shows what it asks for, waiting in real time for work
// done in the background (a fixed wait on the virtual clock would check too early); what never
// shows fails the line once the time is up.
TEST(ScriptRun, AwaitWaitsForWhatTheBackgroundWorkShowsAndFailsWhenItNeverComes) {
    struct Case {
        const char* what;
        std::string script;
        int code;
        std::string message;  // after the file name; "" when it passes
        double atLeastRealMs;
        int readMs = 150;  // how long the background work takes
    };
    const Case cases[] = {
        // The work takes far longer than the frames of the wait, however loaded the machine.
        {"a fixed wait checks too early", "wait 500\nexpect probe.status like \"Ready to Play: *\"\n", 1,
         ":2: expect probe.status like \"Ready to Play: *\": probe.status shows \"Reading...\"", 0, 20000},
        {"await by name and pattern", "await probe.status like \"Ready to Play: *\" 3000\nexpect \"Ready to Play: probe.mid\"\n", 0,
         "", 150},
        {"await any text, exactly", "await \"Ready to Play: probe.mid\" 3000\n", 0, "", 150},
        {"at once when it shows", "await probe.title \"Ready\" 3000\n", 0, "", 0},
        {"never", "await probe.title \"Steady\" 300\n", 1,
         ":1: await probe.title \"Steady\" 300: probe.title shows \"Ready\" after 300 ms", 300},
        {"never, any text", "await like \"*Steady*\" 200\n", 1,
         ":1: await like \"*Steady*\" 200: no visible text shows like \"*Steady*\" after 200 ms", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_readMs = c.readMs;
        ScriptRun r;
        const auto start = std::chrono::steady_clock::now();
        ScriptOutcome out = r.run(c.script);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(out.exitCode, c.code) << out.message;
        EXPECT_EQ(out.message, c.message.empty() ? "" : r.dir + "/probe.txt" + c.message);
        EXPECT_GE(took, c.atLeastRealMs);
    }
    g_readMs = 150;
}

TEST(ScriptRun, InAWindowTheStepsComeInRealTimeWhileFramesRun) {
    ScriptRun r;
    ScriptOutcome out = r.run("wait 500\ntap 10 20\nkey Return\nexpect \"Ready\"\nquit\n", /*headless=*/false);
    ASSERT_EQ(out.exitCode, 0) << out.message;
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0].what, "began 10 20");
    EXPECT_EQ(g_events[1].what, "ended 10 20");
    EXPECT_EQ(g_events[2].what, "key down Return");
    EXPECT_EQ(g_events[3].what, "key up Return");
    // The frame loop ran on while the script waited, and no step came before its time (the
    // script's clock starts after the scene was built; a step may come a little late).
    EXPECT_GE(g_events[0].frame, 10u);
    EXPECT_LT(g_events[3].frame, 600u) << "quit ended the run, not the frame limit";
    const double due[] = {500, 500 + kFrame, 500 + kFrame, 500 + 2 * kFrame};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(g_events[i].ms - g_createdMs, due[i] - 1.0) << g_events[i].what;
        if (i) {
            EXPECT_GE(g_events[i].ms, g_events[i - 1].ms);
        }
    }

    ScriptRun failing;
    out = failing.run("wait 20\nexpect \"Steady\"\nquit\n", /*headless=*/false);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_NE(out.message.find("probe.txt:2: expect \"Steady\""), std::string::npos) << out.message;
}

}  // namespace
}  // namespace hm
