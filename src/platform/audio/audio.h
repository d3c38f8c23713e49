#pragma once
// The audio interface model code and scenes use. The real engine mixes in the device callback;
// the offline engine renders into a buffer for tests and file export.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hm {

using SampleId = int;  // 0 = no sample
using VoiceId = int64_t;  // 0 = nothing was played

struct PlayOptions {
    int channel = 0;        // 0 = any free, non-reserved channel; 1..N = that channel
    double dueMs = -1;      // < 0: as soon as possible; else start at this clock time + lookahead
    float gain = 1.0f;
    std::function<void()> onComplete;  // called on the UI thread (from pump()) when it ended
};

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Loads and decodes a file (WAV, MP3, FLAC, OGG), converted to the engine's rate.
    // Returns 0 when the file is missing or cannot be decoded.
    virtual SampleId load(const std::string& path) = 0;
    virtual void release(SampleId id) = 0;
    virtual VoiceId play(SampleId id, const PlayOptions& opts = {}) = 0;
    virtual void setChannelVolume(int channel, float volume) = 0;  // 0..1
    // Channels 1..n are kept for named plays only.
    virtual void reserveChannels(int n) = 0;
    virtual void stopAll() = 0;
    virtual void stopChannel(int channel) = 0;
    virtual bool isPlaying(VoiceId v) const = 0;
    // Commands given between beginBatch() and endBatch() reach the mixer together, so the notes
    // of one chord start in the same audio frame even if the device callback runs in between.
    // Batches nest; use AudioBatch.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // Runs completion callbacks; the frame loop calls it once per frame.
    virtual void pump() = 0;
    // False when there is no device and the engine runs silently.
    virtual bool hasDevice() const = 0;
    virtual int sampleRate() const = 0;
    // A play due at t goes out to the device at t + lookaheadMs() and is heard the device's
    // latency after that: one fixed delay for every scheduled sound, which a recorder takes off
    // (with the latency) the times of what the player played against them.
    virtual double lookaheadMs() const { return 0; }
    // How long after play() a sound played as soon as possible is heard, on average.
    virtual double outputLatencyMs() const { return 0; }
};

class AudioBatch {
public:
    explicit AudioBatch(AudioOut& out) : out_(out) { out_.beginBatch(); }
    ~AudioBatch() { out_.endBatch(); }
    AudioBatch(const AudioBatch&) = delete;
    AudioBatch& operator=(const AudioBatch&) = delete;

private:
    AudioOut& out_;
};

}  // namespace hm
