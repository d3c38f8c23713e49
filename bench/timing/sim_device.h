#pragma once
// An output device simulated in real time behind the engine's device interface: its own thread
// and its own crystal. It plays frame f at t0 + f / rate (on the steady clock) and, to keep its
// queue full, asks for `pull` buffers at once whenever one buffer is left: frame f is asked for
// at t0 + (f - buffer) / rate, and the thread wakes up a little late each time (jitter). What
// it is handed is kept, so a run can be listened to afterwards, frame by frame.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "common/bench_util.h"
#include "platform/audio/device.h"

namespace hm::bench {

class SimDevice : public audio::Device {
public:
    struct Params {
        int pull = 1;                  // buffers taken per wake-up
        double ppm = 50;               // the crystal's error against the steady clock
        double jitterMeanMs = 0.1;     // exponential lateness of each wake-up...
        double jitterMaxMs = 1.0;      // ...capped here
        double seconds = 70;           // how much output is kept
        unsigned seed = 1;
    };
    explicit SimDevice(const Params& p) : p_(p), rate_(48.0 * (1 + p.ppm * 1e-6)) {}
    ~SimDevice() override { close(); }

    bool open(const audio::DeviceFormat& format, audio::RenderFn render, void* user, std::string&) override {
        render_ = render;
        user_ = user;
        frames_ = format.bufferFrames;
        kept_.assign(static_cast<size_t>(p_.seconds * 48000 * 2), 0.0f);
        scratch_.assign(static_cast<size_t>(2 * frames_), 0.0f);
        return true;
    }
    void start() override {
        t0_ = steadyMs() + 20;
        stop_ = false;
        thread_ = std::thread([this] { run(); });
    }
    void close() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int bufferFrames() const override { return frames_; }
    int latencyFrames() const override { return frames_; }

    // When frame f is heard, on the steady clock.
    double heardMs(double f) const { return t0_ + f / rate_; }
    double framesPerMs() const { return rate_; }
    // The output so far (stop the device first): interleaved stereo from frame 0.
    const std::vector<float>& kept() const { return kept_; }
    int64_t framesKept() const { return std::min<int64_t>(pos_, static_cast<int64_t>(kept_.size() / 2)); }

private:
    void run() {
        sched_param sp{};
        sp.sched_priority = 40;  // as a device's own thread would run
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
        std::mt19937 rng(p_.seed);
        std::exponential_distribution<double> late(1.0 / std::max(p_.jitterMeanMs, 1e-6));
        const int64_t pullFrames = int64_t{p_.pull} * frames_;
        for (int64_t next = 0; !stop_; next += pullFrames) {
            const double wake = t0_ + static_cast<double>(next - frames_) / rate_ + std::min(late(rng), p_.jitterMaxMs);
            sleepUntil(wake);
            for (int i = 0; i < p_.pull; ++i) {
                const size_t at = static_cast<size_t>(2 * pos_);
                float* out = at + scratch_.size() <= kept_.size() ? kept_.data() + at : scratch_.data();
                render_(user_, out, frames_);
                pos_ += frames_;
            }
        }
    }
    // Sleeps most of the way, then spins: a device's interrupt comes on time.
    static void sleepUntil(double ms) {
        const double early = ms - 0.3;
        double now = steadyMs();
        if (early > now) {
            const double wait = early - now;
            timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(std::fmod(wait, 1000.0) * 1e6)};
            nanosleep(&ts, nullptr);
        }
        while (steadyMs() < ms) {
        }
    }

    Params p_;
    double rate_;
    audio::RenderFn render_ = nullptr;
    void* user_ = nullptr;
    int frames_ = 256;
    double t0_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<float> kept_, scratch_;
    int64_t pos_ = 0;
};

}  // namespace hm::bench
