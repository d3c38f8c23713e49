/*
 * Passes each sound event to the registered listeners, in the order they were added. The event
 * methods share one loop, which allows the list to change while it runs.
 */
#include "instrument/sounded.h"

#include <algorithm>

namespace hm {

void SoundStream::add(SoundListener* listener) {
    // The stream is a SoundListener too, so adding it to itself would make an event recurse
    // without end.
    if (listener && listener != this && !has(listener)) listeners_.push_back(listener);
}

void SoundStream::remove(SoundListener* listener) { std::erase(listeners_, listener); }

bool SoundStream::has(const SoundListener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

template <class F>
void SoundStream::each(F&& tell) {
    // Walks a copy because a callback may change listeners_; has() then skips a listener removed
    // earlier in the round.
    const std::vector<SoundListener*> snapshot = listeners_;
    for (SoundListener* l : snapshot)
        if (has(l)) tell(*l);
}

void SoundStream::noteStarted(const BarNote& note) {
    each([&](SoundListener& l) { l.noteStarted(note); });
}

void SoundStream::barStopped(const BarNote& note, int bar, double timeMs) {
    each([&](SoundListener& l) { l.barStopped(note, bar, timeMs); });
}

void SoundStream::noteEnded(const BarNote& note, double timeMs, NoteEnd how) {
    each([&](SoundListener& l) { l.noteEnded(note, timeMs, how); });
}

void SoundStream::drumStruck(const DrumHit& hit) {
    each([&](SoundListener& l) { l.drumStruck(hit); });
}

void SoundStream::soundsStopped(double timeMs) {
    each([&](SoundListener& l) { l.soundsStopped(timeMs); });
}

}  // namespace hm
