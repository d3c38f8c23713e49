/*
 * Keeps the Rotator's selected preset and its working copy in step. Loading, stepping, switching
 * mode and an applied save or delete all end by refilling the copy, which discards unsaved edits
 * in it. Saving and deleting take two calls: one builds the alert, then applyAlertChoice changes
 * the list in memory. The store changes only when a store function is called afterwards.
 */
#include "rotator/presets.h"

#include <algorithm>

#include "state/settings.h"
#include "text/translations.h"

namespace hm {

namespace {

// Must equal userName(1), because the delete checks recognise the protected preset by this text.
constexpr const char* kFirstUser = "User_1";

int factoryCount(const RotatorState& app) { return static_cast<int>(app.factoryPresets.size()); }
int userCount(const RotatorState& app) { return static_cast<int>(app.userPresets.size()); }

// The user list holds at least "User_1"; a scene that never loaded it still gets the defaults.
void ensureUserList(RotatorState& app) {
    if (app.userPresets.empty()) app.userPresets = app.userPresetsDef;
}

std::string userName(int n) { return "User_" + std::to_string(n); }

}  // namespace

void fillWorkingPreset(RotatorState& app) { app.rotCurrentPreset = app.selectedPresetBody(); }

std::string selectedPresetText(const RotatorState& app) {
    return fixedText(app.isFactory ? "RotatorFactoryLine" : "RotatorUserLine", {app.selectedPreset().name});
}

void loadPresets(RotatorState& app, PreferenceStore& store) {
    app.isFactory = readFlagSetting(store, "isFactory");
    // The list is read before its index because userCount, the limit passed for userPresetIndx,
    // depends on it.
    app.userPresets = readPresets(store, "userPresets");
    app.presetIndx = static_cast<int>(readWhole(store, "presetIndx", factoryCount(app)));
    app.userPresetIndx = static_cast<int>(readWhole(store, "userPresetIndx", userCount(app)));
    fillWorkingPreset(app);
}

void stepPreset(RotatorState& app, int delta) {
    if (app.isFactory) {
        // std::clamp needs its low bound no higher than its high one, so max keeps 1..1 for an
        // empty factory list.
        app.presetIndx = std::clamp(app.presetIndx + delta, 1, std::max(1, factoryCount(app)));
    } else {
        ensureUserList(app);
        // Relies on the fill above: userPresetsDef must hold a preset, or the upper bound would be
        // 0.
        app.userPresetIndx = std::clamp(app.userPresetIndx + delta, 1, userCount(app));
    }
    fillWorkingPreset(app);
}

void switchMode(RotatorState& app, bool factory) {
    app.isFactory = factory;
    if (!factory) ensureUserList(app);
    fillWorkingPreset(app);
}

std::optional<PresetAlert> saveAlert(const RotatorState& app) {
    if (app.isFactory) return std::nullopt;
    // An empty list counts as one preset, as the defaults are put in before the append. Three
    // presets offer "User_4".
    const int n = std::max<int>(1, userCount(app)) + 1;
    return PresetAlert{PresetAlert::Action::Save, fixedText("AskSavePreset"), userName(n),
                       {fixedText("Yes"), fixedText("No")}};
}

std::optional<PresetAlert> deleteAlert(const RotatorState& app) {
    if (app.isFactory) return std::nullopt;
    const Preset& selected = app.selectedPreset();
    // The first record is never deleted, whatever its name in a damaged list.
    if (selected.name == kFirstUser || app.userPresetIndx <= 1 || userCount(app) <= 1)
        return PresetAlert{PresetAlert::Action::None, fixedText("CannotDeleteFirst"), kFirstUser, {fixedText("OK")}};
    return PresetAlert{PresetAlert::Action::Delete, fixedText("AskDeletePreset"), selected.name,
                       {fixedText("Yes"), fixedText("No")}};
}

bool applyAlertChoice(RotatorState& app, const PresetAlert& alert, const std::string& button) {
    // The button is matched by its text, so pass the label exactly as the alert listed it. The
    // mode is checked again because it may have changed while the alert was open.
    if (button != fixedText("Yes") || app.isFactory) return false;
    switch (alert.action) {
    case PresetAlert::Action::Save: {
        ensureUserList(app);
        const int n = userCount(app) + 1;
        // The working copy must be appended before the refill below, which would otherwise
        // overwrite the edits being saved.
        app.userPresets.push_back(Preset{userName(n), app.rotCurrentPreset});
        app.userPresetIndx = n;
        fillWorkingPreset(app);
        return true;
    }
    case PresetAlert::Action::Delete: {
        const int i = app.userPresetIndx;
        // The alert named the preset selected then; refuse if the state has moved since.
        if (i <= 1 || i > userCount(app)) return false;
        // A reference into the vector: the erase below invalidates it, so it must not be read
        // after that.
        const Preset& target = app.userPresets[static_cast<size_t>(i - 1)];
        if (target.name != alert.message || target.name == kFirstUser) return false;
        app.userPresets.erase(app.userPresets.begin() + (i - 1));
        // Deleting preset 3 selects preset 2. As i is at least 2 here, the index never drops below
        // 1.
        app.userPresetIndx = i - 1;
        fillWorkingPreset(app);
        return true;
    }
    case PresetAlert::Action::None:
        return false;
    }
    return false;
}

void storeUserPresets(const RotatorState& app, PreferenceStore& store) {
    writeWhole(store, "userPresetIndx", app.userPresetIndx);
    writePresets(store, "userPresets", app.userPresets);
}

void storePresetsOnClose(const RotatorState& app, PreferenceStore& store) {
    writeFlagSetting(store, "isFactory", app.isFactory);
    // Only the current mode's index is written; the stored index of the other mode stays as it
    // was.
    if (app.isFactory)
        writeWhole(store, "presetIndx", app.presetIndx);
    else
        storeUserPresets(app, store);
}

}  // namespace hm
