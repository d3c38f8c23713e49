#pragma once
// Strikes: the notes a player struck together and when. A MIDI controller's note-ons within
// 40 ms of the first one make one strike; the audio side (audio/bar_listener.h) makes them from
// onsets. A strike's time is on the app's clock, so it can be judged against anything else the
// app times (a beat, what the engine played).
#include <functional>
#include <vector>

namespace hm {

struct Strike {
    enum class Source { Midi, Audio };
    double timeMs = 0;       // the onset: the first note-on, or where the sound began
    std::vector<int> notes;  // MIDI notes, ascending, each once
    float level = 1;         // 0..1: the loudest note's velocity level, or the onset's loudness
    Source source = Source::Midi;
    bool operator==(const Strike&) const = default;
};

// Adds note to an ascending set (no repeats).
void addNote(std::vector<int>& notes, int note);

// Groups a controller's notes into strikes. Only the keyboard's notes (53..89) count.
//   - A note-on at most kGroupMs after the strike's first note-on joins that strike; later, it
//     begins the next one.
//   - A note still held from an earlier strike is not in a later one: only what is struck is.
//   - A note-off inside the window splits nothing; the same note struck again inside it is
//     still one note of the strike.
// The sink hears the strike as it grows (closed = false), so a screen can name it from its
// first note, and once more when its window is over (closed = true), from advance() or from
// the next note-on.
class MidiStrikes {
public:
    static constexpr double kGroupMs = 40;
    using Sink = std::function<void(const Strike& strike, bool closed)>;

    explicit MidiStrikes(Sink sink) : sink_(std::move(sink)) {}

    // velocity 1..127 (0 is a note-off, as MIDI has it).
    void noteOn(int note, int velocity, double timeMs);
    void noteOff(int note, double timeMs);
    // Closes the strike whose window ended before nowMs.
    void advance(double nowMs);
    // Lets go of everything: the open strike is closed, nothing is held.
    void reset();

    bool open() const { return open_; }
    const Strike& current() const { return strike_; }
    const std::vector<int>& held() const { return held_; }

private:
    void close();

    Sink sink_;
    Strike strike_;
    bool open_ = false;
    std::vector<int> held_;
};

}  // namespace hm
