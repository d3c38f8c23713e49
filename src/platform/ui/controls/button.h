#pragma once
// Buttons: image faces or a filled shape, a label whose colour follows the press, and the
// callbacks of every phase and of a release on the button. ImageButton is the label-less
// kind drawn from its two faces.
#include <functional>
#include <string>

#include "platform/ui/controls/button_style.h"
#include "platform/ui/controls/control.h"

namespace hm {

struct ButtonEvent {
    TouchPhase phase;
    bool inside;  // the finger is (ended: was) on the button
    TouchEvent touch;
};

class Button;

struct ButtonOptions : ButtonStyle {
    std::string name;             // object name (tests find the button by it)
    float x = 0, y = 0;           // centre
    float width = 0, height = 0;  // 0 x 0 with faces = the default face's natural size
    std::string label;
    // Every phase (began, moved, ended, cancelled).
    std::function<void(Button&, const ButtonEvent&)> onEvent;
    // A finger lifted on the button (or Space / Return while it has the key focus).
    std::function<void(Button&)> onRelease;
};

class Button : public Control {
public:
    explicit Button(ButtonOptions opts);
    // The one-line form: a style, a name, a label, the centre and size, the release action.
    Button(const ButtonStyle& style, std::string name, std::string label, float x, float y, float w, float h,
           std::function<void(Button&)> onRelease = {});

    const std::string& label() const { return opts_.label; }
    void setLabel(const std::string& text);
    void setLabelColors(Color normal, Color pressed);
    // Replaces the faces (e.g. an on/off look); the size stays.
    void setFaces(const std::string& defaultFile, const std::string& overFile);
    void setFillColors(Color normal, Color pressed);
    const ButtonOptions& options() const { return opts_; }
    Text* labelText() const { return label_; }

    bool handleKey(const KeyEvent& e) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void pressEnded(const TouchEvent& e, bool inside) override;
    void pressCancelled(const TouchEvent& e) override;
    void pressedChanged(bool pressed) override;
    // A release on the button; the default runs onRelease.
    virtual void released();

private:
    void report(const TouchEvent& e, bool inside);
    ButtonOptions opts_;
    Image* faceDefault_ = nullptr;
    Image* faceOver_ = nullptr;
    RoundedRect* shape_ = nullptr;
    Text* label_ = nullptr;
};

// A button drawn only from its two image faces.
class ImageButton : public Button {
public:
    ImageButton(std::string name, std::string defaultFile, std::string overFile, float x, float y,
                float w, float h, std::function<void(Button&)> onRelease);
};

// Space or Return, pressed (not held), as a desktop user activates a focused control.
bool isActivateKey(const KeyEvent& e);

}  // namespace hm
