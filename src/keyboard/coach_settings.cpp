/*
 * Reads the Coach's stored switches and picker selection, loads the Rotator's presets along with
 * them, and words the line shown on opening.
 */
#include "keyboard/coach_settings.h"

#include "core/store.h"
#include "state/settings.h"
#include "harmony/chordsmap.h"
#include "rotator/presets.h"

namespace hm {

CoachSettings loadCoachSettings(PreferenceStore& store, RotatorState& rotator, const std::string& language) {
    // On a first run each read stores its default: one write for them all.
    StoreBatch batch(store);
    const ChordMap& map = chordsmap(language);
    CoachSettings s;
    s.mallets = readSwitch(store, "hasMallet");
    s.flats = readSwitch(store, "hasBemoll");
    s.hold = readSwitch(store, "isHold");
    s.family = static_cast<int>(readWhole(store, "pickIndex", kFamilies));
    // The order matters: the family read above picks the list that limits the type, and both pick
    // the list that limits the disposition. Reading a type first would check it against the wrong
    // family.
    s.type = static_cast<int>(readWhole(store, "pickIndex2", static_cast<int64_t>(map.family(s.family)->types.size())));
    s.disposition = static_cast<int>(
        readWhole(store, "pickIndex3", static_cast<int64_t>(map.type(s.family, s.type)->dispositions.size())));
    loadPresets(rotator, store);
    return s;
}

std::string coachOpeningLine(const CoachSettings& s, const RotatorState& rotator, const std::string& language) {
    if (s.family == kFamilyRotator) return selectedPresetText(rotator);
    return chordsmap(language).selectionText(s.family, s.type, s.disposition);
}

}  // namespace hm
