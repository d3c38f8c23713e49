#pragma once
// AppState: the one shared application state ("myapp"). The application owns one instance and
// hands it to every scene; tests make their own. It is made of slices (look, selection,
// rotator, tempo, rhythm, library); a module that needs one slice takes that slice alone.
// Indices that the player sees (pickIndex, timeSign, presetIndx, drumSetIdx, ...) keep their
// 1-based values; the tables are 0-based vectors, so row i of a table is table[i - 1].
#include <string>
#include <vector>

#include "state/library.h"
#include "state/look.h"
#include "state/rhythm.h"
#include "state/rotator.h"
#include "state/selection.h"
#include "state/tempo.h"

namespace hm {

struct AppState : LookState, SelectionState, RotatorState, TempoState, RhythmState, LibraryState {
    // Every field at its start-up value.
    AppState() = default;
};

// The language the run uses: exactly "en" or "it" from the locale's code, else "en".
std::string chooseLanguage(const std::string& localeCode);

// The relations the screens must keep: tempo fields agree with bpm, bar_slots with the
// signature, every index inside its table, the Beat Box lamps only while it shows. Returns a
// line per broken rule (empty when all hold).
std::vector<std::string> checkInvariants(const AppState& app);

}  // namespace hm
