// Recording lands where the player played: a touch is stored at the tick whose sound the player
// was hearing at the touch's own time (its event time less the engine's lookahead and the
// device's latency), not at the tick of the frame that handles it. The output is one that is
// heard late, as a USB or Bluetooth device is: 45 ms, more than a tick.
#include <gtest/gtest.h>

#include "fakes/latent_audio.h"
#include "sequencer_world.h"

namespace hm {
namespace {

using test::SequencerWorld;
constexpr int kC = 8, kE = 12;

constexpr double kDeviceLatencyMs = 45;

// First, so that it outlives the application and its scenes.
struct LateDevice {
    test::LatentAudio device{kDeviceLatencyMs};
};

struct LatencyWorld : LateDevice, SequencerWorld {
    double latency = 0;  // from a sound's due time to the moment it is heard

    LatencyWorld() {
        device.forwardTo(*h.ctx().audio);
        h.ctx().audio = &device;
        store.values["quantizeIdx"] = Value(1);  // Off
        store.values["pickIndexSeq"] = Value(1);  // single notes
        open();
        tap("RECbtn");
        frames(2);
        latency = h.audio().lookaheadMs() + kDeviceLatencyMs;
    }
    // The clock's due time of master tick n, and when its sound is heard.
    double dueOf(int64_t n) { return transport().nextDue() + static_cast<double>(n - transport().mTick()) * app.tempoMS; }
    double heardOf(int64_t n) { return dueOf(n) + latency; }
    // A touch on a bar with its own time, handled now.
    void touchAt(TouchPhase phase, int bar, double timeMs) {
        Point p = barPoint(bar);
        TouchEvent e;
        e.phase = phase;
        e.x = e.xStart = p.x;
        e.y = e.yStart = p.y;
        e.timeMs = timeMs;
        h.app().injectTouch(e);
    }
    void stepPast(double ms) {
        while (h.nowMs() < ms) frames(1);
    }
};

TEST(SequencerRecording, ATouchMadeAsTheClickIsHeardIsStoredOnTheBeatsTick) {
    LatencyWorld w;
    ASSERT_GT(kDeviceLatencyMs, w.app.tempoMS) << "the device alone is heard more than a tick late";

    // The finger comes down as the second bar's downbeat (master tick 64) is heard; the frame
    // that handles it comes two frames later.
    const double first = w.heardOf(64);
    w.stepPast(first + 2 * Harness::kFrameMs);
    w.touchAt(TouchPhase::Began, kC, first);
    ASSERT_EQ(w.state(), TransportState::Recording);
    EXPECT_EQ(w.transport().metroMTick(), w.transport().mTick() - 64) << "tick 0 of the take is that downbeat";
    w.touchAt(TouchPhase::Ended, kC, w.h.nowMs());

    // The next touch falls as beat 2 of that bar is heard (recording tick 16) and is handled
    // eight frames late, more than four ticks on.
    const double second = w.heardOf(64 + 16);
    w.stepPast(second + 8 * Harness::kFrameMs);
    const int64_t handledAt = w.transport().metroMTick();
    w.touchAt(TouchPhase::Began, kE, second);
    EXPECT_GE(handledAt, 16 + 4);
    // Held for exactly one beat as heard.
    const double lift = w.heardOf(64 + 32);
    w.stepPast(lift + 3 * Harness::kFrameMs);
    w.touchAt(TouchPhase::Ended, kE, lift);
    w.tap("RECbtn");
    w.frames(1);

    ASSERT_TRUE(w.transport().score().has_value());
    std::vector<ScoreEvent> notes;
    for (const ScoreEvent& e : w.transport().score()->events)
        if (e.kind == EventKind::Note) notes.push_back(e);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[0].tick, 0);
    EXPECT_EQ(notes[1].pitch, 64);
    EXPECT_EQ(notes[1].tick, 16) << "on the beat's tick, not the frame's";
    EXPECT_EQ(notes[1].duration, 16);
}

TEST(SequencerRecording, ATouchBetweenTwoTicksGoesToTheNearerOne) {
    struct Case {
        double fraction;  // of a tick after tick 16 is heard
        int64_t stored;
    } cases[] = {{0.3, 16}, {0.7, 17}, {-0.3, 16}, {-0.7, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        LatencyWorld w;
        const double first = w.heardOf(32);
        w.stepPast(first);
        w.touchAt(TouchPhase::Began, kC, first);
        w.touchAt(TouchPhase::Ended, kC, first + 50);
        const double at = w.heardOf(32 + 16) + c.fraction * w.app.tempoMS;
        w.stepPast(at + 3 * Harness::kFrameMs);
        w.touchAt(TouchPhase::Began, kE, at);
        w.touchAt(TouchPhase::Ended, kE, at + 200);
        w.tap("RECbtn");
        const auto n = w.notes();
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[1].first, c.stored);
    }
}

}  // namespace
}  // namespace hm
