/*
 * Builds a modal alert out of a full-screen shade, a panel, two texts and a row of buttons, and
 * turns a button release or a key into a single answer. Showing it records the current key focus
 * and takes it over. Button releases, Return and Escape all end in the same press step, which
 * posts the removal and the result callback to the display instead of running them on the spot.
 */
#include "platform/ui/controls/alert.h"

#include "platform/ui/controls/button.h"

namespace hm {

Alert* Alert::show(Display& display, AlertOptions opts) {
    DisplayObject* before = display.keyFocus();
    display.clearKeyGuard();  // a new alert takes the keys itself
    Alert* a = display.popupLayer().add<Alert>(display, std::move(opts));
    // Read before the alert takes the focus, or it would record the alert itself; held weakly, so
    // the alert does not keep that object alive.
    if (before) a->focusBefore_ = before->weak_from_this();
    display.setKeyFocus(a);
    return a;
}

Alert::Alert(Display& display, AlertOptions opts) : display_(display), opts_(std::move(opts)) {
    setName("alert");
    if (opts_.buttons.empty()) opts_.buttons = {"OK"};
    if (opts_.buttons.size() > 3) opts_.buttons.resize(3);
    float W = static_cast<float>(display.contentWidth()), H = static_cast<float>(display.contentHeight());
    auto* shade = addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 0.45f});
    shade->setBlocksTouches(true).setHitTestable(true);
    shade->setName("alert.shade");

    const float pw = 540;
    TextStyle ts;
    ts.font = "systemBold";
    ts.size = 28;
    ts.color = Color{1, 1, 1, 1};
    ts.wrapWidth = pw - 60;
    TextStyle ms = ts;
    ms.font = "system";
    ms.size = 22;
    Text probeTitle(opts_.title, ts), probeMessage(opts_.message, ms);
    float th = opts_.title.empty() ? 0 : probeTitle.height();
    float mh = opts_.message.empty() ? 0 : probeMessage.height();
    // A part with no text adds no height, and the 16 gap needs both: a title 34 high alone gives
    // 40 + 34 + 36 + 56 + 30 = 196.
    float ph = 40 + th + (th > 0 && mh > 0 ? 16 : 0) + mh + 36 + 56 + 30;
    float top = H / 2 - ph / 2;
    auto* panel = addRoundedRect(W / 2, H / 2, pw, ph, 18, Color{0.16f, 0.16f, 0.18f, 0.97f});
    panel->setStroke(Color{0.6f, 0.6f, 0.65f, 1}, 2);
    panel->setName("alert.panel");
    float y = top + 40;
    auto* title = addText(opts_.title, W / 2, y, ts);
    title->setAnchor(0.5f, 0);
    title->setName("alert.title");
    y += th + (th > 0 && mh > 0 ? 16 : 0);
    auto* message = addText(opts_.message, W / 2, y, ms);
    message->setAnchor(0.5f, 0);
    message->setName("alert.message");

    float by = top + ph - 30 - 28;
    size_t n = opts_.buttons.size();
    // Three buttons span 3 * 150 + 2 * 30 = 510, which still fits the 540 panel; their centres lie
    // at -180, 0 and +180 from the middle.
    const float bw = n == 1 ? 220 : n == 2 ? 200 : 150, gap = 30;
    for (size_t i = 0; i < n; ++i) {
        ButtonOptions bo;
        bo.name = "alert.button" + std::to_string(i + 1);
        bo.label = opts_.buttons[i];
        bo.width = bw;
        bo.height = 56;
        // Side by side, centred, a gap apart.
        bo.x = W / 2 + (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * (bw + gap);
        bo.y = by;
        bo.fontSize = 24;
        bo.fillDefault = Color{0.3f, 0.3f, 0.34f, 1};
        bo.fillOver = Color{0.85f, 0.85f, 0.9f, 1};
        bo.labelDefault = Color{1, 1, 1, 1};
        bo.labelOver = Color{0, 0, 0, 1};
        int index = static_cast<int>(i) + 1;
        bo.onRelease = [this, index](Button&) { press(index); };
        add<Button>(bo);
    }
    setOpacity(0);
    fadeTo(1, 150);
}

void Alert::press(int index) {
    // Only the first answer counts, since the alert stays in the layer until the posted removal
    // runs.
    if (answered_) return;
    answered_ = true;
    // Removal and the result both wait for the next update: never inside a touch handler.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    auto cb = opts_.onResult;
    Display* d = &display_;
    std::weak_ptr<DisplayObject> before = focusBefore_;
    display_.post([self, d, before] {
        auto s = self.lock();
        if (!s) return;
        bool hadFocus = d->keyFocus() == s.get();
        s->removeSelf();
        // If the focus has already moved on, to a newer alert for example, it is left there.
        if (!hadFocus) return;
        auto b = before.lock();
        d->setKeyFocus(b && b->display() == d ? b.get() : nullptr);
    });
    // Captures copies and not the alert, which may be gone by then.
    if (cb) display_.post([cb, index] { cb(index); });
}

void Alert::close() { press(0); }

bool Alert::handleKey(const KeyEvent& e) {
    if (e.down && !answered_) {
        const bool back = keyIs(e, "Escape") || keyIs(e, "AC Back");
        const bool enter = keyIs(e, "Return") || keyIs(e, "Keypad Enter");
        if (back) close();
        else if (enter) press(1);
        if (back || enter) display_.guardKey(e.key, e.timeMs + kKeyGuardMs);
    }
    return true;  // modal: no key goes beneath
}

Alert* currentAlert(Display& display) {
    auto& kids = display.popupLayer().children();
    // Searched from the back, where the newest child is; answered alerts awaiting removal are
    // skipped.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (auto* a = dynamic_cast<Alert*>(it->get()); a && !a->answered()) return a;
    return nullptr;
}

}  // namespace hm
