#pragma once
// The Sequencer's piece in memory: 16 ticks per quarter note and one ordered track of timed
// events. Recorded scores start from a five-event template (program change, set tempo,
// instrument name, track name, notice text); notes follow it, and an end marker closes the
// track. A score read from a file has the same shape (see smf.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hm {

enum class EventKind {
    ProgramChange,   // channel, program
    SetTempo,        // tempo (microseconds per quarter note)
    InstrumentName,  // text
    TrackName,       // text
    NoticeText,      // text (meta event type 2)
    Text,            // text (meta event type 1), only from files of other programs
    Note,            // tick = start; duration, channel, pitch, velocity
    EndMarker,       // the end of the track
};

struct ScoreEvent {
    EventKind kind = EventKind::EndMarker;
    int64_t tick = 0;      // absolute; a note's start
    int64_t duration = 0;  // notes only, always >= 1
    int channel = 0;       // 0..15 (notes, program change)
    int pitch = 0;         // notes: MIDI note number 0..127
    int velocity = 0;      // notes: 1..127
    int program = 0;       // program change: 0..127
    int64_t tempo = 0;     // set tempo: microseconds per quarter note, 1..0xFFFFFF
    std::string text;      // names and texts

    int64_t end() const { return tick + duration; }
    bool operator==(const ScoreEvent&) const = default;

    static ScoreEvent note(int64_t start, int64_t duration, int pitch, int channel = kRecChannel,
                           int velocity = kRecVelocity);
    static ScoreEvent endMarker(int64_t tick);

    static constexpr int kRecChannel = 1;    // the second MIDI channel
    static constexpr int kRecVelocity = 98;
};

inline constexpr int kTicksPerQuarter = 16;
inline constexpr int kVibraphoneProgram = 11;  // General MIDI, counting from 0
inline constexpr const char* kInstrumentName = "Vibraphone";
inline constexpr const char* kDefaultTrackName = "HL_MIDI000";
inline constexpr const char* kNoticeText = "Made with Harmolin";
inline constexpr std::size_t kTemplateSize = 5;
inline constexpr int64_t kDefaultTempo = 500000;  // 120 bpm, the standard's default

struct Score {
    int ticksPerQuarter = kTicksPerQuarter;
    std::vector<ScoreEvent> events;
    bool saved = false;  // written to a file, or read from one

    // A fresh template copy, not saved: program change, set tempo (beatLenUs), instrument
    // name, track name "HL_MIDI000", notice text; all at tick 0.
    static Score newRecording(int64_t beatLenUs);

    // Closes a recording: the set tempo event takes beatLenUs and an end marker at endTick is
    // appended after all notes.
    void close(int64_t endTick, int64_t beatLenUs);

    // The tick of the last event (0 for an empty track). For a closed recording or a score read
    // from a file this is the end marker's tick, at or after every note's end.
    int64_t endTick() const;

    // Index of the first event after the leading non-note events: where the score player's
    // cursor starts (5 for a recording, the first note's index 5, i.e. position 6).
    std::size_t firstNoteIndex() const;

    // Microseconds per quarter note for playing: the second event when it is a set tempo, else
    // the first set tempo event, else the default (500 000).
    int64_t tempo() const;

    std::size_t noteCount() const;
};

}  // namespace hm
