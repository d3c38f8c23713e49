/*
 * Builds an overlay whose controls edit the tempo, signature, recording stop and quantise row
 * straight in the shared AppState. A moved control runs a callback made in create, which passes
 * the listening_ gate and calls a setter. The setter stores the value and redraws the texts from
 * the state, so they show what was stored and not what was asked for. Tempo and signature changes
 * also go back to the opener through the handover. create must run before the setters, since they
 * write to the texts it makes.
 */
#include "rhythm/metronome/metronome_scene.h"

#include <algorithm>
#include <memory>

#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/stepper.h"
#include "platform/ui/display.h"
#include "rhythm/patterns.h"
#include "text/translations.h"

namespace hm {

namespace {
constexpr double kFadeMs = 400;
// Bounds both the stepper and the setter's clamp, so the two ranges stay equal.
constexpr int kMaxStopRecAfter = 48;
const Color kValueRed{1, 0, 0, 1};
}  // namespace

std::string MetronomeScene::stopRecText(int bars) { return bars == 0 ? fixedText("StopRecNone") : std::to_string(bars); }

void MetronomeScene::create(const SceneParams&) {
    AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    const float cx = W / 2, cy = H / 2;

    auto style = [&](float size, Color c) {
        TextStyle ts;
        ts.font = app.fontName;
        ts.size = size;
        ts.color = c;
        return ts;
    };
    OverlayPanelOptions po;
    po.name = "metronome";
    po.x = cx;
    po.y = cy;
    po.width = kPanelW;
    po.height = kPanelH;
    po.fill = Color{0.274f, 0.274f, 0.274f, 0.9f};
    po.title = text("MetronomeTitle", app.language);
    po.titleStyle = style(24, kGold);
    po.titleY = -kPanelH / 2 + 32;
    po.onClose = [this] {
        if (listening_) pressClose();
    };
    // Positions inside the content group still count from cx and cy, not from the panel's own
    // corner.
    Group& box = view().add<OverlayPanel>(std::move(po))->content();
    box.addRoundedRect(cx, cy + 25, kPanelW - 40, kPanelH - 90, 16, Color{0, 0, 0, 1})->setName("metronome.box");

    auto label = [&](const std::string& name, const std::string& s, float x, float y, float size, Color c) {
        Text* t = box.addText(s, x, y, style(size, c));
        t->setName(name);
        return t;
    };

    SliderOptions so;
    so.name = "metronome.slider";
    so.orientation = Orientation::Vertical;
    so.x = cx - kPanelW / 2 + 70;
    so.y = cy + 25;
    so.length = kPanelH - 140;
    so.thickness = 60;
    // The position is rounded down: 120 bpm opens at 90 * 100 / 170 = 52, which read back would
    // mean 118. The stored tempo stays 120 until a slider change is accepted.
    so.value = sliderForBpm(app.bpm);
    so.onChange = [this](Slider&, const SliderEvent& e) {
        if (listening_) setTempoPosition(e.value);
    };
    slider_ = box.add<Slider>(std::move(so));

    // Two columns of settings right of the slider: tempo and signature above, the record stop
    // and the quantise grid below.
    const float left = cx - 90, right = cx + 190;
    const float top = cy - 125, bottom = cy + 50;
    const float labelSize = 22, valueSize = 40;
    const std::string& lang = app.language;
    label("metronome.tempoLabel", text("TempoLabel", lang), left, top, labelSize, kGold);
    tempoValue_ = label("metronome.tempo", "", left, top + 50, valueSize, kValueRed);
    label("metronome.signLabel", text("SignLabel", lang), right, top, labelSize, kGold);
    signValue_ = label("metronome.sign", "", right, top + 50, valueSize, kValueRed);
    label("metronome.stopRecLabel", text("StopRecLabel", lang), left, bottom, labelSize, kGold);
    stopRecValue_ = label("metronome.stopRec", "", left, bottom + 50, valueSize, kValueRed);
    label("metronome.quantizeLabel", text("QuantizeLabel", lang), right, bottom, labelSize, kGold);
    quantizeValue_ = label("metronome.quantize", "", right, bottom + 50, valueSize, kValueRed);

    // The start value is clamped for the control alone. A stored value outside the range stays as
    // it is until a press writes a new one.
    auto stepper = [&](const std::string& name, float x, float y, int lo, int hi, int value,
                       void (MetronomeScene::*apply)(int)) {
        StepperOptions o;
        o.name = name;
        o.x = x;
        o.y = y;
        o.width = 100;
        o.height = 40;
        o.minimum = lo;
        o.maximum = hi;
        o.value = std::clamp(value, lo, hi);
        // Runs after create has returned, so it captures this and a copy of the member pointer,
        // none of create's locals. Event kinds other than the two steps change nothing.
        o.onPress = [this, apply](Stepper&, const StepperEvent& e) {
            if (!listening_) return;
            if (e.kind == StepperEvent::Kind::Increment || e.kind == StepperEvent::Kind::Decrement)
                (this->*apply)(e.value);
        };
        return box.add<Stepper>(std::move(o));
    };
    sign_ = stepper("metronome.signStepper", right, top + 105, 1, static_cast<int>(app.bar.size()), app.timeSign,
                    &MetronomeScene::setSignature);
    stopRec_ = stepper("metronome.stopRecStepper", left, bottom + 105, 0, kMaxStopRecAfter, app.stopRecAfter,
                       &MetronomeScene::setStopRecAfter);
    quantize_ = stepper("metronome.quantizeStepper", right, bottom + 105, 1, static_cast<int>(app.quantizeTab.size()),
                        app.quantizeIdx, &MetronomeScene::setQuantize);
    // The four value texts were made empty; filling them needs all four pointers set.
    showValues();
}

// Input opens in the Will phase, before the scene has fully arrived. Clearing closing_ lets a
// scene object that was closed once be closed again.
void MetronomeScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    closing_ = false;
    listening_ = true;
}

// Shuts input off as the overlay starts to leave, also when something other than pressClose hides
// it.
void MetronomeScene::hide(ScenePhase phase) {
    if (phase == ScenePhase::Will) listening_ = false;
}

// quantizeIdx counts from 1 and the table from 0, so row 1 reads entry 0. The clamp guards this
// lookup without correcting the state, and it needs a table of at least one row.
void MetronomeScene::showValues() {
    const AppState& app = *ctx().myapp;
    tempoValue_->setText(textWith("TempoValue", app.language, {std::to_string(app.bpm)}));
    signValue_->setText(app.signature().id);
    stopRecValue_->setText(stopRecText(app.stopRecAfter));
    quantizeValue_->setText(app.quantizeTab[static_cast<size_t>(std::clamp(app.quantizeIdx, 1,
                                                                            static_cast<int>(app.quantizeTab.size())) -
                                                                 1)]
                                .label);
}

// The opener may leave the callback empty, and calling an empty std::function throws.
void MetronomeScene::rewriteBpmText() {
    if (handover().bpmText) handover().bpmText(tempoText(*ctx().myapp));
}

void MetronomeScene::setTempoPosition(int position) {
    AppState& app = *ctx().myapp;
    app.setBpm(bpmForSlider(position));
    showValues();
    rewriteBpmText();
}

// timeSign is stored first because signature() has to see the new value when bar_slots is taken
// from it. The pattern keeps its length here; runBeatBoxStep checks each step against that length,
// so slots past its end are silent.
void MetronomeScene::setSignature(int timeSign) {
    AppState& app = *ctx().myapp;
    app.timeSign = std::clamp(timeSign, 1, static_cast<int>(app.bar.size()));
    app.bar_slots = app.signature().slots;
    showValues();
    rewriteBpmText();
}

// The opener's readout holds just tempo and signature, so it needs no rewrite here.
void MetronomeScene::setStopRecAfter(int bars) {
    ctx().myapp->stopRecAfter = std::clamp(bars, 0, kMaxStopRecAfter);
    showValues();
}

void MetronomeScene::setQuantize(int row) {
    AppState& app = *ctx().myapp;
    app.quantizeIdx = std::clamp(row, 1, static_cast<int>(app.quantizeTab.size()));
    showValues();
}

// closing_ makes a second press during the fade do nothing, so hideOverlay is asked for once.
// Input stops here at once, without waiting for hide.
void MetronomeScene::pressClose() {
    if (closing_) return;
    closing_ = true;
    listening_ = false;
    scenes().hideOverlay(Transition::Fade, kFadeMs);
}

void registerMetronomeScene(SceneManager& scenes) {
    scenes.registerScene(metronome::kMetronomeScene, [] { return std::make_unique<MetronomeScene>(); });
}

}  // namespace hm
