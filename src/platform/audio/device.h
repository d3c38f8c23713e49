#pragma once
// What the engine needs of an output device: stereo float frames at the engine's rate, pulled
// from the device's own thread, one buffer per call of the render function. The real one is
// SDL's (sdl_device.h); tests and benchmarks bring their own behind the same interface.
#include <string>

namespace hm::audio {

// Fills `frames` interleaved stereo frames. Runs on the device's thread.
using RenderFn = void (*)(void* user, float* out, int frames);

struct DeviceFormat {
    int rate = 48000;
    int bufferFrames = 256;
    std::string name;  // empty: the system's default output
};

class Device {
public:
    virtual ~Device() = default;
    // Opens the device, not pulling yet. False, with a reason, when there is none.
    virtual bool open(const DeviceFormat& format, RenderFn render, void* user, std::string& why) = 0;
    // Starts pulling: from now on the render function runs on the device's thread.
    virtual void start() = 0;
    // Stops pulling; once it returns the render function is not running and never runs again.
    virtual void close() = 0;
    virtual int bufferFrames() const = 0;
    // Frames between a buffer being asked for, when the device wakes up on time, and its first
    // frame being heard.
    virtual int latencyFrames() const = 0;
};

}  // namespace hm::audio
