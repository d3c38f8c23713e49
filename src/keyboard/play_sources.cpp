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
}

void PlaySources::midi(const MidiMessage& m) { midi_.message(m); }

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
