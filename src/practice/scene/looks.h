#pragma once
// What the drill's screens draw their texts with.
#include <string>

#include "core/color.h"
#include "platform/ui/display.h"

namespace hm::practice {

TextStyle textStyle(float size, Color c, TextAlign align = TextAlign::Left, const std::string& font = "system");
// Drawn at `size`, and smaller until it fits `width`.
void fitText(Text* t, float size, float width);

}  // namespace hm::practice
