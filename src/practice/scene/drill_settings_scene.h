#pragma once
// The chord drill's settings (overlay "drill_settings"), two pages: the chord types, check boxes
// by family; and the keys and their order, what counts as right, the input, the pace (tempo,
// beats to find and to strike, the click and the Beat Box pattern under it, or wait mode), the
// ramp and the hints. Every choice is stored as the overlay closes; the drill reads them then.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/scene.h"
#include "practice/choice.h"
#include "state/scene_ids.h"

namespace hm {

class Button;
class CheckBox;
class Group;
class RadioButton;
class SheetSwitch;
class Slider;
class Stepper;
class Text;

class DrillSettingsScene : public Scene {
public:
    static constexpr const char* kId = scene::kDrillSettings;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;

    void showPage(int page);  // 1 chord types, 2 keys, judging and pace
    void pressClose();
    // The choice as the controls have it now.
    const practice::DrillChoice& choice() const { return choice_; }

private:
    std::string t(const std::string& key) const;
    void buildTypes(Group& page, float left, float top, float width, float height);
    void buildKeysAndPace(Group& page, float left, float top, float width);
    // A check box with its label, the label a touch target too.
    SheetSwitch* option(Group& parent, const std::string& name, const std::string& label, float x, float y, bool on,
                        bool radio, std::function<void(bool)> changed);
    Stepper* stepper(Group& parent, const std::string& name, float x, float y, int lo, int hi, int value,
                     std::function<void(int)> changed);
    Text* label(Group& parent, const std::string& text, float x, float y, float size = 20);
    void toggleType(practice::TypeRef t, bool on);
    void toggleFamily(int family, bool on);
    void toggleKey(int key, bool on);
    void syncTypes();
    void syncValues();
    void setStatus(const std::string& text);

    practice::DrillChoice choice_;
    bool closing_ = false;
    std::array<Group*, 2> pages_{};
    std::array<Button*, 2> tabs_{};
    std::map<practice::TypeRef, SheetSwitch*> typeBoxes_;
    std::map<int, SheetSwitch*> familyBoxes_;
    std::array<SheetSwitch*, 12> keyBoxes_{};
    Slider* tempo_ = nullptr;
    Stepper* tempoFine_ = nullptr;
    Text* tempoValue_ = nullptr;
    Text* findValue_ = nullptr;
    Text* strikeValue_ = nullptr;
    Text* patternValue_ = nullptr;
    Text* rampValue_ = nullptr;
    Text* topValue_ = nullptr;
    Text* status_ = nullptr;
};

}  // namespace hm
