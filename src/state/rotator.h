#pragma once
// myapp's slice for the Rotator: presets, the selection, the working preset, the rotor step,
// the voice mutes and the installed play operation.
#include <array>
#include <functional>
#include <vector>

#include "state/preset.h"
#include "core/input.h"

namespace hm {

// playRotor(note, parallel, voice1, voice2, phase, fromKeyboard): note is a bar position 1..37.
using RotorPlay = std::function<void(int note, int parallel, const std::array<int, 4>& voice1,
                                     const std::array<int, 4>& voice2, TouchPhase phase,
                                     bool fromKeyboard)>;

struct RotatorState {
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresetsDef;
    std::vector<Preset> userPresets;
    bool isFactory = true;
    int presetIndx = 1;
    int userPresetIndx = 1;
    PresetBody rotCurrentPreset;
    int rotorCnt = 0;
    bool playPar = true, playIntv1 = true, playIntv2 = true;
    RotorPlay playRotor;

    RotatorState();  // the factory presets and the default user list

    // The current preset (factory presetIndx or user userPresetIndx), clamped to its list.
    const Preset& selectedPreset() const;
    PresetBody selectedPresetBody() const;
};

}  // namespace hm
