#pragma once
// The Coach (scene "vibe"): pick a chord in the picker, touch a bar, hear and see the voicing.
#include <array>
#include <memory>
#include <string>

#include "keyboard/chord_picker.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/keyboard_view.h"
#include "keyboard/picker_popup.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"

namespace hm {

class CoachScene : public Scene {
public:
    static constexpr const char* kId = "vibe";
    // Ids of the causes of a picker close other than its own buttons.
    static constexpr int kCauseRotator = 20, kCauseTwitter = 21, kCauseFacebook = 22;

    CoachScene();
    ~CoachScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    void overlayEnded(const std::string& overlayId) override;

    // The switches and buttons, as the player presses them.
    void pressHold();
    void pressMallets();
    void pressFlats();
    void pressRotator();
    void pressShare(int network);  // 1 Twitter, 2 Facebook
    void pressBack();

    // Reads the settings in their documented order, each with its default and range.
    void loadSettings();

    bool hold() const { return hold_; }
    bool mallets() const { return mallets_; }
    bool flats() const { return flats_; }
    KeyboardController* keyboard() const { return kbd_.get(); }
    ChordPicker* picker() const { return picker_.get(); }
    const std::string& selectionLine() const;

private:
    Button* addControl(const std::string& name, const std::string& label, float left, float width,
                       std::function<void()> action);
    void syncKeyboard();
    void syncSwitches();
    void setSelectionLine(const std::string& text);
    void pushInputs();

    bool hold_ = false, mallets_ = true, flats_ = false;
    std::shared_ptr<KeyboardController> kbd_;
    std::unique_ptr<KeyboardView> kbdView_;
    std::unique_ptr<DisplayPickerPopup> popup_;
    std::unique_ptr<ChordPicker> picker_;
    Text* chordLine_ = nullptr;
    Text* notesLine_ = nullptr;
    Text* selection_ = nullptr;
    Text* holdIndicator_ = nullptr;
    Button* holdBtn_ = nullptr;
    Button* malletsBtn_ = nullptr;
    Button* flatsBtn_ = nullptr;
    std::array<Button*, 3> pickerBtns_{};
    int releaseListener_ = 0;
};

// Registers "vibe" with the scene manager.
void registerKeyboardScenes(SceneManager& scenes);

}  // namespace hm
