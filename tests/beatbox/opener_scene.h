#pragma once
// A small stand-in for the Sequencer screen, as the Beat Box sees it: it owns a real
// Transport driven by a per-frame listener that outlives the screen's visibility, reads the
// Sequencer's settings each time it is shown, and opens the Beat Box with the Sequencer's
// hand-over (rhythm/beatbox/handover.h).
#include <memory>
#include <string>

#include "state/context.h"
#include "state/myapp.h"
#include "core/clock.h"
#include "core/folders.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "rhythm/patterns.h"
#include "rhythm/beatbox/handover.h"
#include "state/scene_ids.h"
#include "sequencer/sequencer_settings.h"
#include "sequencer/transport.h"

namespace hm::test {

class OpenerScene : public Scene {
public:
    static constexpr const char* kId = "bb.opener";

    std::unique_ptr<Transport> transport;
    std::string bpmText;  // the tempo readout the Beat Box keeps up to date
    int bpmTextUpdates = 0;

    void create(const SceneParams&) override {
        AppState& app = *ctx().myapp;
        transport = std::make_unique<Transport>(app, *ctx().clock, ctx().audio, ctx().store);
        if (ctx().folders) transport->loadClick(*ctx().folders);
        transport->onClockChanged = [this](ClockKind k) { clockChanged(k); };
        const float W = static_cast<float>(display().contentWidth());
        const float H = static_cast<float>(display().contentHeight());
        view().addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 1})->setName("opener.background");
    }
    void show(ScenePhase phase, const SceneParams&) override {
        if (phase != ScenePhase::Will || !ctx().store) return;
        loadSequencerSettings(*ctx().store, *ctx().myapp);
        bpmText = tempoText(*ctx().myapp);
    }
    void destroy() override { clockChanged(ClockKind::None); }

    // The Sequencer's "BeatBox" button.
    bool openBeatBox() {
        ctx().myapp->isBBOn = true;
        beatbox::BeatBoxHandover h;
        h.wasPlaying = transport->isPlay();
        h.bpmText = [this](const std::string& text) {
            bpmText = text;
            ++bpmTextUpdates;
        };
        h.onStartRec = [this] { return transport->onStartRec(); };
        h.onStartPlay = [this](const std::string& source) { return transport->onStartPlay(source); };
        h.isPlaying = [this] { return transport->isPlay(); };
        return scenes().gotoScene(beatbox::kBeatBoxScene, std::move(h), Transition::SlideFromBottom, 400);
    }

private:
    void clockChanged(ClockKind k) {
        FrameLoop* frames = ctx().frames;
        if (!frames) return;
        if (k == ClockKind::None) {
            if (listener_) frames->removeFrameListener(listener_);
            listener_ = 0;
        } else if (!listener_) {
            listener_ = frames->addFrameListener([this](double now) { transport->tick(now); });
        }
    }
    int listener_ = 0;
};

// Registers the stand-in, for a harness's registerScenes.
inline void registerOpener(SceneManager& scenes) {
    scenes.registerScene(OpenerScene::kId, [] { return std::make_unique<OpenerScene>(); });
}

}  // namespace hm::test
