#pragma once
// A stand-in for the audio engine that records what was asked of it: which files were loaded
// and released, and which samples were started, on which channel, when and during which of the
// test's events.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace hm::test {

class RecordingAudio : public AudioOut {
public:
    struct PlayCall {
        SampleId id;
        int channel;
        double dueMs;
        float gain;
        int event;  // the test's event number when play() was called
    };
    std::vector<std::string> loadedPaths;  // every load asked for, in order
    std::map<SampleId, std::string> live;   // loaded and not yet released
    std::vector<SampleId> released;
    std::vector<PlayCall> plays;
    std::map<int, float> volume;
    int reserved = 0;
    int stopAllCalls = 0;
    int event = 0;
    bool failLoads = false;
    std::set<std::string> missing;  // paths that do not load

    SampleId load(const std::string& path) override {
        loadedPaths.push_back(path);
        if (failLoads || missing.count(path)) return 0;
        SampleId id = next_++;
        live[id] = path;
        ids_[path] = id;
        return id;
    }
    void release(SampleId id) override {
        released.push_back(id);
        live.erase(id);
    }
    VoiceId play(SampleId id, const PlayOptions& o) override {
        plays.push_back({id, o.channel, o.dueMs, o.gain, event});
        return static_cast<VoiceId>(plays.size());
    }
    void setChannelVolume(int channel, float v) override { volume[channel] = v; }
    void reserveChannels(int n) override { reserved = n; }
    void stopAll() override { ++stopAllCalls; }
    void stopChannel(int) override {}
    bool isPlaying(VoiceId) const override { return false; }
    void pump() override {}
    bool hasDevice() const override { return false; }
    int sampleRate() const override { return 48000; }

    bool wasLoaded(const std::string& path) const { return ids_.count(path) != 0; }
    SampleId idOf(const std::string& path) const {
        auto it = ids_.find(path);
        return it == ids_.end() ? 0 : it->second;
    }
    // File name (e.g. "12.wav") of a loaded sample.
    std::string baseName(SampleId id) const {
        auto it = live.find(id);
        if (it == live.end()) return "?";
        auto slash = it->second.find_last_of('/');
        return it->second.substr(slash + 1);
    }
    // File names of the samples each play of the given event started.
    std::vector<std::string> filesOfEvent(int e) const {
        std::vector<std::string> out;
        for (const auto& p : plays)
            if (p.event == e) out.push_back(baseName(p.id));
        return out;
    }

private:
    SampleId next_ = 1;
    std::map<std::string, SampleId> ids_;
};

}  // namespace hm::test
