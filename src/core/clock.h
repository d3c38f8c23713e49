#pragma once
// The millisecond clock: monotonic, a real number. The app runs on SteadyClock; tests, the
// headless scripts and the offline tools run on a VirtualClock that moves only when told.
// Both are safe to read from any thread (the audio callback reads the app's clock).
#include <atomic>
#include <cstdint>

namespace hm {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

// Monotonic milliseconds since construction, or since startNs on the monotonic clock (0: one
// base for every clock of the process, as benchmarks timing several threads want).
class SteadyClock : public Clock {
public:
    SteadyClock();
    explicit SteadyClock(int64_t startNs) : startNs_(startNs) {}
    double nowMs() const override;
    // Nanoseconds of the process-wide monotonic clock, for mapping other clocks onto this one.
    static int64_t monotonicNs();
    int64_t startNs() const { return startNs_; }

private:
    int64_t startNs_;
};

class VirtualClock : public Clock {
public:
    explicit VirtualClock(double startMs = 0) : now_(startMs) {}
    double nowMs() const override { return now_.load(std::memory_order_acquire); }
    void advance(double ms) { now_.store(nowMs() + ms, std::memory_order_release); }
    void set(double ms) { now_.store(ms, std::memory_order_release); }

private:
    std::atomic<double> now_;
};

}  // namespace hm
