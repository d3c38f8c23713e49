#include "keyboard/play_sources.h"

#include "state/context.h"
#include "core/clock.h"
#include "midi/midi_echo.h"
#include "midi/midi_hub.h"
#include "platform/ui/display.h"

namespace hm {

PlaySources::PlaySources(KeyboardPanel& panel, Display& display, const AppContext& ctx, PlaySourceHooks hooks)
    : panel_(panel),
      display_(display),
      clock_(ctx.clock),
      hub_(ctx.midiIn),
      echo_(ctx.midiEcho),
      hooks_(std::move(hooks)),
      midi_([this](const BarPlay& p) { play(p); },
            [this](bool down, double) {
                if (hooks_.pedal) hooks_.pedal(down);
            }),
      strikes_(nullptr),
      keys_([this](const BarPlay& p) { play(p); }) {
    if (hooks_.play) keys_.onPlay = hooks_.play;
    if (echo_) {
        const KeyboardController* kbd = &panel_.keyboard();
        panel_.setChangeHook([this, kbd] { echo_->syncLights([kbd](int bar) { return kbd->lit(bar); }); });
    }
}

PlaySources::~PlaySources() {
    stop();
    if (echo_) panel_.setChangeHook(nullptr);
}

void PlaySources::start() {
    if (started()) return;
    keyListener_ = display_.addKeyListener([this](const KeyEvent& e) { return key(e); });
    if (hub_) hubListener_ = hub_->add([this](const MidiMessage& m) { midi(m); });
}

void PlaySources::stop() {
    if (!started()) return;
    display_.removeKeyListener(keyListener_);
    keyListener_ = 0;
    if (hub_) hub_->remove(hubListener_);
    hubListener_ = 0;
    const double t = now();
    keys_.releaseAll(t);
    MidiMessage allOff = MidiMessage::controller(0, 123, 0);
    allOff.timeMs = t;
    midi_.message(allOff);
    strikes_.reset();
}

void PlaySources::setListening(bool on) {
    if (on == listening_) return;
    const double t = now();
    if (on) {
        // What the controller holds as a touch lets go first.
        MidiMessage allOff = MidiMessage::controller(0, 123, 0);
        allOff.timeMs = t;
        midi_.message(allOff);
    } else {
        strikes_.reset();
    }
    listening_ = on;
}

void PlaySources::midi(const MidiMessage& m) {
    if (listening_) {
        listenTo(m);
        return;
    }
    midi_.message(m);
}

void PlaySources::listenTo(const MidiMessage& m) {
    const int note = m.data1;
    switch (m.kind()) {
    case kNoteOn:
        if (m.data2 == 0) {
            strikes_.noteOff(note, m.timeMs);
        } else if (note >= kLowestNote && note <= kHighestNote) {
            strikes_.noteOn(note, m.data2, m.timeMs);
            PlayInput in;
            const Strike& s = strikes_.current();
            in.bar = barOfNote(s.notes.front());
            in.phase = TouchPhase::Began;
            in.timeMs = m.timeMs;
            in.velocity = velocityLevel(m.data2);
            PlayInput::Struck struck;
            for (int n : s.notes) struck.bars.push_back(barOfNote(n));
            struck.sounding = {barOfNote(note)};
            in.strike = std::move(struck);
            panel_.play(in);
        }
        break;
    case kNoteOff: strikes_.noteOff(note, m.timeMs); break;
    case kControlChange:
        // The pedal is Hold still; all notes off lets go of what is held.
        if (m.data1 == 123 || m.data1 == 120) strikes_.reset();
        else midi_.message(m);
        break;
    default: break;
    }
}

bool PlaySources::key(const KeyEvent& e) {
    // Typing into a text field never plays; a key lifted there still lets its bar go.
    if (e.down && display_.textInputWanted()) return false;
    if (e.timeMs > 0) return keys_.key(e);
    KeyEvent stamped = e;
    stamped.timeMs = now();
    return keys_.key(stamped);
}

void PlaySources::play(const BarPlay& p) {
    PlayInput in;
    in.bar = p.bar;
    in.phase = p.phase;
    in.timeMs = p.timeMs;
    in.velocity = p.velocity;
    panel_.play(in);
}

double PlaySources::now() const { return clock_ ? clock_->nowMs() : 0; }

}  // namespace hm
