#pragma once
// The recorder: turns touches on the Sequencer keyboard into note events while the transport is
// armed or recording. One touch at a time. The keyboard sounds and lights the bars; the
// recorder is told which pitch was touched and which chord notes sounded with it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sequencer/score.h"

namespace hm {

// Up to four notes that sounded with the touched bar on this touch, in a fixed order. A slot
// whose note fell off the keyboard (outside MIDI 53..89) or was silent holds 0.
struct ChordSlots {
    std::array<int, 4> pitch{};
    bool empty() const;
    bool operator==(const ChordSlots&) const = default;
};

inline constexpr int kLowestPitch = 53;   // bar 1, the low F
inline constexpr int kHighestPitch = 89;  // bar 37, the top F
bool onKeyboard(int pitch);

// Voicing: the interval notes in the order of the voicing's interval list (at most four).
ChordSlots voicingSlots(int touchedPitch, std::span<const int> intervals);

// From the bars (positions 1..37, 0 = empty) of the chord notes, in slot order: the slots of a
// voicing (Voicing::slots) or the Rotator's parallel voice, voice 1 and voice 2.
ChordSlots slotsFromBars(std::span<const int> bars);

// Quantise a start to a grid of q ticks counted from tick 0 of the recording. q <= 1 leaves s
// unchanged; a remainder of exactly q/2 rounds down.
int64_t quantizeStart(int64_t s, int q);

// What the recorder needs from the transport. An event time is the input event's own time on
// the app's millisecond clock; without one, a touch counts at the tick the clock last left.
class RecordHost {
public:
    virtual ~RecordHost() = default;
    // Armed or recording.
    virtual bool recordingMode() const = 0;
    // Called when a note begins (a touch on a bar, or a slide onto the bars from off them):
    // if armed and the recording has not started, start it, so that the note's tick is 0.
    virtual void noteBeganOnBar(std::optional<double> eventMs) = 0;
    // The recording tick of an event: MetroMTick as the clock last left it, or, given the
    // event's time, the tick whose sounds the player was hearing then.
    virtual int64_t recordTick(std::optional<double> eventMs) const = 0;
    // The quantise grid in ticks (1 = off).
    virtual int quantizeGrid() const = 0;
    // The score being recorded; null when there is none.
    virtual Score* recordingScore() = 0;
};

class Recorder {
public:
    explicit Recorder(RecordHost& host) : host_(host) {}

    // Touches carry their event time (eventMs, the app clock) where the caller has it, so that
    // a note lands on the tick the player heard, not on the frame that handles the touch.

    // A touch began on the bar of this pitch; slots are the chord notes that sounded with it.
    // Every note begin (touch, slide) first calls host.noteBeganOnBar(). A note that began
    // while not in recording mode is never stored.
    void touchBegan(int pitch, const ChordSlots& slots, std::optional<double> eventMs = std::nullopt);
    // The touch moved onto the bar of this pitch. Onto another bar: in recording mode the
    // previous note is stored 4 ticks shorter than held, and the new note starts now. With no
    // current bar (the touch began off the bars) this begins a note as a touch does.
    void movedOnto(int pitch, const ChordSlots& slots, std::optional<double> eventMs = std::nullopt);
    // The touch ended or was cancelled. onBar false: it ended off the keyboard and its last
    // note is not stored. Either way the current bar and the slots are cleared.
    void touchEnded(bool onBar, std::optional<double> eventMs = std::nullopt);
    // The touch slid off its bar onto another, whose note begins with touchBegan at the same
    // time: the first half of movedOnto. In recording mode the note is stored 4 ticks shorter
    // than held; the current bar and the slots are cleared.
    void slidAway(std::optional<double> eventMs = std::nullopt);
    // The recording stops at endTick while a bar is still held: its note is stored, ending at
    // endTick (a note that began at or after it is never played and is dropped). The bar stays
    // current, so that the screen can unlight it when the finger lifts; nothing more is stored.
    void finishHeld(int64_t endTick);
    // Clears the current bar and the chord-note slots (playing starts, arming, picker closes).
    void clear();

    std::optional<int> currentPitch() const { return current_; }
    const ChordSlots& slots() const { return slots_; }
    int64_t startTime() const { return startTime_; }

private:
    void begin(int pitch, const ChordSlots& slots, std::optional<double> eventMs);
    void store(int64_t duration);

    RecordHost& host_;
    std::optional<int> current_;
    ChordSlots slots_;
    int64_t startTime_ = 0;
    bool recordingNote_ = false;  // the current note began in recording mode, not yet stored
};

// Appends a note and its chord notes at quantised start s with duration d (d <= 0 is stored as
// 1, so every stored note sounds and lights). Returns the number of events appended.
int storeNote(Score& score, int64_t s, int64_t d, int pitch, const ChordSlots& slots, int grid);

}  // namespace hm
