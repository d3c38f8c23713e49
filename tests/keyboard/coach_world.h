#pragma once
// A Coach on the headless display: real scene manager, widgets and offline audio engine, a
// virtual clock stepped by the test, an in-memory store, the build's resources.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/context.h"
#include "app/myapp.h"
#include "keyboard/coach_scene.h"
#include "memory_store.h"
#include "platform/audio_engine.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace hm::test {

// Where "Back" leads.
class MenuStandIn : public Scene {};

struct CoachWorld {
    VirtualClock clock{1000};
    AppState app;
    MemoryStore store;
    std::unique_ptr<AudioOut> audio;
    Folders folders;
    AppContext ctx;
    Display display;
    std::unique_ptr<SceneManager> scenes;

    explicit CoachWorld(std::unique_ptr<AudioOut> out = nullptr, int W = 1200, int H = 800)
        : display(W, H) {
        if (!out) {
            AudioEngine::Config cfg;
            cfg.offline = true;
            out = std::make_unique<AudioEngine>(cfg);
        }
        audio = std::move(out);
        folders.resourceDir = HARMOLIN_RESOURCES;
        folders.documentsDir = std::filesystem::temp_directory_path().string();
        ctx.myapp = &app;
        ctx.store = &store;
        ctx.audio = audio.get();
        ctx.folders = &folders;
        ctx.clock = &clock;
        scenes = std::make_unique<SceneManager>(display, ctx);
        ctx.scenes = scenes.get();
        registerKeyboardScenes(*scenes);
        scenes->registerScene("menu", [] { return std::make_unique<MenuStandIn>(); });
    }
    ~CoachWorld() {
        scenes.reset();  // scenes release their samples before the engine goes
    }

    AudioEngine* engine() const { return dynamic_cast<AudioEngine*>(audio.get()); }

    // One 60 fps frame: transitions and fades, then the audio of that frame.
    void frame() {
        clock.advance(FrameLoop::kFrameMs);
        scenes->update(clock.nowMs());
        display.update(clock.nowMs());
        if (auto* e = engine()) e->renderUntilMs(clock.nowMs());
        audio->pump();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Opens the Coach and lets its cross-fade finish.
    CoachScene& openCoach() {
        scenes->gotoScene("vibe", Transition::CrossFade, 400);
        frames(30);
        return *coach();
    }
    CoachScene* coach() const { return dynamic_cast<CoachScene*>(scenes->find("vibe")); }

    void touch(TouchPhase p, float x, float y, float x0, float y0) {
        TouchEvent e;
        e.phase = p;
        e.x = x;
        e.y = y;
        e.xStart = x0;
        e.yStart = y0;
        e.timeMs = clock.nowMs();
        display.dispatchTouch(e);
    }
    // Centre of a named object on the stage.
    Point centre(const std::string& name) {
        DisplayObject* o = display.find(name);
        if (!o) return {-1, -1};
        Bounds b = o->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // A point well inside bar i (away from the overlapping neighbours).
    Point barPoint(int i) {
        const BarLayout& b = coach()->keyboard()->bar(i);
        float x = static_cast<float>(b.light.x + b.light.w / 2);
        float y = static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60);
        return {x, y};
    }
    void tap(const std::string& name) {
        Point p = centre(name);
        touch(TouchPhase::Began, p.x, p.y, p.x, p.y);
        touch(TouchPhase::Ended, p.x, p.y, p.x, p.y);
    }
    void tapBar(int i) {
        Point p = barPoint(i);
        touch(TouchPhase::Began, p.x, p.y, p.x, p.y);
        touch(TouchPhase::Ended, p.x, p.y, p.x, p.y);
    }
    PickerWheel* wheel() { return dynamic_cast<PickerWheel*>(display.find("picker.wheel")); }
    // Opens a picker column with its button and turns its wheel to row (0 = leave it).
    void openAndTurn(const std::string& button, int row) {
        tap(button);
        frames(30);
        if (row > 0 && wheel()) {
            wheel()->setSelectedIndex(row);
            frames(10);
        }
    }
    std::string textOf(const std::string& name) {
        auto* t = dynamic_cast<Text*>(display.find(name));
        return t ? t->text() : "<no " + name + ">";
    }
    std::string buttonLabel(const std::string& name) {
        auto* b = dynamic_cast<Button*>(display.find(name));
        return b ? b->label() : "<no " + name + ">";
    }
    bool shown(const std::string& name) {
        DisplayObject* o = display.find(name);
        return o && o->effectivelyVisible() && o->effectiveOpacity() > 0;
    }
};

}  // namespace hm::test
