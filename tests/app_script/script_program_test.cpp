// The real harmolin program running scripts headless: the example Coach script writes its
// screenshot and a recording of what it played; a failed expect or a bad line ends it with exit
// code 1 and a message naming the line; the user's own data folder is never touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/script.h"
#include "core/atomic_file.h"
#include "core/folders.h"
#include "fakes/temp_folder.h"
#include "harness/video_probe.h"
#include "platform/ui/frame_loop.h"

extern char** environ;

namespace hm {
namespace {

namespace fs = std::filesystem;

struct Folder : test::TempFolder {
    Folder() : TempFolder("harmolin-program-") {}
};

struct Exit {
    int code = -1;
    std::string err;
};

// Runs the program in `cwd` with a home of its own (no documents folder given), its standard
// error kept; `env` adds or replaces variables ("PATH=...").
Exit harmolin(const Folder& cwd, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
    const std::string home = cwd.file("home");
    fs::create_directories(home);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        for (const char* drop : {"HARMOLIN_DOCUMENTS=", "HARMOLIN_RESOURCES=", "HOME=", "XDG_DATA_HOME=",
                                 "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER="})
            if (v.rfind(drop, 0) == 0) v.clear();
        if (!v.empty()) env.push_back(v);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    for (const std::string& x : extraEnv) {
        const std::string key = x.substr(0, x.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.rfind(key, 0) == 0; });
        env.push_back(x);
    }

    args.insert(args.begin(), {HARMOLIN_PROGRAM, "--resources", HARMOLIN_RESOURCES});
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string errFile = cwd.file("stderr.txt");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.path.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Exit out;
    int rc = posix_spawn(&pid, HARMOLIN_PROGRAM, &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        out.err = std::string("cannot start the program: ") + std::strerror(rc);
        return out;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.err = readWholeFile(errFile).value_or("");
    // Headless scripts keep to a documents folder of their own.
    EXPECT_FALSE(fs::exists(home + "/data/harmolin")) << "the user's documents folder was used";
    EXPECT_FALSE(fs::exists(home + "/.local/share/harmolin")) << "the user's documents folder was used";
    return out;
}

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
};

Wav readWav(const std::string& path) {
    Wav w;
    std::string b = readWholeFile(path).value_or("");
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t len = u32(at + 4);
        if (at + 8 + len > b.size()) break;
        if (id == "fmt ") {
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            w.bits = u16(at + 22);
        } else if (id == "data") {
            w.samples.resize(len / 2);
            std::memcpy(w.samples.data(), b.data() + at + 8, w.samples.size() * 2);
        }
        at += 8 + len + (len & 1);
    }
    return w;
}

// When each command of a script begins, on the script's timeline (waits take their time,
// taps and keys a frame, drags a frame per step).
std::vector<double> startTimes(const std::vector<ScriptCommand>& cmds, double* endMs) {
    std::vector<double> at;
    double t = 0;
    for (const ScriptCommand& c : cmds) {
        at.push_back(t);
        if (c.op == ScriptOp::Wait) t += c.ms;
        if (c.op == ScriptOp::Tap || c.op == ScriptOp::Key) t += FrameLoop::kFrameMs;
        if (c.op == ScriptOp::Drag) t += std::max(1.0, std::ceil(c.ms / FrameLoop::kFrameMs - 1e-9)) * FrameLoop::kFrameMs;
    }
    *endMs = t;
    return at;
}

TEST(ScriptProgram, TheCoachChordScriptChecksTheChordAndWritesAScreenshotAndItsSound) {
    const std::string script = std::string(HARMOLIN_EXAMPLE_SCRIPTS) + "/coach_chord.txt";
    Folder cwd;
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", script, "--audio-out", "chord.wav"});
    ASSERT_EQ(e.code, 0) << e.err;
    EXPECT_EQ(e.err, "");

    // The screenshot, at the size of a headless window, relative to the current folder.
    std::string png = readWholeFile(cwd.file("coach_chord.png")).value_or("");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1280u);
    EXPECT_EQ(be32(20), 800u);

    // The recording covers the script's time, is silent until the bar is touched and then
    // sounds the chord.
    ParsedScript parsed = parseScript(readWholeFile(script).value_or(""));
    ASSERT_TRUE(parsed.ok());
    double endMs = 0;
    std::vector<double> starts = startTimes(parsed.commands, &endMs);
    auto bar = std::find_if(parsed.commands.begin(), parsed.commands.end(),
                            [](const ScriptCommand& c) { return c.op == ScriptOp::Tap && c.at.text == "bar.8"; });
    ASSERT_NE(bar, parsed.commands.end());
    const double barMs = starts[static_cast<size_t>(bar - parsed.commands.begin())];

    Wav w = readWav(cwd.file("chord.wav"));
    ASSERT_EQ(w.rate, 48000);
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.bits, 16);
    const double frames = static_cast<double>(w.samples.size()) / 2;
    EXPECT_NEAR(frames / 48.0, endMs, FrameLoop::kFrameMs);
    size_t firstLoud = 0;
    int peak = 0;
    for (size_t i = 0; i < w.samples.size(); ++i) {
        int v = std::abs(static_cast<int>(w.samples[i]));
        if (v > 300 && !firstLoud) firstLoud = i;
        peak = std::max(peak, v);
    }
    EXPECT_GT(peak, 3000) << "the chord sounds";
    EXPECT_NEAR(static_cast<double>(firstLoud / 2) / 48.0, barMs, 2 * FrameLoop::kFrameMs);
}

// The lessons do not open on a long silence: each has its caption up within its first second,
// and the first one sounds its first chord within two seconds (not after 12.7 s of choosing
// in the picker), as its recording shows.
TEST(ScriptProgram, TheLessonsOpenWithACaptionAndTheFirstSoundsWithinTwoSeconds) {
    const std::string dir = std::string(HARMOLIN_EXAMPLE_SCRIPTS) + "/tutorials";
    for (const char* lesson : {"cycleV", "3dimProg", "chromatic", "StickIdeas"}) {
        SCOPED_TRACE(lesson);
        ParsedScript parsed = parseScript(readWholeFile(dir + "/" + lesson + ".txt").value_or(""));
        ASSERT_TRUE(parsed.ok());
        double endMs = 0;
        std::vector<double> starts = startTimes(parsed.commands, &endMs);
        auto caption = std::find_if(parsed.commands.begin(), parsed.commands.end(),
                                    [](const ScriptCommand& c) { return c.op == ScriptOp::Caption && !c.text.empty(); });
        ASSERT_NE(caption, parsed.commands.end());
        EXPECT_LE(starts[static_cast<size_t>(caption - parsed.commands.begin())], 1000.0) << "its first caption";
    }
    Folder cwd;
    Exit e = harmolin(cwd, {"--headless", "--draw-only-shots", "--scene", "menu", "--script", dir + "/cycleV.txt",
                            "--audio-out", "first.wav"});
    ASSERT_EQ(e.code, 0) << e.err;
    Wav w = readWav(cwd.file("first.wav"));
    ASSERT_EQ(w.channels, 2);
    size_t first = 0;
    while (first < w.samples.size() && std::abs(static_cast<int>(w.samples[first])) <= 300) ++first;
    ASSERT_LT(first, w.samples.size()) << "the lesson sounds";
    EXPECT_LE(static_cast<double>(first / 2) / 48.0, 2000.0) << "the first sound of the first lesson, in ms";
}

TEST(ScriptProgram, AFailedExpectEndsWithExitCodeOneNamingTheLine) {
    Folder cwd;
    cwd.write("fail.txt",
              "wait 500\n"
              "tap bar.8\n"
              "expect coach.chordLine \"C  Major 7  Chord 1\"\n"  // Hold is off: the line is empty again
              "shot after.png\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", "fail.txt"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err, "fail.txt:3: expect coach.chordLine \"C  Major 7  Chord 1\": coach.chordLine shows \"\"\n");
    EXPECT_FALSE(fs::exists(cwd.file("after.png"))) << "the script stopped at the failed line";
}

TEST(ScriptProgram, BadLinesEndWithExitCodeOneBeforeAnythingRuns) {
    Folder cwd;
    cwd.write("bad.txt",
              "shot first.png\n"
              "tap \"Hold\n"
              "wait 100\n"
              "press Return\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", "bad.txt", "--audio-out", "bad.wav"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err,
              "bad.txt:2: tap \"Hold: a quote is not closed\n"
              "bad.txt:4: press Return: unknown command \"press\" (wait, pause, down, move, up, tap, drag, key, type, "
              "shot, layout, expect, await, caption, mark, quit)\n"
              "harmolin: nothing was run\n");
    EXPECT_FALSE(fs::exists(cwd.file("first.png")));
    EXPECT_FALSE(fs::exists(cwd.file("bad.wav")));

    e = harmolin(cwd, {"--headless", "--script", "missing.txt"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err, "harmolin: the script missing.txt cannot be read\n");
}

TEST(ScriptProgram, CommandLineMistakesAreRefused) {
    Folder cwd;
    cwd.write("s.txt", "wait 10\n");
    // Every refusal is in the command-line test; here, what the program does with one.
    const std::vector<std::vector<std::string>> bad = {
        {"--script", "s.txt", "--audio-out", "a.wav"},  // a recording needs --headless
        {"--headless", "--script", "s.txt", "--size", "10x10"},
    };
    for (const auto& args : bad) {
        Exit e = harmolin(cwd, args);
        EXPECT_EQ(e.code, 2) << args.back();
        EXPECT_NE(e.err.find("usage:"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(cwd.file("a.wav")));
    // A start the command line makes impossible is said with logging off too, and alone.
    Exit e = harmolin(cwd, {"--windowed", "--documents", cwd.file("docs"), "--scene", "nosuch", "--frames", "1"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err, "harmolin: unknown scene \"nosuch\"\n");
}

TEST(ScriptProgram, AVideoOfTheRunHasItsPicturesItsCaptionAndItsSoundInTime) {
    Folder cwd;
    cwd.write("lesson.txt",
              "wait 420\n"        // the Coach fades in
              "tap \"Hold\"\n"  // a frame
              "wait 63.3\n"
              "caption \"C major, mallet 1 on C\"\n"
              "mark bar.8 \"1\"\n"
              "tap bar.8\n"
              "wait 700\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", "lesson.txt", "--video-out", "lesson.mp4"});
    ASSERT_EQ(e.code, 0) << e.err;
    EXPECT_EQ(e.err, "");
    ASSERT_TRUE(fs::exists(cwd.file("lesson.mp4")));
    for (const auto& entry : fs::directory_iterator(cwd.path))
        EXPECT_FALSE(isTempFileName(entry.path().filename().string())) << "left behind: " << entry.path();

    // The sound, read back: silent until the bar is touched at 0.5 s, then the note.
    ASSERT_EQ(runFfmpeg(cwd.path, {"-i", "lesson.mp4", "-vn", "-ac", "2", "-ar", "48000", "-c:a", "pcm_s16le", "sound.wav"}), 0);
    Wav w = readWav(cwd.file("sound.wav"));
    ASSERT_EQ(w.rate, 48000);
    const double seconds = static_cast<double>(w.samples.size()) / 2 / 48000;
    EXPECT_NEAR(seconds, 1.2 + FrameLoop::kFrameMs / 1000, 0.06);
    size_t firstLoud = 0;
    for (size_t i = 0; i < w.samples.size() && !firstLoud; ++i)
        if (std::abs(static_cast<int>(w.samples[i])) > 300) firstLoud = i;
    ASSERT_GT(firstLoud, 0u);
    // AAC starts with a little delay of its own; the note is where the tap was, within a frame or two.
    EXPECT_NEAR(static_cast<double>(firstLoud / 2) / 48000, 0.5, 0.05);

    // The pictures: the Coach's screen, the caption along the bottom and the lit bar after the tap.
    std::string before = pictureAt(cwd.path, "lesson.mp4", 0.4);
    std::string after = pictureAt(cwd.path, "lesson.mp4", 1.1);
    ASSERT_EQ(before.size(), 1280u * 800 * 4);
    ASSERT_EQ(after.size(), 1280u * 800 * 4);
    auto px = [](const std::string& f, int x, int y) { return pixelOf(f, 1280, x, y); };
    // The touched bar (held) lights red-orange.
    auto lit = px(after, 262, 450), unlit = px(before, 262, 450);
    EXPECT_GT(lit[0], 200);
    EXPECT_LT(lit[2], 80);
    EXPECT_NE(lit, unlit);
    // The caption's white words along the bottom middle.
    auto bright = [&](const std::string& f) {
        int n = 0;
        for (int y = 725; y < 785; ++y)
            for (int x = 400; x < 880; ++x) {
                auto c = px(f, x, y);
                if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++n;
            }
        return n;
    };
    EXPECT_EQ(bright(before), 0);
    EXPECT_GT(bright(after), 500);
}

TEST(ScriptProgram, TheProgressionExampleWritesAScreenshotOfEachChordAndAVideo) {
    const std::string script = std::string(HARMOLIN_EXAMPLE_SCRIPTS) + "/progression.txt";
    Folder cwd;
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", script, "--video-out", "ii-V-I.mp4"});
    ASSERT_EQ(e.code, 0) << e.err;
    for (const char* shot : {"ii.png", "V.png", "I.png"})
        EXPECT_EQ(readWholeFile(cwd.file(shot)).value_or("").substr(0, 8), "\x89PNG\r\n\x1a\n") << shot;
    // The last chord, held with its four marks, ends the video.
    std::string last = pictureAt(cwd.path, "ii-V-I.mp4", 14.5);
    ASSERT_EQ(last.size(), 1280u * 800 * 4);
    auto c = pixelOf(last, 1280, 250, 620);  // the C bar, lit red-orange (its mallet stands higher)
    EXPECT_GT(c[0], 200);
    EXPECT_LT(c[2], 80);
}

TEST(ScriptProgram, AVideoIsWrittenWholeOrNotAtAll) {
    Folder cwd;
    cwd.write("ok.txt", "wait 200\n");
    cwd.write("fails.txt", "wait 200\nexpect \"No such text\"\nwait 200\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* said;  // part of the message
        const char* file;  // that must not be there afterwards
    };
    const Case cases[] = {
        {{"--script", "fails.txt", "--video-out", "fails.mp4"}, {}, "fails.txt:2:", "fails.mp4"},
        {{"--script", "ok.txt", "--video-out", "no/such/folder/ok.mp4"}, {}, "no/such/folder/ok.mp4 cannot be made",
         "no/such/folder/ok.mp4"},
        {{"--script", "ok.txt", "--video-out", "ok.mp4"}, {"PATH=/nonexistent"}, "ffmpeg could not be started",
         "ok.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args{"--headless", "--scene", "menu"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Exit e = harmolin(cwd, args, c.env);
        EXPECT_EQ(e.code, 1);
        EXPECT_NE(e.err.find(c.said), std::string::npos) << e.err;
        EXPECT_FALSE(fs::exists(cwd.file(c.file)));
    }
    for (const auto& entry : fs::directory_iterator(cwd.path))
        EXPECT_FALSE(isTempFileName(entry.path().filename().string())) << "left behind: " << entry.path();
    // An older video of the same name stays as it was when the new one cannot be made.
    cwd.write("fails.mp4", "the old video");
    Exit e = harmolin(cwd, {"--headless", "--scene", "menu", "--script", "fails.txt", "--video-out", "fails.mp4"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(readWholeFile(cwd.file("fails.mp4")).value_or(""), "the old video");
}

// Found out before the run, as for a video, not after it and without a reason.
TEST(ScriptProgram, ARecordingIntoAMissingFolderIsRefusedBeforeAnythingRuns) {
    Folder cwd;
    cwd.write("s.txt", "shot first.png\nwait 200\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "menu", "--script", "s.txt", "--audio-out", "no/such/folder/a.wav"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err, "harmolin: no/such/folder/a.wav cannot be written: the folder " + cwd.file("no/such/folder") +
                         " does not exist\n");
    EXPECT_FALSE(fs::exists(cwd.file("first.png"))) << "nothing ran";
    EXPECT_FALSE(fs::exists(cwd.file("no")));
}

// Quitting (the window closed) while the Beat Box or the metronome settings show keeps what was
// set there, as leaving them does.
TEST(ScriptProgram, BeatBoxAndMetronomeSettingsSurviveQuittingOverThem) {
    Folder cwd;
    const std::string open = "wait 500\ntap \"Gold Vibe Sequencer\"\nwait 600\n";
    cwd.write("beatbox.txt", open + "tap drumBtn\nwait 600\ntap 436 130\nwait 200\nexpect bb.pattName \"Blues\"\nquit\n");
    cwd.write("metronome.txt",
              open + "tap metroSetBtn\nwait 600\ntap 575 555\nwait 200\nexpect metronome.stopRec \"5\"\nquit\n");
    cwd.write("check.txt", open +
                               "tap metroSetBtn\nwait 600\nexpect metronome.stopRec \"5\"\ntap metronome.close\n"
                               "wait 600\ntap drumBtn\nwait 600\nexpect bb.pattName \"Blues\"\n"
                               "expect bb.kitName \"Jazz_1\"\n");
    const std::string docs = cwd.file("docs");
    for (const char* script : {"beatbox.txt", "metronome.txt", "check.txt"}) {
        Exit e = harmolin(cwd, {"--headless", "--scene", "menu", "--script", script, "--documents", docs});
        EXPECT_EQ(e.code, 0) << script << ": " << e.err;
    }
}

TEST(ScriptProgram, TheRotatorPresetChosenSurvivesQuittingOverItsSettings) {
    // Each keyboard scene's R opens the same settings; the preset chosen there is the scene's
    // working preset after a quit with the settings still showing.
    struct Case {
        const char* scene;
        const char* open;
        const char* choose;
        const char* preset;
    };
    const Case cases[] = {
        {"vibe", "wait 500\ntap coach.rotator\nwait 600\n", "tap rotator.plus.preset\ntap rotator.plus.preset\n",
         "Rotator 3"},
        {"menu", "wait 500\ntap \"Gold Vibe Sequencer\"\nwait 600\ntap rotBtn\nwait 600\n", "tap rotator.user\n",
         "User_1"},
    };
    for (const Case& c : cases) {
        Folder cwd;
        const std::string expect = std::string("wait 100\nexpect rotator.presetName \"") + c.preset + "\"\n";
        cwd.write("choose.txt", std::string(c.open) + c.choose + expect + "quit\n");
        cwd.write("check.txt", std::string(c.open) + expect);
        const std::string docs = cwd.file("docs");
        for (const char* script : {"choose.txt", "check.txt"}) {
            Exit e = harmolin(cwd, {"--headless", "--scene", c.scene, "--script", script, "--documents", docs});
            EXPECT_EQ(e.code, 0) << c.scene << " " << script << ": " << e.err;
        }
    }
}

TEST(ScriptProgram, SizeAndLanguageOfAHeadlessRun) {
    Folder cwd;
    cwd.write("it.txt",
              "wait 500\n"
              "expect coach.back \"Esci\"\n"
              "tap 1000 600\n"
              "shot it.png\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--size", "1024x768", "--language", "it", "--script", "it.txt"});
    ASSERT_EQ(e.code, 0) << e.err;
    std::string png = readWholeFile(cwd.file("it.png")).value_or("");
    ASSERT_GT(png.size(), 24u);
    // The capture is the whole window, at a scale that does not divide evenly too.
    EXPECT_EQ(static_cast<unsigned char>(png[18]) * 256 + static_cast<unsigned char>(png[19]), 1024);
    EXPECT_EQ(static_cast<unsigned char>(png[22]) * 256 + static_cast<unsigned char>(png[23]), 768);
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST(ScriptProgram, TheLayoutTellsWhereTheNamedObjectsAndTheTextsAre) {
    Folder cwd;
    cwd.write("layout.txt",
              "wait 500\n"
              "tap coach.hold\n"
              "layout out/coach.json\n");
    Exit e = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", "layout.txt"});
    ASSERT_EQ(e.code, 0) << e.err;
    std::string json = readWholeFile(cwd.file("out/coach.json")).value_or("");
    EXPECT_NE(json.find("\"width\": 1280"), std::string::npos) << json.substr(0, 200);
    EXPECT_NE(json.find("\"height\": 800"), std::string::npos);
    // The Back button: 100 wide, 10 from the left, its top 5 below the screen's top, 52 tall.
    EXPECT_NE(json.find("\"coach.back\": [10.0, 5.0, 110.0, 57.0]"), std::string::npos);
    // A control's label stands for the control; a hidden object is left out.
    EXPECT_NE(json.find("\"Hold ON\": ["), std::string::npos);
    EXPECT_EQ(json.find("\"Hold\": ["), std::string::npos);
    EXPECT_NE(json.find("\"coach.holdIndicator\": ["), std::string::npos);
}

TEST(ScriptProgram, DrawingOnlyForScreenshotsGivesTheSameScreenshot) {
    Folder cwd;
    cwd.write("s.txt",
              "wait 500\n"
              "tap coach.hold\n"
              "tap bar.8\n"
              "wait 200\n"
              "shot shot.png\n");
    Exit full = harmolin(cwd, {"--headless", "--scene", "vibe", "--script", "s.txt"});
    ASSERT_EQ(full.code, 0) << full.err;
    fs::rename(cwd.file("shot.png"), cwd.file("every_frame.png"));
    Exit fast = harmolin(cwd, {"--headless", "--draw-only-shots", "--scene", "vibe", "--script", "s.txt"});
    ASSERT_EQ(fast.code, 0) << fast.err;
    std::string a = readWholeFile(cwd.file("every_frame.png")).value_or("");
    std::string b = readWholeFile(cwd.file("shot.png")).value_or("");
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the screenshots differ";
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// A pause gives the app's own threads real time and lets no virtual time pass.
TEST(ScriptProgram, APauseTakesRealTimeAndNoFrames) {
    Folder cwd;
    cwd.write("pause.txt",
              "wait 500\n"
              "tap coach.hold\n"
              "pause 400\n"
              "expect coach.hold \"Hold ON\"\n");
    const auto t0 = std::chrono::steady_clock::now();
    Exit e = harmolin(cwd, {"--headless", "--draw-only-shots", "--scene", "vibe", "--script", "pause.txt"});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(e.code, 0) << e.err;
    EXPECT_GE(ms, 400);
}

}  // namespace
}  // namespace hm
