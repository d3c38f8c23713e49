#pragma once
// What the help and credits screens share: the orange of their texts, the dimmed background
// picture and the Back button in the top-left corner.
#include <functional>
#include <string>

#include "core/color.h"

namespace hm {

class Button;
class Image;
class Scene;

const Color kInfoTextColor{1, 0.5f, 0.1f, 1};

// A picture stretched over the whole screen at `opacity`, at the bottom of the scene.
Image* addInfoBackground(Scene& scene, const std::string& file, float opacity);

// Back: the large black face, the large red one while pressed, white label of the text `Back`,
// 150 x 48 centred at (80, 30); `action` runs on release.
Button* addInfoBackButton(Scene& scene, const std::string& name, std::function<void()> action);

}  // namespace hm
