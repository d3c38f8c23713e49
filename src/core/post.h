#pragma once
// The one road back onto the UI thread: a worker (mail program, HTTP client, MIDI input)
// posts a function, and the frame loop runs it on the UI thread at the start of a frame, or
// as soon as it wakes up to wait for input.
#include <functional>

namespace hm {
class UiPoster {
public:
    virtual ~UiPoster() = default;
    // Safe from any thread. Functions run in the order they were posted.
    virtual void post(std::function<void()> fn) = 0;
};
}  // namespace hm
