#pragma once
// The colours that carry meaning across screens.
#include "core/color.h"

namespace hm {
constexpr Color kTouchColor{0.98f, 0.19f, 0.039f, 1};  // red-orange: the touched bar
constexpr Color kGold{0.96f, 0.721f, 0.0f, 1};         // chord notes, titles, readouts
}  // namespace hm
