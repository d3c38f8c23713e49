#pragma once
// What the Rotator settings overlay edits, without drawing: the nine displayed intervals
// (parallel, voice 1 steps 1..4, voice 2 steps 1..4), the lists its preview plays, the voice
// mutes and the preset operations, all on myapp's Rotator slice. The overlay scene shows what
// this holds and forwards the player's presses here.
#include <array>
#include <optional>
#include <string>

#include "state/rotator.h"
#include "core/input.h"
#include "rotator/presets.h"
#include "text/translations.h"

namespace hm {

// "+7", "0", "-7".
std::string intervalText(int semitones);

class RotatorEditor {
public:
    static constexpr int kValues = 9;  // display 0 parallel, 1..4 voice 1, 5..8 voice 2
    static constexpr int kMin = -12, kMax = 12;
    static constexpr int kPreviewBar = 13;  // the preview plays F (MIDI 65)
    enum class Voice { Parallel, One, Two };

    explicit RotatorEditor(RotatorState& app);

    // Opening: the displays and the preview lists take the working preset (what was changed and
    // not yet dropped included); Delete is offered in user mode.
    void open();
    // Once shown: the rotation restarts.
    void shown();

    int value(int index) const { return values_.at(static_cast<size_t>(index)); }
    // The voice a display belongs to.
    static Voice voiceOf(int index);
    const std::array<int, 4>& preview1() const { return preview1_; }
    const std::array<int, 4>& preview2() const { return preview2_; }

    // An interval's "-" (delta -1) or "+" (+1): moves within -12..+12; then, moved or not, the
    // working preset is rebuilt from the nine displays, the preview lists follow them and the
    // rotation restarts.
    void nudge(int index, int delta);

    // The mute check boxes: muted = the box ticked (the voice's play field false).
    bool muted(Voice v) const;
    void setMuted(Voice v, bool muted);

    // The Factory (true) and User (false) radio buttons.
    void chooseMode(bool factory);
    // The preset's "-" and "+".
    void stepPreset(int delta);
    // Save and Delete: the alert to show (nullopt in factory mode), and the player's answer.
    std::optional<PresetAlert> saveAlert() const { return hm::saveAlert(app_); }
    std::optional<PresetAlert> deleteAlert() const { return hm::deleteAlert(app_); }
    // True when the answer changed the list (the displays then show the preset now selected).
    bool answer(const PresetAlert& alert, const std::string& button);

    bool factory() const { return app_.isFactory; }
    std::string caption() const { return fixedText(app_.isFactory ? "FactoryPreset" : "UserPreset"); }
    const std::string& presetName() const { return app_.selectedPreset().name; }
    bool saveShown() const { return !app_.isFactory; }
    // Shown in user mode; after a save or a delete only while the user list holds more than
    // one preset.
    bool deleteShown() const { return deleteShown_; }

    // The preview ("Play"). begin reads the parallel interval from its display, advances the
    // rotor and plays at kPreviewBar with the preview lists; every later phase of the same press
    // goes to the generator as it is (the release lets the chord go).
    struct PreviewStep {
        int step = 0;
        std::array<bool, kValues> lit{};  // the displays that light: a non-zero value of this step
    };
    PreviewStep beginPreview();
    void continuePreview(TouchPhase phase);
    bool previewing() const { return previewing_; }

private:
    void fromWorkingPreset();
    void play(TouchPhase phase);

    RotatorState& app_;
    std::array<int, kValues> values_{};
    std::array<int, 4> preview1_{}, preview2_{};
    int previewParallel_ = 0;
    bool deleteShown_ = false;
    bool previewing_ = false;
};

}  // namespace hm
