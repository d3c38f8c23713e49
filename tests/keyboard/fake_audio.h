#pragma once
// A recording stand-in for the audio engine: which files were loaded and released, and which
// samples were started during which touch event.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace hm::test {

class RecordingAudio : public AudioOut {
public:
    struct PlayCall {
        SampleId id;
        int event;  // the test's event number when play() was called
        float gain;
    };
    std::map<SampleId, std::string> loaded;  // live samples
    std::vector<std::string> loadedPaths;
    std::vector<SampleId> released;
    std::vector<PlayCall> plays;
    int event = 0;
    bool failLoads = false;
    int stopAllCalls = 0;

    SampleId load(const std::string& path) override {
        loadedPaths.push_back(path);
        if (failLoads) return 0;
        SampleId id = next_++;
        loaded[id] = path;
        return id;
    }
    void release(SampleId id) override {
        released.push_back(id);
        loaded.erase(id);
    }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        plays.push_back({id, event, o.gain});
        return static_cast<VoiceId>(plays.size());
    }
    void setChannelVolume(int, float) override {}
    void reserveChannels(int) override {}
    void stopAll() override { ++stopAllCalls; }
    void stopChannel(int) override {}
    bool isPlaying(VoiceId) const override { return false; }
    void pump() override {}
    bool hasDevice() const override { return false; }
    int sampleRate() const override { return 48000; }

    // File name (e.g. "12.wav") of the sample each play of the given event started.
    std::vector<std::string> filesOfEvent(int e) const {
        std::vector<std::string> out;
        for (const auto& p : plays)
            if (p.event == e) out.push_back(baseName(p.id));
        return out;
    }
    std::string baseName(SampleId id) const {
        auto it = loaded.find(id);
        if (it == loaded.end()) return "?";
        auto slash = it->second.find_last_of('/');
        return it->second.substr(slash + 1);
    }

private:
    SampleId next_ = 1;
};

}  // namespace hm::test
