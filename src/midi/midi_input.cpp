/*
 * Turns key and MIDI events into a single touch on the bars. MidiNoteInput sorts the messages and
 * passes notes to KeyTouch, which remembers just the key that played last and reports Began, Moved
 * and Ended to the sink; pedal changes go to their own callback. The two level functions convert
 * between velocity and gain.
 */
#include "midi/midi_input.h"

#include <algorithm>
#include <cmath>

namespace hm {

void KeyTouch::press(int key, int bar, double timeMs, float velocity) {
    if (key < 0 || bar < 1) return;
    if (key_ == key || (active() && bar == bar_)) {
        // The same key, or another key on the bar held (the computer keys after an octave
        // change), struck without a lift in between: a new stroke, not a slide onto itself.
        releaseAll(timeMs);
    }
    // After the release above no touch is active, so a repeated stroke arrives as Ended, then
    // Began.
    const TouchPhase phase = active() ? TouchPhase::Moved : TouchPhase::Began;
    key_ = key;
    bar_ = bar;
    if (sink_) sink_({bar, phase, timeMs, velocity});
}

void KeyTouch::release(int key, double timeMs) {
    if (key != key_ || !active()) return;
    releaseAll(timeMs);
}

void KeyTouch::releaseAll(double timeMs) {
    if (!active()) return;
    const int bar = bar_;
    // Cleared before the sink runs, so a sink that asks sees the touch already over.
    key_ = -1;
    bar_ = 0;
    if (sink_) sink_({bar, TouchPhase::Ended, timeMs, 1});
}

float velocityLevel(int velocity) {
    if (velocity <= 0) return 0;
    const float v = static_cast<float>(std::min(velocity, 127)) / 127.0f;
    return v * v;
}

int levelVelocity(float level) {
    // Written as a negation so that NaN also gives 1; a note-on of velocity 0 would mean note-off.
    if (!(level > 0)) return 1;
    // A level of 0.25 has the root 0.5, giving 63.5, rounded to 64.
    const int v = static_cast<int>(std::lround(127.0 * std::sqrt(std::min(level, 1.0f))));
    return std::clamp(v, 1, 127);
}

MidiNoteInput::MidiNoteInput(BarPlaySink sink, std::function<void(bool, double)> pedal)
    : touch_(std::move(sink)), onPedal_(std::move(pedal)) {}

void MidiNoteInput::message(const MidiMessage& m) {
    const int note = m.data1;
    switch (m.kind()) {
    case kNoteOn:
        if (m.data2 == 0) {
            // Needs no range check: KeyTouch ignores a key that isn't the one playing.
            touch_.release(note, m.timeMs);
        } else if (note >= kLowestNote && note <= kHighestNote) {
            touch_.press(note, barOfNote(note), m.timeMs, velocityLevel(m.data2));
        }
        break;
    case kNoteOff: touch_.release(note, m.timeMs); break;
    case kControlChange:
        if (m.data1 == kSustainPedal) {
            const bool down = m.data2 >= 64;
            // Pedals that send a stream of values are reported just when they cross 64.
            if (down != pedal_) {
                pedal_ = down;
                if (onPedal_) onPedal_(down, m.timeMs);
            }
        } else if (m.data1 == 123 || m.data1 == 120) {
            touch_.releaseAll(m.timeMs);
        }
        break;
    default: break;
    }
}

}  // namespace hm
