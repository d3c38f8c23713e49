#include "sequencer/scene/glyph_button.h"

#include <algorithm>
#include <cmath>

namespace hm {

GlyphButton::GlyphButton(const ButtonStyle& style, std::string name, float x, float y, float w, float h,
                         Color glyphColor, Color glyphPressedColor, std::function<void(Button&)> onRelease)
    : Button(style, name, "", x, y, w, h, std::move(onRelease)), color_(glyphColor), pressedColor_(glyphPressedColor) {
    const float g = std::min(w, h) * 0.46f;  // the symbol's height
    const float cx = w / 2, cy = h / 2;

    // Play: the right half of a diamond, stretched sideways, seen through a window as tall as
    // the symbol. The diamond is a square turned by 45 degrees inside a group scaled in x.
    const float tw = 0.9f * g;  // the triangle's width
    play_ = addGroup();
    play_->setName(name + ".play");
    play_->setPosition(cx - tw * 0.4f, cy - g / 2);  // optically centred: the tip is light
    play_->setSize(tw, g);
    play_->setClipsChildren(true);
    Group* squash = play_->addGroup();
    squash->setScale(2 * tw / g, 1);
    const float side = g / std::sqrt(2.0f);
    playFill_ = squash->addRect(0, g / 2, side, side, glyphColor);
    playFill_->setRotation(45);

    const float sq = g * 0.82f;
    stop_ = addRect(cx, cy, sq, sq, glyphColor);
    stop_->setName(name + ".stop");

    record_ = addRoundedRect(cx, cy, g, g, g / 2, glyphColor);
    record_->setName(name + ".record");

    setGlyph("");
}

void GlyphButton::setGlyph(const std::string& letter) {
    glyph_ = letter;
    play_->setVisible(letter == "d");
    stop_->setVisible(letter == "i");
    record_->setVisible(letter == "j");
}

std::string GlyphButton::shapeShown() const {
    if (play_->visible()) return "play";
    if (stop_->visible()) return "stop";
    if (record_->visible()) return "record";
    return "";
}

void GlyphButton::paint(Color c) {
    playFill_->setFill(c);
    stop_->setFill(c);
    record_->setFill(c);
}

void GlyphButton::pressedChanged(bool pressed) {
    Button::pressedChanged(pressed);
    paint(pressed ? pressedColor_ : color_);
}

}  // namespace hm
