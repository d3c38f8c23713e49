/*
 * Forwards each audio call to the inner output and mirrors the plays it recognises as MIDI notes.
 * load() ties a sample id to its note through the resource name, so setResourceDir() and
 * addSample() must come before it. play() records a sounding bar in on_, indexed by MIDI note;
 * syncLights(), allNotesOff() or a new stroke of the same bar ends it through noteOff().
 */
#include "midi/midi_echo.h"

#include <algorithm>

#include "midi/midi_input.h"

namespace hm {

MidiEcho::MidiEcho(AudioOut& inner, const Clock& clock, double lookaheadMs)
    : inner_(inner), clock_(clock), lookahead_(lookaheadMs) {}

// Sends the pending note-offs, so the MIDI service and the clock must still be alive here.
MidiEcho::~MidiEcho() { allNotesOff(); }

void MidiEcho::setResourceDir(std::string dir) { resourceDir_ = std::move(dir); }

void MidiEcho::addSample(const std::string& resourceName, EchoNote note) { byName_[resourceName] = note; }

void MidiEcho::setMidi(MidiService* midi) {
    if (midi == midi_) return;
    // Must run before the pointer changes: the note-offs belong to the service that got the
    // note-ons.
    allNotesOff();
    midi_ = midi;
}

SampleId MidiEcho::load(const std::string& path) {
    const SampleId id = inner_.load(path);
    if (id == 0) return id;
    std::string name = path;
    // With the folder "res", "res/audio/a.wav" is looked up as "audio/a.wav"; a path outside the
    // folder is looked up whole.
    if (!resourceDir_.empty() && name.rfind(resourceDir_ + "/", 0) == 0) name = name.substr(resourceDir_.size() + 1);
    if (auto it = byName_.find(name); it != byName_.end()) byId_[id] = it->second;
    return id;
}

void MidiEcho::release(SampleId id) { inner_.release(id); }

VoiceId MidiEcho::play(SampleId id, const PlayOptions& opts) {
    const VoiceId v = inner_.play(id, opts);
    // A play that the inner output refused sends no note.
    if (!midi_ || v == 0) return v;
    const auto it = byId_.find(id);
    if (it == byId_.end()) return v;
    const EchoNote& n = it->second;
    const double now = clock_.nowMs();
    // A scheduled play sounds a lookahead after its due time; the note goes out then too.
    const double due = opts.dueMs < 0 ? now : std::max(now, opts.dueMs + lookahead_);
    const int velocity = levelVelocity(opts.gain);
    if (n.kind == EchoNote::Kind::Percussion) {
        if (!percussion_) return v;
        midi_->send(MidiMessage::noteOn(kDrumChannel, n.note, velocity), due);
        // The note-off is queued at once, so percussion needs no entry in on_ and syncLights()
        // never has to end it.
        midi_->send(MidiMessage::noteOff(kDrumChannel, n.note), due + kPercussionMs);
        return v;
    }
    // Also guards the index into on_.
    if (n.note < 0 || n.note > 127) return v;
    On& o = on_[static_cast<size_t>(n.note)];
    if (o.on) noteOff(n.note, due);
    midi_->send(MidiMessage::noteOn(kBarChannel, n.note, velocity), due);
    // With a lookahead of 50, a play at 1000 due at 1020 goes out at 1070, a lead of 70.
    // syncLights() delays the note-off by the same lead, which keeps the note's length.
    o = {true, due, due - now};
    return v;
}

void MidiEcho::noteOff(int note, double due) {
    On& o = on_[static_cast<size_t>(note)];
    if (!o.on) return;
    o.on = false;
    // Never before its own note-on.
    if (midi_) midi_->send(MidiMessage::noteOff(kBarChannel, note), std::max(due, o.due));
}

void MidiEcho::syncLights(const std::function<bool(int bar)>& lit) {
    const double now = clock_.nowMs();
    for (int note = kLowestNote; note <= kHighestNote; ++note) {
        // An empty function counts as every bar dark.
        const On& o = on_[static_cast<size_t>(note)];
        // A bar that went dark is let go as far ahead as its note began.
        if (o.on && !(lit && lit(barOfNote(note)))) noteOff(note, now + o.lead);
    }
}

// Covers all 128 notes, as on_ can hold notes outside the bars' range, which syncLights() and
// sounding() skip. A note whose note-on is still ahead ends at that time, not now.
void MidiEcho::allNotesOff() {
    const double now = clock_.nowMs();
    for (int note = 0; note < 128; ++note)
        if (on_[static_cast<size_t>(note)].on) noteOff(note, now);
}

std::vector<int> MidiEcho::sounding() const {
    std::vector<int> bars;
    for (int note = kLowestNote; note <= kHighestNote; ++note)
        if (on_[static_cast<size_t>(note)].on) bars.push_back(barOfNote(note));
    return bars;
}

void MidiEcho::setChannelVolume(int channel, float volume) { inner_.setChannelVolume(channel, volume); }
void MidiEcho::reserveChannels(int n) { inner_.reserveChannels(n); }
void MidiEcho::stopAll() {
    inner_.stopAll();
    allNotesOff();
}
void MidiEcho::stopChannel(int channel) { inner_.stopChannel(channel); }
bool MidiEcho::isPlaying(VoiceId v) const { return inner_.isPlaying(v); }
void MidiEcho::beginBatch() { inner_.beginBatch(); }
void MidiEcho::endBatch() { inner_.endBatch(); }
void MidiEcho::pump() { inner_.pump(); }
bool MidiEcho::hasDevice() const { return inner_.hasDevice(); }
int MidiEcho::sampleRate() const { return inner_.sampleRate(); }
double MidiEcho::lookaheadMs() const { return inner_.lookaheadMs(); }
double MidiEcho::outputLatencyMs() const { return inner_.outputLatencyMs(); }

}  // namespace hm
