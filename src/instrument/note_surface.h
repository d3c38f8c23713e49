#pragma once
// The keyboard's two ends for other parts of the app. In: one event of any way of playing (a
// touch, a MIDI note, a computer key) as a bar, a phase, the event's own time and a velocity.
// Out: the notes that sounded, told to a listener (the Sequencer's recorder, a MIDI echo).
#include <array>
#include <optional>

#include "core/input.h"

namespace hm {

// One playing event. bar 0 is "off the keyboard": ended or cancelled there is the screen-wide
// release; began or moved there does nothing.
struct PlayInput {
    int bar = 0;  // 1..37, 0 = off the keyboard
    TouchPhase phase = TouchPhase::Began;
    double timeMs = 0;   // the event's own time on the app's clock
    float velocity = 1;  // 0..1, scales the level of the notes this event starts
    // A finger's height (content units), where the Coach puts mallet 1 of a single note; other
    // inputs leave it empty and mallet 1 goes to the middle of the bar.
    std::optional<double> touchY;
};

// The bars that sounded with the touched bar on one touch, in a fixed order: a voicing's
// interval notes by their position in the interval list, or the Rotator's parallel voice,
// voice 1 and voice 2; none for a single note. 0 = an empty slot (the note fell off the
// keyboard, or the voice was silent).
using ChordNoteSlots = std::array<int, 4>;

// Told what the keyboard sounds, one note at a time. Every noteBegan is closed by exactly one
// noteEnded or releasedOff; a noteMoved hands the note over to another bar.
class NoteListener {
public:
    virtual ~NoteListener() = default;
    // A note began on bar at timeMs, with its chord notes.
    virtual void noteBegan(int bar, double timeMs, const ChordNoteSlots& slots) = 0;
    // The touch slid from bar `from` onto bar `to`, which sounded with its own chord notes.
    virtual void noteMoved(int from, int to, double timeMs, const ChordNoteSlots& slots) = 0;
    // The note on bar ended there (lifted, a note-off, cancelled).
    virtual void noteEnded(int bar, double timeMs) = 0;
    // The note ended without ending on a bar: lifted off the keyboard, or dropped by the
    // keyboard (the Sequencer's picker closing clears its current bar).
    virtual void releasedOff(double timeMs) = 0;
};

}  // namespace hm
