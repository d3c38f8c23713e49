#pragma once
// Test doubles behind the audio and step-lamp interfaces: they record what was asked of them.
#include <map>
#include <string>
#include <vector>

#include "app/myapp.h"
#include "platform/audio/audio.h"

namespace hm::testing {

struct PlayCall {
    SampleId id;
    int channel;
    double dueMs;
};

class RecordingAudio : public AudioOut {
public:
    std::vector<PlayCall> plays;
    std::map<std::string, SampleId> loaded;
    std::map<int, float> volume;
    int reserved = 0;
    SampleId load(const std::string& path) override {
        if (missing.count(path)) return 0;
        SampleId id = static_cast<SampleId>(loaded.size()) + 100;
        loaded[path] = id;
        return id;
    }
    void release(SampleId) override {}
    VoiceId play(SampleId id, const PlayOptions& o) override {
        plays.push_back({id, o.channel, o.dueMs});
        return static_cast<VoiceId>(plays.size());
    }
    void setChannelVolume(int channel, float v) override { volume[channel] = v; }
    void reserveChannels(int n) override { reserved = n; }
    void stopAll() override {}
    void stopChannel(int) override {}
    bool isPlaying(VoiceId) const override { return false; }
    void pump() override {}
    bool hasDevice() const override { return false; }
    int sampleRate() const override { return 48000; }
    std::map<std::string, int> missing;
};

class FakeLamp : public StepLamp {
public:
    Color color{0, 0, 0, 0};
    bool visible = false;
    void setColor(Color c) override { color = c; }
    void setVisible(bool v) override { visible = v; }
};

inline bool isRed(const Color& c) { return c.r == 1 && c.g == 0 && c.b == 0; }

}  // namespace hm::testing
