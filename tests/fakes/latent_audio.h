#pragma once
// The app's audio as it is on an output device that is heard late (a USB or Bluetooth output
// reports tens of milliseconds): every call goes to the engine beneath, and the device's
// latency is the one the test chose. The offline engine of the harness has none.
#include "platform/audio/audio.h"

namespace hm::test {

class LatentAudio : public AudioOut {
public:
    LatentAudio(AudioOut& inner, double latencyMs) : inner_(inner), latencyMs_(latencyMs) {}
    AudioOut& inner() { return inner_; }

    SampleId load(const std::string& path) override { return inner_.load(path); }
    void release(SampleId id) override { inner_.release(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override { return inner_.play(id, o); }
    void setChannelVolume(int channel, float v) override { inner_.setChannelVolume(channel, v); }
    void reserveChannels(int n) override { inner_.reserveChannels(n); }
    void stopAll() override { inner_.stopAll(); }
    void stopChannel(int channel) override { inner_.stopChannel(channel); }
    bool isPlaying(VoiceId v) const override { return inner_.isPlaying(v); }
    void beginBatch() override { inner_.beginBatch(); }
    void endBatch() override { inner_.endBatch(); }
    void pump() override { inner_.pump(); }
    bool hasDevice() const override { return true; }
    int sampleRate() const override { return inner_.sampleRate(); }
    double lookaheadMs() const override { return inner_.lookaheadMs(); }
    double outputLatencyMs() const override { return latencyMs_; }

private:
    AudioOut& inner_;
    double latencyMs_;
};

}  // namespace hm::test
