#pragma once
// The system's audio output through SDL: its audio thread calls the render function.
#include "platform/audio/device.h"

namespace hm::audio {

class SdlDevice : public Device {
public:
    SdlDevice() = default;
    ~SdlDevice() override;
    bool open(const DeviceFormat& format, RenderFn render, void* user, std::string& why) override;
    void start() override;
    void close() override;
    int bufferFrames() const override { return frames_; }
    int latencyFrames() const override { return frames_; }

private:
    static void trampoline(void* self, unsigned char* stream, int len);
    RenderFn render_ = nullptr;
    void* user_ = nullptr;
    unsigned device_ = 0;
    bool subsystem_ = false;
    int frames_ = 0;
    bool raised_ = false;  // audio thread only
};

}  // namespace hm::audio
