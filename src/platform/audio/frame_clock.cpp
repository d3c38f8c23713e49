/*
 * Fits a line through the lower edge of the callback times and publishes it for other threads.
 * Each accepted observation enters the ring, updates the hull of ring numbers, refits line_ and
 * goes out through publish(); readers take a consistent copy with read(). Everything except the
 * atomics belongs to the audio side and has no locking, so observe() and reset() must not run at
 * the same time.
 */
#include "platform/audio/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace hm::audio {

namespace {
constexpr int kOutliersForReset = 4;
constexpr int kMinForSlope = 16;       // observations before the rate is measured
constexpr double kSlopeSmoothing = 0.01;
constexpr double kRateTolerance = 0.2;  // a measured rate further from nominal is not believed
}  // namespace

FrameClock::FrameClock(double nominalFramesPerMs, double jumpMs)
    : nominalMsPerFrame_(1.0 / nominalFramesPerMs), jumpMs_(jumpMs) {
    line_.msPerFrame = nominalMsPerFrame_;
}

// Leaves line_ and the published line alone, so readers keep the last mapping until the next
// observation.
void FrameClock::reset() {
    n_ = 0;
    next_ = 0;
    hullSize_ = 0;
    outliers_ = 0;
    updates_ = 0;
    count_.store(0, std::memory_order_relaxed);
}

void FrameClock::push(const Obs& o) {
    ring_[static_cast<size_t>(next_ % kRing)] = o;
    ++next_;
    if (n_ < kWindow) ++n_;
    count_.store(n_, std::memory_order_relaxed);
}

void FrameClock::observe(int64_t frame, double ms) {
    if (n_ > 0) {
        const double residual = ms - (line_.ms + static_cast<double>(frame - line_.frame) * line_.msPerFrame);
        if (std::fabs(residual) > jumpMs_) {
            // Counts outliers in a row, since a fitting observation clears the count. The first
            // three are dropped; the fourth resets the window and becomes its first observation.
            if (++outliers_ < kOutliersForReset) return;
            const double keepRate = line_.msPerFrame;
            reset();
            // A jump shifts the offset, not the device's speed, so the measured rate serves until
            // kMinForSlope new observations are in.
            line_.msPerFrame = keepRate;
        } else {
            outliers_ = 0;
        }
    }
    push(Obs{frame, ms});
    // Extending never removes points that have left the window; the rebuild does. Until then at
    // most 15 are out of date, within the ring's 32 spare places.
    if (next_ % kRebuild == 0 || hullSize_ == 0)
        rebuildHull();
    else
        extendHull(next_ - 1);
    fit();
    publish(line_);
}

bool FrameClock::below(int64_t a, int64_t b, int64_t c) const {
    const Obs &A = obs(a), &B = obs(b), &C = obs(c);
    const double bx = static_cast<double>(B.frame - A.frame), by = B.ms - A.ms;
    const double cx = static_cast<double>(C.frame - A.frame), cy = C.ms - A.ms;
    // The sign of a cross product: for A (0,0), B (1,2), C (2,2) it is 1*2 - 2*2 = -2, so B lies
    // above A-C and is dropped. Zero drops points on the segment too.
    return bx * cy - by * cx <= 0;
}

void FrameClock::extendHull(int64_t seq) {
    while (hullSize_ >= 2 && below(hull_[static_cast<size_t>(hullSize_ - 2)], hull_[static_cast<size_t>(hullSize_ - 1)], seq))
        --hullSize_;
    hull_[static_cast<size_t>(hullSize_++)] = seq;
}

// The lower convex hull of the window; the observations come in frame order.
void FrameClock::rebuildHull() {
    hullSize_ = 0;
    for (int64_t seq = next_ - n_; seq < next_; ++seq) extendHull(seq);
}

void FrameClock::fit() {
    const Obs& base = obs(hull_[0]);
    // Coordinates are taken relative to the first hull point, which keeps the numbers small and
    // the differences exact enough.
    auto X = [&](int k) { return static_cast<double>(obs(hull_[static_cast<size_t>(k)]).frame - base.frame); };
    auto Y = [&](int k) { return obs(hull_[static_cast<size_t>(k)]).ms - base.ms; };
    const int h = hullSize_;

    double slope = line_.msPerFrame;
    if (n_ >= kMinForSlope && h >= 2) {
        // The edge under the middle of the window.
        const double mid = static_cast<double>(obs(next_ - 1).frame - obs(next_ - n_).frame) / 2 +
                           static_cast<double>(obs(next_ - n_).frame - base.frame);
        int e = 0;
        while (e + 2 < h && X(e + 1) < mid) ++e;
        const double edge = (Y(e + 1) - Y(e)) / (X(e + 1) - X(e));
        // Two observations of the same frame would divide by zero; isfinite() rejects that edge.
        if (std::isfinite(edge) && std::fabs(edge / nominalMsPerFrame_ - 1) < kRateTolerance) {
            ++updates_;
            // The first edge after a reset has weight 1 and replaces the slope, the second counts
            // half, and from the hundredth on the weight stays 0.01.
            const double w = std::max(kSlopeSmoothing, 1.0 / static_cast<double>(updates_));
            slope += w * (edge - slope);
        }
    }
    // The line of that slope that touches the hull from below.
    int best = 0;
    // The point with the smallest intercept carries the line. With slope 0.021, points (0, 0) and
    // (100, 2.0) give 0 and -0.1, so the line goes through the second and passes under the first.
    double lowest = Y(0) - X(0) * slope;
    for (int k = 1; k < h; ++k) {
        const double r = Y(k) - X(k) * slope;
        if (r < lowest) {
            lowest = r;
            best = k;
        }
    }
    const Obs& touch = obs(hull_[static_cast<size_t>(best)]);
    line_ = Line{touch.frame, touch.ms, slope};
}

void FrameClock::publish(const Line& l) {
    const uint32_t s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);  // odd: a write is under way
    // Keeps the field writes from becoming visible ahead of the odd count.
    std::atomic_thread_fence(std::memory_order_release);
    pubFrame_.store(l.frame, std::memory_order_relaxed);
    pubMs_.store(l.ms, std::memory_order_relaxed);
    pubMsPerFrame_.store(l.msPerFrame, std::memory_order_relaxed);
    seq_.store(s + 2, std::memory_order_release);
}

FrameClock::Line FrameClock::read() const {
    for (;;) {
        const uint32_t s1 = seq_.load(std::memory_order_acquire);
        if (s1 & 1u) continue;
        Line l{pubFrame_.load(std::memory_order_relaxed), pubMs_.load(std::memory_order_relaxed),
               pubMsPerFrame_.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        // An unchanged even count means no write overlapped the three loads; otherwise the copy
        // may mix two lines and is read again.
        if (seq_.load(std::memory_order_relaxed) == s1) return l;
    }
}

// Call after valid() is true: before the first publish the rate is 0 and the division gives no
// usable frame. At 48 frames per ms, a line through frame 4800 at 100 ms gives 5280 for 110 ms.
double FrameClock::frameAt(double ms) const {
    const Line l = read();
    return static_cast<double>(l.frame) + (ms - l.ms) / l.msPerFrame;
}

double FrameClock::msAt(double frame) const {
    const Line l = read();
    return l.ms + (frame - static_cast<double>(l.frame)) * l.msPerFrame;
}

double FrameClock::framesPerMs() const { return 1.0 / read().msPerFrame; }

}  // namespace hm::audio
