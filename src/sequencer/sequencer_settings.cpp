/*
 * Moves the Sequencer's settings between the preference store and the app state. One function
 * loads them all when the screen is shown; two others write back the part that the metronome
 * overlay or the Beat Box can change, both passing the tempo through the same clamp. Loading runs
 * in a fixed order, because some limits come from values read just before.
 */
#include "sequencer/sequencer_settings.h"

#include <algorithm>

#include "state/settings.h"
#include "harmony/chordsmap.h"
#include "rotator/presets.h"

namespace hm {

SequencerSwitches loadSequencerSettings(PreferenceStore& store, AppState& app) {
    const ChordMap& map = chordsmap(app.language);
    SequencerSwitches sw;
    app.pickIndex = static_cast<int>(readWhole(store, "pickIndexSeq", kFamilies));
    // The limit is the number of types in the family just read, so pickIndex must already be in
    // place; pickIndex3 below depends on both in the same way.
    app.pickIndex2 = static_cast<int>(
        readWhole(store, "pickIndex2Seq", static_cast<int64_t>(map.family(app.pickIndex)->types.size())));
    app.pickIndex3 = static_cast<int>(readWhole(
        store, "pickIndex3Seq", static_cast<int64_t>(map.type(app.pickIndex, app.pickIndex2)->dispositions.size())));
    app.quantizeIdx = static_cast<int>(readWhole(store, "quantizeIdx", static_cast<int64_t>(app.quantizeTab.size())));
    app.setBpm(static_cast<int>(readWhole(store, "bpm")));
    app.timeSign = static_cast<int>(readWhole(store, "timeSign", static_cast<int64_t>(app.bar.size())));
    sw.loop = readSwitch(store, "isLoop");
    sw.click = readFlagSetting(store, "playClick");
    app.playBB = readFlagSetting(store, "playBB");
    app.stopRecAfter = static_cast<int>(readWhole(store, "stopRecAfter"));
    app.beat = readPattern(store, "beat");
    loadPresets(app, store);
    app.drumSetIdx = static_cast<int>(readWhole(store, "drumSetIdx", static_cast<int64_t>(app.drumSets.size())));
    app.drumPattIdx = static_cast<int>(readWhole(store, "drumPattIdx"));
    // Derived, not stored: it has to follow the read of timeSign.
    app.bar_slots = app.signature().slots;
    return sw;
}

namespace {
// A loaded file plays at its own tempo, which may lie outside what the sliders give; stored as
// it is, the next read would refuse it and fall back to 120. The nearest tempo the settings
// hold is kept instead.
void storeBpm(PreferenceStore& store, int bpm) {
    const SettingSpec& s = settingSpec("bpm");
    // Only the stored number is clamped; bpm is a copy, so the tempo now playing stays as it is.
    writeWhole(store, "bpm", std::clamp<int64_t>(bpm, s.lo, s.hi));
}
}  // namespace

void storeMetronomeSettings(PreferenceStore& store, const TempoState& tempo) {
    storeBpm(store, tempo.bpm);
    writeWhole(store, "timeSign", tempo.timeSign);
    writeWhole(store, "stopRecAfter", tempo.stopRecAfter);
    writeWhole(store, "quantizeIdx", tempo.quantizeIdx);
}

void storeBeatBoxSettings(PreferenceStore& store, const AppState& app) {
    storeBpm(store, app.bpm);
    writeWhole(store, "timeSign", app.timeSign);
    // With no pattern in memory the write is skipped, and the stored one stays.
    if (app.beat) writePattern(store, "beat", *app.beat);
    writeWhole(store, "drumSetIdx", app.drumSetIdx);
    writeWhole(store, "drumPattIdx", app.drumPattIdx);
}

}  // namespace hm
