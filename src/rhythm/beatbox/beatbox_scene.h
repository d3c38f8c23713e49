#pragma once
// The Beat Box (scene "drumbox2"): the step grid of the drum pattern, the kit, factory pattern,
// tempo and signature, the pattern's sound switch and a Play/Stop that drives the Sequencer's
// transport. It has no clock of its own: the Sequencer hands over its operations when it opens
// the screen (rhythm/beatbox/handover.h), and its clock's step event lights this grid
// through the lamps the screen puts in myapp while it shows.
#include <functional>
#include <string>

#include "state/myapp.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "rhythm/beatbox/handover.h"
#include "sequencer/sequencer_settings.h"
#include "state/scene_ids.h"

namespace hm {

// Where the screen's parts stand in a W x H drawing area. The pads take the width less 20
// units each side and the height less 240 (280 on an iPad), a run LED of 20 beneath them; the
// header stands above them in one band of columns under the title.
inline constexpr float kGridSide = 20, kPadBorder = 2, kBeatLineWidth = 2, kRunLedHeight = 20;
inline constexpr float kCloseSize = 44, kStepperW = 100, kStepperH = 40, kSoundSize = 52, kPlaySize = 90;
inline constexpr float kReadoutSize = 21, kLabelSize = 20, kTitleSize = 34, kTempoGap = 12;

struct BeatBoxLayout {
    struct Column {
        float x = 0, width = 0;  // centre and width
    };
    Point close, title;
    float readoutY = 0, stepperY = 0, labelY = 0;  // the three rows of the header's columns
    Column kit, pattern, tempo, sign, sound, play;
    float gridTop = 0, padHeight = 0;
};
BeatBoxLayout beatBoxLayout(float width, float height, const std::string& device);
float padWidth(float width, int slots);
// Columns between two beat lines: four in signatures counted in quarters, two in eighths.
int beatLineEvery(const BarSignature& sig);

class Button;
class Image;
class Slider;
class StepGrid;
class Stepper;
class Text;
class ToggleButton;

class BeatBoxScene : public SceneWith<beatbox::BeatBoxHandover> {
public:
    static constexpr const char* kId = scene::kBeatBox;
    static constexpr const char* kFallbackReturn = scene::kSequencer;  // when opened from nowhere
    static constexpr double kSlideMs = 400;

    BeatBoxScene();
    ~BeatBoxScene() override;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    bool onBack() override;  // Escape: as the close image

    // The controls, as the player works them.
    void pressClose();
    void pressPlay();
    void tapPad(int step, int drum);
    void setKit(int kit);
    void choosePattern(int n);
    void chooseSignature(int timeSign);
    void setTempoFromSlider(int position);
    void pressSound();  // the sound switch, released

    // The transport's state as the Play/Stop label shows it.
    bool transportPlaying() const;
    StepGrid* grid() const { return grid_; }
    // Where the header ends and the pads begin, for the layout's tests.
    float gridTop() const { return gridTop_; }

private:
    AppState& app();
    void buildHeader();
    // Everything that shows the shared state, from the state as it stands.
    void showState();
    void showPattern();
    void showTempo();
    void showPlayState();
    // Adapts the pattern to the signature's slots and builds the grid and its lamps anew.
    void rebuildGrid();
    void releaseLamps();
    void applySound(bool on);
    void sendBpmText();

    std::string returnTo_;
    int frameListener_ = 0;

    Text* kitName_ = nullptr;
    Text* pattName_ = nullptr;
    Text* tempoLabel_ = nullptr;
    Text* tempo_ = nullptr;
    float tempoCentre_ = 0;
    Text* sign_ = nullptr;
    Stepper* kitStepper_ = nullptr;
    Stepper* pattStepper_ = nullptr;
    Stepper* signStepper_ = nullptr;
    Slider* slider_ = nullptr;
    ToggleButton* sound_ = nullptr;
    Button* play_ = nullptr;
    StepGrid* grid_ = nullptr;
    float gridTop_ = 0;
    BeatBoxSettings entered_;  // what the settings were as the screen came
};

// Registers the rhythm section's scenes ("drumbox2").
void registerRhythmScenes(SceneManager& scenes);

}  // namespace hm
