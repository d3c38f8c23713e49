#include "sequencer/sequencer_settings.h"

#include "app/settings.h"
#include "harmony/chordsmap.h"
#include "rotator/presets.h"

namespace hm {

SequencerSwitches loadSequencerSettings(PreferenceStore& store, AppState& app) {
    const ChordMap& map = chordsmap(app.language);
    SequencerSwitches sw;
    app.pickIndex = static_cast<int>(readWhole(store, "pickIndexSeq", kFamilies));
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
    app.bar_slots = app.signature().slots;
    return sw;
}

void storeMetronomeSettings(PreferenceStore& store, const TempoState& tempo) {
    writeWhole(store, "bpm", tempo.bpm);
    writeWhole(store, "timeSign", tempo.timeSign);
    writeWhole(store, "stopRecAfter", tempo.stopRecAfter);
    writeWhole(store, "quantizeIdx", tempo.quantizeIdx);
}

void storeBeatBoxSettings(PreferenceStore& store, const AppState& app) {
    writeWhole(store, "bpm", app.bpm);
    writeWhole(store, "timeSign", app.timeSign);
    if (app.beat) writePattern(store, "beat", *app.beat);
    writeWhole(store, "drumSetIdx", app.drumSetIdx);
    writeWhole(store, "drumPattIdx", app.drumPattIdx);
}

}  // namespace hm
