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
// hull. The hull is built afresh every kRebuild observations and extended by each one between. A lasting jump (the device lost or skipped audio) starts afresh after a few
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
    static constexpr int kRebuild = 16;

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
    // Observations by their number since the last reset; the ring keeps a few more than the
    // window, so that hull points between rebuilds stay readable.
    static constexpr int kRing = kWindow + 2 * kRebuild;
    const Obs& obs(int64_t seq) const { return ring_[static_cast<size_t>(seq % kRing)]; }
    void push(const Obs& o);
    void rebuildHull();
    void extendHull(int64_t seq);
    bool below(int64_t a, int64_t b, int64_t c) const;  // b on or above the segment a-c
    void fit();
    void publish(const Line& l);
    Line read() const;

    double nominalMsPerFrame_;
    double jumpMs_;
    std::array<Obs, kRing> ring_{};
    std::array<int64_t, kRing> hull_{};
    int hullSize_ = 0;
    int64_t next_ = 0;  // number of the next observation
    int n_ = 0;         // observations in the window
    int outliers_ = 0;
    int64_t updates_ = 0;
    Line line_{};  // the audio side's own copy

    std::atomic<uint32_t> seq_{0};
    std::atomic<int64_t> pubFrame_{0};
    std::atomic<double> pubMs_{0}, pubMsPerFrame_{0};
    std::atomic<int> count_{0};
};

}  // namespace hm::audio
