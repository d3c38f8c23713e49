#pragma once
// The bars as the rest of the app meets them.
//
// In: BarEvent, one event of any way of playing (a touch on the bars, a computer key, a MIDI
// controller's note, a strike the listener heard) as a bar, a phase, the event's own time, a
// velocity and the input it came from. Every way of playing reaches the keyboard through one
// entry, KeyboardPanel::play (keyboard/keyboard_panel.h); the keys and the controllers come
// there through PlaySources (keyboard/play_sources.h).
//
// Through: BarSurface, what sounds, lights and unlights bars and writes the chord name and
// notes lines. The keyboard is one; the Rotator generator, the score player and the offline
// renderer play on it.
//
// Out: the stream of what sounded (instrument/sounded.h).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/input.h"

namespace hm {

// Who plays. Each input keeps its own touch on the bars: lifting one never ends another's.
inline constexpr int kPointerInput = 1;  // the mouse or a finger (one touch at a time)
inline constexpr int kKeysInput = 2;     // the computer keyboard
inline constexpr int kListenInput = 3;   // strikes the listener heard
// A MIDI input port, by the number the MIDI service gives it (MidiMessage::port).
inline constexpr int midiInput(int port) { return 100 + port; }

// Bars struck together that the Coach listened to (a controller's notes with Listen on, or a
// chord the microphone heard): the keyboard lights and names them as the chord map does,
// instead of playing the picker's chord on a bar.
struct BarStrike {
    std::vector<int> bars;      // 1..37, ascending: every bar of the strike so far
    std::vector<int> sounding;  // 1..37: the bars to sound now, alone, as played (a controller's
                                // new note); a heard strike sounds by itself and has none
};

// One playing event. bar 0 is "off the keyboard": ended or cancelled there is the screen-wide
// release; began or moved there does nothing.
struct BarEvent {
    int bar = 0;  // 1..37, 0 = off the keyboard
    TouchPhase phase = TouchPhase::Began;
    double timeMs = 0;   // the event's own time on the app's clock
    float velocity = 1;  // 0..1, scales the level of the notes this event starts
    int source = kPointerInput;
    // A finger's height (content units), where the Coach puts mallet 1 of a single note; other
    // inputs leave it empty and mallet 1 goes to the middle of the bar.
    std::optional<double> touchY;
    // A strike: phase Began, bar its lowest bar. It holds no touch (nothing ends it); the next
    // strike or touch takes the keyboard over.
    std::optional<BarStrike> strike;
};
using BarEventSink = std::function<void(const BarEvent&)>;

// The bars that sounded with the touched bar on one touch, in a fixed order: a voicing's
// interval notes by their position in the interval list, or the Rotator's parallel voice,
// voice 1 and voice 2; none for a single note. 0 = an empty slot (the note fell off the
// keyboard, or the voice was silent).
using ChordNoteSlots = std::array<int, 4>;

// Where a sound comes from.
enum class NoteOrigin {
    Played,   // a playing event: a touch, a key, a MIDI note, a heard strike
    Preview,  // the Rotator settings' Play, sounding on the keyboard beneath
    Score,    // the score player
};

// What goes with a group of bars sounded together.
struct SoundCue {
    NoteOrigin origin = NoteOrigin::Played;
    double dueMs = -1;      // when it sounds on the app's clock (a tick's due time); < 0: at once
    ChordNoteSlots slots{};  // Played: the chord-note slots beside the touched bar
};

class BarSurface {
public:
    virtual ~BarSurface() = default;
    // Starts the samples of these bars together (in one audio frame), the touched bar first;
    // a bar may repeat. Bars are positions 1..37.
    virtual void soundBars(const std::vector<int>& bars, const SoundCue& cue) = 0;
    virtual void lightBar(int bar, Color c) = 0;
    virtual void unlightBar(int bar) = 0;
    virtual void setChordLine(const std::string& text) = 0;
    virtual void setNotesLine(const std::string& text) = 0;
};

}  // namespace hm
