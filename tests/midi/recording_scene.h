#pragma once
// A bare scene with the Sequencer's keyboard panel, its transport ticking every frame and the
// recorder on the panel's note surface, as the Sequencer screen wires them; Space is its PLAY.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "state/context.h"
#include "keyboard/keyboard_panel.h"
#include "keyboard/play_sources.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "sequencer/recorder_notes.h"
#include "sequencer/transport.h"

namespace hm::test {

// The Sequencer's keyboard with the recorder on its note surface, as the Sequencer wires it.
class RecordingScene : public Scene {
public:
    static std::function<void(SceneManager&)> registration() {
        return [](SceneManager& s) { s.registerScene(kId, [] { return std::make_unique<RecordingScene>(); }); };
    }
    static constexpr const char* kId = "test.recording";
    std::unique_ptr<KeyboardPanel> panel;
    std::unique_ptr<PlaySources> sources;
    std::unique_ptr<Transport> transport;
    std::unique_ptr<RecorderNotes> notes;
    int frameListener = 0;

    void create(const SceneParams&) override {
        const float W = static_cast<float>(display().contentWidth());
        const float H = static_cast<float>(display().contentHeight());
        AppState& app = *ctx().myapp;
        panel = std::make_unique<KeyboardPanel>(*this, sequencerPanelOptions(app, W, H));
        transport = std::make_unique<Transport>(app, *ctx().clock, nullptr, nullptr);
        notes = std::make_unique<RecorderNotes>(transport->recorder());
        panel->setNoteListener(notes.get());
        PlaySourceHooks hooks;
        hooks.play = [this] { transport->onStartPlay(kSourcePlay); };
        sources = std::make_unique<PlaySources>(*panel, display(), ctx(), std::move(hooks));
        frameListener = ctx().frames->addFrameListener([this](double now) { transport->tick(now); });
    }
    void show(ScenePhase phase, const SceneParams&) override {
        if (phase == ScenePhase::Will) sources->start();
    }
    void hide(ScenePhase phase) override {
        if (phase == ScenePhase::Will) sources->stop();
    }
    void destroy() override {
        ctx().frames->removeFrameListener(frameListener);
        sources.reset();
        panel->setNoteListener(nullptr);
        panel->dispose();
    }
};

// Checks the two notes of a take: the first (pitch 60) at tick 0, the second (pitch 64) at
// `expected`, which lies at least 4 ticks before `handledAt`, the tick the frame that handled
// it would have stamped.
inline void expectStampedTake(const Transport& t, int64_t expected, int64_t handledAt) {
    ASSERT_TRUE(t.score().has_value());
    std::vector<std::pair<int, int64_t>> stored;
    for (const ScoreEvent& e : t.score()->events)
        if (e.kind == EventKind::Note) stored.push_back({e.pitch, e.tick});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (std::pair<int, int64_t>{60, 0}));
    EXPECT_EQ(stored[1].first, 64);
    EXPECT_EQ(stored[1].second, expected) << "the tick of its time stamp, less the output latency";
    EXPECT_LE(stored[1].second, handledAt - 4) << "not the tick of the frame that handled it";
}

}  // namespace hm::test
