#include "midi/midi_out.h"

#include <algorithm>

#include "midi/midi_input.h"

namespace hm {

MidiOut::MidiOut(const Clock& clock, double lookaheadMs) : clock_(clock), lookahead_(lookaheadMs) {}

MidiOut::~MidiOut() { allNotesOff(); }

void MidiOut::setMidi(MidiService* midi) {
    if (midi == midi_) return;
    allNotesOff();
    midi_ = midi;
}

double MidiOut::dueOf(double dueMs) const {
    const double now = clock_.nowMs();
    // A scheduled sound is heard a lookahead after its due time; its note goes out then too.
    return dueMs < 0 ? now : std::max(now, dueMs + lookahead_);
}

void MidiOut::noteStarted(const BarNote& note) {
    if (!midi_) return;
    const double due = dueOf(note.dueMs);
    const double lead = due - clock_.nowMs();
    const int velocity = levelVelocity(note.velocity);
    std::vector<int> started;
    for (int bar : note.bars) {
        const int n = 52 + bar;
        // Two voices on one bar are one note on the synth.
        if (bar < 1 || n > 127 || std::find(started.begin(), started.end(), n) != started.end()) continue;
        started.push_back(n);
        On& o = on_[static_cast<size_t>(n)];
        if (o.on) noteOff(n, due);
        midi_->send(MidiMessage::noteOn(kBarChannel, n, velocity), due);
        o = {true, note.id, due, lead};
    }
}

void MidiOut::barStopped(const BarNote& note, int bar, double) {
    const int n = 52 + bar;
    if (bar < 1 || n > 127) return;
    const On& o = on_[static_cast<size_t>(n)];
    // A bar that went dark is let go as far ahead as its note began.
    if (o.on && o.note == note.id) noteOff(n, clock_.nowMs() + o.lead);
}

void MidiOut::noteOff(int midiNote, double due) {
    On& o = on_[static_cast<size_t>(midiNote)];
    if (!o.on) return;
    o.on = false;
    // Never before its own note-on.
    if (midi_) midi_->send(MidiMessage::noteOff(kBarChannel, midiNote), std::max(due, o.due));
}

void MidiOut::drumStruck(const DrumHit& hit) {
    if (!midi_ || !percussion_ || hit.note < 1 || hit.note > 127) return;
    const double due = dueOf(hit.dueMs);
    midi_->send(MidiMessage::noteOn(kDrumChannel, hit.note, levelVelocity(hit.velocity)), due);
    midi_->send(MidiMessage::noteOff(kDrumChannel, hit.note), due + kPercussionMs);
}

void MidiOut::soundsStopped(double) { allNotesOff(); }

void MidiOut::allNotesOff() {
    const double now = clock_.nowMs();
    for (int n = 0; n < 128; ++n)
        if (on_[static_cast<size_t>(n)].on) noteOff(n, now);
}

std::vector<int> MidiOut::sounding() const {
    std::vector<int> bars;
    for (int n = kLowestNote; n <= kHighestNote; ++n)
        if (on_[static_cast<size_t>(n)].on) bars.push_back(barOfNote(n));
    return bars;
}

}  // namespace hm
