#pragma once
// The per-frame tick pacer of the Sequencer's clock. A frame processes at most one tick, and
// only when that tick's due time has passed; a late clock never skips a tick, it catches up
// one tick per frame. The due time a tick was processed for is what its sounds are scheduled
// at, so the audio engine starts them on their exact frame whatever the frame's lateness.
namespace hm {

class TickPacer {
public:
    // The first tick falls due one tick length after now.
    void start(double nowMs, double tickMs) {
        running_ = true;
        nextDue_ = nowMs + tickMs;
    }
    void stop() {
        running_ = false;
        nextDue_ = 0;
    }
    bool running() const { return running_; }
    // True when the next tick is due at this frame (its due time is earlier than now).
    bool isDue(double nowMs) const { return running_ && nextDue_ < nowMs; }
    // The following tick is overdue already: the screen shows the lag warning.
    bool isLagging(double nowMs, double tickMs) const { return nextDue_ + tickMs < nowMs; }
    double nextDue() const { return nextDue_; }
    // The tick has been processed; the next one is due a tick length later, at the tick length
    // in force now (a tempo change takes effect from the next tick on).
    void advance(double tickMs) { nextDue_ += tickMs; }

private:
    bool running_ = false;
    double nextDue_ = 0;
};

}  // namespace hm
