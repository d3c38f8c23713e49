/*
 * Keeps an on/off state on top of Button and swaps faces, fill colours, label colours and label
 * text to match it. The starting look is worked out from the options before the base class is
 * built; later flips push the other style through Button's setters. A release flips the state,
 * reports it to the callback and then runs Button's own release step, while setOn changes state
 * and look silently.
 */
#include "platform/ui/controls/toggle_button.h"

namespace hm {

namespace {
ButtonOptions firstLook(const ToggleOptions& t) {
    ButtonOptions o;
    static_cast<ButtonStyle&>(o) = t.on ? t.onStyle : t.offStyle;
    o.name = t.name;
    o.x = t.x;
    o.y = t.y;
    o.width = t.width;
    o.height = t.height;
    o.label = t.on ? t.onLabel : t.offLabel;
    return o;
}

ToggleOptions switchPair(std::string name, std::string onFace, std::string offFace, float x, float y, float w,
                         float h, bool on, std::function<void(ToggleButton&, bool)> onToggle) {
    ToggleOptions t;
    t.name = std::move(name);
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    t.onStyle.defaultFile = onFace;
    t.onStyle.overFile = offFace;
    t.offStyle.defaultFile = std::move(offFace);
    t.offStyle.overFile = std::move(onFace);
    t.on = on;
    t.onToggle = std::move(onToggle);
    return t;
}
}  // namespace

// The base is built first, so firstLook reads opts before the move empties it. on_ then reads
// topts_, which therefore has to stay declared before on_.
ToggleButton::ToggleButton(ToggleOptions opts) : Button(firstLook(opts)), topts_(std::move(opts)), on_(topts_.on) {}

ToggleButton::ToggleButton(std::string name, std::string onFace, std::string offFace, float x, float y, float w,
                           float h, bool on, std::function<void(ToggleButton&, bool)> onToggle)
    : ToggleButton(switchPair(std::move(name), std::move(onFace), std::move(offFace), x, y, w, h, on,
                              std::move(onToggle))) {}

void ToggleButton::applyState() {
    const ButtonStyle& s = on_ ? topts_.onStyle : topts_.offStyle;
    setFaces(s.defaultFile, s.overFile);
    setFillColors(s.fillDefault, s.fillOver);
    setLabelColors(s.labelDefault, s.labelOver);
    setLabel(on_ ? topts_.onLabel : topts_.offLabel);
}

void ToggleButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    applyState();
}

void ToggleButton::toggle() {
    setOn(!on_);
    // The local copy keeps the function object alive while it runs, whatever the callback does to
    // this button.
    auto cb = topts_.onToggle;
    if (cb) cb(*this, on_);
}

void ToggleButton::released() {
    toggle();
    Button::released();
}

}  // namespace hm
