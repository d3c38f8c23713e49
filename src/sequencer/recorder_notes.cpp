#include "sequencer/recorder_notes.h"

namespace hm {

void RecorderNotes::noteStarted(const BarNote& note) {
    if (note.origin != NoteOrigin::Played || note.bar() == 0) return;
    // One note at a time: one that is still open when the next begins ends there.
    if (current_ != 0) rec_.touchEnded(true, note.timeMs);
    current_ = note.id;
    rec_.touchBegan(52 + note.bar(), slotsFromBars(note.slots), note.timeMs);
}

void RecorderNotes::noteEnded(const BarNote& note, double timeMs, NoteEnd how) {
    if (note.id != current_) return;
    current_ = 0;
    switch (how) {
    case NoteEnd::Slid: rec_.slidAway(timeMs); break;
    case NoteEnd::Dropped: rec_.touchEnded(false, timeMs); break;
    case NoteEnd::Lifted:
    case NoteEnd::Cleared:
    case NoteEnd::Released: rec_.touchEnded(true, timeMs); break;
    }
}

}  // namespace hm
