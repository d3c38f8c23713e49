#pragma once
// A radio button: the radio buttons that share a parent group are one set, of which at most
// one is on. A release turns the button on (and its set's others off) and reports it; a
// release on the one already on does nothing.
#include "platform/ui/controls/sheet_switch.h"

namespace hm {

class RadioButton : public SheetSwitch {
public:
    explicit RadioButton(SwitchOptions opts) : SheetSwitch(std::move(opts)) {}

    // Turning one on turns the others of its set off.
    void setOn(bool on) override;

protected:
    void released() override;
};

}  // namespace hm
