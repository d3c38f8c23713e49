#pragma once
// Every way of playing besides the finger, brought to one keyboard panel through its playing
// entry: a MIDI controller's notes (with their velocity and their own time), its sustain
// pedal, and the computer keyboard's keys. The MIDI echo is told whenever the bars change, so
// a bar's note ends when it goes dark. A screen makes one when it is created and starts it
// while it is shown.
#include <functional>
#include <memory>

#include "keyboard/computer_keys.h"
#include "keyboard/keyboard_panel.h"
#include "listening/strikes.h"
#include "midi/midi_input.h"

namespace hm {

class Display;
class MidiInputHub;
class MidiEcho;
struct AppContext;
class Clock;

struct PlaySourceHooks {
    // The sustain pedal went down or up (the Coach's Hold); unset: the pedal does nothing.
    std::function<void(bool down)> pedal;
    // Space (the Sequencer's PLAY and stop); unset: Space is left to others.
    std::function<void()> play;
};

class PlaySources {
public:
    // MIDI comes from ctx.midiIn and goes out through ctx.midiEcho, when the app has them.
    PlaySources(KeyboardPanel& panel, Display& display, const AppContext& ctx, PlaySourceHooks hooks = {});
    ~PlaySources();
    PlaySources(const PlaySources&) = delete;
    PlaySources& operator=(const PlaySources&) = delete;

    // While shown: keys and MIDI notes play. stop() lets go of what is held.
    void start();
    void stop();
    bool started() const { return keyListener_ != 0; }

    // Listening (the Coach's Listen): a controller's notes are no touches but strikes, each
    // note sounding alone as played; notes struck within 40 ms of each other are one strike,
    // shown as the chord map names it. The pedal and the computer keys play as before.
    void setListening(bool on);
    bool listening() const { return listening_; }
    const MidiStrikes& strikes() const { return strikes_; }

    // The playing entry, as the sources reach it (tests feed it directly too).
    void midi(const MidiMessage& m);
    bool key(const KeyEvent& e);

    const ComputerKeys& computerKeys() const { return keys_; }
    const MidiNoteInput& midiInput() const { return midi_; }

private:
    void play(const BarPlay& p);
    double now() const;

    KeyboardPanel& panel_;
    Display& display_;
    const Clock* clock_;
    MidiInputHub* hub_;
    MidiEcho* echo_;
    PlaySourceHooks hooks_;
    void listenTo(const MidiMessage& m);

    MidiNoteInput midi_;
    MidiStrikes strikes_;
    bool listening_ = false;
    ComputerKeys keys_;
    int keyListener_ = 0;
    int hubListener_ = 0;
};

}  // namespace hm
