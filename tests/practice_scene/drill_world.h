#pragma once
// The chord drill in the headless harness (the real application, its SQLite stores in the
// test's documents folder), with what its tests share: the choice seeded in the settings,
// touches on the drill's keyboard at a time of the test's choosing, and the record read back.
#include <optional>
#include <string>
#include <vector>

#include "fakes/latent_audio.h"
#include "harness/keyboard_world.h"
#include "keyboard/play_sources.h"
#include "platform/services/midi.h"
#include "platform/ui/controls/button.h"
#include "practice/practice_store.h"
#include "practice/scene/drill_scene.h"
#include "practice/scene/progress_scene.h"
#include "sequencer/transport.h"
#include "state/context.h"
#include "state/myapp.h"

namespace hm::test {

struct DrillOptions {
    std::string language = "en";
    int pixelsW = 1200, pixelsH = 800;
    std::string documentsDir;  // empty: a fresh one
    // The output device's own latency; 0: the harness's engine alone.
    double deviceLatencyMs = 0;
};

// First, so that it outlives the application and its scenes.
struct DrillDevice {
    std::optional<LatentAudio> device;
};

struct DrillWorld : DrillDevice, KeyboardWorld {
    using Options = DrillOptions;
    static HarnessOptions options(const Options& o) {
        HarnessOptions ho;
        ho.firstScene = "";
        ho.language = o.language;
        ho.windowWidth = o.pixelsW;
        ho.windowHeight = o.pixelsH;
        ho.documentsDir = o.documentsDir;
        return ho;
    }
    explicit DrillWorld(Options o = Options()) : KeyboardWorld(options(o)) {
        if (o.deviceLatencyMs > 0) {
            device.emplace(o.deviceLatencyMs);
            device->forwardTo(*h.ctx().audio);
            h.ctx().audio = &*device;
        }
    }

    AppState& app() { return h.myapp(); }
    PreferenceStore& store() { return *h.ctx().store; }
    void frames(int n = 1) { h.step(n); }
    void ms(double t) { h.stepMs(t); }

    // Opens the drill and lets its cross-fade finish.
    DrillScene* open() {
        h.scenes().gotoScene("drill", Transition::CrossFade, 400);
        h.stepMs(500);
        return drill();
    }
    DrillScene* drill() { return dynamic_cast<DrillScene*>(h.scenes().find("drill")); }
    ProgressScene* progress() { return dynamic_cast<ProgressScene*>(h.scenes().find("drill_progress")); }
    KeyboardController* keys() override { return &drill()->keyboard(); }
    practice::Drill& model() { return drill()->session()->drill(); }
    int current() { return drill()->session() ? model().current() : -1; }

    // The centre of bar i as the screen draws it (the drill's keyboard is drawn smaller).
    Point barCentre(int i) { return centre("bar." + std::to_string(i)); }
    // A touch on bar i with its own time: down at timeMs (handled now), up a frame later.
    void touchBarAt(int bar, double timeMs) {
        const Point p = barCentre(bar);
        TouchEvent e;
        e.phase = TouchPhase::Began;
        e.x = e.xStart = p.x;
        e.y = e.yStart = p.y;
        e.timeMs = timeMs;
        h.app().injectTouch(e);
        frames(1);
        e.phase = TouchPhase::Ended;
        e.timeMs = h.nowMs();
        h.app().injectTouch(e);
    }
    // A controller's notes as they reach the screen, each with its arrival time.
    void controllerNotes(const std::vector<int>& notes, double timeMs, int port = 1) {
        for (int n : notes) {
            MidiMessage m = MidiMessage::noteOn(0, n, 100);
            m.timeMs = timeMs;
            m.port = port;
            drill()->sources().midi(m);
        }
    }
    // Steps frames until the app's clock reaches t.
    void stepTo(double t) {
        while (h.nowMs() < t) frames(1);
    }
    // Steps until card i is shown.
    bool toCard(int i, int maxFrames = 2000) {
        return h.stepUntil([&] { return current() >= i; }, maxFrames);
    }
    // The heard moment of a due time on the drill's clock.
    double heard(double dueMs) { return dueMs + drill()->latencyMs(); }
    std::vector<practice::CardResult> record() { return h.ctx().practice->since(0); }
};

}  // namespace hm::test
