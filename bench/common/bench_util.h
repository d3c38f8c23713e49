#pragma once
// Small helpers the benchmark programs share: a steady clock on the app's Clock interface,
// order statistics, a device that watches or slows the engine's callbacks, and flags.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/device.h"
#include "core/clock.h"

namespace hm::bench {

// Milliseconds on the monotonic clock, the same base for every thread and object.
inline double steadyMs() { return static_cast<double>(SteadyClock::monotonicNs()) / 1e6; }

// Median, spread (min, max) and the 90th and 99th percentiles.
struct Summary {
    double median = 0, min = 0, max = 0, p90 = 0, p99 = 0;
    size_t n = 0;
};
inline Summary summarise(std::vector<double> v) {
    Summary s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))]; };
    s.median = at(0.5);
    s.min = v.front();
    s.max = v.back();
    s.p90 = at(0.9);
    s.p99 = at(0.99);
    return s;
}
inline void print(const char* what, const Summary& s, const char* unit) {
    std::printf("%-34s median %8.3f %s   min %8.3f   p90 %8.3f   p99 %8.3f   max %8.3f   (n=%zu)\n", what, s.median, unit,
                s.min, s.p90, s.p99, s.max, s.n);
}

// "--name value" from the command line, or the default.
inline double flag(int argc, char** argv, const char* name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atof(argv[i + 1]);
    return fallback;
}
// The first argument that is neither a flag nor a flag's value, or the default.
inline std::string positional(int argc, char** argv, const std::string& fallback) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            ++i;
            continue;
        }
        return argv[i];
    }
    return fallback;
}
inline bool has(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// Hands every call to another AudioOut; a benchmark overrides what it watches or slows.
class ForwardingAudio : public AudioOut {
public:
    explicit ForwardingAudio(AudioOut& to) : to_(to) {}
    SampleId load(const std::string& p) override { return to_.load(p); }
    void release(SampleId id) override { to_.release(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override { return to_.play(id, o); }
    void setChannelVolume(int ch, float v) override { to_.setChannelVolume(ch, v); }
    void reserveChannels(int n) override { to_.reserveChannels(n); }
    void stopAll() override { to_.stopAll(); }
    void stopChannel(int ch) override { to_.stopChannel(ch); }
    bool isPlaying(VoiceId v) const override { return to_.isPlaying(v); }
    void beginBatch() override { to_.beginBatch(); }
    void endBatch() override { to_.endBatch(); }
    void pump() override { to_.pump(); }
    bool hasDevice() const override { return to_.hasDevice(); }
    int sampleRate() const override { return to_.sampleRate(); }
    double lookaheadMs() const override { return to_.lookaheadMs(); }
    double outputLatencyMs() const override { return to_.outputLatencyMs(); }

private:
    AudioOut& to_;
};

// Busy-waits (the CPU stays taken, as work would take it).
inline void burnUs(double us) {
    const double until = steadyMs() + us / 1000.0;
    while (steadyMs() < until) {
    }
}

// Wraps a real device: after the engine has rendered a buffer, and before the device takes
// it, `after` sees the buffer with the time the callback returns it.
class WatchedDevice : public audio::Device {
public:
    using After = void (*)(void* user, const float* out, int frames, double handedMs);
    WatchedDevice(audio::Device& inner, After after, void* user) : inner_(inner), after_(after), user_(user) {}
    bool open(const audio::DeviceFormat& format, audio::RenderFn render, void* user, std::string& why) override {
        render_ = render;
        renderUser_ = user;
        return inner_.open(format, &WatchedDevice::trampoline, this, why);
    }
    void start() override { inner_.start(); }
    void close() override { inner_.close(); }
    int bufferFrames() const override { return inner_.bufferFrames(); }
    int latencyFrames() const override { return inner_.latencyFrames(); }

private:
    static void trampoline(void* self, float* out, int frames) {
        auto* d = static_cast<WatchedDevice*>(self);
        d->render_(d->renderUser_, out, frames);
        if (d->after_) d->after_(d->user_, out, frames, steadyMs());
    }
    audio::Device& inner_;
    After after_;
    void* user_;
    audio::RenderFn render_ = nullptr;
    void* renderUser_ = nullptr;
};

// Watches what a WatchedDevice hands over (its `after`, on the device's thread): once armed,
// the moment the first buffer holding a sound goes out; and how many silent buffers in a row
// went out last.
struct SoundWatch {
    std::atomic<bool> armed{false};
    std::atomic<double> handedMs{0};
    std::atomic<int64_t> silentBuffers{0};

    static void after(void* user, const float* out, int frames, double handedMs) {
        auto* w = static_cast<SoundWatch*>(user);
        bool sound = false;
        for (int i = 0; i < 2 * frames && !sound; ++i) sound = out[i] != 0.0f;
        if (!sound) {
            w->silentBuffers.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        w->silentBuffers.store(0, std::memory_order_relaxed);
        if (w->armed.load(std::memory_order_acquire)) {
            w->handedMs.store(handedMs, std::memory_order_relaxed);
            w->armed.store(false, std::memory_order_release);
        }
    }
    // Waits (up to timeoutMs) until `buffers` silent buffers in a row went out.
    bool waitForSilence(int buffers, double timeoutMs) const {
        const double until = steadyMs() + timeoutMs;
        while (silentBuffers.load(std::memory_order_relaxed) < buffers) {
            if (steadyMs() > until) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // Waits (up to timeoutMs) for the armed sound; false when it never came.
    bool waitForSound(double timeoutMs) {
        const double until = steadyMs() + timeoutMs;
        while (armed.load(std::memory_order_acquire) && steadyMs() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return !armed.exchange(false);
    }
};

// Runs fn on the app's UI thread, between its frames, and waits for it (from another thread).
template <class App, class F>
void onUiThread(App& app, F fn) {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    app.frames().post([&] {
        fn();
        std::lock_guard lock(mu);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return done; });
}

}  // namespace hm::bench
