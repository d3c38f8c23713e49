/*
 * Gathers MIDI messages, computer keys and other inputs into BarEvents, which pass through play()
 * on their way to the keyboard's entry. play() notes in down_ which input holds which bar, so that
 * muting and stopping can end what is held. MIDI messages take one of two ways: through midi_ as
 * touches, or, while listening, through listenTo() as strikes gathered in strikes_.
 */
#include "keyboard/play_sources.h"

#include "state/context.h"
#include "core/clock.h"
#include "midi/midi_hub.h"
#include "platform/ui/display.h"

namespace hm {

BarEvent heardStrikeEvent(const Strike& s) {
    BarEvent e;
    // The first note gives the event's bar; a strike without notes gives bar 0, which play() never
    // records as held.
    e.bar = s.notes.empty() ? 0 : s.notes.front() - kMidiBase;
    e.phase = TouchPhase::Began;
    e.timeMs = s.timeMs;
    e.velocity = s.level;
    e.source = kListenInput;
    BarStrike strike;
    for (int n : s.notes) strike.bars.push_back(n - kMidiBase);
    e.strike = std::move(strike);
    return e;
}

PlaySources::PlaySources(KeyboardPanel& panel, Display& display, const AppContext& ctx, PlaySourceHooks hooks)
    : PlaySources([&panel](const BarEvent& e) { panel.play(e); }, display, ctx, std::move(hooks)) {}

// midi_ and keys_ report to play() rather than straight to the entry, so muting and down_ cover
// them too.
PlaySources::PlaySources(BarEventSink entry, Display& display, const AppContext& ctx, PlaySourceHooks hooks)
    : entry_(std::move(entry)),
      display_(display),
      clock_(ctx.clock),
      hub_(ctx.midiIn),
      hooks_(std::move(hooks)),
      midi_([this](const BarEvent& e) { play(e); },
            [this](bool down, double) {
                if (hooks_.pedal) hooks_.pedal(down);
            }),
      strikes_(nullptr),
      keys_([this](const BarEvent& e) { play(e); }) {
    if (hooks_.play) keys_.onPlay = hooks_.play;
}

// stop() may still send ends through the entry, so the panel or sink behind it must outlive this
// object.
PlaySources::~PlaySources() { stop(); }

void PlaySources::start() {
    if (started()) return;
    keyListener_ = display_.addKeyListener([this](const KeyEvent& e) { return key(e); });
    if (hub_)
        hubListener_ = hub_->add([this](const MidiMessage& m) { midi(m); },
                                 [this](int port, double timeMs) { midiGone(port, timeMs); });
}

// The listeners go first, so no new note or key can arrive while the held ones are let go.
void PlaySources::stop() {
    if (!started()) return;
    display_.removeKeyListener(keyListener_);
    keyListener_ = 0;
    if (hub_) hub_->remove(hubListener_);
    hubListener_ = 0;
    letGoAll(now());
    strikes_.reset();
}

void PlaySources::setNotesMuted(bool muted) {
    if (muted == muted_) return;
    // Letting go comes before muted_ is set: once muted, play() drops an end whose input is not in
    // down_.
    if (muted) letGoAll(now());
    muted_ = muted;
    keys_.setNotesOff(muted);
    midi_.setNotesOff(muted);
}

void PlaySources::letGoAll(double timeMs) {
    keys_.releaseAll(timeMs);
    midi_.releaseAll(timeMs);
    // Any other input still holding a bar.
    const std::map<int, int> rest = down_;
    // Walks a copy, because play() erases each input from down_ and would invalidate the iterator.
    for (const auto& [source, bar] : rest) {
        BarEvent off;
        off.bar = bar;
        off.phase = TouchPhase::Ended;
        off.timeMs = timeMs;
        off.source = source;
        play(off);
    }
}

void PlaySources::setListening(bool on) {
    if (on == listening_) return;
    // What the controllers hold as a touch lets go first; listening off forgets what it held.
    if (on) midi_.releaseAll(now());
    else strikes_.reset();
    listening_ = on;
}

void PlaySources::midi(const MidiMessage& m) {
    if (listening_) listenTo(m);
    else midi_.message(m);
}

// Each note-on sends the whole strike so far, but sounds the new note alone. If bars 5 and 9 fall
// into one strike, the first event lists and sounds 5; the second lists both and sounds 9.
void PlaySources::listenTo(const MidiMessage& m) {
    const int note = m.data1;
    switch (m.kind()) {
    case kNoteOn:
        // In MIDI a note-on with velocity 0 is a note-off.
        if (m.data2 == 0) {
            strikes_.noteOff(note, m.timeMs);
        } else if (note >= kLowestNote && note <= kHighestNote && !muted_) {
            // The note is added before current() is read, so the strike holds at least this note
            // and front() is valid.
            strikes_.noteOn(note, m.data2, m.timeMs);
            const Strike& s = strikes_.current();
            BarEvent e;
            e.bar = barOfNote(s.notes.front());
            e.phase = TouchPhase::Began;
            e.timeMs = m.timeMs;
            e.velocity = velocityLevel(m.data2);
            e.source = hm::midiInput(m.port);
            BarStrike strike;
            for (int n : s.notes) strike.bars.push_back(barOfNote(n));
            strike.sounding = {barOfNote(note)};
            e.strike = std::move(strike);
            play(e);
        }
        break;
    case kNoteOff: strikes_.noteOff(note, m.timeMs); break;
    // Controllers 123 and 120 are MIDI's All Notes Off and All Sound Off.
    case kControlChange:
        // The pedal is Hold still; all notes off lets go of what is held.
        if (m.data1 == 123 || m.data1 == 120) strikes_.reset();
        else midi_.message(m);
        break;
    default: break;
    }
}

void PlaySources::midiGone(int port, double timeMs) {
    midi_.portGone(port, timeMs);
    // Its notes are held no longer.
    if (listening_) strikes_.reset();
}

bool PlaySources::key(const KeyEvent& e) {
    // Typing into a text field never plays; a key lifted there still lets its bar go.
    if (e.down && display_.textInputWanted()) return false;
    if (e.timeMs > 0) return keys_.key(e);
    // An event without a time gets the clock's, in a copy because the event is const.
    KeyEvent stamped = e;
    stamped.timeMs = now();
    return keys_.key(stamped);
}

// down_ keeps one bar per input: a later event from the same input replaces its bar. An end
// removes the input even while muted, and unmuted it is passed on whether or not the input was
// known.
void PlaySources::play(const BarEvent& e) {
    const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
    if (ends) {
        // While muted only what was held before is let go.
        if (down_.erase(e.source) == 0 && muted_) return;
    } else {
        if (muted_) return;
        // A strike holds nothing.
        if (e.bar != 0 && !e.strike) down_[e.source] = e.bar;
    }
    entry_(e);
    // Runs after the entry, so the keyboard has already had the strike. For controller notes at
    // 1000 and 1030 ms in one strike, the second event carries 1030 but the hook gets 1000 as its
    // onset.
    if (e.strike && hooks_.struck) {
        // A controller's strike began at its first note-on; a heard one at its own time.
        const bool controller = e.source >= hm::midiInput(0) && strikes_.open();
        hooks_.struck(e, controller ? strikes_.current().timeMs : e.timeMs);
    }
}

bool PlaySources::holding() const { return !down_.empty(); }

double PlaySources::now() const { return clock_ ? clock_->nowMs() : 0; }

}  // namespace hm
