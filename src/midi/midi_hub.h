#pragma once
// The app's one stream of MIDI input, handed on the UI thread to the screen that plays now:
// the newest listener gets every message, the others none, so a screen under another one
// never plays from the controller.
#include <functional>
#include <vector>

#include "platform/services/midi.h"

namespace hm {

class MidiInputHub {
public:
    using ListenerId = int;
    ListenerId add(std::function<void(const MidiMessage&)> fn);
    void remove(ListenerId id);
    // From the MIDI service, on the UI thread.
    void deliver(const MidiMessage& m);
    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        ListenerId id;
        std::function<void(const MidiMessage&)> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId next_ = 1;
};

}  // namespace hm
