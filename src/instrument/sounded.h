#pragma once
// The stream of what sounded: every bar note the app started, from its start to its end, and
// every drum and click. Its readers: the Sequencer's recorder (the notes the player played),
// MIDI out (every note, sent on to another program) and the listener's echo guard (what the
// app itself played, so it is never taken for the player). The keyboard writes the bar notes;
// the transport and the Beat Box the drums.
#include <cstddef>
#include <vector>

#include "instrument/bar_surface.h"

namespace hm {

// One note: the bars that started together, the touched bar first (a voicing's touched bar
// and interval notes, a Rotator chord, a group of the score).
struct BarNote {
    int id = 0;  // unique in its stream
    NoteOrigin origin = NoteOrigin::Played;
    int source = 0;          // Played: the input that played it (kPointerInput, midiInput(n), ...)
    std::vector<int> bars;   // 1..37; a bar may repeat (two voices on one bar)
    ChordNoteSlots slots{};  // Played: the chord-note slots beside bars[0]
    double timeMs = 0;       // Played: the playing event's own time; otherwise when it was asked for
    double dueMs = -1;       // when its sound is due on the app's clock; < 0: at once, as it is told
    float velocity = 1;      // 0..1
    int bar() const { return bars.empty() ? 0 : bars.front(); }
};

// Why a note stopped sounding.
enum class NoteEnd {
    Lifted,    // its touch ended on its bar, or a newer note took the keyboard over
    Slid,      // its touch slid onto another bar, whose note starts at the same time
    Dropped,   // its touch ended off the keyboard, or the keyboard dropped it: not one to keep
    Cleared,   // it went dark while its touch still held it (a switch cleared the keyboard)
    Released,  // not played: the preview let go, or the score's group ended
};

// A drum or the click, as General MIDI's percussion note.
struct DrumHit {
    int note = 0;
    double dueMs = -1;  // as BarNote::dueMs
    float velocity = 1;
};

class SoundListener {
public:
    virtual ~SoundListener() = default;
    // Every bar of the note started.
    virtual void noteStarted(const BarNote&) {}
    // One of its bars stopped sounding: it went dark, or a newer note struck it again.
    virtual void barStopped(const BarNote&, int /*bar*/, double /*timeMs*/) {}
    // Its last bar stopped. A bar note sounds until it goes dark: with Hold on, after its touch.
    virtual void noteEnded(const BarNote&, double /*timeMs*/, NoteEnd) {}
    virtual void drumStruck(const DrumHit&) {}
    // Every sound was cut at once (a screen's Back); the notes still end as they go dark.
    virtual void soundsStopped(double /*timeMs*/) {}
};

// The stream: what is told to it goes to every listener, in the order they were added. A
// listener may remove itself while it is told.
class SoundStream final : public SoundListener {
public:
    void add(SoundListener* listener);
    void remove(SoundListener* listener);
    bool has(const SoundListener* listener) const;
    size_t listenerCount() const { return listeners_.size(); }
    // A new note's id.
    int newNoteId() { return ++lastId_; }

    void noteStarted(const BarNote& note) override;
    void barStopped(const BarNote& note, int bar, double timeMs) override;
    void noteEnded(const BarNote& note, double timeMs, NoteEnd how) override;
    void drumStruck(const DrumHit& hit) override;
    void soundsStopped(double timeMs) override;

private:
    template <class F>
    void each(F&& tell);
    std::vector<SoundListener*> listeners_;
    int lastId_ = 0;
};

}  // namespace hm
