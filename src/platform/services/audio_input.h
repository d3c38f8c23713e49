#pragma once
// Sound coming in: a microphone through the capture device, or, in headless runs, a recording
// played into the same road on the virtual clock. Mono float samples at 48 kHz, in order.
#include <functional>
#include <string>
#include <vector>

namespace hm {

class AudioInput {
public:
    static constexpr int kRate = 48000;
    // n samples, the last of which was heard at endMs on the app's clock.
    using Sink = std::function<void(const float* samples, size_t n, double endMs)>;

    virtual ~AudioInput() = default;
    // The capture devices there are, by name.
    virtual std::vector<std::string> devices() = 0;
    // Starts delivering from the device whose name is or holds `name` ("" the system's
    // default). False, with why, when there is none such or it cannot be opened.
    virtual bool open(const std::string& name, Sink sink, std::string& why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The device open now ("" when none).
    virtual std::string name() const = 0;
    // True when the sink runs on the UI thread, inside pump(); else on the device's own thread.
    virtual bool deliversOnCaller() const { return false; }
    // The UI thread calls it every frame: an input that needs it hands over what is due.
    virtual void pump(double nowMs) {}
};

}  // namespace hm
