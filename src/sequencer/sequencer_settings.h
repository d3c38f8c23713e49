#pragma once
// The Sequencer's stored settings, read each time its screen is shown, in their documented
// order, and the stores of the metronome overlay and the Beat Box. Plain functions, so tests
// drive them without the screens.
#include "state/myapp.h"
#include "core/store.h"

namespace hm {

// What the Sequencer keeps in the screen rather than in myapp.
struct SequencerSwitches {
    bool loop = true;
    bool click = false;
};

// Reads pickIndexSeq, pickIndex2Seq, pickIndex3Seq, quantizeIdx, bpm, timeSign, isLoop,
// playClick, playBB, stopRecAfter, beat, isFactory, userPresets, presetIndx, userPresetIndx,
// drumSetIdx, drumPattIdx (a missing or damaged key takes its default, stored at once) into
// myapp, then recomputes tempoMS, beat_len_ms and bar_slots and fills the working preset.
SequencerSwitches loadSequencerSettings(PreferenceStore& store, AppState& app);

// As the metronome overlay closes: bpm, timeSign, stopRecAfter and quantizeIdx.
void storeMetronomeSettings(PreferenceStore& store, const TempoState& tempo);

// As the Beat Box hides: bpm, timeSign, beat, drumSetIdx and drumPattIdx.
void storeBeatBoxSettings(PreferenceStore& store, const AppState& app);

}  // namespace hm
