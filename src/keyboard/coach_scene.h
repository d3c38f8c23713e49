#pragma once
// The Coach (scene "vibe"): pick a chord in the picker, touch a bar, hear and see the voicing.
#include <array>
#include <memory>
#include <string>

#include "state/myapp.h"
#include "keyboard/keyboard_panel.h"
#include "keyboard/play_sources.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"
#include "state/scene_ids.h"

namespace hm {

class CoachScene : public Scene {
public:
    static constexpr const char* kId = scene::kCoach;
    // Ids of the causes of a picker close other than its own buttons.
    static constexpr int kCauseRotator = 20, kCauseTwitter = 21, kCauseFacebook = 22;

    CoachScene();
    ~CoachScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    void overlayEnded(const std::string& overlayId) override;
    // Escape: an open picker closes as by its close image; otherwise Back.
    bool onBack() override;

    // The switches and buttons, as the player presses them.
    void pressHold();
    // Listen: a controller's notes and the microphone's strikes are named as the chord map
    // names them. Stored at each press.
    void pressListen();
    // The sustain pedal holds while it is down; lifted, Hold is the Hold button's choice
    // again. Only the button's choice is stored.
    void pedalHold(bool down);
    void pressMallets();
    void pressFlats();
    void pressRotator();
    void pressShare(int network);  // 1 Twitter, 2 Facebook
    void pressBack();

    // Reads the settings in their documented order, each with its default and range.
    void loadSettings();

    bool hold() const { return hold_; }
    bool listen() const { return listen_; }
    bool mallets() const { return mallets_; }
    bool flats() const { return flats_; }
    KeyboardPanel* panel() const { return panel_.get(); }
    PlaySources* playSources() const { return sources_.get(); }
    KeyboardController* keyboard() const { return panel_ ? &panel_->keyboard() : nullptr; }
    ChordPicker* picker() const { return panel_ ? &panel_->picker() : nullptr; }
    const std::string& selectionLine() const;

private:
    Button* addControl(const std::string& name, const std::string& label, float left, float width,
                       std::function<void()> action);
    void syncSwitches();
    // Listening follows the switch: the controller's notes become strikes; the microphone, when
    // there is one, is listened to while the Coach is shown.
    void applyListen();
    void startMic();
    void stopMic();
    void strikeHeard(const Strike& s);
    void showLevel();
    void pushInputs();
    // Hold as the button and the pedal make it; clear: a Hold turned off lets the chord go.
    void applyHold(bool clear);

    bool hold_ = false, mallets_ = true, flats_ = false, listen_ = false;
    bool shown_ = false;
    Button* listenBtn_ = nullptr;
    Rect* meterBack_ = nullptr;
    Rect* meterFill_ = nullptr;
    float meterX_ = 0, meterW_ = 0;
    int frameListener_ = 0;
    bool holdButton_ = false, pedalDown_ = false;
    std::unique_ptr<KeyboardPanel> panel_;
    std::unique_ptr<PlaySources> sources_;
    Text* holdIndicator_ = nullptr;
    Button* holdBtn_ = nullptr;
    Button* malletsBtn_ = nullptr;
    Button* flatsBtn_ = nullptr;
    std::array<Button*, 3> pickerBtns_{};
};

// Registers "vibe" with the scene manager.
void registerKeyboardScenes(SceneManager& scenes);

}  // namespace hm
