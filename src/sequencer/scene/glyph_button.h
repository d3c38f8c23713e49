#pragma once
// The transport's buttons: a button that shows one of three symbols, drawn with shapes
// rather than taken from a symbol font: "d" play (a triangle), "i" stop (a square), "j"
// record (a circle), the letters the transport uses for them.
#include <string>

#include "platform/ui/controls/button.h"

namespace hm {

class GlyphButton : public Button {
public:
    GlyphButton(const ButtonStyle& style, std::string name, float x, float y, float w, float h, Color glyphColor,
                Color glyphPressedColor, std::function<void(Button&)> onRelease);

    // "d", "i" or "j"; anything else shows nothing.
    void setGlyph(const std::string& letter);
    const std::string& glyph() const { return glyph_; }
    // The shape that shows: "play", "stop", "record" or "".
    std::string shapeShown() const;

protected:
    void pressedChanged(bool pressed) override;

private:
    void paint(Color c);
    std::string glyph_;
    Color color_, pressedColor_;
    Group* play_ = nullptr;
    Rect* playFill_ = nullptr;
    Rect* stop_ = nullptr;
    RoundedRect* record_ = nullptr;
};

}  // namespace hm
