#pragma once
// Playing the bars from the computer keyboard, laid out as desktop music programs do: the row
// A S D F G H J K L ; ' plays the natural notes from C, the row above it (W E, T Y U, O P) the
// sharps between them; Z and X move that octave down and up. Space is the screen's PLAY.
// Keys are known by their place (a US keyboard's names), so every layout plays the same.
// A key held down plays once (repeats are ignored); a second key held with it slides the
// touch onto its bar, as MIDI notes do; the touch ends when the last key held is lifted.
#include <functional>
#include <string>
#include <vector>

#include "core/input.h"
#include "midi/midi_input.h"

namespace hm {

enum class KeyAction { Note, OctaveDown, OctaveUp, Play };

struct KeyBinding {
    const char* key;   // SDL's name of the key at that place
    KeyAction action;
    int semitone = 0;  // Note: above the octave's C
};

// Every key with its action, in the order the help lists them.
const std::vector<KeyBinding>& computerKeyMap();
// The help's lines for these keys (the Sequencer's page shows them).
std::vector<std::string> computerKeyHelpLines();

class ComputerKeys {
public:
    static constexpr int kLowestC = 48, kHighestC = 72, kStartC = 60;

    explicit ComputerKeys(BarEventSink sink) : touch_(kKeysInput, std::move(sink)) {}

    // A key down or up. True when it was one of these keys and was used. Keys with Ctrl, Alt
    // or the system key are left to shortcuts.
    bool key(const KeyEvent& e);
    // Every held key let go (the screen goes, a text field takes the focus).
    void releaseAll(double timeMs) { touch_.releaseAll(timeMs); }
    // While off, the note keys are taken and play nothing (an overlay that edits what the keys
    // play is open); Space and the octave keys work as ever.
    void setNotesOff(bool off) { notesOff_ = off; }

    // Space; while unset, Space is left to others.
    std::function<void()> onPlay;

    // The MIDI note the key A plays now: 48, 60 or 72.
    int octaveC() const { return c_; }
    const KeyTouch& touch() const { return touch_; }

private:
    KeyTouch touch_;
    int c_ = kStartC;
    bool notesOff_ = false;
};

}  // namespace hm
