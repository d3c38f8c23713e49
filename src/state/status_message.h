#pragma once
// A message for a scene's status line: its text and its colour (green for success, red for
// failure).
#include <string>

#include "core/color.h"

namespace hm {

struct StatusMessage {
    std::string text;
    Color color{1, 1, 1, 1};
};
inline constexpr Color kStatusGreen{0, 1, 0, 1};
inline constexpr Color kStatusRed{1, 0, 0, 1};

}  // namespace hm
