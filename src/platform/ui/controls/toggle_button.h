#pragma once
// A toggle button: a button with an on and an off look that flips at each release. The
// Sequencer's switches are this: a pair of faces in one place, the icon's normal and pressed
// images swapped between the two states.
#include <functional>
#include <string>

#include "platform/ui/controls/button.h"

namespace hm {

class ToggleButton;

struct ToggleOptions {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;  // centre and size
    ButtonStyle onStyle, offStyle;              // faces and label colours in each state
    std::string onLabel, offLabel;
    bool on = false;
    // After a release flipped the state (not after setOn).
    std::function<void(ToggleButton&, bool on)> onToggle;
};

class ToggleButton : public Button {
public:
    explicit ToggleButton(ToggleOptions opts);
    // A switch pair: `onFace` shows while on, `offFace` while off; a press shows the other.
    ToggleButton(std::string name, std::string onFace, std::string offFace, float x, float y, float w, float h,
                 bool on, std::function<void(ToggleButton&, bool on)> onToggle);

    bool isOn() const { return on_; }
    // Sets the state without calling onToggle.
    void setOn(bool on);
    void toggle();  // as a release does

protected:
    void released() override;

private:
    void applyState();
    ToggleOptions topts_;
    bool on_;
};

}  // namespace hm
