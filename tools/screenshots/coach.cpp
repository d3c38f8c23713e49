// Writes screenshots of the Coach: a held five-note chord with the mallets, for each instrument,
// in English and Italian, with sharps and with flats; plus the first visit and an open picker.
//   screenshots_coach --resources DIR --out DIR
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "state/myapp.h"
#include "keyboard/coach_scene.h"
#include "app/application.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "platform/services/recording_services.h"
#include "core/store.h"
#include "shot_args.h"

namespace {

namespace fs = std::filesystem;

// Drives a headless application on a virtual clock and saves what it draws. main builds one Run
// per picture set, starts it, stores the preferences, and only then opens the scene, so the scene
// is entered with them already set. Touches are injected at stage coordinates, and stepMs runs the
// frames that let them take effect. The clean run makes 15 pictures: 2 languages x 3 instruments x
// 2 spellings, 2 pickers and the first visit.
struct Run {
    hm::VirtualClock clock;
    hm::RecordingServices services;
    // Declared last so that it is destroyed first: the application is given raw pointers to the
    // clock and services above.
    std::unique_ptr<hm::Application> app;

    Run(const std::string& language, const std::string& resources, const fs::path& docs)  {
        services.language = language;
        hm::AppOptions o;
        o.headless = true;
        o.resourceDir = resources;
        o.documentsDir = docs.string();
        o.windowWidth = 1280;
        o.windowHeight = 800;
        o.clock = &clock;
        o.services = &services;
        // Start must not open a scene by itself; main calls gotoScene once the preferences are in
        // place.
        o.openFirstScene = false;
        o.registerScenes = [](hm::SceneManager& scenes) { hm::registerAllScenes(scenes); };
        app = std::make_unique<hm::Application>(o);
    }
    void stepMs(double ms) {
        // Runs whole frames, so the time is rounded up: if a frame were 16 ms, 50 ms would take 4
        // frames, or 64 ms. The clock moves before each frame, so the frame sees the new time.
        for (double t = 0; t < ms; t += hm::FrameLoop::kFrameMs) {
            clock.advance(hm::FrameLoop::kFrameMs);
            app->runFrame();
        }
    }
    void touch(hm::TouchPhase p, float x, float y) {
        hm::TouchEvent e;
        e.phase = p;
        e.x = e.xStart = x;
        e.y = e.yStart = y;
        app->injectTouch(e);
    }
    void tapCentreOf(const std::string& name) {
        hm::DisplayObject* o = app->display().find(name);
        // An unknown name is ignored without a message, and the picture is then taken with no tap
        // made.
        if (!o) return;
        hm::Bounds b = o->stageBounds();
        touch(hm::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        touch(hm::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        stepMs(50);
    }
    // Null when "vibe" is not there or is another type. playBar uses the result unchecked, so the
    // scene must be open first.
    hm::CoachScene* coach() { return dynamic_cast<hm::CoachScene*>(app->scenes().find("vibe")); }
    // Touches bar i and lets go (with Hold on the chord stays).
    void playBar(int i) {
        const hm::BarLayout& b = coach()->keyboard()->bar(i);
        float x = static_cast<float>(b.light.x + b.light.w / 2);
        // Sharps are touched 60 units above their lower edge, the others 60 below their upper
        // edge. With y 100 and h 400 that is 440 for a sharp and 160 otherwise.
        float y = static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60);
        touch(hm::TouchPhase::Began, x, y);
        // Frames run between press and release, so the bar is seen held before it is let go.
        stepMs(50);
        touch(hm::TouchPhase::Ended, x, y);
        stepMs(50);
    }
};

bool save(hm::Application& app, const fs::path& file) {
    hm::ServiceResult r = app.saveScreenshot(file.string());
    if (!r) std::fprintf(stderr, "%s: %s\n", file.c_str(), r.reason.c_str());
    else std::printf("%s\n", file.c_str());
    return static_cast<bool>(r);
}

const char* instrumentTag(int kbdType) {
    switch (kbdType) {
    case 2: return "gold";
    case 3: return "marimba";
    // Type 1 lands here, as does any other value.
    default: return "silver";
    }
}

}  // namespace

int main(int argc, char** argv) {
    shots::Args args;
    if (!shots::setUp(argc, argv, "screenshots/coach", args)) return 2;
    const std::string& resources = args.resources;
    const std::string& out = args.out;
    std::error_code ec;
    bool ok = true;
    int n = 0;
    for (const char* lang : {"en", "it"}) {
        for (int kbdType : {1, 2, 3}) {
            for (int flats : {0, 1}) {
                // The process id and the counter give every run a new folder, so files left by one
                // run cannot affect the next.
                const fs::path docs = fs::temp_directory_path() /
                                      ("harmolin-coach-shots-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
                Run run(lang, resources, docs);
                std::string err;
                if (!run.app->start(&err)) {
                    std::fprintf(stderr, "cannot start: %s\n", err.c_str());
                    return 1;
                }
                hm::PreferenceStore& store = *run.app->context().store;
                // Major 6/9, Chord 1 (2, 4, 7, 9): five notes on the D#/Eb bar.
                store.save("pickIndex", hm::Value(3));
                store.save("pickIndex2", hm::Value(2));
                store.save("pickIndex3", hm::Value(1));
                store.save("isHold", hm::Value(1));
                store.save("hasMallet", hm::Value(1));
                store.save("hasBemoll", hm::Value(flats));
                // Set on the live application state, not in the store, so it has to follow start.
                run.app->context().myapp->kbdType = kbdType;
                run.app->scenes().gotoScene("vibe", hm::Transition::None, 0);
                run.stepMs(100);
                run.playBar(11);
                run.stepMs(100);
                const std::string tag = std::string(instrumentTag(kbdType)) + "_" + lang + "_" + (flats ? "flats" : "sharps");
                // A failed save clears ok but the loop goes on to the other pictures. An example
                // name is coach_gold_en_sharps.png.
                ok &= save(*run.app, fs::path(out) / ("coach_" + tag + ".png"));
                // The picker is taken once per language, on the gold instrument with sharps.
                if (kbdType == 2 && !flats) {
                    run.tapCentreOf("coach.types");
                    run.stepMs(500);
                    ok &= save(*run.app, fs::path(out) / (std::string("coach_picker_") + lang + ".png"));
                }
                // The application goes before its documents folder is deleted. The store reference
                // above is dead from here on.
                run.app.reset();
                fs::remove_all(docs, ec);
            }
        }
    }
    // The first visit: the Rotator family, the chord of its first step on C.
    {
        const fs::path docs = fs::temp_directory_path() / ("harmolin-coach-shots-" + std::to_string(::getpid()) + "-first");
        Run run("en", resources, docs);
        std::string err;
        if (!run.app->start(&err)) return 1;
        // Only Hold is stored; the pick indices stay unset, so the scene opens on its own
        // defaults.
        run.app->context().store->save("isHold", hm::Value(1));
        run.app->scenes().gotoScene("vibe", hm::Transition::None, 0);
        run.stepMs(100);
        run.playBar(8);
        ok &= save(*run.app, fs::path(out) / "coach_first_visit_rotator.png");
        run.app.reset();
        fs::remove_all(docs, ec);
    }
    return ok ? 0 : 1;
}
