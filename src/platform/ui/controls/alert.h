#pragma once
// An in-app modal alert in the display's popup layer: a dimmed full-screen blocker, a panel
// with title, message and one to three buttons, and an asynchronous result. While it shows it
// holds the key focus: Escape dismisses it, Return presses its first button (OK, YES), and
// nothing typed reaches the screen beneath; the focus goes back where it was when it is
// answered. The key that answered it reaches nothing else for a moment (kKeyGuardMs), so a
// double press or a held key answers the alert only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/display.h"

namespace hm {

struct AlertOptions {
    std::string title, message;
    std::vector<std::string> buttons{"OK"};  // one to three
    // Gets the 1-based index of the pressed button (0 when dismissed by close()). Runs on a
    // later update than the press, never inside the touch handler.
    std::function<void(int index)> onResult;
};

// Alert::show returns it; it removes itself when answered.
class Alert : public Group {
public:
    static constexpr double kKeyGuardMs = 300;
    static Alert* show(Display& display, AlertOptions opts);
    explicit Alert(Display& display, AlertOptions opts);

    const AlertOptions& options() const { return opts_; }
    // Answers as if button `index` (1-based) were pressed.
    void press(int index);
    // Dismisses with result 0.
    void close();
    bool answered() const { return answered_; }
    // Names of the parts: "alert" (this group), "alert.title", "alert.message",
    // "alert.button1", "alert.button2", "alert.button3".

    bool handleKey(const KeyEvent& e) override;
    bool handleText(const TextEvent&) override { return true; }

private:
    Display& display_;
    AlertOptions opts_;
    bool answered_ = false;
    std::weak_ptr<DisplayObject> focusBefore_;
};

// The alert showing on a display (the topmost), or nullptr.
Alert* currentAlert(Display& display);

}  // namespace hm
