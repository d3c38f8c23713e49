#pragma once
// A check box: a release flips it.
#include "platform/ui/controls/sheet_switch.h"

namespace hm {

class CheckBox : public SheetSwitch {
public:
    explicit CheckBox(SwitchOptions opts) : SheetSwitch(std::move(opts)) {}

protected:
    void released() override;
};

}  // namespace hm
