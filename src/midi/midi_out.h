#pragma once
// What the app sounds, sent on as MIDI notes: a reader of the stream of what sounded. A bar's
// note-on goes out when its note starts (when it sounds, for one with a due time), with the
// note's velocity; its note-off when that bar stops sounding (it goes dark on the keyboard, or
// a newer note strikes it again), as far ahead of that moment as its note-on was of its start.
// Drums and the click go out on channel 10 when asked, each a short note.
#include <array>
#include <vector>

#include "core/clock.h"
#include "instrument/sounded.h"
#include "platform/services/midi.h"

namespace hm {

class MidiOut : public SoundListener {
public:
    static constexpr int kBarChannel = 0;        // "channel 1"
    static constexpr double kPercussionMs = 30;  // length of a drum or click note

    // lookaheadMs: how long after its due time a scheduled sound is heard (the engine's).
    MidiOut(const Clock& clock, double lookaheadMs);
    ~MidiOut() override;
    MidiOut(const MidiOut&) = delete;
    MidiOut& operator=(const MidiOut&) = delete;

    // Where the notes go (null: nowhere). Changing it ends the sounding notes first.
    void setMidi(MidiService* midi);
    // The click and the drums on channel 10.
    void setPercussion(bool on) { percussion_ = on; }
    bool percussion() const { return percussion_; }

    // Every sounding bar's note ends now.
    void allNotesOff();
    // The bars whose note is on (1..37), for tests.
    std::vector<int> sounding() const;

    void noteStarted(const BarNote& note) override;
    void barStopped(const BarNote& note, int bar, double timeMs) override;
    void drumStruck(const DrumHit& hit) override;
    void soundsStopped(double timeMs) override;

private:
    struct On {
        bool on = false;
        int note = 0;     // the BarNote that struck it
        double due = 0;   // when its note-on goes out
        double lead = 0;  // how far ahead of its start that was
    };
    double dueOf(double dueMs) const;
    void noteOff(int midiNote, double due);

    const Clock& clock_;
    double lookahead_;
    MidiService* midi_ = nullptr;
    bool percussion_ = false;
    std::array<On, 128> on_{};
};

}  // namespace hm
