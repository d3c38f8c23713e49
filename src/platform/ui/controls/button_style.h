#pragma once
// How a button looks: its faces (or fills), its label's font and colours. A plain record, so
// the application builds its styles once from its look and a scene's button is one line:
//   view().add<Button>(styles.black, "coach.hold", "Hold", x, y, 110, 52, [this](Button&) { ... });
#include <string>

#include "core/color.h"

namespace hm {

struct ButtonStyle {
    // Image faces (resource folder): normal and pressed. Without a normal face the button is
    // a rounded rectangle filled with fillDefault / fillOver.
    std::string defaultFile, overFile;
    // The faces' round corners, in their own units: they keep their size however wide or
    // narrow the button is (0: the faces scale whole).
    float faceCapInset = 0;
    Color fillDefault{0.2f, 0.2f, 0.2f, 1}, fillOver{0.6f, 0.6f, 0.6f, 1};
    float cornerRadius = 8;
    std::string font = "system";
    float fontSize = 14;
    Color labelDefault{1, 1, 1, 1}, labelOver{0, 0, 0, 1};
    float labelYOffset = 0;
};

}  // namespace hm
