#pragma once
// The Sequencer's stored settings, read each time its screen is shown, in their documented
// order, and the stores of the metronome overlay and the Beat Box. Plain functions, so tests
// drive them without the screens.
#include <optional>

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

// What the Beat Box stores, as it stood when the screen was entered.
struct BeatBoxSettings {
    int64_t beatLenUs = 0;  // the tempo as it plays: a file's own tempo has no slider position
    int timeSign = 0;
    std::optional<DrumGrid> beat;
    int drumSetIdx = 0;
    int drumPattIdx = 0;
};
BeatBoxSettings beatBoxSettings(const AppState& app);

// As the Beat Box hides: bpm, timeSign, beat, drumSetIdx and drumPattIdx; with `entered`,
// only those the visit changed, so that a visit that changes nothing stores nothing (and a
// loaded file's tempo, which the store cannot hold, is not replaced by the nearest it can).
void storeBeatBoxSettings(PreferenceStore& store, const AppState& app, const BeatBoxSettings* entered = nullptr);

}  // namespace hm
