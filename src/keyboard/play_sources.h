#pragma once
// Every way of playing besides the finger, brought to one keyboard panel through its playing
// entry: a MIDI controller's notes (with their velocity and their own time; each port with its
// own touch), its sustain pedal, and the computer keyboard's keys; and the entry for other
// inputs (the listener's heard strikes). A controller that goes away lets go of what it held.
// With listening on, the controllers' notes become strikes instead.
// A screen makes one when it is created and starts it while it is shown; while an overlay
// that edits what the keyboard plays is open over it (the Rotator settings), it mutes them.
#include <functional>
#include <map>
#include <memory>

#include "keyboard/computer_keys.h"
#include "keyboard/keyboard_panel.h"
#include "listening/strikes.h"
#include "midi/midi_input.h"

namespace hm {

class Display;
class MidiInputHub;
struct AppContext;
class Clock;

struct PlaySourceHooks {
    // The sustain pedal went down or up (the Coach's Hold); unset: the pedal does nothing.
    std::function<void(bool down)> pedal;
    // Space (the Sequencer's PLAY and stop); unset: Space is left to others.
    std::function<void()> play;
    // A strike listened to (a controller's, as it grows note by note, or a heard one), as it
    // goes to the keyboard; with its onset, the strike's first note-on (the chord drill judges it).
    std::function<void(const BarEvent& e, double onsetMs)> struck;
};

// A strike the microphone heard, as the playing event that shows it on the keyboard.
BarEvent heardStrikeEvent(const Strike& s);

class PlaySources {
public:
    // MIDI comes from ctx.midiIn, when the app has it.
    PlaySources(KeyboardPanel& panel, Display& display, const AppContext& ctx, PlaySourceHooks hooks = {});
    // The same for a keyboard reached through its playing entry alone (a screen that draws its
    // keyboard itself).
    PlaySources(BarEventSink entry, Display& display, const AppContext& ctx, PlaySourceHooks hooks = {});
    ~PlaySources();
    PlaySources(const PlaySources&) = delete;
    PlaySources& operator=(const PlaySources&) = delete;

    // While shown: keys and MIDI notes play. stop() lets go of what is held.
    void start();
    void stop();
    bool started() const { return keyListener_ != 0; }
    // Muted, keys and notes play nothing, and what they hold is let go at once; Space is still
    // PLAY and the pedal still Hold.
    void setNotesMuted(bool muted);
    bool notesMuted() const { return muted_; }
    // Listening (the Coach's Listen): a controller's notes are no touches but strikes, each
    // note sounding alone as played; notes struck within 40 ms of each other are one strike,
    // shown as the chord map names it. The pedal and the computer keys play as before.
    void setListening(bool on);
    bool listening() const { return listening_; }
    const MidiStrikes& strikes() const { return strikes_; }

    // The playing entry, as the sources reach it (tests feed it directly too).
    void midi(const MidiMessage& m);
    void midiGone(int port, double timeMs);
    bool key(const KeyEvent& e);
    // Another input's event (the listener's heard strikes), to the panel: nothing begins while
    // muted, and what it holds is let go with the rest.
    void play(const BarEvent& e);

    // Whether a key or a controller holds a bar now.
    bool holding() const;
    const ComputerKeys& computerKeys() const { return keys_; }
    const MidiNoteInput& midiInput() const { return midi_; }

private:
    void letGoAll(double timeMs);
    void listenTo(const MidiMessage& m);
    double now() const;

    BarEventSink entry_;
    Display& display_;
    const Clock* clock_;
    MidiInputHub* hub_;
    PlaySourceHooks hooks_;
    MidiNoteInput midi_;
    MidiStrikes strikes_;
    bool listening_ = false;
    ComputerKeys keys_;
    // The inputs holding a bar through here, each with the bar it is on.
    std::map<int, int> down_;
    bool muted_ = false;
    int keyListener_ = 0;
    int hubListener_ = 0;
};

}  // namespace hm
