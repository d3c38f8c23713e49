#pragma once
// Maps the millisecond clock onto the device's frame counter.
//
// The device asks for audio when it has room: a callback can run late (the thread woke up
// late) but never early, and a device that takes several buffers at once asks for all of them
// at the same moment. So only the first callback of each pull is observed (the engine tells
// which), and the mapping is the lower edge of those observations: a line with the device's
// own rate under all of them, touching the earliest. A delay-locked loop that averaged the
// callback times instead would sit as far after the device as the mean lateness.
//
// The line is the lower convex hull's edge under the middle of the last kWindow observations,
// its slope smoothed over time (a device's rate is steady), shifted down until it touches the
// hull. A lasting jump (the device lost or skipped audio) starts afresh after a few
// observations; a single outlier is ignored.
//
// observe() is for the audio thread and never allocates, locks or waits; the mapping is
// published through a sequence lock that readers on any thread retry while a write is under way.
#include <array>
#include <atomic>
#include <cstdint>

namespace hm::audio {

class FrameClock {
public:
    static constexpr int kWindow = 1024;

    // nominalFramesPerMs: the rate until one is measured; jumpMs: a residual this large is a jump.
    FrameClock(double nominalFramesPerMs, double jumpMs);

    // Audio side: a callback asked for `frame` first, at clock time `ms`, after the device waited.
    void observe(int64_t frame, double ms);
    void reset();

    // Any side.
    bool valid() const { return seq_.load(std::memory_order_acquire) != 0; }
    double frameAt(double ms) const;  // the frame the device asks for at ms, on time
    double msAt(double frame) const;
    double framesPerMs() const;
    int observations() const { return count_.load(std::memory_order_relaxed); }

private:
    struct Obs {
        int64_t frame;
        double ms;
    };
    struct Line {
        int64_t frame;
        double ms;
        double msPerFrame;
    };
    const Obs& at(int i) const { return ring_[static_cast<size_t>((head_ - n_ + i + kWindow) % kWindow)]; }
    void push(const Obs& o);
    void fit();
    void publish(const Line& l);
    Line read() const;

    double nominalMsPerFrame_;
    double jumpMs_;
    std::array<Obs, kWindow> ring_{};
    std::array<int, kWindow> hull_{};
    int head_ = 0, n_ = 0;
    int outliers_ = 0;
    int64_t updates_ = 0;
    Line line_{};  // the audio side's own copy

    std::atomic<uint32_t> seq_{0};
    std::atomic<int64_t> pubFrame_{0};
    std::atomic<double> pubMs_{0}, pubMsPerFrame_{0};
    std::atomic<int> count_{0};
};

}  // namespace hm::audio
