#pragma once
// What check boxes and radio buttons share: a two-frame sheet (off, on) and a state that a
// release on the control changes. With the key focus, Space or Return acts as a release.
#include <functional>
#include <string>

#include "platform/ui/controls/control.h"

namespace hm {

class SheetSwitch;

struct SwitchOptions {
    std::string name;
    float x = 0, y = 0;  // centre
    float width = 40, height = 40;
    std::string sheet = "images/checkSheet.png";
    bool on = false;
    // After a release changed the state (not after setOn).
    std::function<void(SheetSwitch&, bool on)> onChange;
};

class SheetSwitch : public Control {
public:
    enum Frame { kOff = 1, kOn = 2 };

    bool isOn() const { return on_; }
    // Sets the state without reporting.
    virtual void setOn(bool on);
    int frame() const { return sheet_->frame(); }

    bool handleKey(const KeyEvent& e) override;

protected:
    explicit SheetSwitch(SwitchOptions opts);
    void pressEnded(const TouchEvent& e, bool inside) override;
    // What a release does (a check box flips, a radio button turns on).
    virtual void released() = 0;
    void report();
    void show();

    SwitchOptions opts_;
    bool on_;
    Image* sheet_ = nullptr;
};

}  // namespace hm
