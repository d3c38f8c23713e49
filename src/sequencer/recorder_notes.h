#pragma once
// The recorder on the stream of what sounded: every note the player played on the Sequencer's
// keyboard, from a touch, a MIDI controller, the computer keyboard or the listener, reaches
// the recorder with its chord notes and the event's own time. The score's notes and the
// Rotator settings' preview are not recorded.
#include "instrument/sounded.h"
#include "sequencer/recorder.h"

namespace hm {

class RecorderNotes : public SoundListener {
public:
    explicit RecorderNotes(Recorder& recorder) : rec_(recorder) {}

    void noteStarted(const BarNote& note) override;
    void noteEnded(const BarNote& note, double timeMs, NoteEnd how) override;

private:
    Recorder& rec_;
    int current_ = 0;  // the id of the played note the recorder follows
};

}  // namespace hm
