#pragma once
// What a lesson script puts over the screen: a caption (a banner of words along the bottom)
// and marks (a round badge with a short label, such as the number of the mallet that
// strikes). They lie above every scene and popup and let touches through.
//
// Names: "caption", "caption.text", "mark.1", "mark.2", ... (each with ".label").
#include <string>

#include "platform/ui/display.h"

namespace hm {

struct CaptionStyle {
    static constexpr float kTextSize = 26, kPad = 14, kBottomMargin = 18, kWidthFraction = 0.9f;
    static constexpr float kMarkRadius = 22, kMarkTextSize = 26;
};

// Shows text as the caption, replacing the one before; an empty text takes it away.
void setCaption(Display& display, const std::string& text);
// The caption shown now ("" when none).
std::string captionText(Display& display);

// Puts a mark with label centred on a stage point; marks stay until cleared.
void addMark(Display& display, Point at, const std::string& label);
void clearMarks(Display& display);
int markCount(Display& display);

}  // namespace hm
