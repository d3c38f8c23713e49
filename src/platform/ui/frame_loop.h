#pragma once
// The frame loop (60 frames per second), its timers and per-frame listeners, and the post
// onto the UI thread. One frame, in order: posted work, events, timers, transitions and
// fades, per-frame listeners, the audio pump, drawing. Between frames the application waits
// for input and handles each event as it arrives. The application fills in the steps; a test
// steps frames itself on a virtual clock.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/clock.h"
#include "core/post.h"

namespace hm {

class AudioOut;

class FrameLoop : public UiPoster {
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

    // UiPoster: safe from any thread; the work runs on the UI thread at the start of the next
    // frame, or sooner when the application drains it while waiting for input.
    void post(std::function<void()> fn) override;
    // Runs the posted work now (UI thread only). Returns how many ran.
    size_t drainPosted();
    // Called (from the posting thread) after each post, so a loop asleep waiting for input
    // wakes up to run it.
    void setWakeUp(std::function<void()> fn);

    // Runs one frame now.
    void runFrame();
    uint64_t frameCount() const { return frames_; }

    // Runs frames, paced to 60 per second on the clock, until quit() or `maxFrames` frames
    // (< 0 = no limit). Between frames `waitUntil(deadlineMs)` waits for input, handling each
    // event as it comes, and returns at the deadline (the application passes its event wait).
    void run(int64_t maxFrames, const std::function<void(double deadlineMs)>& waitUntil);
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
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> wakeUp_;
};

}  // namespace hm
