/*
 * Runs the UI thread's frames: runFrame takes the steps in a fixed order, and run repeats it at an
 * even pace. Work from other threads enters through a queue guarded by postMutex_; the listener
 * and timer lists have no lock and belong to the UI thread. While a frame runs, new listeners and
 * timers go to side lists that are merged at its end, and removals only set a flag, so the main
 * vectors never reallocate or shift while they are walked.
 */
#include "platform/ui/frame_loop.h"

#include <algorithm>

#include "platform/audio/audio.h"

namespace hm {

void FrameLoop::post(std::function<void()> fn) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        posted_.push_back(std::move(fn));
        wake = wakeUp_;
    }
    // Called on a copy and outside the lock, so the callback may itself post or replace the
    // wake-up without deadlocking on the mutex.
    if (wake) wake();
}

void FrameLoop::setWakeUp(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postMutex_);
    wakeUp_ = std::move(fn);
}

size_t FrameLoop::drainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Taking the whole queue lets the work run unlocked; anything it posts waits for the next
        // drain.
        work.swap(posted_);
    }
    for (auto& fn : work)
        if (fn) fn();
    return work.size();
}

FrameLoop::ListenerId FrameLoop::addFrameListener(std::function<void(double)> fn) {
    int id = nextId_++;
    (inFrame_ ? addedListeners_ : listeners_).push_back({id, std::move(fn)});
    return id;
}

void FrameLoop::removeFrameListener(ListenerId id) {
    for (auto* list : {&listeners_, &addedListeners_})
        for (auto& l : *list)
            if (l.id == id) l.removed = true;
    // Inside a frame the flag is enough: runFrame skips the entry and sweeps it out later.
    if (!inFrame_)
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return l.removed; }),
                         listeners_.end());
}

size_t FrameLoop::frameListenerCount() const {
    size_t n = 0;
    for (auto* list : {&listeners_, &addedListeners_})
        for (auto& l : *list)
            if (!l.removed) ++n;
    return n;
}

FrameLoop::TimerId FrameLoop::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
    int id = nextId_++;
    Timer t{id, nowMs() + std::max(0.0, delayMs), std::max(0.0, delayMs), std::max(0, iterations), std::move(fn)};
    (inFrame_ ? addedTimers_ : timers_).push_back(std::move(t));
    return id;
}

void FrameLoop::cancelTimer(TimerId id) {
    for (auto* list : {&timers_, &addedTimers_})
        for (auto& t : *list)
            if (t.id == id) t.cancelled = true;
}

void FrameLoop::runFrame() {
    inFrame_ = true;
    drainPosted();
    if (events_) events_();
    double now = nowMs();

    // Timers: each due timer fires once per frame at most; its next due time keeps its period.
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].cancelled || timers_[i].dueMs > now) continue;
        auto fn = timers_[i].fn;  // the timer list may grow while it runs
        // The last run is flagged before the call; remaining == 0 matches neither count test, so
        // it repeats forever.
        if (timers_[i].remaining == 1) {
            timers_[i].cancelled = true;
        } else {
            if (timers_[i].remaining > 1) --timers_[i].remaining;
            // Stepping from the due time, not from now, keeps the rhythm. With period 100, due
            // 1000 and now 1250, 1100 has also passed, so the next is 1350 and the missed runs are
            // dropped.
            timers_[i].dueMs += std::max(timers_[i].periodMs, 1.0);
            if (timers_[i].dueMs <= now) timers_[i].dueMs = now + std::max(timers_[i].periodMs, 1.0);
        }
        if (fn) fn();
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t.cancelled; }), timers_.end());

    if (animate_) animate_(now);

    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].removed) continue;
        auto& fn = listeners_[i].fn;
        fn(now);
    }
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return l.removed; }),
                     listeners_.end());

    if (audio_) audio_->pump();
    if (draw_) draw_();

    inFrame_ = false;
    for (auto& l : addedListeners_)
        if (!l.removed) listeners_.push_back(std::move(l));
    addedListeners_.clear();
    for (auto& t : addedTimers_)
        if (!t.cancelled) timers_.push_back(std::move(t));
    addedTimers_.clear();
    ++frames_;
}

void FrameLoop::run(int64_t maxFrames, const std::function<void(double)>& waitUntil) {
    double next = nowMs();
    while (!quit_ && (maxFrames < 0 || static_cast<int64_t>(frames_) < maxFrames)) {
        runFrame();
        // Deadlines advance by a fixed step, so small delays are made up by frames that do not
        // wait.
        next += kFrameMs;
        double now = nowMs();
        if (next > now) {
            if (waitUntil) waitUntil(next);
        } else if (now - next > 4 * kFrameMs) {
            next = now;  // far behind (a stall): do not race to catch up
        }
    }
}

}  // namespace hm
