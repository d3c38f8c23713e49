// Writes screenshots of the splash and the main menu, in English and Italian, on the iPad
// geometry and on every other device, and the menu with its "no mail program" message.
//   screenshots_menu --resources DIR --out DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "state/myapp.h"
#include "app/application.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "platform/services/recording_services.h"
#include "shot_args.h"

namespace {

namespace fs = std::filesystem;

// Takes the splash and menu pictures for each language and device pair. The parent process forks
// one child per Shot and waits for it, so the children run one after another. A child starts the
// application, steps virtual time through the splash, taps through to the menu, and reports
// through its exit status whether all its saves worked. The parent folds these into its own exit
// code.
struct Shot {
    std::string language, device;
    // Window pixels. The tablet's 4:3 shape at one pixel per unit (1200 x 900 units).
    int width, height;
};

void stepMs(hm::Application& app, hm::VirtualClock& clock, double ms) {
    for (double t = 0; t < ms; t += hm::FrameLoop::kFrameMs) {
        clock.advance(hm::FrameLoop::kFrameMs);
        app.runFrame();
    }
}

void tapCentreOf(hm::Application& app, hm::VirtualClock& clock, const std::string& name) {
    hm::DisplayObject* o = app.display().find(name);
    if (!o) return;
    hm::Bounds b = o->stageBounds();
    hm::TouchEvent e;
    e.x = e.xStart = (b.xMin + b.xMax) / 2;
    e.y = e.yStart = (b.yMin + b.yMax) / 2;
    e.phase = hm::TouchPhase::Began;
    app.injectTouch(e);
    // The press gets its own frames before the release. No frame runs after the release, so the
    // caller must step the clock to see its effect.
    stepMs(app, clock, 50);
    e.phase = hm::TouchPhase::Ended;
    app.injectTouch(e);
}

bool save(hm::Application& app, const fs::path& file) {
    hm::ServiceResult r = app.saveScreenshot(file.string());
    if (!r) std::fprintf(stderr, "%s: %s\n", file.c_str(), r.reason.c_str());
    else std::printf("%s\n", file.c_str());
    return static_cast<bool>(r);
}

}  // namespace

int main(int argc, char** argv) {
    shots::Args args;
    // Runs before any fork, so each child inherits the SDL driver settings made here.
    if (!shots::setUp(argc, argv, "screenshots/menu", args)) return 2;
    const std::string& resources = args.resources;
    const std::string& out = args.out;
    std::error_code ec;
    // Named with the parent's process id and shared by all the children; the parent removes it at
    // the end.
    const fs::path docs = fs::temp_directory_path() / ("harmolin-shots-" + std::to_string(::getpid()));

    const Shot shots[] = {
        {"en", "PC", 1280, 800}, {"it", "PC", 1280, 800}, {"en", "iPad", 1200, 900}, {"it", "iPad", 1200, 900}};
    bool ok = true;
    for (const Shot& s : shots) {
        // Each set in its own process: SDL is brought up afresh for every window size.
        pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            // An exit code exists only after a normal exit, so WIFEXITED is tested first; a child
            // killed by a signal counts as a failure.
            ok &= WIFEXITED(status) && WEXITSTATUS(status) == 0;
            continue;
        }
        // Only the child gets this far, since the parent has continued with the next shot.
        const std::string tag = s.language + "_" + (s.device == "iPad" ? "ipad" : "pc");
        hm::VirtualClock clock;
        hm::RecordingServices services;
        services.language = s.language;
        services.device = s.device;
        // Makes the support tap below bring up the "no mail program" message.
        services.mailAvailable = false;
        hm::AppOptions o;
        o.headless = true;
        o.resourceDir = resources;
        o.documentsDir = docs.string();
        o.windowWidth = s.width;
        o.windowHeight = s.height;
        o.clock = &clock;
        o.services = &services;
        o.registerScenes = [](hm::SceneManager& scenes) { hm::registerAllScenes(scenes); };
        hm::Application app(o);
        std::string err;
        if (!app.start(&err)) {
            std::fprintf(stderr, "cannot start: %s\n", err.c_str());
            std::_Exit(1);
        }
        stepMs(app, clock, 800);
        ok &= save(app, fs::path(out) / ("splash_" + tag + "_fading.png"));
        // Adds to the 800 ms already run, so the second splash picture is taken about 2.5 virtual
        // seconds after the start.
        stepMs(app, clock, 1700);
        ok &= save(app, fs::path(out) / ("splash_" + tag + ".png"));
        tapCentreOf(app, clock, "splash.picture");
        stepMs(app, clock, 1500);
        ok &= save(app, fs::path(out) / ("menu_" + tag + ".png"));
        // The message is taken on the PC only, so a PC child writes four pictures and an iPad
        // child three.
        if (s.device == "PC") {
            tapCentreOf(app, clock, "menu.support");
            stepMs(app, clock, 300);
            ok &= save(app, fs::path(out) / ("menu_" + tag + "_nomail.png"));
        }
        // _Exit does not flush stdio buffers, so without this the printed file names could be lost
        // when the output goes to a pipe. It also skips destructors, so the application is not
        // torn down.
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    fs::remove_all(docs, ec);
    return ok ? 0 : 1;
}
