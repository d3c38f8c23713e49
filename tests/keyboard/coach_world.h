#pragma once
// The Coach in the headless harness (the real application: offscreen display, virtual clock,
// offline audio engine, the build's resources), with the helpers the Coach's tests share.
// By default the preference store is an in-memory one, so a test can seed and inspect it
// (write order included); realStore keeps the application's SQLite store.
#include <memory>
#include <string>

#include "harness/keyboard_world.h"
#include "keyboard/coach_scene.h"
#include "fakes/memory_store.h"
#include "platform/ui/widgets.h"

namespace hm::test {

struct CoachWorld : KeyboardWorld {
    MemoryStore store;
    AppState& app;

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
        : KeyboardWorld(options(language, pixelsW, pixelsH)), app(h.myapp()) {
        if (!realStore) h.ctx().store = &store;
    }
    // With options of the test's own (build settings, time-outs); the Coach is opened by the test.
    explicit CoachWorld(HarnessOptions o, bool realStore = false)
        : KeyboardWorld((o.firstScene = "", std::move(o))), app(h.myapp()) {
        if (!realStore) h.ctx().store = &store;
    }

    // The store goes before the app: what its scenes store as they close finds none.
    ~CoachWorld() override {
        if (h.ctx().store == &store) h.ctx().store = nullptr;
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
    KeyboardController* keys() override { return coach() ? coach()->keyboard() : nullptr; }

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
};

}  // namespace hm::test
