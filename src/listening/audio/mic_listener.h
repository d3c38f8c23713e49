#pragma once
// The microphone's road to strikes in the app: an audio input (the capture device, or a
// recording in headless runs) into a BarListener, its strikes handed to the UI thread. A
// device delivers on its own thread; the listening then runs on a worker of its own and posts
// each strike as soon as it is decided. An input that delivers on the UI thread (a recording
// on the virtual clock) is listened to there, at once, so scripts hear it the same every run.
// It reads the stream of what sounded: what the app itself plays reaches the microphone too,
// and is not taken for the player's.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/post.h"
#include "instrument/sounded.h"
#include "listening/audio/bar_listener.h"
#include "listening/heard_strikes.h"
#include "platform/audio/audio.h"
#include "platform/services/audio_input.h"

namespace hm {

class MicListener : public HeardStrikes, public SoundListener {
public:
    // input: the microphone (outliving this), its device by name ("" the system's default);
    // ui: where strikes heard on the worker are handed over; clock and audio: when what the
    // app sounds is heard (audio may be null: at once).
    MicListener(UiPoster* ui, AudioInput& input, std::string device, const Clock& clock, const AudioOut* audio);
    ~MicListener() override;
    MicListener(const MicListener&) = delete;
    MicListener& operator=(const MicListener&) = delete;

    bool start(int instrument, std::string& why) override;
    void stop() override;
    bool active() const override { return open_; }
    // The device open now.
    std::string device() const { return input_.name(); }
    float levelDb() const override { return level_.load(std::memory_order_relaxed); }
    // The stream of what sounded: the app's own bar notes, heard when they sound.
    void noteStarted(const BarNote& note) override;

private:
    void received(const float* samples, size_t n, double endMs);
    void listen(const float* samples, size_t n, double endMs);
    void work();
    void deliver(std::vector<Strike> strikes);

    void engineSounded(int midi, double soundMs, float level);

    UiPoster* ui_;
    const Clock& clock_;
    const AudioOut* audio_;
    AudioInput& input_;
    std::string device_;
    bool open_ = false;
    bool onCaller_ = false;
    std::atomic<float> level_{-120.0f};

    // Owned by whichever thread listens (the worker, or the UI thread for an input on it).
    std::unique_ptr<BarListener> listener_;
    int64_t frames_ = 0;
    double startMs_ = 0;

    struct Block {
        std::vector<float> samples;
        double endMs;
    };
    struct Played {
        int midi;
        double ms;
        float level;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Block> blocks_;
    std::vector<Played> played_;
    bool quit_ = false;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace hm
