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

void FrameClock::reset() {
    n_ = 0;
    head_ = 0;
    outliers_ = 0;
    updates_ = 0;
    count_.store(0, std::memory_order_relaxed);
}

void FrameClock::push(const Obs& o) {
    ring_[static_cast<size_t>(head_)] = o;
    head_ = (head_ + 1) % kWindow;
    if (n_ < kWindow) ++n_;
    count_.store(n_, std::memory_order_relaxed);
}

void FrameClock::observe(int64_t frame, double ms) {
    if (n_ > 0) {
        const double residual = ms - (line_.ms + static_cast<double>(frame - line_.frame) * line_.msPerFrame);
        if (std::fabs(residual) > jumpMs_) {
            if (++outliers_ < kOutliersForReset) return;
            const double keepRate = line_.msPerFrame;
            reset();
            line_.msPerFrame = keepRate;
        } else {
            outliers_ = 0;
        }
    }
    push(Obs{frame, ms});
    fit();
    publish(line_);
}

void FrameClock::fit() {
    const Obs& base = at(0);
    auto X = [&](int i) { return static_cast<double>(at(i).frame - base.frame); };
    auto Y = [&](int i) { return at(i).ms - base.ms; };

    // Lower convex hull; the observations come in frame order.
    int h = 0;
    for (int i = 0; i < n_; ++i) {
        while (h >= 2) {
            const int a = hull_[static_cast<size_t>(h - 2)], b = hull_[static_cast<size_t>(h - 1)];
            const double cross = (X(b) - X(a)) * (Y(i) - Y(a)) - (Y(b) - Y(a)) * (X(i) - X(a));
            if (cross <= 0) --h;
            else break;
        }
        hull_[static_cast<size_t>(h++)] = i;
    }

    double slope = line_.msPerFrame;
    if (n_ >= kMinForSlope && h >= 2) {
        // The edge under the middle of the window.
        const double mid = X(n_ - 1) / 2;
        int e = 0;
        while (e + 2 < h && X(hull_[static_cast<size_t>(e + 1)]) < mid) ++e;
        const int a = hull_[static_cast<size_t>(e)], b = hull_[static_cast<size_t>(e + 1)];
        const double edge = (Y(b) - Y(a)) / (X(b) - X(a));
        if (std::isfinite(edge) && std::fabs(edge / nominalMsPerFrame_ - 1) < kRateTolerance) {
            ++updates_;
            const double w = std::max(kSlopeSmoothing, 1.0 / static_cast<double>(updates_));
            slope += w * (edge - slope);
        }
    }
    // The line of that slope that touches the hull from below.
    int best = hull_[0];
    double lowest = Y(best) - X(best) * slope;
    for (int k = 1; k < h; ++k) {
        const int i = hull_[static_cast<size_t>(k)];
        const double r = Y(i) - X(i) * slope;
        if (r < lowest) {
            lowest = r;
            best = i;
        }
    }
    line_ = Line{at(best).frame, at(best).ms, slope};
}

void FrameClock::publish(const Line& l) {
    const uint32_t s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);  // odd: a write is under way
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
        if (seq_.load(std::memory_order_relaxed) == s1) return l;
    }
}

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
