#pragma once
// Maps the millisecond clock onto the device's frame counter. The callback observes, once per
// buffer, the frame at the buffer's start and the clock at that moment; the offset
// (frame - ms * rate) is smoothed so that callback wake-up jitter does not move scheduled
// starts, while slow drift between the two clocks is followed.
#include <cmath>
#include <cstdint>

namespace hm::audio {

class FrameClockEstimator {
public:
    // resetFrames: a deviation this large, seen several buffers in a row, is a real jump
    // (device restart, lost buffers) and is taken at once instead of smoothed.
    FrameClockEstimator(double framesPerMs, double resetFrames, double alpha = 0.02)
        : fpms_(framesPerMs), reset_(resetFrames), alpha_(alpha) {}

    void observe(int64_t frame, double ms) {
        double raw = static_cast<double>(frame) - ms * fpms_;
        if (!valid_) {
            offset_ = raw;
            valid_ = true;
            return;
        }
        if (std::fabs(raw - offset_) > reset_) {
            if (++outliers_ >= kOutliersForReset) {
                offset_ = raw;
                outliers_ = 0;
            }
            return;
        }
        outliers_ = 0;
        offset_ += alpha_ * (raw - offset_);
    }

    bool valid() const { return valid_; }
    double offset() const { return offset_; }
    double frameAt(double ms) const { return ms * fpms_ + offset_; }

private:
    static constexpr int kOutliersForReset = 8;
    double fpms_, reset_, alpha_;
    double offset_ = 0;
    bool valid_ = false;
    int outliers_ = 0;
};

}  // namespace hm::audio
