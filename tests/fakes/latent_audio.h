#pragma once
// The app's audio as it is on an output device that is heard late (a USB or Bluetooth output
// reports tens of milliseconds): every call goes to the engine beneath, and the device's
// latency is the one the test chose. The offline engine of the harness has none. It must
// outlive whatever holds it (the scenes keep the pointer until they go).
#include "platform/audio/audio.h"

namespace hm::test {

class LatentAudio : public AudioOut {
public:
    explicit LatentAudio(double latencyMs) : latencyMs_(latencyMs) {}
    // The engine beneath, before the first call.
    void forwardTo(AudioOut& inner) { to_ = &inner; }

    SampleId load(const std::string& path) override { return to_->load(path); }
    void release(SampleId id) override { to_->release(id); }
    VoiceId play(SampleId id, const PlayOptions& o) override { return to_->play(id, o); }
    void setChannelVolume(int channel, float v) override { to_->setChannelVolume(channel, v); }
    void reserveChannels(int n) override { to_->reserveChannels(n); }
    void stopAll() override { to_->stopAll(); }
    void stopChannel(int channel) override { to_->stopChannel(channel); }
    bool isPlaying(VoiceId v) const override { return to_->isPlaying(v); }
    void beginBatch() override { to_->beginBatch(); }
    void endBatch() override { to_->endBatch(); }
    void pump() override { to_->pump(); }
    bool hasDevice() const override { return true; }
    int sampleRate() const override { return to_->sampleRate(); }
    double lookaheadMs() const override { return to_->lookaheadMs(); }
    double outputLatencyMs() const override { return latencyMs_; }

private:
    AudioOut* to_ = nullptr;
    double latencyMs_;
};

}  // namespace hm::test
