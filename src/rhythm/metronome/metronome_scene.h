#pragma once
// The metronome and record settings (overlay "metronome"): tempo, bar signature, the bars
// after which a recording stops by itself, and the quantise grid. Every change goes into
// myapp at once, so a running clock follows it; the Sequencer stores the values as the
// overlay closes.
#include "platform/ui/scene.h"
#include "rhythm/metronome/handover.h"
#include "state/scene_ids.h"

namespace hm {

class Slider;
class Stepper;
class Text;

class MetronomeScene : public SceneWith<metronome::MetronomeHandover> {
public:
    static constexpr const char* kId = scene::kMetronome;
    static constexpr float kPanelW = 680, kPanelH = 470;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;

    // The controls, as the player moves them.
    void setTempoPosition(int position);
    void setSignature(int timeSign);
    void setStopRecAfter(int bars);
    void setQuantize(int row);
    void pressClose();

    // What the texts show.
    static std::string stopRecText(int bars);  // "None" for 0

private:
    void showValues();
    void rewriteBpmText();

    bool closing_ = false;
    bool listening_ = false;
    Slider* slider_ = nullptr;
    Stepper* sign_ = nullptr;
    Stepper* stopRec_ = nullptr;
    Stepper* quantize_ = nullptr;
    Text* tempoValue_ = nullptr;
    Text* signValue_ = nullptr;
    Text* stopRecValue_ = nullptr;
    Text* quantizeValue_ = nullptr;
};

void registerMetronomeScene(SceneManager& scenes);

}  // namespace hm
