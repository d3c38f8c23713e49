#pragma once
// The Beat Box in the headless harness, opened from the Sequencer's stand-in (which owns the
// real transport), with the helpers the Beat Box's tests share.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "beatbox/opener_scene.h"
#include "harness/harness.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/step_grid.h"
#include "platform/ui/controls/stepper.h"
#include "rhythm/beatbox/beatbox_scene.h"

namespace hm::test {

struct BeatBoxWorld {
    Harness h;
    AppState& app;

    static HarnessOptions options(int pixelsW, int pixelsH, const std::string& device, bool window) {
        HarnessOptions o;
        o.firstScene = "";
        o.window = window;
        o.windowWidth = pixelsW;
        o.windowHeight = pixelsH;
        o.device = device;
        o.registerScenes = registerOpener;
        return o;
    }
    // window: a real window (the benchmarks run one under Xvfb) instead of the offscreen one.
    explicit BeatBoxWorld(int pixelsW = 1280, int pixelsH = 800, const std::string& device = "PC", bool window = false)
        : h(options(pixelsW, pixelsH, device, window)), app(h.myapp()) {
        h.scenes().gotoScene(OpenerScene::kId, Transition::None, 0);
        h.step(2);
    }

    OpenerScene& opener() { return *dynamic_cast<OpenerScene*>(h.scenes().find(OpenerScene::kId)); }
    Transport& transport() { return *opener().transport; }
    BeatBoxScene* box() { return dynamic_cast<BeatBoxScene*>(h.scenes().find(BeatBoxScene::kId)); }
    StepGrid& grid() { return *box()->grid(); }
    std::string current() { return h.scenes().currentId(); }

    // The Sequencer's BeatBox button, then the slide.
    void openBeatBox() {
        opener().openBeatBox();
        h.stepMs(450);
    }
    void closeBeatBox() {
        h.tapObject("bb.close");
        h.stepMs(450);
    }

    std::string text(const std::string& name) { return h.textOf(name); }
    std::string playLabel() {
        auto* b = dynamic_cast<Button*>(h.find("bb.play"));
        return b ? b->label() : "";
    }
    Stepper& stepper(const std::string& name) { return *dynamic_cast<Stepper*>(h.find(name)); }
    // A tap on the stepper's "+" (dir > 0) or "-" half.
    void stepStepper(const std::string& name, int dir) {
        Bounds b = h.find(name)->stageBounds();
        const float x = dir > 0 ? b.xMax - b.width() / 4 : b.xMin + b.width() / 4;
        h.tap(x, (b.yMin + b.yMax) / 2);
    }
    Point padCentre(int step, int drum) {
        Bounds b = grid().cell(step, drum)->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tapPad(int step, int drum) {
        Point p = padCentre(step, drum);
        h.tap(p.x, p.y);
    }
    Color padColor(int step, int drum) { return grid().cellColor(step, drum); }
    int beatValue(int step, int drum) {
        return (*app.beat)[static_cast<size_t>(step - 1)][static_cast<size_t>(drum - 1)];
    }
    SampleId drum(int kit, int row) {
        return app.drumSetSounds[static_cast<size_t>(kit - 1)][static_cast<size_t>(row - 1)];
    }
    // How often a sample started since the last clearSounds.
    int startsOf(SampleId id) {
        int n = 0;
        for (const auto& s : h.sounded())
            if (s.sample == id) ++n;
        return n;
    }
    std::vector<int64_t> framesOf(SampleId id) {
        std::vector<int64_t> out;
        for (const auto& s : h.sounded())
            if (s.sample == id) out.push_back(s.frame);
        return out;
    }
    // Runs until the transport has processed step k (0 = the first after starting).
    void runPastStep(int k) {
        h.stepUntil([&] { return transport().mTick() > 4 * static_cast<int64_t>(k); }, 4000);
    }
    // The audio frame at which step k (0 = the first step after starting at startMs) sounds.
    int64_t stepFrame(double startMs, int k) {
        const double due = startMs + app.tempoMS * (1 + 4.0 * k);
        return std::llround((due + AudioEngine::kLookaheadMs) * AudioEngine::kSampleRate / 1000.0);
    }
};

inline bool sameColor(Color a, Color b) {
    auto eq = [](float x, float y) { return std::fabs(x - y) < 1e-4f; };
    return eq(a.r, b.r) && eq(a.g, b.g) && eq(a.b, b.b) && eq(a.a, b.a);
}

}  // namespace hm::test
