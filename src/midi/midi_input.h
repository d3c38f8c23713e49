#pragma once
// Playing the bars from keys that go down and up (a MIDI controller's notes, the computer
// keyboard's letters) as one touch: the first key down begins it on its bar, a key down while
// it lasts slides it onto the new bar, and lifting the key that played last ends it there.
// Lifting a key that was slid away from changes nothing.
#include <functional>

#include "core/input.h"
#include "platform/services/midi.h"

namespace hm {

// One playing event on the bars, as the keyboard's playing entry takes it.
struct BarPlay {
    int bar = 0;  // 1..37
    TouchPhase phase = TouchPhase::Began;
    double timeMs = 0;   // the event's own time on the app's clock
    float velocity = 1;  // 0..1, scales the level of what this event starts
};
using BarPlaySink = std::function<void(const BarPlay&)>;

class KeyTouch {
public:
    explicit KeyTouch(BarPlaySink sink) : sink_(std::move(sink)) {}

    // key: any number that names the key (a MIDI note, a key code); bar 1..37.
    void press(int key, int bar, double timeMs, float velocity);
    void release(int key, double timeMs);
    // The touch ends on its bar whatever is held (all notes off, the source went away).
    void releaseAll(double timeMs);

    bool active() const { return key_ >= 0; }
    int bar() const { return bar_; }

private:
    BarPlaySink sink_;
    int key_ = -1;
    int bar_ = 0;
};

// MIDI velocity 1..127 as a level 0..1: (v / 127)^2, the square law General MIDI recommends
// (level in dB = 40 log10(v / 127): 127 is full level, 64 about -12 dB, 32 about -24 dB).
float velocityLevel(int velocity);
// The velocity that gives a level (the inverse, 1..127).
int levelVelocity(float level);

// The bars' range on MIDI notes.
inline constexpr int kLowestNote = 53, kHighestNote = 89;
inline constexpr int barOfNote(int note) { return note - 52; }

// A controller's messages on the keyboard: note-on n (53..89) on any channel plays bar
// n - 52 as KeyTouch says, its note-off (or a note-on of velocity 0) lifts it; notes outside
// the keyboard are ignored. The sustain pedal (controller 64) is told as down or up when it
// crosses the middle; "all notes off" and "all sound off" (controllers 123 and 120) end the
// touch.
class MidiNoteInput {
public:
    MidiNoteInput(BarPlaySink sink, std::function<void(bool down, double timeMs)> pedal);
    void message(const MidiMessage& m);
    bool pedalDown() const { return pedal_; }
    const KeyTouch& touch() const { return touch_; }

private:
    KeyTouch touch_;
    std::function<void(bool, double)> onPedal_;
    bool pedal_ = false;
};

}  // namespace hm
