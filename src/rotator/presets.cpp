#include "rotator/presets.h"

#include <algorithm>

namespace hm {

namespace {

constexpr const char* kFirstUser = "User_1";

int factoryCount(const AppState& app) { return static_cast<int>(app.factoryPresets.size()); }
int userCount(const AppState& app) { return static_cast<int>(app.userPresets.size()); }

// The user list holds at least "User_1"; a scene that never loaded it still gets the defaults.
void ensureUserList(AppState& app) {
    if (app.userPresets.empty()) app.userPresets = app.userPresetsDef;
}

// Well-formed records of a stored list, starting with "User_1"; nullopt when nothing usable.
std::vector<Preset> repairedUserList(const Value& stored, const std::vector<Preset>& defaults) {
    std::vector<Preset> out;
    if (stored.isList())
        for (size_t i = 0; i < stored.size(); ++i)
            if (auto p = presetFromValue(stored[i])) out.push_back(std::move(*p));
    if (out.empty() || out.front().name != kFirstUser) {
        std::vector<Preset> head = defaults;
        out.insert(out.begin(), head.begin(), head.end());
    }
    return out;
}

std::string userName(int n) { return "User_" + std::to_string(n); }

}  // namespace

void fillWorkingPreset(AppState& app) { app.rotCurrentPreset = app.selectedPresetBody(); }

std::string selectedPresetText(const AppState& app) {
    return std::string(app.isFactory ? "ROTATOR Factory Preset: " : "ROTATOR User Preset: ") +
           app.selectedPreset().name;
}

void loadPresets(AppState& app, PreferenceStore& store) {
    app.isFactory = readFlag(store, "isFactory", true);

    const Value defaults = presetsToValue(app.userPresetsDef);
    const Value stored = readWithDefault(store, "userPresets", defaults);
    if (auto list = presetsFromValue(stored); list && list->front().name == kFirstUser) {
        app.userPresets = std::move(*list);
    } else {
        app.userPresets = repairedUserList(stored, app.userPresetsDef);
        store.save("userPresets", presetsToValue(app.userPresets));
    }

    app.presetIndx = static_cast<int>(readInt(store, "presetIndx", 1, 1, factoryCount(app)));
    app.userPresetIndx = static_cast<int>(readInt(store, "userPresetIndx", 1, 1, userCount(app)));
    fillWorkingPreset(app);
}

void stepPreset(AppState& app, int delta) {
    if (app.isFactory) {
        app.presetIndx = std::clamp(app.presetIndx + delta, 1, std::max(1, factoryCount(app)));
    } else {
        ensureUserList(app);
        app.userPresetIndx = std::clamp(app.userPresetIndx + delta, 1, userCount(app));
    }
    fillWorkingPreset(app);
}

void switchMode(AppState& app, bool factory) {
    app.isFactory = factory;
    if (!factory) ensureUserList(app);
    fillWorkingPreset(app);
}

std::optional<PresetAlert> saveAlert(const AppState& app) {
    if (app.isFactory) return std::nullopt;
    const int n = std::max<int>(1, userCount(app)) + 1;
    return PresetAlert{PresetAlert::Action::Save, "Do you want to SAVE preset: ", userName(n), {"YES", "NO"}};
}

std::optional<PresetAlert> deleteAlert(const AppState& app) {
    if (app.isFactory) return std::nullopt;
    const Preset& selected = app.selectedPreset();
    // The first record is never deleted, whatever its name in a damaged list.
    if (selected.name == kFirstUser || app.userPresetIndx <= 1 || userCount(app) <= 1)
        return PresetAlert{PresetAlert::Action::None, "Sorry! You can not DELETE the first user preset: ",
                           kFirstUser, {"OK"}};
    return PresetAlert{PresetAlert::Action::Delete, "Do you want to DELETE preset: ", selected.name,
                       {"YES", "NO"}};
}

bool applyAlertChoice(AppState& app, const PresetAlert& alert, const std::string& button) {
    if (button != "YES" || app.isFactory) return false;
    switch (alert.action) {
    case PresetAlert::Action::Save: {
        ensureUserList(app);
        const int n = userCount(app) + 1;
        app.userPresets.push_back(Preset{userName(n), app.rotCurrentPreset});
        app.userPresetIndx = n;
        fillWorkingPreset(app);
        return true;
    }
    case PresetAlert::Action::Delete: {
        const int i = app.userPresetIndx;
        // The alert named the preset selected then; refuse if the state has moved since.
        if (i <= 1 || i > userCount(app)) return false;
        const Preset& target = app.userPresets[static_cast<size_t>(i - 1)];
        if (target.name != alert.message || target.name == kFirstUser) return false;
        app.userPresets.erase(app.userPresets.begin() + (i - 1));
        app.userPresetIndx = i - 1;
        fillWorkingPreset(app);
        return true;
    }
    case PresetAlert::Action::None:
        return false;
    }
    return false;
}

void storePresetsOnClose(const AppState& app, PreferenceStore& store) {
    store.save("isFactory", Value(app.isFactory));
    if (app.isFactory) {
        store.save("presetIndx", Value(app.presetIndx));
    } else {
        store.save("userPresetIndx", Value(app.userPresetIndx));
        store.save("userPresets",
                   presetsToValue(app.userPresets.empty() ? app.userPresetsDef : app.userPresets));
    }
}

}  // namespace hm
