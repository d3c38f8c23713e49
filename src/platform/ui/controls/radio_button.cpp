/*
 * Turns a radio button on and its siblings off, reporting only the button that was released.
 */
#include "platform/ui/controls/radio_button.h"

namespace hm {

// Siblings go off through the base setOn, which calls no onChange.
void RadioButton::setOn(bool on) {
    if (on && parent())
        for (auto& c : parent()->children())
            if (auto* r = dynamic_cast<RadioButton*>(c.get()); r && r != this && r->isOn()) r->SheetSwitch::setOn(false);
    SheetSwitch::setOn(on);
}

void RadioButton::released() {
    if (on_) return;
    setOn(true);
    report();
}

}  // namespace hm
