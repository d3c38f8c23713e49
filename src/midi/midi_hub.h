#pragma once
// The app's one stream of MIDI input, handed on the UI thread to the screen that plays now:
// the newest listener gets every message, the others none, so a screen under another one
// never plays from the controller. A port that went away is told to every listener, so none
// keeps a note of it held.
#include <functional>
#include <vector>

#include "platform/services/midi.h"

namespace hm {

class MidiInputHub {
public:
    using ListenerId = int;
    ListenerId add(std::function<void(const MidiMessage&)> fn,
                   std::function<void(int port, double timeMs)> gone = {});
    void remove(ListenerId id);
    // From the MIDI service, on the UI thread.
    void deliver(const MidiMessage& m);
    void deliverGone(int port, double timeMs);
    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        ListenerId id;
        std::function<void(const MidiMessage&)> fn;
        std::function<void(int, double)> gone;
    };
    std::vector<Listener> listeners_;
    ListenerId next_ = 1;
};

}  // namespace hm
