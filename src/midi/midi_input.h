#pragma once
// Playing the bars from keys that go down and up (a MIDI controller's notes, the computer
// keyboard's letters): each input is one touch. The first key down begins it on its bar, a
// key down while it lasts slides it onto the new bar, and it ends, on the bar it is on, when
// the last key held is lifted. Lifting a key while another is still down changes nothing.
#include <map>
#include <vector>

#include "core/input.h"
#include "instrument/bar_surface.h"
#include "platform/services/midi.h"

namespace hm {

class KeyTouch {
public:
    // source: the input whose touch this is (BarEvent::source).
    KeyTouch(int source, BarEventSink sink) : source_(source), sink_(std::move(sink)) {}

    // key: any number that names the key (a MIDI note, a key code); bar 1..37.
    void press(int key, int bar, double timeMs, float velocity);
    void release(int key, double timeMs);
    // The touch ends on its bar whatever is held (all notes off, the input went away).
    void releaseAll(double timeMs);

    bool active() const { return bar_ != 0; }
    int bar() const { return bar_; }
    int source() const { return source_; }
    // The keys held now, in the order they went down.
    const std::vector<int>& held() const { return held_; }

private:
    int source_;
    BarEventSink sink_;
    std::vector<int> held_;
    int key_ = -1;  // the key that played the bar the touch is on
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

// The controllers' messages on the keyboard, each input port with its own touch (source
// midiInput(port)): note-on n (53..89) on any channel plays bar n - 52 as KeyTouch says, its
// note-off (or a note-on of velocity 0) lifts it; notes outside the keyboard are ignored. The
// sustain pedal (controller 64) is down while it is down on any port, told when that changes;
// "all notes off" and "all sound off" (controllers 123 and 120) end that port's touch. A port
// that goes away lets go of its notes and its pedal.
class MidiNoteInput {
public:
    MidiNoteInput(BarEventSink sink, std::function<void(bool down, double timeMs)> pedal);
    void message(const MidiMessage& m);
    void portGone(int port, double timeMs);
    // Every port's touch ends (the screen goes); the pedals stay as they are.
    void releaseAll(double timeMs);
    // While off, note-ons are ignored (an overlay that edits what the keys play is open).
    void setNotesOff(bool off) { notesOff_ = off; }

    bool pedalDown() const { return !pedals_.empty(); }
    // Whether any port holds a key.
    bool holding() const;
    // The touch of a port, or null before its first note.
    const KeyTouch* touch(int port) const;

private:
    KeyTouch& touchOf(int port);
    void setPedal(int port, bool down, double timeMs);

    BarEventSink sink_;
    std::function<void(bool, double)> onPedal_;
    std::map<int, KeyTouch> touches_;
    std::map<int, bool> pedals_;  // the ports whose pedal is down
    bool notesOff_ = false;
};

}  // namespace hm
