/*
 * Forwards the keyboard's note callbacks to the Recorder, turning bar numbers into pitches: bar 1
 * becomes 53.
 */
#include "sequencer/recorder_notes.h"

namespace hm {

namespace {
int pitchOf(int bar) { return 52 + bar; }
}  // namespace

void RecorderNotes::noteBegan(int bar, double timeMs, const ChordNoteSlots& slots) {
    rec_.touchBegan(pitchOf(bar), slotsFromBars(slots), timeMs);
}

void RecorderNotes::noteMoved(int, int to, double timeMs, const ChordNoteSlots& slots) {
    rec_.movedOnto(pitchOf(to), slotsFromBars(slots), timeMs);
}

// The bar goes unused because the recorder keeps its own current pitch.
void RecorderNotes::noteEnded(int, double timeMs) { rec_.touchEnded(true, timeMs); }

void RecorderNotes::releasedOff(double timeMs) { rec_.touchEnded(false, timeMs); }

}  // namespace hm
