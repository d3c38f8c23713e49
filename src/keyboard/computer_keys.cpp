/*
 * Turns computer key events into touches on the bars, octave shifts and the play action. key()
 * looks the event up in a fixed table, and its result tells the caller whether the key was used or
 * is free for others.
 */
#include "keyboard/computer_keys.h"

#include <strings.h>

namespace hm {

namespace {

const std::vector<KeyBinding> kMap = {
    {"A", KeyAction::Note, 0},   {"S", KeyAction::Note, 2},   {"D", KeyAction::Note, 4},
    {"F", KeyAction::Note, 5},   {"G", KeyAction::Note, 7},   {"H", KeyAction::Note, 9},
    {"J", KeyAction::Note, 11},  {"K", KeyAction::Note, 12},  {"L", KeyAction::Note, 14},
    {";", KeyAction::Note, 16},  {"'", KeyAction::Note, 17},
    {"W", KeyAction::Note, 1},   {"E", KeyAction::Note, 3},   {"T", KeyAction::Note, 6},
    {"Y", KeyAction::Note, 8},   {"U", KeyAction::Note, 10},  {"O", KeyAction::Note, 13},
    {"P", KeyAction::Note, 15},
    {"Z", KeyAction::OctaveDown}, {"X", KeyAction::OctaveUp},
    {"Space", KeyAction::Play},
};

const KeyBinding* bindingOf(const KeyEvent& e) {
    // The key's place is preferred; its own name serves only when no place is given.
    const std::string& name = e.position.empty() ? e.key : e.position;
    for (const KeyBinding& b : kMap)
        if (strcasecmp(b.key, name.c_str()) == 0) return &b;
    return nullptr;
}

}  // namespace

const std::vector<KeyBinding>& computerKeyMap() { return kMap; }

std::vector<std::string> computerKeyHelpLines() {
    return {
        "A S D F G H J K L ; '   play the natural notes, from C to F",
        "W E  T Y U  O P   play the sharps between them",
        "Z / X   move the keys an octave down / up",
        "Space   PLAY and stop",
        "A MIDI controller plays the bars too; its sustain pedal is the Coach's Hold",
    };
}

bool ComputerKeys::key(const KeyEvent& e) {
    const KeyBinding* b = bindingOf(e);
    if (!b) return false;
    if (!e.down) {
        // The release of an octave key counts as used, that of Space only while onPlay is set,
        // matching its press.
        if (b->action != KeyAction::Note) return b->action != KeyAction::Play || static_cast<bool>(onPlay);
        // Released by semitone, not by note, so a key held across an octave change still ends its
        // own touch.
        touch_.release(b->semitone, e.timeMs);
        return true;
    }
    if (e.mods & (kModCtrl | kModAlt | kModGui)) return false;
    switch (b->action) {
    case KeyAction::Note: {
        if (e.repeat || notesOff_) return true;
        const int note = c_ + b->semitone;
        // With c_ at 60, H (9) plays note 69. A note outside the bars is taken but plays nothing.
        if (note >= kLowestNote && note <= kHighestNote)
            touch_.press(b->semitone, barOfNote(note), e.timeMs, 1);
        return true;
    }
    case KeyAction::OctaveDown:
        // Steps of 12 between the limits leave c_ at 48, 60 or 72.
        if (!e.repeat && c_ > kLowestC) c_ -= 12;
        return true;
    case KeyAction::OctaveUp:
        if (!e.repeat && c_ < kHighestC) c_ += 12;
        return true;
    case KeyAction::Play:
        if (!onPlay) return false;
        if (!e.repeat) onPlay();
        return true;
    }
    return false;
}

}  // namespace hm
