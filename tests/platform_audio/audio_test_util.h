#pragma once
// Test sample files, written with libsndfile into a temporary folder, and a device pulled by hand.
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/device.h"

namespace hm::testing {

class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path_ = std::filesystem::temp_directory_path() / ("hm_audio_" + tag + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes interleaved float frames as a WAV (float) file.
inline bool writeSound(const std::string& path, const std::vector<float>& data, int channels, int rate,
                       int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_count_t frames = static_cast<sf_count_t>(data.size()) / channels;
    bool ok = sf_writef_float(f, data.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// A device the test pulls by hand: every callback runs on the test's thread, at whatever time
// the test's clock shows.
class ManualDevice : public audio::Device {
public:
    bool open(const audio::DeviceFormat& format, audio::RenderFn render, void* user, std::string&) override {
        render_ = render;
        user_ = user;
        frames_ = format.bufferFrames;
        buf_.assign(static_cast<size_t>(2 * frames_), 0.0f);
        return true;
    }
    void start() override { started_ = true; }
    void close() override { started_ = false; }
    int bufferFrames() const override { return frames_; }
    int latencyFrames() const override { return frames_; }

    void pull(int buffers) {
        for (int i = 0; i < buffers && started_; ++i) render_(user_, buf_.data(), frames_);
    }

private:
    audio::RenderFn render_ = nullptr;
    void* user_ = nullptr;
    int frames_ = 0;
    bool started_ = false;
    std::vector<float> buf_;
};

}  // namespace hm::testing
