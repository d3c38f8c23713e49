#pragma once
// Reading a sound file as mono at a rate, and playing it in as a microphone would deliver it:
// from the moment it is opened, on the app's clock, 10 ms at a time (headless runs, where that
// clock is virtual, hear recordings exactly so).
#include <string>
#include <vector>

#include "platform/services/audio_input.h"

namespace hm {

// Any file libsndfile reads, its channels mixed down, converted to rate. False with the reason.
bool readSoundMono(const std::string& path, int rate, std::vector<float>& out, std::string& why);

class SoundFileInput : public AudioInput {
public:
    explicit SoundFileInput(std::string path) : path_(std::move(path)) {}
    std::vector<std::string> devices() override { return {path_}; }
    // The file is read at open(); `name` is not looked at.
    bool open(const std::string& name, Sink sink, std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::string name() const override { return open_ ? path_ : ""; }
    bool deliversOnCaller() const override { return true; }
    // Delivers the samples due by nowMs; after the recording, silence.
    void pump(double nowMs) override;

private:
    std::string path_;
    std::vector<float> samples_;
    Sink sink_;
    bool open_ = false;
    bool started_ = false;
    double startMs_ = 0;
    size_t delivered_ = 0;
};

}  // namespace hm
