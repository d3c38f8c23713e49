#pragma once
// The microphone through SDL's capture device: mono float at 48 kHz (SDL converts), small
// blocks, each stamped on the app's clock as it arrives.
#include <atomic>
#include <mutex>

#include "core/clock.h"
#include "platform/services/audio_input.h"

namespace hm {

class SdlCapture : public AudioInput {
public:
    explicit SdlCapture(const Clock& clock) : clock_(clock) {}
    ~SdlCapture() override;
    std::vector<std::string> devices() override;
    bool open(const std::string& name, Sink sink, std::string& why) override;
    void close() override;
    bool isOpen() const override { return device_ != 0; }
    std::string name() const override { return name_; }

private:
    static void trampoline(void* self, unsigned char* stream, int len);
    bool initAudio(std::string& why);

    const Clock& clock_;
    Sink sink_;
    unsigned device_ = 0;
    bool subsystem_ = false;
    std::string name_;
};

// The capture devices SDL finds, for harmolin-cli audio devices; why says so when the audio
// system cannot be reached.
std::vector<std::string> sdlCaptureDevices(std::string* why = nullptr);

}  // namespace hm
