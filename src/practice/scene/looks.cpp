/*
 * Builds the text styles of the drill's screens and shrinks texts that are too wide for their
 * place.
 */
#include "practice/scene/looks.h"

namespace hm::practice {

TextStyle textStyle(float size, Color c, TextAlign align, const std::string& font) {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = c;
    s.align = align;
    return s;
}

void fitText(Text* t, float size, float width) {
    t->setFontSize(size);
    // A size of 17 goes down in steps of 1 and stops at 10, even if the text is still too wide.
    for (float s = size; s > 10 && t->width() > width; s -= 1) t->setFontSize(s - 1);
}

}  // namespace hm::practice
