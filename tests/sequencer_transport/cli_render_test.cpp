// harmolin-cli midi render: real MIDI files in, real sound files out, read back with libsndfile.
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../platform_audio/audio_test_util.h"
#include "core/file_copy.h"
#include "cli.h"
#include "render.h"
#include "sequencer/smf.h"
#include "terminal.h"

namespace hm {
namespace {

namespace fs = std::filesystem;
using hm::testing::TempDir;

// A beat of 500 ms holds 16 ticks, so a tick lasts 500 / 16 = 31.25 ms and a 4/4 bar of 64 ticks
// lasts 2 s.
constexpr double kTickMs120 = 31.25;  // one tick at 120 bpm
constexpr double kVideoFrameMs = 1000.0 / 60;

// A piece at 120 bpm: one C at each of the ticks, then its end at endTick.
Score piece(int64_t endTick, const std::vector<int64_t>& noteTicks) {
    Score s = Score::newRecording(500000);
    // Each note lasts 16 ticks, one beat, on pitch 60. The ticks are given in rising order by the
    // callers.
    for (int64_t t : noteTicks) s.events.push_back(ScoreEvent::note(t, 16, 60));
    s.close(endTick, 500000);
    return s;
}

// Returns the path even when the write fails: gtest's ASSERT macros need a void function, so a
// failure here is recorded with EXPECT and the test goes on.
std::string writeMidi(const TempDir& dir, const std::string& name, const Score& s) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeFileAtomically(path, writeSmf(s)));
    return path;
}

struct Run {
    int code;
    std::string out, err;
};
// Runs the command inside the test process, so environment variables and file limits set around
// the call apply to it. The code is what runCli returns; nothing exits.
Run cli(std::vector<std::string> args, const CliEnv& env = {}) {
    std::ostringstream out, err;
    int code = runCli(args, out, err, env);
    return {code, out.str(), err.str()};
}

struct Sound {
    SF_INFO info{};
    std::vector<float> data;  // interleaved
    // Times become sample indexes at 48 frames a millisecond and two samples a frame: peak(2000,
    // 2300) scans samples 192000 to 220800. This holds only for 48 kHz stereo. The upper end is
    // cut to the data, so 1e9 means up to the end, and a range past the end gives 0.
    double peak(double fromMs, double toMs) const {
        const auto a = static_cast<size_t>(fromMs * 48) * 2, b = std::min(data.size(), static_cast<size_t>(toMs * 48) * 2);
        float p = 0;
        for (size_t i = a; i < b; ++i) p = std::max(p, std::fabs(data[i]));
        return p;
    }
};
// Gives nothing when the file cannot be opened or holds fewer frames than its header promises, so
// a truncated file does not pass as a shorter sound.
std::optional<Sound> readSound(const std::string& path) {
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!f) return std::nullopt;
    s.data.resize(static_cast<size_t>(s.info.frames * s.info.channels));
    // The readf call counts frames, not samples, which is why the result is compared with
    // info.frames while the buffer was sized by frames times channels.
    const sf_count_t got = sf_readf_float(f, s.data.data(), s.info.frames);
    sf_close(f);
    if (got != s.info.frames) return std::nullopt;
    return s;
}

std::vector<std::string> filesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(dir.file("")))) names.push_back(e.path().filename().string());
    // A directory iterator promises no order; sorting lets the tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads until end of file, which a pipe reports only once no process holds its write end open.
// Callers must therefore close their own copy of that end first, or this waits forever.
std::string readAll(int fd) {
    std::string s;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
}

// Runs body in a child process (for limits and measures of its own) and returns what it returned.
std::string fromChild(const std::function<std::string()>& body) {
    // fds[0] is the reading end and fds[1] the writing end; each process closes the one it does
    // not use.
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        close(fds[0]);
        // The child works on a copy of the test's memory, so changes it makes to captured
        // variables stay there. Only the returned string reaches the parent.
        const std::string out = body();
        (void)!write(fds[1], out.data(), out.size());
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // and keeps the child from returning into the test runner as a second copy of it.
        _exit(0);
    }
    close(fds[1]);
    // The pipe is emptied before waiting for the child. The other way round, a child with more
    // output than the pipe holds would block in write while the parent blocked in waitpid.
    std::string out = readAll(fds[0]);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

// The placeholder tells a file that is gone from one that is empty.
std::string contents(const std::string& path) { return readWholeFile(path).value_or("<missing>"); }

// The piece lasts endTick ticks; the transport stops within two video frames after it, and
// three seconds of ring-out follow.
void expectLength(const Sound& s, double pieceMs, const std::string& what) {
    // At 48 kHz a millisecond is 48 frames. A piece of 4000 ms must thus come out between 7000 and
    // about 7034 ms: three seconds of ring-out, two video frames of 33.3 ms in all and 1 ms of
    // slack.
    const double ms = static_cast<double>(s.info.frames) / 48.0;
    EXPECT_GE(ms, pieceMs + kRingOutMs) << what;
    EXPECT_LE(ms, pieceMs + kRingOutMs + 2 * kVideoFrameMs + 1) << what;
}

TEST(CliRender, EveryFormatReadsBackAtTheRightLength) {
    TempDir dir("cli_formats");
    // Two bars at 120 bpm: 4 s; notes at the start and on the second bar.
    const std::string midi = writeMidi(dir, "two bars.mid", piece(128, {0, 64}));
    // The container and the encoding that libsndfile should report for each name. The upper-case
    // name checks that the extension is recognised whatever its case.
    struct Case {
        std::string name;
        int container, subtype;
    } cases[] = {
        {"out.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16},
        {"out.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
        {"out.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
        {"out.mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
        {"LOUD.WAV", SF_FORMAT_WAV, SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases) {
        // Without the drums only the two notes can sound, so the peaks measured below come from
        // the piece itself.
        auto r = cli({"midi", "render", midi, dir.file(c.name), "--no-drums"});
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_NE(r.out.find("rendered two bars.mid to " + dir.file(c.name)), std::string::npos) << r.out;
        auto s = readSound(dir.file(c.name));
        ASSERT_TRUE(s) << c.name;
        // libsndfile packs container and encoding into one format word; the two masks take them
        // apart.
        EXPECT_EQ(s->info.format & SF_FORMAT_TYPEMASK, c.container) << c.name;
        EXPECT_EQ(s->info.format & SF_FORMAT_SUBMASK, c.subtype) << c.name;
        EXPECT_EQ(s->info.samplerate, 48000);
        EXPECT_EQ(s->info.channels, 2);
        expectLength(*s, 128 * kTickMs120, c.name);
        // The notes sound on the first beat of each bar (a tick late, as the transport starts).
        EXPECT_GT(s->peak(0, 300), 0.05) << c.name;
        // The second note is at tick 64, and 64 * 31.25 ms is 2000 ms.
        EXPECT_GT(s->peak(2000, 2300), 0.05) << c.name;
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"LOUD.WAV", "out.flac", "out.mp3", "out.ogg", "out.wav",
                                                       "two bars.mid"}))
        << "no temporary file is left behind";
}

TEST(CliRender, LoopsRepeatThePieceAndNoDrumsSilencesThePattern) {
    TempDir dir("cli_loops");
    // One bar of 64 ticks, or 2000 ms. Three loops give 6000 ms, with the ring-out added once at
    // the end and not after each pass.
    const std::string notes = writeMidi(dir, "notes.mid", piece(64, {0}));
    // This piece has a length but no notes, so it still renders: whatever sounds in it must come
    // from the drum pattern or the click.
    const std::string empty = writeMidi(dir, "empty.mid", piece(64, {}));
    struct Case {
        std::vector<std::string> args;
        std::string midi;
        double pieceMs;
        bool silent;
    } cases[] = {
        {{"--loops", "3", "--no-drums"}, notes, 3 * 2000, false},
        {{"--loops", "1"}, empty, 2000, false},  // the Beat Box plays alone
        {{"--no-drums"}, empty, 2000, true},
        {{"--no-drums", "--click"}, empty, 2000, false},
    };
    for (const auto& c : cases) {
        // All cases write to the same file, so each render also replaces the one before. FLAC is
        // lossless, which lets silence be compared with exactly 0.
        std::vector<std::string> args = {"midi", "render", c.midi, dir.file("out.flac")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = cli(args);
        const std::string what = ::testing::PrintToString(c.args);
        ASSERT_EQ(r.code, 0) << what << r.err;
        auto s = readSound(dir.file("out.flac"));
        ASSERT_TRUE(s) << what;
        expectLength(*s, c.pieceMs, what);
        if (c.silent) EXPECT_EQ(s->peak(0, 1e9), 0.0f) << what;
        else EXPECT_GT(s->peak(0, 1e9), 0.05) << what;
    }
}

// An existing file of the target's name, which a failed render must leave alone.
struct Target {
    // Declared first so that the folder exists before the constructor body writes into it, and
    // stays until the whole Target is destroyed.
    TempDir dir;
    std::string midi, out;
    explicit Target(const std::string& tag) : dir(tag) {
        midi = writeMidi(dir, "piece.mid", piece(256, {0, 64, 128}));
        out = dir.file("take.wav");
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a render starts.
        std::ofstream(out) << "the earlier take";
    }
    // Checks the old contents and also the full list of files, which would show a leftover
    // temporary file. A test that adds its own files to the folder has to remove them before
    // calling this.
    void expectUntouched(const std::string& what) const {
        EXPECT_EQ(contents(out), "the earlier take") << what;
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"piece.mid", "take.wav"})) << what;
    }
};

TEST(CliRender, AFailedOrInterruptedRenderLeavesTheTargetAsItWas) {
    Target t("cli_failed");
    {
        // The flag is up before the render starts, so the outcome does not depend on timing. The
        // environment holds only a pointer to it, so the flag must outlive the call.
        std::atomic<bool> interrupted{true};
        CliEnv env;
        env.interrupted = &interrupted;
        auto r = cli({"midi", "render", t.midi, t.out}, env);
        EXPECT_EQ(r.code, kExitInterrupted);
        EXPECT_EQ(r.err, "interrupted: " + t.out + " was left as it was\n");
        EXPECT_EQ(r.out, "");
        t.expectUntouched("interrupted");
    }
    {
        const std::string missing = t.dir.file("no resources");
        ASSERT_EQ(setenv("HARMOLIN_RESOURCES", missing.c_str(), 1), 0);
        auto r = cli({"midi", "render", t.midi, t.out});
        // Cleared before any check, so that the successful render further down finds its resources
        // again.
        unsetenv("HARMOLIN_RESOURCES");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "resource folder " + missing +
                             " not found; set HARMOLIN_RESOURCES to the folder that holds audio/\n")
            << "one summary line, not one per sample";
        t.expectUntouched("no resources");
    }
    // A render that succeeds replaces the file.
    auto r = cli({"midi", "render", t.midi, t.out});
    ASSERT_EQ(r.code, 0) << r.err;
    // The earlier take was plain text that libsndfile cannot open, so being readable as sound
    // already shows that the file was replaced.
    auto s = readSound(t.out);
    ASSERT_TRUE(s);
    expectLength(*s, 256 * kTickMs120, "replaced");
}

// The real program, its standard output going to outPath and its messages into a pipe.
struct Program {
    // Stays -1 when no pipe could be made or the fork failed. Tests assert that it is above 0
    // before they use the object, since kill and waitpid give -1 a much wider meaning.
    pid_t pid = -1;
    int errFd = -1;
    Program(const std::vector<std::string>& args, const char* outPath) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDERR_FILENO);
            // The program keeps its standard error as the only writing end. Extra copies of the
            // pipe ends are closed so that the parent sees end of file when the program ends.
            close(fds[0]);
            close(fds[1]);
            // Opened without O_CREAT: the path must exist already, as the device files used here
            // do.
            if (int o = open(outPath, O_WRONLY); o >= 0) dup2(o, STDOUT_FILENO);
            // execv wants the program's name first and a null pointer last. The casts only satisfy
            // its signature, and the strings belong to args, which lives on in the child until the
            // program takes over.
            std::vector<char*> argv{const_cast<char*>(HARMOLIN_CLI)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(HARMOLIN_CLI, argv.data());
            // Reached only when execv fails; 127 is also what shells return for a command they
            // cannot find.
            _exit(127);
        }
        close(fds[1]);
        errFd = fds[0];
    }
    // Waits for the end: the exit status (or -1 when a signal ended it) and the messages.
    std::pair<int, std::string> finish() {
        // Reads to the end of the messages first and reaps the process afterwards, so a talkative
        // program cannot block on a full pipe. Call it once, because it closes the descriptor.
        std::string err = readAll(errFd);
        close(errFd);
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
    }
};

TEST(CliRender, CtrlCStopsTheProgramAndLeavesTheTargetAsItWas) {
    Target t("cli_ctrl_c");
    // At 1920 ticks a minute, 4 * 60 * 1920 ticks are four hours of music, long enough for the
    // signal to arrive while the render is still running.
    const std::string hours = writeMidi(t.dir, "hours.mid", piece(4 * 60 * 1920, {0}));
    Program p({"midi", "render", hours, t.out, "--no-drums"}, "/dev/null");
    ASSERT_GT(p.pid, 0);
    // Wait until the render has begun writing its temporary file.
    bool writing = false;
    // Polls every 10 ms for at most 500 rounds, about five seconds of waiting. Sending the signal
    // earlier could hit the program before there was a temporary file to clean up.
    for (int i = 0; i < 500 && !writing; ++i) {
        for (const auto& name : filesIn(t.dir)) writing = writing || (isTempFileName(name) && name.rfind(".take.wav", 0) == 0);
        if (!writing) usleep(10000);
    }
    EXPECT_TRUE(writing);
    kill(p.pid, SIGINT);
    auto [code, err] = p.finish();
    EXPECT_EQ(code, kExitInterrupted) << "it cleans up and exits rather than dying of the signal";
    EXPECT_EQ(err, "interrupted: " + t.out + " was left as it was\n") << "no progress bar into a pipe either";
    // The long source file lies in the same folder, and expectUntouched accepts only the two files
    // that Target made.
    fs::remove(hours);
    t.expectUntouched("Ctrl-C");
}

TEST(Cli, OutputToAFullDiskFailsWithItsReason) {
    // Writes to /dev/full fail with ENOSPC, whose text ends the expected message. One command
    // prints a table and the other 1000 steps, so outputs of different sizes are tried.
    for (std::vector<std::string> args : {std::vector<std::string>{"chords"}, {"rotator", "8", "1", "1000"}}) {
        Program p(args, "/dev/full");
        ASSERT_GT(p.pid, 0);
        auto [code, err] = p.finish();
        EXPECT_EQ(code, 1) << args[0];
        EXPECT_EQ(err, "harmolin-cli: cannot write the output: No space left on device\n") << args[0];
    }
}

TEST(CliRender, AnUnwritableTargetSaysWhyOnce) {
    TempDir dir("cli_unwritable");
    const std::string midi = writeMidi(dir, "piece.mid", piece(64, {0}));
    // A regular file used as a folder in a path makes the system answer ENOTDIR; the directory
    // below has a valid sound extension, so it gets past the check of the arguments.
    std::ofstream(dir.file("plain file")) << "x";
    fs::create_directory(dir.file("folder.wav"));
    const struct {
        std::string target, reason;
    } cases[] = {
        {dir.file("missing folder/out.wav"), "No such file or directory"},
        {dir.file("plain file/out.wav"), "Not a directory"},
        {dir.file("folder.wav"), "Is a directory"},
    };
    for (const auto& c : cases) {
        auto r = cli({"midi", "render", midi, c.target});
        EXPECT_EQ(r.code, 1) << c.target;
        EXPECT_EQ(r.err, "cannot write " + c.target + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder.wav")));
}

// The disk fills up halfway: a child process may only write files of 64 KB.
TEST(CliRender, AWriteThatFailsHalfwaySaysWhyAndKeepsTheOldFile) {
    Target t("cli_halfway");
    const std::string msg = fromChild([&] {
        // By default this signal kills the process, and then no message could be checked.
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
        // A 16-bit stereo WAV at 48 kHz takes 192000 bytes a second, so 65536 bytes are used up
        // after about a third of a second of an eleven second render. The limit binds the child
        // alone.
        rlimit lim{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        auto r = cli({"midi", "render", t.midi, t.out});
        // Exit code and message travel together, because a single string is all that fromChild
        // brings back.
        return std::to_string(r.code) + "\n" + r.err;
    });
    EXPECT_EQ(msg, "1\ncannot write " + t.out + ": File too large\n");
    t.expectUntouched("write failed");
}

// Counts what reaches it and looks at every sample, as a file writer would.
class CountingSink : public AudioSink {
public:
    int64_t frames = 0, largest = 0;
    double sum = 0;
    // n counts stereo frames, so d holds 2 * n samples. Returning true tells the renderer that the
    // chunk was taken.
    bool write(const float* d, int64_t n) override {
        frames += n;
        largest = std::max(largest, n);
        for (int64_t i = 0; i < 2 * n; ++i) sum += d[i];
        return true;
    }
    std::string error() const override { return ""; }
};

// A piece of so many minutes with a note every minute: sparse, so that it renders in a moment.
Score minutesLong(int minutes) {
    std::vector<int64_t> notes;
    // Three minutes give notes at ticks 0, 1920 and 3840, and the end at 5760.
    for (int m = 0; m < minutes; ++m) notes.push_back(int64_t{m} * 1920);  // 1920 ticks a minute
    return piece(int64_t{minutes} * 1920, notes);
}

// Renders without drums and checks that the report's frame count agrees with what arrived. The
// default chunk of 48000 frames is one second of sound.
RenderStatus renderToSink(const Score& s, CountingSink& sink, int64_t chunkFrames = 48000) {
    RenderOptions opts;
    opts.drums = false;
    RenderHooks hooks;
    hooks.chunkFrames = chunkFrames;
    RenderReport report;
    std::string error;
    auto status = renderScore(s, "hour.mid", opts, Folders{defaultResourceDir(), "/nonexistent"}, sink, hooks,
                              report, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(report.frames, sink.frames);
    return status;
}

TEST(CliRender, TheEngineKeepsNoMoreThanOneChunk) {
    CountingSink sink;
    ASSERT_EQ(renderToSink(minutesLong(3), sink, 4800), RenderStatus::Done);
    // The largest write is exactly one chunk of 4800 frames, a tenth of a second, although the
    // whole piece has over 8.7 million frames.
    EXPECT_EQ(sink.largest, 4800);
    EXPECT_GE(sink.frames, std::llround((3 * 60000 + kRingOutMs) * 48));
    EXPECT_NE(sink.sum, 0.0);
}

// Peak memory in KB that a render of the piece adds, measured in a child process.
long renderGrowthKb(const Score& s) {
    const std::string kb = fromChild([&] {
        // Finds the line that starts with the key and reads the number after it; atol skips the
        // blanks and stops at the unit. Gives -1 when there is no such line.
        auto statusKb = [](const char* key) {
            std::ifstream in("/proc/self/status");
            for (std::string line; std::getline(in, line);)
                if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
            return -1L;
        };
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        // VmHWM is the peak of resident memory, so the difference taken after the render is how
        // far the render pushed it up.
        const long before = statusKb("VmHWM:");
        CountingSink sink;
        if (renderToSink(s, sink) != RenderStatus::Done) return std::string("-1");
        return std::to_string(statusKb("VmHWM:") - before);
    });
    return kb.empty() ? -1 : std::atol(kb.c_str());
}

TEST(CliRender, ALongRenderKeepsMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer freed memory waits in quarantine and an hour takes long to mix: "
                    "peak memory here is no measure of the render";
#endif
    // Kept in memory, an hour of 48 kHz stereo floats would be 1.3 GB, six minutes 130 MB.
    const long shortKb = renderGrowthKb(minutesLong(6));
    const long longKb = renderGrowthKb(minutesLong(60));
    // The decoded samples alone take megabytes: the measure sees the render's own memory.
    ASSERT_GT(shortKb, 1024);
    // The long piece has 54 more minutes, which would take about 1.2 GB if kept as floats. A
    // margin of 8 MB leaves room for noise and still catches memory that grows with length.
    EXPECT_LT(longKb - shortKb, 8 * 1024) << "6 minutes: +" << shortKb << " KB, 60 minutes: +" << longKb << " KB";
}

TEST(CliRender, TooLongARenderIsRefusedUpFront) {
    TempDir dir("cli_too_long");
    // 27 hours at 30 bpm; the tempo is part of the piece.
    Score s = piece(int64_t{27} * 3600 * 8, {0});
    // Event 1 is the tempo event. Two seconds a beat make 8 ticks a second, hence 27 * 3600 * 8
    // ticks for 27 hours.
    s.events[1].tempo = 2000000;
    const std::string midi = writeMidi(dir, "day.mid", s);
    auto r = cli({"midi", "render", midi, dir.file("day.wav")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "day.mid would take 27:00:00; renders are limited to 24:00:00\n");
    // One hour fits the limit by itself; 25 passes of it do not, so the check has to count the
    // loops as well.
    auto loops = cli({"midi", "render", writeMidi(dir, "hour.mid", minutesLong(60)), dir.file("day.wav"), "--loops", "25"});
    EXPECT_EQ(loops.code, 1);
    EXPECT_NE(loops.err.find("with 25 loops; renders are limited to 24:00:00"), std::string::npos) << loops.err;
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"day.mid", "hour.mid"}));
}

// A file with nothing in it (its end where it starts) is named as such, not left to run out.
TEST(CliRender, AnEmptyPieceIsRefusedWithAClearMessage) {
    Target t("cli_empty");
    // Built without newRecording and closed at tick 0, so it has neither notes nor length. A piece
    // with a length but no notes is accepted, as the loops test shows.
    Score empty;
    empty.close(0, 500000);
    const std::string midi = writeMidi(t.dir, "empty.mid", empty);
    auto r = cli({"midi", "render", midi, t.out});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "empty.mid is empty (no notes, no length): nothing to render\n");
    EXPECT_EQ(r.out, "");
    fs::remove(midi);
    t.expectUntouched("empty piece");
}

TEST(CliProgressBar, AppearsOnlyWhenEnabledAndAfterAFewSeconds) {
    double now = 0;
    // Captures now by reference, so the test moves time simply by assigning to it, in seconds.
    auto clock = [&] { return now; };
    {
        std::ostringstream out;
        ProgressBar bar(out, false, clock);
        // Time and progress are both far enough along that an enabled bar would draw.
        now = 100;
        bar.update(500, 1000);
        bar.finish();
        EXPECT_EQ(out.str(), "") << "never in a pipe";
    }
    std::ostringstream out;
    now = 0;
    ProgressBar bar(out, true, clock);
    now = 1.9;
    bar.update(100, 3600000);
    EXPECT_EQ(out.str(), "") << "a short render shows nothing";
    now = 2.0;
    // 1800000 of 3600000 ms is one half, so 15 of the 30 cells are filled. The carriage return
    // goes back to the start of the line and the escape sequence erases what an earlier, longer
    // text left behind.
    bar.update(1800000, 3600000);
    EXPECT_EQ(out.str(), "\r[###############...............] 50%  0:30:00 of 1:00:00\x1b[K");
    out.str("");
    // Only 0.05 s after the last drawing, so it is skipped; at 2.2 s, 0.2 s after it, the bar is
    // drawn again.
    now = 2.05;
    bar.update(1900000, 3600000);
    EXPECT_EQ(out.str(), "") << "redrawn a few times a second at most";
    now = 2.2;
    bar.update(3600000, 3600000);
    EXPECT_EQ(out.str(), "\r[##############################] 100%  1:00:00 of 1:00:00\x1b[K");
    out.str("");
    bar.finish();
    EXPECT_EQ(out.str(), "\r\x1b[K") << "the line is cleared for what follows";
}

}  // namespace
}  // namespace hm
