/*
 * Keeps an on/off state and shows it as one of two sheet frames. A release inside the control or
 * an activating key calls the subclass's released(), while setOn changes state and frame without
 * calling onChange.
 */
#include "platform/ui/controls/sheet_switch.h"

#include "platform/ui/controls/button.h"

namespace hm {

SheetSwitch::SheetSwitch(SwitchOptions opts) : opts_(std::move(opts)), on_(opts_.on) {
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    Group::setSize(opts_.width, opts_.height);
    sheet_ = addSheetImage(opts_.sheet, 2, opts_.width / 2, opts_.height / 2, opts_.width, opts_.height);
    sheet_->setName(opts_.name + ".sheet");
    show();
}

void SheetSwitch::show() { sheet_->setFrame(on_ ? kOn : kOff); }

void SheetSwitch::setOn(bool on) {
    on_ = on;
    show();
}

void SheetSwitch::report() {
    // The copy keeps the function object alive for the whole call.
    auto cb = opts_.onChange;
    if (cb) cb(*this, on_);
}

void SheetSwitch::pressEnded(const TouchEvent&, bool inside) {
    if (inside) released();
}

bool SheetSwitch::handleKey(const KeyEvent& e) {
    if (!enabled() || !isActivateKey(e)) return false;
    released();
    return true;
}

}  // namespace hm
