/*
 * Turns MIDI messages and key strokes into BarEvents: message() picks the port's KeyTouch, whose
 * press and release send Began, Moved and Ended to the sink. bar_ doubles as the state, 0 meaning
 * no touch. Pedals are kept apart from the touches, so ending a touch leaves them alone.
 */
#include "midi/midi_input.h"

#include <algorithm>
#include <cmath>

namespace hm {

void KeyTouch::press(int key, int bar, double timeMs, float velocity) {
    if (key < 0 || bar < 1) return;
    if (key_ == key || (active() && bar == bar_)) {
        // The key that played, or another key on the bar held (the computer keys after an
        // octave change), struck without a lift in between: a new stroke, not a slide onto
        // itself. The keys held stay held.
        std::vector<int> held = held_;
        // Sends Ended for the old stroke and clears bar_, so the phase below comes out as Began;
        // it also empties held_, hence the copy.
        releaseAll(timeMs);
        held_ = std::move(held);
    }
    const TouchPhase phase = active() ? TouchPhase::Moved : TouchPhase::Began;
    // A key pressed again without a lift moves to the end of the list and stays in it once, so one
    // release is enough to remove it.
    std::erase(held_, key);
    held_.push_back(key);
    key_ = key;
    bar_ = bar;
    if (sink_) sink_(BarEvent{bar, phase, timeMs, velocity, source_, std::nullopt});
}

void KeyTouch::release(int key, double timeMs) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (it == held_.end()) return;
    held_.erase(it);
    // The touch lasts while a key of it is down, on the bar it was played onto last.
    if (held_.empty()) releaseAll(timeMs);
}

void KeyTouch::releaseAll(double timeMs) {
    held_.clear();
    if (!active()) return;
    const int bar = bar_;
    // The state is cleared before the sink is called, so a sink that asks finds the touch already
    // over.
    key_ = -1;
    bar_ = 0;
    if (sink_) sink_(BarEvent{bar, TouchPhase::Ended, timeMs, 1, source_, std::nullopt});
}

float velocityLevel(int velocity) {
    if (velocity <= 0) return 0;
    const float v = static_cast<float>(std::min(velocity, 127)) / 127.0f;
    return v * v;
}

int levelVelocity(float level) {
    // Written as a negation so that NaN also gives 1. The result is never 0, since a note-on of
    // velocity 0 is a note-off. A level of 0.25 gives 127 * 0.5 = 63.5, rounded to 64.
    if (!(level > 0)) return 1;
    const int v = static_cast<int>(std::lround(127.0 * std::sqrt(std::min(level, 1.0f))));
    return std::clamp(v, 1, 127);
}

MidiNoteInput::MidiNoteInput(BarEventSink sink, std::function<void(bool, double)> pedal)
    : sink_(std::move(sink)), onPedal_(std::move(pedal)) {}

KeyTouch& MidiNoteInput::touchOf(int port) {
    auto it = touches_.find(port);
    if (it == touches_.end())
        it = touches_.emplace(port, KeyTouch(midiInput(port), sink_)).first;
    return it->second;
}

const KeyTouch* MidiNoteInput::touch(int port) const {
    const auto it = touches_.find(port);
    return it == touches_.end() ? nullptr : &it->second;
}

bool MidiNoteInput::holding() const {
    return std::any_of(touches_.begin(), touches_.end(), [](const auto& t) { return t.second.active(); });
}

void MidiNoteInput::setPedal(int port, bool down, double timeMs) {
    // With two pedals down, lifting one leaves pedalDown() true and nothing is told; lifting the
    // second tells it.
    const bool before = pedalDown();
    if (down)
        pedals_[port] = true;
    else
        pedals_.erase(port);
    if (pedalDown() != before && onPedal_) onPedal_(pedalDown(), timeMs);
}

void MidiNoteInput::message(const MidiMessage& m) {
    const int note = m.data1;
    switch (m.kind()) {
    case kNoteOn:
        if (m.data2 == 0) {
            // Lifts are taken even while notesOff_ is set, so a key held when it was switched on
            // can still end its touch.
            touchOf(m.port).release(note, m.timeMs);
        } else if (!notesOff_ && note >= kLowestNote && note <= kHighestNote) {
            touchOf(m.port).press(note, barOfNote(note), m.timeMs, velocityLevel(m.data2));
        }
        break;
    case kNoteOff: touchOf(m.port).release(note, m.timeMs); break;
    case kControlChange:
        if (m.data1 == kSustainPedal) {
            setPedal(m.port, m.data2 >= 64, m.timeMs);
        } else if (m.data1 == 123 || m.data1 == 120) {
            touchOf(m.port).releaseAll(m.timeMs);
        }
        break;
    default: break;
    }
}

void MidiNoteInput::portGone(int port, double timeMs) {
    if (auto it = touches_.find(port); it != touches_.end()) {
        it->second.releaseAll(timeMs);
        touches_.erase(it);
    }
    setPedal(port, false, timeMs);
}

void MidiNoteInput::releaseAll(double timeMs) {
    for (auto& [port, t] : touches_) t.releaseAll(timeMs);
}

}  // namespace hm
