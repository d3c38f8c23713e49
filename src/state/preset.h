#pragma once
// A Rotator preset: a name and a body (parallel interval and two four-step rotating voices,
// in semitones from -12 to +12; 0 silences a voice), and its stored form.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace hm {

struct PresetBody {
    int parallel = 0;
    std::array<int, 4> voice1{};
    std::array<int, 4> voice2{};
    bool operator==(const PresetBody&) const = default;
};
struct Preset {
    std::string name;
    PresetBody body;
    bool operator==(const Preset&) const = default;
};

// Stored form: (name, (parallel, (4 numbers), (4 numbers))). Reading refuses anything else,
// including intervals that are not whole numbers from -12 to +12.
Value presetToValue(const Preset& p);
std::optional<Preset> presetFromValue(const Value& v);
Value presetsToValue(const std::vector<Preset>& list);
std::optional<std::vector<Preset>> presetsFromValue(const Value& v);

}  // namespace hm
