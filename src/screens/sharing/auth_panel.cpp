#include "screens/sharing/auth_panel.h"

#include <cctype>

#include "platform/ui/widgets.h"

namespace hm {

// The code field: letters and digits typed or pasted, Backspace, Return to submit.
class CodeField : public Group {
public:
    CodeField(float w, float h, std::function<void()> onSubmit) : onSubmit_(std::move(onSubmit)) {
        setSize(w, h);
        auto* box = addRoundedRect(w / 2, h / 2, w, h, 8, Color{1, 1, 1, 1});
        box->setStroke(Color{0.96f, 0.721f, 0, 1}, 2);
        TextStyle ts;
        ts.size = 30;
        ts.color = Color{0, 0, 0, 1};
        text_ = addText("", w / 2, h / 2, ts);
        text_->setName("auth.codeText");
        setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            if (e.phase == TouchPhase::Ended)
                if (Display* d = display()) d->setKeyFocus(this);
            return true;
        });
        setHitTestable(true);
    }
    const std::string& code() const { return code_; }
    bool acceptsTextInput() const override { return true; }
    bool handleText(const TextEvent& e) override {
        if (e.kind != TextEvent::Kind::Commit) return true;
        for (unsigned char c : e.text)
            if (std::isalnum(c) && code_.size() < AuthPanel::kMaxCode) code_ += static_cast<char>(c);
        text_->setText(code_);
        return true;
    }
    bool handleKey(const KeyEvent& e) override {
        if (!e.down) return false;
        if (keyIs(e, "Backspace")) {
            if (!code_.empty()) code_.pop_back();
            text_->setText(code_);
            return true;
        }
        if (keyIs(e, "Return") || keyIs(e, "Keypad Enter")) {
            if (onSubmit_) onSubmit_();
            return true;
        }
        return false;
    }

private:
    std::string code_;
    Text* text_ = nullptr;
    std::function<void()> onSubmit_;
};

namespace {
Button* panelButton(Group& g, const char* name, const char* label, float x, float y, std::function<void()> fn) {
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

AuthPanel::~AuthPanel() { close(); }

std::string AuthPanel::waitingText(const AuthorisationInfo& info) {
    if (info.acceptsCode)
        return "Your browser shows the " + info.service + " page. Grant Harmolin access there, then type the code "
               "it gives you here.";
    return "Your browser shows the " + info.service + " page. Grant Harmolin access there; Harmolin goes on by "
           "itself.";
}

void AuthPanel::open(const AuthorisationInfo& info, std::function<void()> onCancel,
                     std::function<void(const std::string&)> onCode) {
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
    body.wrapWidth = std::min(W - 120, 900.0f);
    panel_->addText(waitingText(info), W / 2, H * 0.36f, body)->setName("auth.message");

    float buttonsY = H * 0.62f;
    if (info.acceptsCode) {
        field_ = panel_->add<CodeField>(360, 60, [this] { submit(); });
        field_->setName("auth.code");
        field_->setPosition(W / 2 - 180, H * 0.48f - 30);
        display_.setKeyFocus(field_);
        panelButton(*panel_, "auth.submit", "OK", W / 2 + 120, buttonsY, [this] { submit(); });
        panelButton(*panel_, "auth.cancel", "Cancel", W / 2 - 120, buttonsY, [this] { cancel(); });
    } else {
        panelButton(*panel_, "auth.cancel", "Cancel", W / 2, buttonsY, [this] { cancel(); });
    }
    keyListener_ = display_.addKeyListener([this](const KeyEvent& e) {
        if (!e.down || !keyIs(e, "Escape")) return false;
        cancel();
        return true;
    });
}

void AuthPanel::close() {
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
    display_.post([fn] {
        if (fn) fn();
    });
}

void AuthPanel::submit() {
    if (!panel_ || !field_ || field_->code().empty()) return;
    auto fn = onCode_;
    std::string code = field_->code();
    display_.post([fn, code] {
        if (fn) fn(code);
    });
}

}  // namespace hm
