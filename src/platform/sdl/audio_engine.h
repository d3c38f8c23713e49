#pragma once
// The audio engine: a real-time mixer behind the AudioOut interface.
//
// Real time: mixes in the device callback (float stereo, 48 kHz, small buffer). With no device
// it runs silently, advancing its voices by the clock so that completions still arrive.
// Offline: no device; renderFrames() mixes on the calling thread with the same code, keeps the
// output and a log of what started when, and can write the output to a WAV file.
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

class AudioEngine : public AudioOut {
public:
    static constexpr int kSampleRate = 48000;
    // How far after its due time a scheduled play sounds. Large enough that a tick handled up
    // to one video frame (16.7 ms) late still lands on its exact frame through a 256-frame
    // device buffer (5.3 ms) with a little margin; a recorder subtracts it from touch times.
    static constexpr double kLookaheadMs = 24.0;

    struct Config {
        bool offline = false;
        int channels = 32;
        int bufferFrames = 256;
        // Real time: the clock that dueMs is read against (must be safe to read from the audio
        // thread). Null: a monotonic clock of the engine's own. Offline: unused, the mapping
        // is frame = round(ms * 48).
        const Clock* clock = nullptr;
        std::string deviceName;     // empty: the system's default output
        int commandCapacity = 1024;
        int scheduleCapacity = 1024;
        bool keepOutput = true;     // offline: keep the rendered audio for output()/writeWav()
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

    int channels() const;
    // The frame a play due at ms would start on (lookahead included), or -1 before the
    // device has reported its first buffer.
    int64_t frameForDueMs(double ms) const;

    // ---- offline ----
    void renderFrames(int64_t n);
    void renderUntilMs(double ms);  // renders up to frame round(ms * 48)
    int64_t framesRendered() const;
    const std::vector<float>& output() const;  // interleaved stereo, from frame outputStart()
    int64_t outputStart() const;
    void clearOutput();  // drops the kept audio; the frame counter goes on
    const std::vector<Start>& starts() const;
    // Writes the kept output as 16-bit stereo WAV at 48 kHz, through a temporary file.
    bool writeWav(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
