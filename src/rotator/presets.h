#pragma once
// Rotator presets: the selection (factory or user mode, one index per mode), the working preset
// filled from it, and saving, deleting, loading and storing the user presets.
// Everything works on the AppState fields isFactory, presetIndx, userPresetIndx, userPresets,
// factoryPresets, userPresetsDef and rotCurrentPreset.
#include <optional>
#include <string>
#include <vector>

#include "state/rotator.h"
#include "core/store.h"

namespace hm {

// Fill the working preset with a copy of the selected preset's body (indices clamped).
void fillWorkingPreset(RotatorState& app);

// "ROTATOR Factory Preset: Rotator 1" / "ROTATOR User Preset: User_2".
std::string selectedPresetText(const RotatorState& app);

// Load, run each time a keyboard scene is shown: reads isFactory, userPresets, presetIndx and
// userPresetIndx (a missing key takes its default, stored at once), then fills the working
// preset. A damaged store never breaks it: presetIndx outside 1..16 or userPresetIndx outside the
// list gives 1; unreadable records of userPresets are dropped, and the list is kept starting
// with "User_1" (the defaults when nothing is left); a repaired value is stored back.
void loadPresets(RotatorState& app, PreferenceStore& store);

// The overlay's "-" (delta -1) and "+" (delta +1): moves the index of the current mode, clamped
// to its list, no wrap-around; then fills the working preset (also at an end).
void stepPreset(RotatorState& app, int delta);

// Factory (true) or User (false) radio button; then fills the working preset.
void switchMode(RotatorState& app, bool factory);

// An alert for the overlay to show with the platform's alert, and what its choice does.
struct PresetAlert {
    enum class Action { None, Save, Delete };
    Action action = Action::None;  // None: an information alert, nothing to apply
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // {"YES", "NO"} or {"OK"}
};

// Save (user mode only; nullopt in factory mode): "Do you want to SAVE preset: " / "User_<n>".
std::optional<PresetAlert> saveAlert(const RotatorState& app);
// Delete (user mode only; nullopt in factory mode): the refusal for the first user preset, else
// "Do you want to DELETE preset: " with the selected preset's name.
std::optional<PresetAlert> deleteAlert(const RotatorState& app);

// Applies the player's choice: "YES" on a Save appends "User_<n>" with a copy of the working
// preset and selects it; "YES" on a Delete removes the selected preset and selects the one
// before. Any other button, or an alert whose action no longer fits the state, changes nothing.
// Returns true when something changed.
bool applyAlertChoice(RotatorState& app, const PresetAlert& alert, const std::string& button);

// Stores the user list and its index, as the overlay does at once after a confirmed save or
// delete: what the player saved is kept whatever happens next (closing in factory mode, the
// app ending with the overlay open).
void storeUserPresets(const RotatorState& app, PreferenceStore& store);

// Store on close of the Rotator overlay: isFactory; presetIndx in factory mode, userPresetIndx
// and userPresets in user mode. The working preset is never stored.
void storePresetsOnClose(const RotatorState& app, PreferenceStore& store);

}  // namespace hm
