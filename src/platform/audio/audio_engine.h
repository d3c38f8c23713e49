#pragma once
// The audio engine: a real-time mixer behind the AudioOut interface.
//
// Real time: mixes in the device callback (float stereo, 48 kHz, small buffer). With no device
// it runs silently, advancing its voices by the clock so that completions still arrive.
// Offline: no device; renderFrames() mixes on the calling thread with the same code, keeps the
// output and a log of what started when, and can write the output to a WAV file.
//
// Samples are decoded and converted to 48 kHz on worker threads, once per file for the life of
// the engine. In real time load() returns at once and a sound played before its sample is
// ready starts when it is; offline, load() waits, so that renders stay exact.
//
// Every method is for the one UI thread. Completion callbacks run from pump() (on that thread)
// once for every voice that ends for any reason: it played out, was stopped, stolen, replaced
// on its channel, or its sample was released.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "core/clock.h"

namespace hm {

namespace audio {
class Device;
}

class AudioEngine : public AudioOut {
public:
    static constexpr int kSampleRate = 48000;
    // Offline and silent: how far after its due time a scheduled play sounds. On a device the
    // lookahead is measured (lookaheadMs()).
    static constexpr double kLookaheadMs = 24.0;
    // Every voice is mixed 3 dB down, so that a five-note chord with drums and the click stays
    // well under the limiter's threshold and only dense playing reaches it.
    static constexpr float kMixGain = 0.70710678f;
    // No output sample goes above this (-1 dBFS).
    static constexpr float kLimiterThreshold = 0.891f;

    struct Config {
        bool offline = false;
        int channels = 256;
        int bufferFrames = 256;
        // Real time: the clock that dueMs is read against (must be safe to read from the audio
        // thread). Null: a monotonic clock of the engine's own. Offline: unused, the mapping
        // is frame = round(ms * 48).
        const Clock* clock = nullptr;
        std::string deviceName;     // empty: the system's default output
        // Real time: the output device (the backend's, or a test's), owned by the caller and
        // outliving the engine; null: none, the engine runs silently.
        audio::Device* device = nullptr;
        // How late after its due time the app may hand over a scheduled play: one frame of the
        // 60 Hz loop, which handles what fell due in the first frame after it.
        double frameLatenessMs = 1000.0 / 60.0;
        int commandCapacity = 1024;
        int scheduleCapacity = 1024;
        bool keepOutput = true;     // offline: keep the rendered audio for output()/writeWav()
        bool logStarts = false;     // real time: keep starts() as offline does
        int loadThreads = 0;        // 0: by the number of cores, at most 4
    };

    struct Start {
        SampleId sample;
        int channel;  // 1-based, the channel it actually took
        int64_t frame;
        bool operator==(const Start&) const = default;
    };

    AudioEngine();  // real time, default configuration
    explicit AudioEngine(const Config& cfg);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    SampleId load(const std::string& path) override;
    void release(SampleId id) override;
    VoiceId play(SampleId id, const PlayOptions& opts = {}) override;
    void setChannelVolume(int channel, float volume) override;  // channel 0: every channel
    void reserveChannels(int n) override;
    void stopAll() override;
    void stopChannel(int channel) override;
    bool isPlaying(VoiceId v) const override;
    void beginBatch() override;
    void endBatch() override;
    void pump() override;
    bool hasDevice() const override;
    int sampleRate() const override { return kSampleRate; }
    // Offline and silent: kLookaheadMs. On a device: the frame lateness allowed and the most
    // the device takes in one pull (measured over its first callbacks and fixed from then on),
    // plus a millisecond. A scheduled play is handed to the device that long after its due
    // time, and heard the device's latency later still.
    double lookaheadMs() const override;
    // On a device: its latency plus half a buffer of waiting for the next callback. Else 0.
    double outputLatencyMs() const override;

    int channels() const;
    // The frame a play due at ms would start on (lookahead included), or -1 before the
    // device has reported its first buffer.
    int64_t frameForDueMs(double ms) const;
    // True once the lookahead no longer changes (offline and silent: always).
    bool lookaheadSettled() const;

    // Loading.
    bool sampleReady(SampleId id) const;  // decoded and converted
    int pendingLoads() const;

    // What the mixer did so far: voices cut to make room, scheduled plays that started after
    // their frame, and output frames turned down by the limiter.
    int64_t steals() const;
    int64_t lateStarts() const;
    int64_t limitedFrames() const;

    // ---- offline ----
    void renderFrames(int64_t n);
    void renderUntilMs(double ms);  // renders up to frame round(ms * 48)
    int64_t framesRendered() const;
    const std::vector<float>& output() const;  // interleaved stereo, from frame outputStart()
    int64_t outputStart() const;
    void clearOutput();  // drops the kept audio; the frame counter goes on
    const std::vector<Start>& starts() const;
    // Writes the kept output as 16-bit stereo WAV at 48 kHz, through a temporary file.
    bool writeWav(const std::string& path, std::string* why = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
