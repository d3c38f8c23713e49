#pragma once
// The recorder on the keyboard's note surface: every note the Sequencer's keyboard sounds,
// from a touch, a MIDI controller or the computer keyboard, reaches the recorder with its
// chord notes and the event's own time.
#include "instrument/note_surface.h"
#include "sequencer/recorder.h"

namespace hm {

class RecorderNotes : public NoteListener {
public:
    explicit RecorderNotes(Recorder& recorder) : rec_(recorder) {}

    void noteBegan(int bar, double timeMs, const ChordNoteSlots& slots) override;
    void noteMoved(int from, int to, double timeMs, const ChordNoteSlots& slots) override;
    void noteEnded(int bar, double timeMs) override;
    void releasedOff(double timeMs) override;

private:
    Recorder& rec_;
};

}  // namespace hm
