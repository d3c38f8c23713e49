#pragma once
// The Sequencer in the headless harness (the real application: offscreen display, virtual
// clock, offline audio engine, the build's resources), with the helpers its tests share.
// The preference store is an in-memory one, so a test can seed it and read what was written
// and in which order; realStore keeps the application's SQLite store.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "fakes/memory_store.h"
#include "harness/keyboard_world.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/stepper.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/widgets.h"
#include "rhythm/beatbox/handover.h"
#include "sequencer/scene/glyph_button.h"
#include "sequencer/scene/sequencer_scene.h"
#include "sequencer/smf.h"

namespace hm::test {

// A stand-in for a screen the Sequencer opens (the Rotator overlay, the Beat Box): it counts its
// showings and keeps what it was handed.
template <class H>
struct StandInWith : SceneWith<H> {
    static inline H last;
    static inline int shows = 0;
    void show(ScenePhase phase, const SceneParams&) override {
        if (phase != ScenePhase::Will) return;
        last = this->handover();
        ++shows;
    }
};
struct NoHandover {};
using StandIn = StandInWith<NoHandover>;
using BeatBoxStandIn = StandInWith<beatbox::BeatBoxHandover>;

struct SequencerOptions {
    bool realStore = false;
    std::string language = "en";
    int pixelsW = 1200, pixelsH = 800;
    std::string device = "PC";
    std::function<void(SceneManager&)> registerScenes;
    // MIDI out through the app's own setup, to this service's port "Synth".
    MidiService* midiOut = nullptr;
};

struct SequencerWorld : KeyboardWorld {
    using Options = SequencerOptions;

    MemoryStore store;
    AppState& app;

    static HarnessOptions options(const Options& o) {
        HarnessOptions ho;
        ho.firstScene = "";  // the test opens the Sequencer itself
        ho.language = o.language;
        ho.windowWidth = o.pixelsW;
        ho.windowHeight = o.pixelsH;
        ho.device = o.device;
        ho.registerScenes = o.registerScenes;
        if (o.midiOut) {
            ho.midi = true;
            ho.midiOut = "Synth";
            ho.midiService = o.midiOut;
        }
        return ho;
    }
    explicit SequencerWorld(Options o = Options()) : KeyboardWorld(options(o)), app(h.myapp()) {
        if (!o.realStore) h.ctx().store = &store;
        StandIn::shows = 0;
        BeatBoxStandIn::last = {};
        BeatBoxStandIn::shows = 0;
    }
    // The store goes before the app: what its scenes store as they close finds none.
    ~SequencerWorld() {
        if (h.ctx().store == &store) h.ctx().store = nullptr;
    }

    float width() const { return static_cast<float>(display.contentWidth()); }
    float height() const { return static_cast<float>(display.contentHeight()); }
    void frames(int n = 1) { h.step(n); }
    void ms(double t) { h.stepMs(t); }

    // Opens the Sequencer for an instrument and lets its cross-fade finish.
    SequencerScene& open(int kbdType = 2) {
        app.kbdType = kbdType;
        h.scenes().gotoScene("vibe_midi", Transition::CrossFade, 400);
        h.stepMs(500);
        return *seq();
    }
    SequencerScene* seq() { return dynamic_cast<SequencerScene*>(h.scenes().find("vibe_midi")); }
    Transport& transport() { return seq()->transport(); }
    TransportState state() { return transport().state(); }

    KeyboardController* keys() override { return seq() ? seq()->keyboard() : nullptr; }

    // Opens the family picker and turns its wheel to family f; false when it did not open.
    bool openFamily(int f) {
        tap("button1");
        frames(30);
        auto* w = dynamic_cast<PickerWheel*>(display.find("picker.wheel"));
        if (!w) return false;
        w->setSelectedIndex(f);
        frames(5);
        return true;
    }
    // ... and closes it on that family (its type and disposition go to 1).
    void chooseFamily(int f) {
        openFamily(f);
        tap("button1");
        frames(30);
    }

    Color colorOf(const std::string& name) { return h.colorOf(name).value_or(Color{-1, -1, -1, -1}); }
    std::string glyphOf(const std::string& name) {
        auto* b = dynamic_cast<GlyphButton*>(display.find(name));
        return b ? b->glyph() : "<no " + name + ">";
    }
    std::string overlay() { return h.scenes().overlayId(); }

    // Files in the documents folder.
    std::string doc(const std::string& name) const { return h.documentsDir() + "/" + name; }
    void writeDoc(const std::string& name, const std::string& bytes) const {
        std::ofstream(doc(name), std::ios::binary) << bytes;
    }
    bool hasDoc(const std::string& name) const { return std::filesystem::exists(doc(name)); }

    // A recording: arms, touches bar `bar` at once, holds it for `holdMs`, then stops with REC.
    void record(int bar, double holdMs = 300) {
        tap("RECbtn");
        frames(3);
        press(bar);
        ms(holdMs);
        release(bar);
        frames(2);
        tap("RECbtn");
        frames(2);
    }
    // The notes of the score: (tick, pitch).
    std::vector<std::pair<int64_t, int>> notes() {
        std::vector<std::pair<int64_t, int>> out;
        if (!transport().score()) return out;
        for (const ScoreEvent& e : transport().score()->events)
            if (e.kind == EventKind::Note) out.push_back({e.tick, e.pitch});
        return out;
    }
};

}  // namespace hm::test
