#pragma once
// A one-column picker wheel: drag to spin, let go to coast and snap to a row, tap a row to
// spin to it. The selected row sits in the middle of the window, between two lines. The
// mouse wheel turns it a row a notch; with the key focus Up/Down step a row, Page Up / Page
// Down a window's worth, Home and End go to the ends.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/gestures.h"

namespace hm {

class PickerWheel;

struct PickerOptions {
    std::string name;
    float x = 0, y = 0;            // centre
    float width = 300, height = 150;
    float rowHeight = 36;
    std::vector<std::string> labels;
    int startIndex = 1;            // 1-based
    Color columnColor{0.8f, 1, 0.48f, 1};
    Color labelColor{0, 0, 0, 1};
    std::string font = "systemBold";
    float fontSize = 22;
    TextAlign align = TextAlign::Center;
    // Called when the wheel comes to rest on a row different from before (1-based).
    std::function<void(PickerWheel&, int index)> onChange;
};

class PickerWheel : public Control {
public:
    explicit PickerWheel(PickerOptions opts);

    int selectedIndex() const;  // 1-based; 0 when there are no labels
    std::string selectedLabel() const;
    // The row the wheel is heading for: where it comes to rest after a tap on a row, a throw or
    // a key (and where a run of key presses or notches builds on); the row itself at rest.
    int headingIndex() const;
    std::string headingLabel() const;
    // Moves to row index (clamped) at once, or with a short spin when animate is set.
    void setSelectedIndex(int index, bool animate = false);
    void setLabels(std::vector<std::string> labels, int index = 1);
    const std::vector<std::string>& labels() const { return opts_.labels; }
    void setColumnColor(Color c);
    bool spinning() const { return kinetic_.moving() || kinetic_.held(); }

    void advance(double nowMs) override;
    bool handleKey(const KeyEvent& e) override;
    bool handleWheel(const WheelEvent& e) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;
    bool yieldsDrags() const override { return false; }

private:
    void layoutRows();
    float offsetOf(int index) const;
    int indexAt(float offset) const;
    int count() const { return static_cast<int>(opts_.labels.size()); }
    void spinTo(int index);
    float localY(const TouchEvent& e) const;
    PickerOptions opts_;
    Rect* column_ = nullptr;
    Group* rows_ = nullptr;
    std::vector<Text*> rowTexts_;
    Kinetic kinetic_;
    TapSwipe tap_;
    int restIndex_ = 1;
    float wheelRest_ = 0;
};

}  // namespace hm
