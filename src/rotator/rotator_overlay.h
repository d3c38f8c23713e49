#pragma once
// The Rotator settings overlay, scene "rotator": a modal panel over a keyboard scene (the
// Coach, the Sequencer) that edits the working preset, mutes voices, chooses factory or user
// presets, saves and deletes user presets and previews the chords through myapp.playRotor, so
// they sound and light on the keyboard beneath. It changes only myapp's Rotator fields; the
// parent stores them in its overlayEnded("rotator"), except the user list and its index, which
// a confirmed save or delete stores at once. Open it with
//   scenes().showOverlay("rotator", Transition::Fade, 400);
// and remove "rotator" when the parent is shown, so each opening builds it afresh.
//
// Object names: "rotator.panel", "rotator.title", the displays "rotator.parallel",
// "rotator.v1.1".."rotator.v1.4", "rotator.v2.1".."rotator.v2.4" with their buttons
// "rotator.minus.par", "rotator.plus.par", "rotator.minus.v1.3", "rotator.plus.v2.4", ...;
// the check boxes "rotator.mute.par", "rotator.mute.v1", "rotator.mute.v2"; the radio buttons
// "rotator.factory", "rotator.user"; "rotator.presetCaption", "rotator.presetName",
// "rotator.minus.preset", "rotator.plus.preset", "rotator.save", "rotator.delete",
// "rotator.play", "rotator.close"; labels "rotator.label.*".
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/scene.h"
#include "rotator/rotator_editor.h"
#include "state/scene_ids.h"

namespace hm {

class Button;
class CheckBox;
class RadioButton;
class Text;
struct ButtonEvent;

class RotatorOverlay : public Scene {
public:
    static constexpr const char* kId = scene::kRotator;
    static constexpr double kFadeMs = 400;
    static constexpr float kMutedOpacity = 0.3f;

    RotatorOverlay();
    ~RotatorOverlay() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;

    // Display names in order: the parallel, voice 1 steps 1..4, voice 2 steps 1..4.
    static std::string displayName(int index);
    const RotatorEditor* editor() const { return editor_.get(); }

    // The close image: fades the overlay out (the parent's overlayEnded runs as it begins).
    void close();

private:
    void build();
    void refresh();
    void showValues();
    void dim(RotatorEditor::Voice v);
    void pressPlay(const ButtonEvent& e);
    void ask(std::optional<PresetAlert> alert);

    std::unique_ptr<RotatorEditor> editor_;
    std::array<Text*, RotatorEditor::kValues> values_{};
    std::array<CheckBox*, 3> mutes_{};
    RadioButton* factoryRadio_ = nullptr;
    RadioButton* userRadio_ = nullptr;
    Text* caption_ = nullptr;
    Text* presetName_ = nullptr;
    Button* save_ = nullptr;
    Button* delete_ = nullptr;
    std::weak_ptr<DisplayObject> alert_;
    // Alert answers arrive on a later frame; they must not reach a destroyed overlay.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Registers "rotator" with the scene manager.
void registerRotatorScenes(SceneManager& scenes);

}  // namespace hm
