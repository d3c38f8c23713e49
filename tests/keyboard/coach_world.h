#pragma once
// The Coach in the headless harness (the real application: offscreen display, virtual clock,
// offline audio engine, the build's resources), with the helpers the Coach's tests share.
// By default the preference store is an in-memory one, so a test can seed and inspect it
// (write order included); realStore keeps the application's SQLite store.
#include <memory>
#include <string>

#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "fakes/memory_store.h"
#include "platform/ui/widgets.h"

namespace hm::test {

struct CoachWorld {
    Harness h;
    MemoryStore store;
    AppState& app;
    Display& display;

    static HarnessOptions options(const std::string& language, int pixelsW, int pixelsH) {
        HarnessOptions o;
        o.firstScene = "";  // the test opens the Coach itself
        o.language = language;
        o.windowWidth = pixelsW;
        o.windowHeight = pixelsH;
        return o;
    }
    explicit CoachWorld(bool realStore = false, const std::string& language = "en", int pixelsW = 1200,
                        int pixelsH = 800)
        : h(options(language, pixelsW, pixelsH)), app(h.myapp()), display(h.display()) {
        if (!realStore) h.ctx().store = &store;
    }
    // With options of the test's own (build settings, time-outs); the Coach is opened by the test.
    explicit CoachWorld(HarnessOptions o, bool realStore = false)
        : h((o.firstScene = "", std::move(o))), app(h.myapp()), display(h.display()) {
        if (!realStore) h.ctx().store = &store;
    }

    float width() const { return static_cast<float>(display.contentWidth()); }
    AudioEngine* engine() { return &h.audio(); }
    void frame() { h.step(1); }
    void frames(int n) { h.step(n); }
    // Opens the Coach and lets its cross-fade finish.
    CoachScene& openCoach() {
        h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
        h.stepMs(500);
        return *coach();
    }
    CoachScene* coach() { return dynamic_cast<CoachScene*>(h.scenes().find("vibe")); }

    void touch(TouchPhase p, float x, float y) { h.touch(x, y, p); }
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
    // Press and release in the same frame (no frame stepped between them).
    void tap(const std::string& name) {
        Point p = centre(name);
        touch(TouchPhase::Began, p.x, p.y);
        touch(TouchPhase::Ended, p.x, p.y);
    }
    void press(int bar) {
        Point p = barPoint(bar);
        touch(TouchPhase::Began, p.x, p.y);
    }
    void release(int bar) {
        Point p = barPoint(bar);
        touch(TouchPhase::Ended, p.x, p.y);
    }
    void tapBar(int bar) {
        press(bar);
        release(bar);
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
    bool shown(const std::string& name) { return h.isVisible(name) && h.opacityOf(name) > 0; }
};

}  // namespace hm::test
