#pragma once
// The button styles of every screen, built once from myapp's faces and label colours, so a
// scene's button is one line:
//   const ButtonStyles st = buttonStyles(app);
//   view().add<Button>(st.back, "help.back", text("Back", lang), 80, 30, 150, 48, [this](Button&) { ... });
#include "state/look.h"
#include "platform/ui/controls/button_style.h"

namespace hm {

// The large button faces (widget_ios/button/*Large) are rounded rectangles with corners of 14
// units and a rim: a border this wide keeps its size however the button is stretched.
constexpr float kLargeFaceCorner = 16;

struct ButtonStyles {
    ButtonStyle black;      // large black faces, labelColorTable: the ordinary buttons
    ButtonStyle blackRed;   // large black, large red while pressed, labelColorTable (credits' More buttons)
    ButtonStyle back;       // large black, large red while pressed, white labels: every Back button
    ButtonStyle red;        // large red faces, labelColorTable (tutorials)
    ButtonStyle redTopic;   // large red faces, labelColorTable2, size 28 (help index topics)
    ButtonStyle green;      // black with green, the play faces, labelColorTable
};

ButtonStyles buttonStyles(const LookState& look);

}  // namespace hm
