/*
 * Lets the player edit the drum pattern, kit, signature and tempo, which all live in the shared
 * AppState and not in the screen. Showing the scene fills the controls from that state and keeps a
 * copy of the settings as they were; leaving it stores the settings with that copy at hand. The
 * grid's pads are handed to the clock as lamps in AppState: rebuildGrid fills those lists and
 * releaseLamps empties them. Playing is left to the operations the opener handed over, each of
 * which may be absent, and a frame listener keeps the play button's label in step with them.
 */
#include "rhythm/beatbox/beatbox_scene.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "state/context.h"
#include "state/settings.h"
#include "core/store.h"
#include "platform/audio/audio.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/step_grid.h"
#include "platform/ui/controls/stepper.h"
#include "platform/ui/controls/toggle_button.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "instrument/sounded.h"
#include "rhythm/patterns.h"
#include "sequencer/sequencer_settings.h"
#include "text/translations.h"

namespace hm {

namespace {

constexpr Color kBackground{0.1f, 0.1f, 0.1f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kOffPad{0.3f, 0.3f, 0.3f, 1};
constexpr Color kBeatLine{0.9f, 0, 0, 1};
constexpr Color kRunLed{0, 1, 0, 1};
constexpr Color kRunLedBorder{0.5f, 0.5f, 0.5f, 1};

// A pad or run LED of the grid as the clock's step event sees it. It holds its rectangle
// weakly: the transport may keep the last lamp it lit after the grid is gone, and then the
// lamp does nothing.
class GridLamp final : public StepLamp {
public:
    // The rectangle must already be owned by a shared pointer, as one taken from a finished grid
    // is; the weak pointer is made from that owner.
    explicit GridLamp(Rect* r) : rect_(std::static_pointer_cast<Rect>(r->shared_from_this())) {}
    void setColor(Color c) override {
        if (auto r = rect_.lock()) r->setFill(c);
    }
    void setVisible(bool v) override {
        if (auto r = rect_.lock()) r->setVisible(v);
    }

private:
    std::weak_ptr<Rect> rect_;
};

TextStyle style(const AppState& app, float size, Color c, TextAlign align = TextAlign::Center) {
    TextStyle s;
    s.font = app.fontName;
    s.size = size;
    s.color = c;
    s.align = align;
    return s;
}

}  // namespace

// The pads share what the two side margins leave. A signature with no slots counts as one, which
// avoids a division by zero.
float padWidth(float width, int slots) { return (width - 2 * kGridSide) / static_cast<float>(std::max(slots, 1)); }

// Two slots to a line for signatures with two subdivisions, four for the others.
int beatLineEvery(const BarSignature& sig) { return sig.subdivisions == 2 ? 2 : 4; }

BeatBoxLayout beatBoxLayout(float W, float H, const std::string& device) {
    BeatBoxLayout L;
    // The iPad keeps 280 units for the header and the LEDs, other devices 240; the drums share the
    // rest. A height of 640 leaves 400 for the pads on a device other than the iPad.
    L.padHeight = (H - (device == "iPad" ? 280.0f : 240.0f)) / kDrums;
    // The pads and their LEDs end 20 units above the bottom edge.
    L.gridTop = H - kGridSide - kRunLedHeight - L.padHeight * kDrums;
    L.close = {5 + kCloseSize / 2, 5 + kCloseSize / 2};
    L.title = {W / 2, 30};
    // The columns' rows sit in the band between the title and the pads.
    const float band = L.gridTop - 60;
    // The stepper is in the middle of the band, with the readout 40 above and the label 40 below.
    // With the pads starting at 260 the band is 200 high, and the three lie at 160, 120 and 200.
    L.stepperY = 60 + band / 2;
    L.readoutY = L.stepperY - 40;
    L.labelY = L.stepperY + 40;
    BeatBoxLayout::Column* cols[] = {&L.kit, &L.pattern, &L.tempo, &L.sign, &L.sound, &L.play};
    // In the order of cols, as the loop below pairs the two by index; a new column needs an entry
    // in both, and the number of gaps and the loop's end have to follow.
    const float widths[] = {230, 250, 330, 110, kSoundSize, kPlaySize};
    float used = 0;
    for (float w : widths) used += w;
    // Six columns have five gaps, which share the width left over but do not go under 8 units.
    const float gap = std::max(8.0f, (W - 2 * kGridSide - used) / 5);
    float x = kGridSide;
    for (size_t i = 0; i < 6; ++i) {
        cols[i]->width = widths[i];
        // x runs along the left edges while a column stores its centre: the first, 230 wide, has
        // its centre 115 units from the margin.
        cols[i]->x = x + widths[i] / 2;
        x += widths[i] + gap;
    }
    return L;
}

BeatBoxScene::BeatBoxScene() = default;
BeatBoxScene::~BeatBoxScene() = default;

AppState& BeatBoxScene::app() { return *ctx().myapp; }

void BeatBoxScene::create(const SceneParams&) { buildHeader(); }

void BeatBoxScene::buildHeader() {
    AppState& a = app();
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    const BeatBoxLayout L = beatBoxLayout(W, H, a.device);
    gridTop_ = L.gridTop;

    // Drawn first and covering the screen, it is the frame's clear colour.
    view().addRect(W / 2, H / 2, W, H, kBackground)->setName("bb.background");
    view().add<ImageButton>("bb.close", "images/closebtn.png", "images/closebtn.png", L.close.x, L.close.y,
                            kCloseSize, kCloseSize, [this](Button&) { pressClose(); });
    std::ostringstream version;
    version << a.version;
    view()
        .addText(textWith("BeatBoxTitle", a.language, {version.str()}), L.title.x, L.title.y,
                 style(a, kTitleSize, a.pickerColor))
        ->setName("bb.title");

    // A column: a red readout over a stepper over a gold label.
    auto column = [&](const BeatBoxLayout::Column& c, const char* name, const char* stepperName,
                      const std::string& label, const char* labelName, int lo, int hi, int value,
                      std::function<void(int)> onValue) {
        // Left empty here; showState writes the readouts when the scene is shown.
        Text* t = view().addText("", c.x, L.readoutY, style(a, kReadoutSize, kRed));
        t->setName(name);
        StepperOptions so;
        so.name = stepperName;
        so.x = c.x;
        so.y = L.stepperY;
        so.width = kStepperW;
        so.height = kStepperH;
        so.minimum = lo;
        so.maximum = hi;
        so.value = value;
        // The handler outlives this function, so it takes onValue over instead of referring to it.
        // Events other than a step up or down are passed by.
        so.onPress = [onValue = std::move(onValue)](Stepper&, const StepperEvent& e) {
            if (e.kind == StepperEvent::Kind::Increment || e.kind == StepperEvent::Kind::Decrement) onValue(e.value);
        };
        Stepper* s = view().add<Stepper>(so);
        view().addText(label, c.x, L.labelY, style(a, kLabelSize, a.pickerColor))->setName(labelName);
        return std::pair<Text*, Stepper*>{t, s};
    };

    std::tie(kitName_, kitStepper_) =
        column(L.kit, "bb.kitName", "bb.kitStepper", text("DrumKit", a.language), "bb.kitLabel", 1,
               static_cast<int>(a.drumSets.size()), a.drumSetIdx, [this](int v) { setKit(v); });
    std::tie(pattName_, pattStepper_) =
        column(L.pattern, "bb.pattName", "bb.pattStepper", text("PatternLabel", a.language), "bb.pattLabel", 1,
               factoryPatternCount(),
               a.drumPattIdx, [this](int v) { choosePattern(v); });
    std::tie(sign_, signStepper_) =
        column(L.sign, "bb.sign", "bb.signStepper", text("SignStepperLabel", a.language), "bb.signLabel", 1,
               static_cast<int>(a.bar.size()),
               a.timeSign, [this](int v) { chooseSignature(v); });

    // The tempo row: "TEMPO" in gold, then the tempo and signature in red; the slider beneath.
    tempoLabel_ = view().addText(text("TempoLabel", a.language), L.tempo.x, L.readoutY, style(a, kReadoutSize, a.pickerColor));
    // Both texts of the row are placed by their left edges, which lets showTempo set them side by
    // side from their widths.
    tempoLabel_->setAnchor(0, 0.5f);
    tempoLabel_->setName("bb.tempoLabel");
    tempo_ = view().addText("", L.tempo.x, L.readoutY, style(a, kReadoutSize, kRed));
    tempo_->setAnchor(0, 0.5f);
    tempo_->setName("bb.tempo");
    // Kept because the texts' own positions change with each tempo, while the centre they are set
    // around does not.
    tempoCentre_ = L.tempo.x;
    SliderOptions slo;
    slo.name = "bb.slider";
    slo.x = L.tempo.x;
    slo.y = L.stepperY;
    slo.length = L.tempo.width;
    // The slider has its own scale; sliderForBpm and bpmForSlider convert between it and the
    // tempo.
    slo.value = sliderForBpm(a.bpm);
    slo.onChange = [this](Slider&, const SliderEvent& e) { setTempoFromSlider(e.value); };
    slider_ = view().add<Slider>(slo);

    // On, it wears the icon's lit (pressed) face, as the Sequencer's drum switch does.
    sound_ = view().add<ToggleButton>("bb.sound", a.overBBPlayOnOff, a.defBBPlayOnOff, L.sound.x, L.stepperY,
                                      kSoundSize, kSoundSize, a.playBB, [this](ToggleButton&, bool on) { applySound(on); });

    ButtonStyle ps;
    ps.font = a.fontName;
    ps.fontSize = kLabelSize;
    ps.fillDefault = Color{0.22f, 0.22f, 0.22f, 1};
    ps.fillOver = Color{0.45f, 0.45f, 0.45f, 1};
    ps.labelDefault = a.pickerColor;
    ps.labelOver = a.pickerColor;
    play_ = view().add<Button>(ps, "bb.play", text("BeatBoxPlay", a.language), L.play.x, L.stepperY, kPlaySize, kPlaySize,
                               [this](Button&) { pressPlay(); });
}

void BeatBoxScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    // The scene being left is remembered as the place to close to. This scene's own id is not
    // taken, or closing would lead back here; without any other the fallback is used.
    const std::string from = scenes().currentId();
    if (!from.empty() && from != id()) returnTo_ = from;
    if (returnTo_.empty()) returnTo_ = kFallbackReturn;
    // The screen lights its steps while it shows, however it was reached.
    app().isBBOn = true;
    // Taken before the player can change anything, since hide and destroy hand this copy over when
    // they store.
    entered_ = beatBoxSettings(app());
    showState();
    // An id of 0 means that no listener is set. Without that test a second showing would add
    // another and lose the id needed to remove the first.
    if (ctx().frames && !frameListener_)
        frameListener_ = ctx().frames->addFrameListener([this](double) { showPlayState(); });
}

void BeatBoxScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    if (ctx().frames && frameListener_) ctx().frames->removeFrameListener(frameListener_);
    // Set to 0 so that destroy does not remove the same listener again.
    frameListener_ = 0;
    AppState& a = app();
    if (ctx().store) storeBeatBoxSettings(*ctx().store, a, &entered_);
    a.isBBOn = false;
    // From here on the clock finds no lamps to light.
    releaseLamps();
    // The opener's operations are not called once the screen has gone.
    dropHandover();
}

// Does the clean-up of hide for a scene that goes while it is still showing. The listener's id
// tells whether hide has already removed it.
void BeatBoxScene::destroy() {
    if (ctx().frames && frameListener_) ctx().frames->removeFrameListener(frameListener_);
    frameListener_ = 0;
    if (isShowing()) {
        // Quitting over the Beat Box keeps the pattern as leaving it does.
        if (ctx().store) storeBeatBoxSettings(*ctx().store, app(), &entered_);
        app().isBBOn = false;
    }
    releaseLamps();
}

// The three lists go together: ledsOn holds lit lamps of the same grid, and one left there would
// belong to pads that are being replaced.
void BeatBoxScene::releaseLamps() {
    AppState& a = app();
    a.ledsGrid.clear();
    a.runLeds.clear();
    a.ledsOn.clear();
}

bool BeatBoxScene::onBack() {
    pressClose();
    return true;
}

bool BeatBoxScene::transportPlaying() const {
    // Asks the transport itself if the opener gave a way to do so, and otherwise relies on what
    // was true at the opening.
    return handover().isPlaying ? handover().isPlaying() : handover().wasPlaying;
}

// The controls were built in create and the state may have changed elsewhere since then, so all of
// them are set again at each showing.
void BeatBoxScene::showState() {
    AppState& a = app();
    kitStepper_->setValue(a.drumSetIdx);
    pattStepper_->setValue(a.drumPattIdx);
    signStepper_->setValue(a.timeSign);
    slider_->setValue(sliderForBpm(a.bpm));
    sound_->setOn(a.playBB);
    showPattern();
    showTempo();
    showPlayState();
    rebuildGrid();
}

void BeatBoxScene::showPattern() {
    AppState& a = app();
    const int kit = a.drumSetIdx;
    // Kits count from 1: with eight kits, number 8 reads entry 7 of the list, and 0 or 9 shows an
    // empty name.
    kitName_->setText(kit >= 1 && kit <= static_cast<int>(a.drumSets.size()) ? a.drumSets[static_cast<size_t>(kit - 1)]
                                                                              : "");
    pattName_->setText(factoryPatternName(a.drumPattIdx));
}

void BeatBoxScene::showTempo() {
    AppState& a = app();
    // Written before the row is placed, because its width is part of the sum below.
    tempo_->setText(tempoText(a));
    sign_->setText(a.signature().id);
    // The row stays centred over the slider as its text grows and shrinks.
    const float left = tempoCentre_ - (tempoLabel_->width() + kTempoGap + tempo_->width()) / 2;
    tempoLabel_->setX(left);
    tempo_->setX(left + tempoLabel_->width() + kTempoGap);
}

void BeatBoxScene::showPlayState() {
    const std::string& label = text(transportPlaying() ? "BeatBoxStop" : "BeatBoxPlay", app().language);
    // Called at every frame, so the label is set only when it has changed.
    if (play_->label() != label) play_->setLabel(label);
}

void BeatBoxScene::sendBpmText() {
    if (handover().bpmText) handover().bpmText(tempoText(app()));
}

void BeatBoxScene::rebuildGrid() {
    AppState& a = app();
    const BarSignature& sig = a.signature();
    // Reached without the Sequencer having loaded a pattern: the default one.
    if (!a.beat) a.beat = defaultPattern();
    // Fits the pattern to the signature's number of slots first, since the loop below reads one
    // column for each slot.
    adaptPattern(a, sig.slots);
    // The lamps are given up before their grid is removed, so the shared lists do not go on naming
    // its pads.
    releaseLamps();
    if (grid_) view().remove(grid_);
    grid_ = nullptr;

    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    const BeatBoxLayout L = beatBoxLayout(W, H, a.device);
    StepGridOptions o;
    o.name = "bb.grid";
    o.left = kGridSide;
    o.top = L.gridTop;
    o.columns = sig.slots;
    o.rows = kDrums;
    // The cells are sized by the number of slots, which is why a change of signature needs a new
    // grid and not just new colours.
    o.cellWidth = padWidth(W, sig.slots);
    o.cellHeight = L.padHeight;
    o.border = kPadBorder;
    o.borderColor = Color{0, 0, 0, 1};
    o.offColor = kOffPad;
    o.onColor = a.pickerColor;
    o.dividerEvery = beatLineEvery(sig);
    o.dividerColor = kBeatLine;
    o.dividerWidth = kBeatLineWidth;
    o.markerHeight = kRunLedHeight;
    o.markerColor = kRunLed;
    o.markerBorder = kRunLedBorder;
    o.onCellTap = [this](StepGrid&, int column, int row) { tapPad(column, row); };
    grid_ = view().add<StepGrid>(o);

    const DrumGrid& beat = *a.beat;
    a.ledsGrid.resize(static_cast<size_t>(sig.slots));
    a.runLeds.resize(static_cast<size_t>(sig.slots));
    // Steps and drums count from 1 in the grid and from 0 in the lists: step 1 of drum 1 is
    // beat[0][0].
    for (int s = 1; s <= sig.slots; ++s) {
        auto& column = a.ledsGrid[static_cast<size_t>(s - 1)];
        column.reserve(kDrums);
        for (int d = 1; d <= kDrums; ++d) {
            // Every value above 0 is shown as a hit, whatever its size.
            grid_->setOn(s, d, beat[static_cast<size_t>(s - 1)][static_cast<size_t>(d - 1)] > 0);
            column.push_back(std::make_shared<GridLamp>(grid_->cell(s, d)));
        }
        a.runLeds[static_cast<size_t>(s - 1)] = std::make_shared<GridLamp>(grid_->marker(s));
    }
}

void BeatBoxScene::pressClose() {
    scenes().gotoScene(returnTo_.empty() ? kFallbackReturn : returnTo_, Transition::SlideFromTop, kSlideMs);
}

void BeatBoxScene::pressPlay() {
    if (handover().onStartPlay) handover().onStartPlay(beatbox::kPlaySource);
    // Changes the label at once instead of waiting for the next frame.
    showPlayState();
}

void BeatBoxScene::tapPad(int step, int drum) {
    AppState& a = app();
    // Steps beyond the pattern are turned away here, because the lines below index the lists
    // without a further check.
    if (!a.beat || step < 1 || step > static_cast<int>(a.beat->size()) || drum < 1 || drum > kDrums) return;
    int& value = (*a.beat)[static_cast<size_t>(step - 1)][static_cast<size_t>(drum - 1)];
    if (value > 0) {
        // A hit of any value is cleared to 0, and setting the pad again gives it 1.
        value = 0;
        // A hit lit red at this step must not be painted gold again by the next step.
        if (step <= static_cast<int>(a.ledsGrid.size())) {
            const StepLampPtr& lamp = a.ledsGrid[static_cast<size_t>(step - 1)][static_cast<size_t>(drum - 1)];
            // Finds the lamp by its shared pointer, so ledsOn has to hold the very objects that
            // are in ledsGrid.
            a.ledsOn.erase(std::remove(a.ledsOn.begin(), a.ledsOn.end(), lamp), a.ledsOn.end());
        }
        grid_->setOn(step, drum, false);
        return;
    }
    value = 1;
    grid_->setOn(step, drum, true);
    // While the transport plays the hit is heard at its step, not at the touch.
    if (transportPlaying()) return;
    playDrum(a, ctx().audio, drum, ctx().sounded);
}

void BeatBoxScene::setKit(int kit) {
    AppState& a = app();
    // A kit outside the list leaves the present one as it is. A new kit changes only the readout,
    // so the grid stays.
    if (kit < 1 || kit > static_cast<int>(a.drumSets.size())) return;
    a.drumSetIdx = kit;
    showPattern();
}

void BeatBoxScene::choosePattern(int n) {
    AppState& a = app();
    // A pattern that is refused changes nothing on the screen.
    if (!chooseFactoryPattern(a, n)) return;
    // The other steppers step on from the pattern's kit and signature.
    kitStepper_->setValue(a.drumSetIdx);
    signStepper_->setValue(a.timeSign);
    pattStepper_->setValue(a.drumPattIdx);
    showPattern();
    showTempo();
    sendBpmText();
    // Comes after the pattern has set its signature, as that decides the number of columns.
    rebuildGrid();
}

void BeatBoxScene::chooseSignature(int timeSign) {
    AppState& a = app();
    // Choosing the present signature again stops here, which spares a rebuild of the grid.
    if (timeSign == a.timeSign || timeSign < 1 || timeSign > static_cast<int>(a.bar.size())) return;
    // Set first, because the texts and the grid below read the signature from the state.
    a.timeSign = timeSign;
    signStepper_->setValue(timeSign);
    showTempo();
    sendBpmText();
    rebuildGrid();
}

void BeatBoxScene::setTempoFromSlider(int position) {
    AppState& a = app();
    // The readout is then written from the state and not from the slider, so it shows the tempo
    // that was really set.
    a.setBpm(bpmForSlider(position));
    showTempo();
    sendBpmText();
}

// Goes through the button and not straight to applySound, so that the button's own state changes
// too.
void BeatBoxScene::pressSound() { sound_->toggle(); }

void BeatBoxScene::applySound(bool on) {
    AppState& a = app();
    a.playBB = on;
    // Written at once when there is a store, instead of waiting until the screen is left.
    if (ctx().store) writeFlagSetting(*ctx().store, "playBB", on);
}

void registerRhythmScenes(SceneManager& scenes) {
    scenes.registerScene(beatbox::kBeatBoxScene, [] { return std::make_unique<BeatBoxScene>(); });
}

}  // namespace hm
