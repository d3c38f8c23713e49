#pragma once
// The frame loop (60 frames per second), its timers and per-frame listeners, and the clocks.
// One frame, in order: events, timers, transitions and fades, per-frame listeners, the audio
// pump, drawing. The application fills in the event, animation and drawing steps; a test
// steps frames itself on a virtual clock.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"

namespace hm {

class AudioOut;

// The real clock: monotonic milliseconds since construction.
class SteadyClock : public Clock {
public:
    SteadyClock();
    double nowMs() const override;

private:
    int64_t startNs_;
};

// The test clock: moves only when told.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double startMs = 0) : now_(startMs) {}
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

private:
    double now_;
};

class FrameLoop {
public:
    static constexpr double kFps = 60.0;
    static constexpr double kFrameMs = 1000.0 / kFps;

    explicit FrameLoop(Clock& clock) : clock_(&clock) {}

    Clock& clock() const { return *clock_; }
    double nowMs() const { return clock_->nowMs(); }

    // Per-frame listeners get the frame's clock time. Adding or removing inside a listener is
    // safe: a listener added during a frame first runs on the next one.
    using ListenerId = int;
    ListenerId addFrameListener(std::function<void(double nowMs)> fn);
    void removeFrameListener(ListenerId id);
    size_t frameListenerCount() const;

    // Runs fn once `delayMs` after now (checked once per frame), `iterations` times in all
    // (0 = forever) with that period. Returns an id for cancelTimer.
    using TimerId = int;
    TimerId performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
    void cancelTimer(TimerId id);

    // The application's steps of a frame (any may be empty).
    void setEventStep(std::function<void()> fn) { events_ = std::move(fn); }
    void setAnimationStep(std::function<void(double nowMs)> fn) { animate_ = std::move(fn); }
    void setDrawStep(std::function<void()> fn) { draw_ = std::move(fn); }
    void setAudio(AudioOut* audio) { audio_ = audio; }

    // Runs one frame now.
    void runFrame();
    uint64_t frameCount() const { return frames_; }

    // Runs frames, paced to 60 per second on the clock, until quit() or `maxFrames` frames
    // (< 0 = no limit). `sleepMs` waits (the application passes SDL_Delay's equivalent).
    void run(int64_t maxFrames, const std::function<void(double ms)>& sleepMs);
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

private:
    struct Listener {
        ListenerId id;
        std::function<void(double)> fn;
        bool removed = false;
    };
    struct Timer {
        TimerId id;
        double dueMs, periodMs;
        int remaining;  // 0 = forever
        std::function<void()> fn;
        bool cancelled = false;
    };
    Clock* clock_;
    AudioOut* audio_ = nullptr;
    std::function<void()> events_, draw_;
    std::function<void(double)> animate_;
    std::vector<Listener> listeners_, addedListeners_;
    std::vector<Timer> timers_, addedTimers_;
    int nextId_ = 1;
    uint64_t frames_ = 0;
    bool quit_ = false, inFrame_ = false;
};

}  // namespace hm
