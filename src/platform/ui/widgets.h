#pragma once
// Ready-made controls built from display objects: Button (and ImageButton), a one-column
// PickerWheel and an in-app Alert. Each is a Group, so it is added like any object:
//   auto* b = view.add<Button>(ButtonOptions{...});
// They take the touch focus while a finger is on them and consume their touches.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/display.h"

namespace hm {

// ---- Button ----------------------------------------------------------------------------

struct ButtonEvent {
    TouchPhase phase;
    bool inside;  // the finger is (ended: was) on the button
    TouchEvent touch;
};

class Button;

struct ButtonOptions {
    std::string name;          // object name (tests find the button by it)
    float x = 0, y = 0;        // centre
    float width = 0, height = 0;  // 0 x 0 with faces = the default face's natural size
    // Image faces (resource folder): normal and pressed. Without a default face the button
    // is a rounded rectangle filled with fillDefault / fillOver.
    std::string defaultFile, overFile;
    Color fillDefault{0.2f, 0.2f, 0.2f, 1}, fillOver{0.6f, 0.6f, 0.6f, 1};
    float cornerRadius = 8;
    std::string label;
    std::string font = "system";
    float fontSize = 14;
    Color labelDefault{1, 1, 1, 1}, labelOver{0, 0, 0, 1};
    float labelYOffset = 0;
    // Every phase (began, moved, ended, cancelled).
    std::function<void(Button&, const ButtonEvent&)> onEvent;
    // A finger lifted on the button.
    std::function<void(Button&)> onRelease;
};

class Button : public Group {
public:
    explicit Button(ButtonOptions opts);

    const std::string& label() const { return opts_.label; }
    void setLabel(const std::string& text);
    void setLabelColors(Color normal, Color pressed);
    // Replaces the faces (e.g. an on/off look); the size stays.
    void setFaces(const std::string& defaultFile, const std::string& overFile);
    void setFillColors(Color normal, Color pressed);
    // A disabled button consumes touches but does nothing (default: enabled).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    bool pressed() const { return pressed_; }
    const ButtonOptions& options() const { return opts_; }
    Text* labelText() const { return label_; }

private:
    bool onTouch(const TouchEvent& e);
    void showPressed(bool p);
    ButtonOptions opts_;
    Image* faceDefault_ = nullptr;
    Image* faceOver_ = nullptr;
    RoundedRect* shape_ = nullptr;
    Text* label_ = nullptr;
    bool pressed_ = false, tracking_ = false, enabled_ = true;
};

// A button drawn only from its two image faces.
class ImageButton : public Button {
public:
    ImageButton(std::string name, std::string defaultFile, std::string overFile, float x, float y,
                float w, float h, std::function<void(Button&)> onRelease);
};

// ---- Picker wheel ----------------------------------------------------------------------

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

// One spinning column: drag to spin, let go to coast with inertia and snap to a row. The
// selected row sits in the middle of the window, between two lines.
class PickerWheel : public Group {
public:
    explicit PickerWheel(PickerOptions opts);

    int selectedIndex() const;  // 1-based; 0 when there are no labels
    std::string selectedLabel() const;
    // Moves to row index (clamped) at once (or with a short spin when animate is set).
    void setSelectedIndex(int index, bool animate = false);
    void setLabels(std::vector<std::string> labels, int index = 1);
    const std::vector<std::string>& labels() const { return opts_.labels; }
    void setColumnColor(Color c);
    bool spinning() const { return spinning_ || dragging_; }

    void advance(double nowMs) override;

private:
    bool onTouch(const TouchEvent& e);
    void layoutRows();
    float clampOffset(float off) const;
    float offsetOf(int index) const;
    int indexAt(float offset) const;
    PickerOptions opts_;
    Rect* column_ = nullptr;
    Group* rows_ = nullptr;
    std::vector<Text*> rowTexts_;
    float offset_ = 0;       // scroll position: row i (0-based) is selected at offset i*rowHeight
    float velocity_ = 0;     // units per ms
    float target_ = 0;
    bool dragging_ = false, spinning_ = false;
    float dragStartOffset_ = 0, lastY_ = 0;
    double lastMs_ = -1, lastAdvance_ = -1;
    int restIndex_ = 1;
};

// ---- Alert -----------------------------------------------------------------------------

struct AlertOptions {
    std::string title, message;
    std::vector<std::string> buttons{"OK"};  // one or two
    // Gets the 1-based index of the pressed button (0 when dismissed by close()). Runs on a
    // later update than the press, never inside the touch handler.
    std::function<void(int index)> onResult;
};

// An in-app modal alert in the display's popup layer: a dimmed full-screen blocker, a panel
// with title, message and buttons. Alert::show returns it; it removes itself when answered.
class Alert : public Group {
public:
    static Alert* show(Display& display, AlertOptions opts);
    explicit Alert(Display& display, AlertOptions opts);

    const AlertOptions& options() const { return opts_; }
    // Answers as if button `index` (1-based) were pressed.
    void press(int index);
    // Dismisses with result 0.
    void close();
    bool answered() const { return answered_; }
    // Names of the parts: "alert" (this group), "alert.title", "alert.message",
    // "alert.button1", "alert.button2".

private:
    Display& display_;
    AlertOptions opts_;
    bool answered_ = false;
};

// The alert showing on a display (the topmost), or nullptr.
Alert* currentAlert(Display& display);

}  // namespace hm
