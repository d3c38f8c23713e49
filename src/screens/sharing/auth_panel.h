#pragma once
// The full-screen panel the app shows while the player grants it access in the browser: what
// to do, a Cancel button (Escape too) and, where the service hands out a code to type in, a
// field for it with an OK button. It sits in the display's popup layer and blocks every touch
// beneath it.
#include <functional>
#include <string>

#include "platform/services/social.h"
#include "platform/ui/display.h"

namespace hm {

class Group;

class AuthPanel : public AuthorisationPrompt {
public:
    // language: the interface language as it stands when the panel opens (myapp's).
    AuthPanel(Display& display, const std::string& language) : display_(display), language_(language) {}
    ~AuthPanel() override;

    void open(const AuthorisationInfo& info, std::function<void()> onCancel,
              std::function<void(const std::string& code)> onCode) override;
    void close() override;
    bool isOpen() const override { return panel_ != nullptr; }

    // Texts of the panel.
    static std::string waitingText(const AuthorisationInfo& info, const std::string& lang);
    // Object names: "auth.panel", "auth.title", "auth.message", "auth.code" (the text field),
    // "auth.submit", "auth.cancel".

    // The longest code the field takes.
    static constexpr size_t kMaxCode = 32;

private:
    void cancel();
    void submit();
    Display& display_;
    const std::string& language_;
    Group* panel_ = nullptr;
    int keyListener_ = 0;
    std::function<void()> onCancel_;
    std::function<void(const std::string&)> onCode_;
    class TextField* field_ = nullptr;
};

}  // namespace hm
