#pragma once
// The Coach's stored settings, read each time the Coach is shown, in their documented order:
// hasMallet, hasBemoll, isHold, pickIndex, pickIndex2, pickIndex3, then the Rotator's keys.
// A plain function, so a test drives it without the scene.
#include <string>

#include "state/rotator.h"
#include "core/store.h"

namespace hm {

struct CoachSettings {
    bool mallets = true, flats = false, hold = false;
    int family = 2, type = 1, disposition = 1;
};

// Reads the keys (a missing or damaged one takes its default, stored at once; a chord type or
// disposition is checked against the list it indexes) and loads the Rotator's selection into
// `rotator`, with its working preset filled.
CoachSettings loadCoachSettings(PreferenceStore& store, RotatorState& rotator, const std::string& language);

// The selection line written when the Coach opens: the selected preset for the Rotator family,
// else family, chord type and disposition joined by two blanks.
std::string coachOpeningLine(const CoachSettings& s, const RotatorState& rotator, const std::string& language);

}  // namespace hm
