#include "midi/midi_hub.h"

#include <algorithm>

namespace hm {

MidiInputHub::ListenerId MidiInputHub::add(std::function<void(const MidiMessage&)> fn) {
    listeners_.push_back({next_, std::move(fn)});
    return next_++;
}

void MidiInputHub::remove(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void MidiInputHub::deliver(const MidiMessage& m) {
    if (listeners_.empty()) return;
    // A copy: the listener may remove itself (a note that closes the screen).
    auto fn = listeners_.back().fn;
    if (fn) fn(m);
}

}  // namespace hm
