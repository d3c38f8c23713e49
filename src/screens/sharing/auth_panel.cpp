/*
 * Puts up the authorisation panel and passes the player's answer back through the two callbacks
 * given to open(). cancel() and submit() only queue a copy of the matching callback; the panel
 * stays up until close() is called, which removes the objects and the key listener and forgets the
 * callbacks. A null panel_ means closed, and field_ is set only while a panel with a code field is
 * open.
 */
#include "screens/sharing/auth_panel.h"

#include <cctype>

#include "platform/ui/controls/text_field.h"
#include "platform/ui/widgets.h"
#include "text/translations.h"

namespace hm {

namespace {
Button* panelButton(Group& g, const char* name, const std::string& label, float x, float y, std::function<void()> fn) {
    ButtonOptions o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = 200;
    o.height = 52;
    o.defaultFile = "widget_ios/button/blackLarge/default.png";
    o.overFile = "widget_ios/button/blackLarge/over.png";
    o.label = label;
    o.fontSize = 24;
    o.labelDefault = Color{1, 1, 1, 1};
    o.labelOver = Color{0, 0, 0, 1};
    o.onRelease = [fn = std::move(fn)](Button&) { fn(); };
    return g.add<Button>(std::move(o));
}
}  // namespace

// The buttons, the field and the key listener all call back into this object, so they must not
// outlive it.
AuthPanel::~AuthPanel() { close(); }

std::string AuthPanel::waitingText(const AuthorisationInfo& info, const std::string& lang) {
    return textWith(info.acceptsCode ? "AuthCodePrompt" : "AuthWaitPrompt", lang, {info.service});
}

void AuthPanel::open(const AuthorisationInfo& info, std::function<void()> onCancel,
                     std::function<void(const std::string&)> onCode) {
    // Must come before the callbacks are stored, because close() clears them. It also lets open()
    // replace a panel that is still up.
    close();
    onCancel_ = std::move(onCancel);
    onCode_ = std::move(onCode);
    const float W = static_cast<float>(display_.contentWidth()), H = static_cast<float>(display_.contentHeight());
    panel_ = display_.popupLayer().addGroup();
    panel_->setName("auth.panel");
    auto* shade = panel_->addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 0.92f});
    shade->setBlocksTouches(true).setHitTestable(true);

    TextStyle title;
    title.font = "systemBold";
    title.size = 40;
    title.color = Color{0.96f, 0.721f, 0, 1};
    panel_->addText(info.service, W / 2, H * 0.22f, title)->setName("auth.title");
    TextStyle body;
    body.size = 28;
    // Leaves 60 free on each side, up to a width of 900: content 960 wide wraps at 840, content
    // 1200 wide at 900.
    body.wrapWidth = std::min(W - 120, 900.0f);
    panel_->addText(waitingText(info, language_), W / 2, H * 0.36f, body)->setName("auth.message");

    float buttonsY = H * 0.62f;
    if (info.acceptsCode) {
        TextFieldOptions f;
        f.name = "auth.code";
        f.x = W / 2;
        f.y = H * 0.48f;
        f.width = 360;
        f.height = 60;
        f.style.size = 30;
        f.maxBytes = kMaxCode;
        f.border = Color{0.96f, 0.721f, 0, 1};
        // Codes are letters and digits; anything else typed or pasted is dropped.
        f.onEvent = [this](TextField& field, const TextFieldEvent& e) {
            if (e.phase == TextFieldEvent::Phase::Submitted) {
                submit();
            } else if (e.phase == TextFieldEvent::Phase::Editing) {
                std::string clean;
                // The bytes are read as unsigned because isalnum is undefined for negative values.
                // "AB-12 3" becomes "AB123".
                for (unsigned char c : e.text)
                    if (std::isalnum(c)) clean += static_cast<char>(c);
                // Written back only when something was dropped, so clean text is not set again on
                // each keystroke.
                if (clean != e.text) field.setText(clean);
            }
        };
        field_ = panel_->add<TextField>(std::move(f));
        field_->focus();
        // Centres 240 apart and widths of 200 leave a gap of 40 between the two buttons.
        panelButton(*panel_, "auth.submit", text("OK", language_), W / 2 + 120, buttonsY, [this] { submit(); });
        panelButton(*panel_, "auth.cancel", text("Cancel", language_), W / 2 - 120, buttonsY, [this] { cancel(); });
    } else {
        panelButton(*panel_, "auth.cancel", text("Cancel", language_), W / 2, buttonsY, [this] { cancel(); });
    }
    keyListener_ = display_.addKeyListener([this](const KeyEvent& e) {
        // Returning false leaves key releases and other keys to whoever else listens.
        if (!e.down || !keyIs(e, "Escape")) return false;
        cancel();
        return true;
    });
}

void AuthPanel::close() {
    // Zero stands for no listener, so close() can run any number of times, as it does from open()
    // and the destructor.
    if (keyListener_) display_.removeKeyListener(keyListener_);
    keyListener_ = 0;
    if (panel_) panel_->removeSelf();
    panel_ = nullptr;
    field_ = nullptr;
    onCancel_ = nullptr;
    onCode_ = nullptr;
}

void AuthPanel::cancel() {
    if (!panel_) return;
    // The client closes the panel; its answer never runs inside the touch or key handler.
    auto fn = onCancel_;
    // Captures the copied callback and not this: the panel may be closed or destroyed before the
    // queued call runs.
    display_.post([fn] {
        if (fn) fn();
    });
}

void AuthPanel::submit() {
    // An empty field is ignored and the panel stays open for the player to go on typing.
    if (!panel_ || !field_ || field_->text().empty()) return;
    auto fn = onCode_;
    std::string code = field_->text();
    // Both the callback and the code are copies, since closing the panel clears one and removes
    // the field that holds the other.
    display_.post([fn, code] {
        if (fn) fn(code);
    });
}

}  // namespace hm
