#pragma once
// A drum pattern: one step per sixteenth note, each eight values (0 silent, > 0 a hit) in the
// order of the drum samples, and its stored form.
#include <array>
#include <optional>
#include <vector>

#include "core/value.h"

namespace hm {

constexpr int kDrums = 8;
using DrumStep = std::array<int, kDrums>;
using DrumGrid = std::vector<DrumStep>;

Value drumGridToValue(const DrumGrid& g);
// nullopt when the value is not a list of steps of eight numbers.
std::optional<DrumGrid> drumGridFromValue(const Value& v);

}  // namespace hm
