/*
 * Draws a button from image faces or a filled rounded rectangle and turns touches and keys into
 * callbacks. The constructors bring their arguments into one ButtonOptions record, which fixes the
 * size and the parts. Control then drives the press hooks: pressedChanged switches the look,
 * report passes each phase to onEvent, and released runs the action for a touch as well as a key.
 * The setters write to the stored options as well as to the parts, because the next press reads
 * its colours from the options.
 */
#include "platform/ui/controls/button.h"

namespace hm {

bool isActivateKey(const KeyEvent& e) {
    // Repeats are left out so that a held key activates a control once.
    return e.down && !e.repeat && (keyIs(e, "Space") || keyIs(e, "Return") || keyIs(e, "Keypad Enter"));
}

namespace {
ButtonOptions fromStyle(const ButtonStyle& style, std::string name, std::string label, float x, float y, float w,
                        float h, std::function<void(Button&)> onRelease) {
    ButtonOptions o;
    // Assigns only the ButtonStyle part of the options; the fields set below are the button's own.
    static_cast<ButtonStyle&>(o) = style;
    o.name = std::move(name);
    o.label = std::move(label);
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.onRelease = std::move(onRelease);
    return o;
}
}  // namespace

Button::Button(const ButtonStyle& style, std::string name, std::string label, float x, float y, float w, float h,
               std::function<void(Button&)> onRelease)
    : Button(fromStyle(style, std::move(name), std::move(label), x, y, w, h, std::move(onRelease))) {}

Button::Button(ButtonOptions opts) : opts_(std::move(opts)) {
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    float w = opts_.width, h = opts_.height;
    // The image supplies only the missing dimension: width 0 and height 50 with a 120 by 60 face
    // gives 120 by 50. What is still missing after that falls back to 100 by 40.
    if ((w <= 0 || h <= 0) && !opts_.defaultFile.empty() && mediaInfo()) {
        Point p = mediaInfo()->imageSize(opts_.defaultFile, Folder::Resource);
        if (w <= 0) w = p.x;
        if (h <= 0) h = p.y;
    }
    if (w <= 0) w = 100;
    if (h <= 0) h = 40;
    Group::setSize(w, h);
    if (!opts_.defaultFile.empty()) {
        faceDefault_ = addImage(opts_.defaultFile, w / 2, h / 2, w, h);
        faceDefault_->setName(opts_.name + ".default");
        faceDefault_->setCapInset(opts_.faceCapInset);
        if (!opts_.overFile.empty()) {
            faceOver_ = addImage(opts_.overFile, w / 2, h / 2, w, h);
            faceOver_->setName(opts_.name + ".over");
            faceOver_->setCapInset(opts_.faceCapInset);
            faceOver_->setVisible(false);
        }
    } else {
        shape_ = addRoundedRect(w / 2, h / 2, w, h, opts_.cornerRadius, opts_.fillDefault);
        shape_->setName(opts_.name + ".shape");
    }
    TextStyle st;
    st.font = opts_.font;
    st.size = opts_.fontSize;
    st.color = opts_.labelDefault;
    // The label is made even for an empty text, so the other methods use label_ without a null
    // check; the faces and the shape depend on the options and are checked.
    label_ = addText(opts_.label, w / 2, h / 2 + opts_.labelYOffset, st);
    label_->setName(opts_.name + ".label");
}

void Button::setLabel(const std::string& text) {
    opts_.label = text;
    label_->setText(text);
}

void Button::setLabelColors(Color normal, Color over) {
    opts_.labelDefault = normal;
    opts_.labelOver = over;
    // Applied according to the current press, so a change made while the finger is down shows at
    // once.
    label_->setColor(pressed() ? over : normal);
}

void Button::setFaces(const std::string& defaultFile, const std::string& overFile) {
    opts_.defaultFile = defaultFile;
    opts_.overFile = overFile;
    if (faceDefault_) faceDefault_->setFile(defaultFile);
    if (faceOver_) faceOver_->setFile(overFile);
}

void Button::setFillColors(Color normal, Color over) {
    opts_.fillDefault = normal;
    opts_.fillOver = over;
    if (shape_) shape_->setFill(pressed() ? over : normal);
}

void Button::pressedChanged(bool p) {
    // Without an over face the default face stays visible during the press, or the button would
    // vanish under the finger.
    if (faceDefault_) faceDefault_->setVisible(!p || !faceOver_);
    if (faceOver_) faceOver_->setVisible(p);
    if (shape_) shape_->setFill(p ? opts_.fillOver : opts_.fillDefault);
    label_->setColor(p ? opts_.labelOver : opts_.labelDefault);
}

void Button::report(const TouchEvent& e, bool inside) {
    if (opts_.onEvent) opts_.onEvent(*this, ButtonEvent{e.phase, inside, e});
}

// Control sets the pressed state before it calls this hook, so pressed() already says whether the
// finger is inside.
void Button::pressBegan(const TouchEvent& e) { report(e, pressed()); }
void Button::pressMoved(const TouchEvent& e, bool inside) { report(e, inside); }
void Button::pressCancelled(const TouchEvent& e) { report(e, false); }

void Button::pressEnded(const TouchEvent& e, bool inside) {
    auto self = weak_from_this();  // the callbacks may replace or remove the button
    report(e, inside);
    // The action is skipped when the onEvent callback has destroyed the button.
    if (inside && !self.expired()) released();
}

void Button::released() {
    // Runs a copy, since the callback may destroy the button and with it the stored function while
    // that is still executing.
    auto onRelease = opts_.onRelease;
    if (onRelease) onRelease(*this);
}

bool Button::handleKey(const KeyEvent& e) {
    // An unused key returns false, which reports it as not handled.
    if (!enabled() || !isActivateKey(e)) return false;
    released();
    return true;
}

namespace {
ButtonStyle facesOnly(std::string defaultFile, std::string overFile) {
    ButtonStyle s;
    s.defaultFile = std::move(defaultFile);
    s.overFile = std::move(overFile);
    return s;
}
}  // namespace

// Passes an empty label and a style that differs from the defaults only in its two faces.
ImageButton::ImageButton(std::string name, std::string defaultFile, std::string overFile, float x, float y, float w,
                         float h, std::function<void(Button&)> onRelease)
    : Button(facesOnly(std::move(defaultFile), std::move(overFile)), std::move(name), "", x, y, w, h,
             std::move(onRelease)) {}

}  // namespace hm
