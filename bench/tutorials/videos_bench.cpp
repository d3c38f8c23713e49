// Recording the four tutorial videos as the build does (each lesson script run headless with
// --video-out, all four at once) on two cores. The goal: all four in at most 20 seconds of
// wall time, twice what it took when the goal was set (9.4 to 10.1 s on two pinned cores of a
// loaded machine, 17.5 s of processor time), so that a recorder that got twice as slow fails.
// Exit code 0 when met, 1 when missed, 2 when a recording failed.
//
//   bench_tutorial_videos [--goal-s SECONDS] [--cores N]
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"

extern char** environ;

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    double goalS = 20;
    int cores = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--goal-s") == 0) goalS = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--cores") == 0) cores = std::atoi(argv[i + 1]);
    }
    // The first `cores` CPUs this process may use; the recordings and their ffmpeg inherit them.
    cpu_set_t allowed, use;
    CPU_ZERO(&use);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < cores; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &use);
            ++taken;
        }
    if (sched_setaffinity(0, sizeof use, &use) != 0) {
        std::perror("sched_setaffinity");
        return 2;
    }
    const std::string out = hm::makeTemporaryFolder("harmolin-bench-videos-");
    struct Lesson {
        const char* name;
        const char* scene;
    };
    const Lesson lessons[] = {{"cycleV", "menu"}, {"3dimProg", "vibe"}, {"chromatic", "vibe"}, {"StickIdeas", "vibe"}};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("HARMOLIN_DOCUMENTS=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            v.rfind("SDL_AUDIODRIVER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::printf("recording the four tutorial videos on %d cores\n", taken);
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const Lesson& l : lessons) {
        std::vector<std::string> args{HARMOLIN_PROGRAM, "--headless", "--resources", HARMOLIN_BENCH_RESOURCES,
                                      "--language", "en", "--scene", l.scene,
                                      "--script", std::string(HARMOLIN_TUTORIAL_SCRIPTS) + "/" + l.name + ".txt",
                                      "--video-out", out + "/" + l.name + ".mp4"};
        std::vector<char*> argv2;
        for (auto& a : args) argv2.push_back(a.data());
        argv2.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv2[0], nullptr, nullptr, argv2.data(), envp.data()) != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv2[0]);
            return 2;
        }
        pids.push_back(pid);
    }
    bool ok = true;
    for (pid_t p : pids) {
        int status = 0;
        waitpid(p, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    uintmax_t bytes = 0;
    for (const Lesson& l : lessons) {
        std::error_code ec;
        uintmax_t n = fs::file_size(out + "/" + l.name + ".mp4", ec);
        if (ec || n == 0) ok = false;
        std::printf("  %-12s %8.1f kB\n", l.name, ec ? 0.0 : static_cast<double>(n) / 1000);
        bytes += ec ? 0 : n;
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    std::printf("wall %.1f s, CPU %.1f s (recordings and ffmpeg), %.1f MB\n", wall, cpu, static_cast<double>(bytes) / 1e6);
    if (!ok) {
        std::printf("FAIL: a recording failed\n");
        return 2;
    }
    if (wall > goalS) {
        std::printf("FAIL: goal is at most %.0f s\n", goalS);
        return 1;
    }
    std::printf("goal met: at most %.0f s\n", goalS);
    return 0;
}
