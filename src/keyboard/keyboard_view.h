#pragma once
// The keyboard drawn: 37 bar images with their lights, and the four mallet images, kept in
// step with a KeyboardController. Each bar forwards its touch phases to the controller's one
// playing entry, with the touch's own time.
#include <array>

#include "harmony/notes.h"
#include "keyboard/keyboard_controller.h"
#include "platform/ui/display.h"

namespace hm {

class KeyboardView {
public:
    // Builds the bars and their lights into `keyboard` and the mallets into `mallets` (two
    // groups, so the scene can put other objects between them); no mallets when `mallets` is
    // null.
    KeyboardView(KeyboardController& kbd, Group& keyboard, Group* mallets);

    // Redraws lights and mallets from the controller.
    void sync();
    // Stops the bars forwarding touches (the keyboard is going away).
    void detach();

    Group* bar(int i) const { return bars_[static_cast<size_t>(i - 1)]; }
    Rect* light(int i) const { return lights_[static_cast<size_t>(i - 1)]; }
    Image* mallet(int k) const { return mallets_[static_cast<size_t>(k - 1)]; }  // null: none

    static constexpr float kMalletWidth = 36, kMalletLength = 400;

private:
    KeyboardController& kbd_;
    std::array<Group*, kBars> bars_{};
    std::array<Rect*, kBars> lights_{};
    std::array<Image*, 4> mallets_{};
};

}  // namespace hm
