/*
 * Keeps listeners in the order they were added, so the back of the vector is the one that plays,
 * and removing it hands the input back to the one before it.
 */
#include "midi/midi_hub.h"

#include <algorithm>

namespace hm {

MidiInputHub::ListenerId MidiInputHub::add(std::function<void(const MidiMessage&)> fn,
                                           std::function<void(int, double)> gone) {
    listeners_.push_back({next_, std::move(fn), std::move(gone)});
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

void MidiInputHub::deliverGone(int port, double timeMs) {
    // A callback may add or remove listeners, so the loop walks a copy and looks each id up again
    // before calling.
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) {
        const bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; });
        if (still && l.gone) l.gone(port, timeMs);
    }
}

}  // namespace hm
