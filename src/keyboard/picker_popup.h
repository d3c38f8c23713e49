#pragma once
// The chord picker's popup on the display: a rounded panel in the middle of the screen with
// a title, a close image and one picker wheel.
#include <array>
#include <functional>

#include "keyboard/chord_picker.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"

namespace hm {

// What differs between the screens' popups.
struct PopupLook {
    float width = 360, height = 300;       // the panel
    Color wheelColor{0.8f, 1, 0.48f, 1};  // the wheel's column
};

class DisplayPickerPopup : public PickerPopup {
public:
    static constexpr float kPanelRadius = 24, kBorder = 8;
    static constexpr float kWheelW = 300, kWheelH = 150, kCloseSize = 44;
    static constexpr double kFadeMs = 400;

    // layer: where the popup is drawn (brought to the top of its parent as it opens, so it
    // covers whatever the scene added later); (cx, cy): the screen's centre; onClose: the
    // close image was pressed.
    DisplayPickerPopup(Group& layer, float cx, float cy, std::function<void()> onClose,
                       PopupLook look = {});
    ~DisplayPickerPopup() override;

    // The picker buttons of columns 1..3, whose labels the picker changes.
    void setButtons(std::array<Button*, 3> buttons) { buttons_ = buttons; }

    void open(int column, const std::string& title, const std::vector<std::string>& labels,
              int startIndex, bool fade) override;
    int chosenIndex() const override;
    std::string chosenLabel() const override;
    void remove() override;
    void setButtonLabel(int column, const std::string& text) override;

    bool shown() const { return group_ != nullptr; }
    PickerWheel* wheel() const { return wheel_; }

private:
    Group& layer_;
    float cx_, cy_;
    std::function<void()> onClose_;
    PopupLook look_;
    std::array<Button*, 3> buttons_{};
    Group* group_ = nullptr;
    PickerWheel* wheel_ = nullptr;
};

}  // namespace hm
