// Start-up in a window, as the player sees it: the time from starting the program to the first
// frame on the screen that shows the first screen's own picture (any pixel of the window not
// black; the screen fades in from black, so this is the first frame of the fade that draws it).
// Watched from outside the app, through the X server (run under xvfb-run): the bench starts
// `harmolin --windowed`, and the X server's DAMAGE extension tells when anything is drawn on
// the screen; each drawing is read back and looked at.
//
// Two cases, each started once untimed (the documents folder made, the demo files copied, the
// files in the system's cache), then timed: the splash (`--scene splash`, the normal start) and
// the Coach (`--scene vibe`). SDL's dummy audio driver stands in for a sound card.
// Goals: the splash's first frame within 90 ms and the Coach's within 120 ms, median of the
// runs (the spread is shown beside it).
//
//   bench_startup [RESOURCE_DIR] [--runs N] [--splash-goal-ms MS] [--coach-goal-ms MS]
// Exit code 0 met, 1 missed, 2 could not measure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bench_util.h"

extern char** environ;

namespace {

// Whether the window shows a drawn picture: at least 1 % of the pixels not black on a few rows
// across its upper two thirds (reading the whole window back would take longer than a frame;
// the notices the app shows at start-up, a MIDI system missing say, stand at the bottom).
bool drawn(Display* dpy, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 64 || a.height < 64) return false;
    int lit = 0, seen = 0;
    for (int k = 1; k <= 10; ++k) {
        XImage* img = XGetImage(dpy, w, 0, a.height * k / 16, static_cast<unsigned>(a.width), 1, AllPlanes, ZPixmap);
        if (!img) return false;
        for (int x = 0; x < a.width; ++x, ++seen)
            if ((XGetPixel(img, x, 0) & 0xFFFFFF) != 0) ++lit;
        XDestroyImage(img);
    }
    return lit * 100 >= seen;
}

// A window that went away while it was looked at is not an error here.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct Run {
    bool ok = false;
    double ms = 0;
    std::string error;
};

// Waits for the next event up to `until`; false at the time-out.
bool nextEvent(Display* dpy, XEvent& e, double until) {
    const int fd = ConnectionNumber(dpy);
    while (!XPending(dpy)) {
        if (hm::bench::steadyMs() >= until) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    XNextEvent(dpy, &e);
    return true;
}

Run startOnce(Display* dpy, Window root, int damageEvent, const std::vector<std::string>& args) {
    Run r;
    // Whatever was drawn before this run is forgotten.
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double t0 = hm::bench::steadyMs();
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) {
        r.error = "cannot start " + args[0];
        return r;
    }
    const double until = t0 + 10000;
    Window app = 0;  // the window the new process maps on the root
    XEvent e;
    while (!r.ok && nextEvent(dpy, e, until)) {
        if (e.type == MapNotify && e.xmap.event == root) app = e.xmap.window;
        if (e.type != damageEvent + XDamageNotify || !app) continue;
        const double seen = hm::bench::steadyMs();
        if (drawn(dpy, app)) {
            r.ok = true;
            r.ms = seen - t0;
        }
    }
    kill(pid, SIGTERM);  // SDL turns it into the window's close
    int status = 0;
    waitpid(pid, &status, 0);
    // Its window gone before the next run.
    while (app && nextEvent(dpy, e, hm::bench::steadyMs() + 2000))
        if ((e.type == UnmapNotify && e.xunmap.window == app) || (e.type == DestroyNotify && e.xdestroywindow.window == app))
            break;
    if (!r.ok) r.error = "no frame with a picture within 10 s";
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string resources = hm::bench::positional(argc, argv, HARMOLIN_BENCH_RESOURCES);
    const int runs = std::max(1, static_cast<int>(hm::bench::flag(argc, argv, "--runs", 15)));
    const double splashGoal = hm::bench::flag(argc, argv, "--splash-goal-ms", 90);
    const double coachGoal = hm::bench::flag(argc, argv, "--coach-goal-ms", 120);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "bench_startup: no X display (run under xvfb-run)\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XSetErrorHandler(ignoreErrors);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XDamageCreate(dpy, root, XDamageReportRawRectangles);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string docs = std::filesystem::temp_directory_path() / ("harmolin-bench-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(docs);

    struct Case {
        const char* name;
        const char* scene;
        double goal;
    };
    const Case cases[] = {{"splash", "splash", splashGoal}, {"Coach", "vibe", coachGoal}};
    std::printf("Start-up in a window (%s), from starting harmolin to the first frame on the screen with the "
                "first screen's picture; %d runs each after one untimed; SDL's dummy audio driver.\n",
                DisplayString(dpy), runs);
    int rc = 0;
    for (const Case& c : cases) {
        const std::vector<std::string> args{HARMOLIN_PROGRAM, "--windowed", "--resources", resources, "--documents", docs,
                                            "--language", "en", "--scene", c.scene};
        Run warm = startOnce(dpy, root, damageEvent, args);
        if (!warm.ok) {
            std::fprintf(stderr, "bench_startup: %s: %s\n", c.name, warm.error.c_str());
            rc = 2;
            continue;
        }
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            Run r = startOnce(dpy, root, damageEvent, args);
            if (!r.ok) {
                std::fprintf(stderr, "bench_startup: %s: %s\n", c.name, r.error.c_str());
                rc = 2;
                break;
            }
            ms.push_back(r.ms);
        }
        if (ms.empty()) continue;
        const hm::bench::Summary s = hm::bench::summarise(ms);
        hm::bench::print((std::string(c.name) + ": start to first picture").c_str(), s, "ms");
        const bool met = s.median <= c.goal;
        std::printf("  goal: median at most %.0f ms  ->  %s\n", c.goal, met ? "met" : "MISSED");
        if (!met && rc == 0) rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    XCloseDisplay(dpy);
    std::printf(rc == 0 ? "goals met\n" : rc == 1 ? "goals MISSED\n" : "could not measure\n");
    return rc;
}
