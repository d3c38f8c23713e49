#include "keyboard/coach_scene.h"

#include <algorithm>

#include "app/button_styles.h"
#include "app/context.h"
#include "app/myapp.h"
#include "app/translations.h"
#include "platform/audio/audio.h"
#include "platform/ui/display.h"
#include "core/store.h"
#include "rotator/presets.h"

namespace hm {

namespace {
constexpr float kControlTop = 5, kControlH = 52, kBackLeft = 10;
constexpr float kSocialSize = 52;
constexpr double kFadeMs = 400;
const Color kHoldRed{1, 0, 0, 1};

TextStyle lineStyle(float size, Color c) {
    TextStyle s;
    s.size = size;
    s.color = c;
    s.align = TextAlign::Center;
    return s;
}
}  // namespace

CoachScene::CoachScene() = default;
CoachScene::~CoachScene() = default;

Button* CoachScene::addControl(const std::string& name, const std::string& label, float left,
                               float width, std::function<void()> action) {
    return view().add<Button>(buttonStyles(*ctx().myapp).black, name, label, left + width / 2,
                              kControlTop + kControlH / 2, width, kControlH,
                              [action = std::move(action)](Button&) { action(); });
}

void CoachScene::create(const SceneParams&) {
    AppState& app = *ctx().myapp;
    const std::string& lang = app.language;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());

    view().addRect(W / 2, H / 2, W, H, Color{0, 0, 0, 1})->setName("coach.background");

    // The keyboard fills the middle, the mallets stand above its bars.
    Group* bars = view().addGroup();
    bars->setName("coach.keyboard");
    Group* malletLayer = view().addGroup();
    malletLayer->setName("coach.mallets");
    kbd_ = std::make_shared<KeyboardController>(app, ctx().audio, ctx().folders, W, H);
    kbdView_ = std::make_unique<KeyboardView>(*kbd_, *bars, *malletLayer);
    kbd_->onChange = [this] { syncKeyboard(); };

    // The Coach's own Rotator play; it does nothing once this scene is gone.
    std::weak_ptr<KeyboardController> weak = kbd_;
    app.playRotor = [weak](int note, int parallel, const std::array<int, 4>& v1,
                           const std::array<int, 4>& v2, TouchPhase phase, bool fromKeyboard) {
        if (auto k = weak.lock()) k->rotor().play(note, parallel, v1, v2, phase, fromKeyboard);
    };

    chordLine_ = view().addText("", W / 2, 0.1f * H, lineStyle(32, kGold));
    chordLine_->setName("coach.chordLine");
    notesLine_ = view().addText("", W / 2, 0.1f * H + 38, lineStyle(34, kTouchColor));
    notesLine_->setName("coach.notesLine");
    const float bottom = app.device == "iPad" ? 150 : 120;
    selection_ = view().addText(text("Touch2", lang), W / 2, H - bottom, lineStyle(34, kGold));
    selection_->setName("coach.selectionLine");
    holdIndicator_ = view().addText("HOLD", W - 80, 0.14f * H, lineStyle(40, kHoldRed));
    holdIndicator_->setName("coach.holdIndicator");
    holdIndicator_->setVisible(false);

    // The controls along the top, left to right, spread over the room the social buttons leave.
    const float widths[] = {100, 150, 40, 170, 170, 170, 70, 110};
    float used = 0;
    for (float w : widths) used += w;
    const float socialLeft = W - 90 - kSocialSize / 2;
    const float gap = std::clamp((socialLeft - kBackLeft - used) / 8.0f, 4.0f, 20.0f);
    float x = kBackLeft;
    auto next = [&](float w) {
        float left = x;
        x += w + gap;
        return left;
    };

    view().add<Button>(buttonStyles(app).back, "coach.back", text("Back", lang), next(100) + 50,
                       kControlTop + kControlH / 2, 100, kControlH, [this](Button&) { pressBack(); });
    malletsBtn_ = addControl("coach.mallets", "Mallets ON", next(150), 150, [this] { pressMallets(); });
    flatsBtn_ = addControl("coach.flats", "#", next(40), 40, [this] { pressFlats(); });
    static const char* pickerNames[] = {"coach.families", "coach.types", "coach.disp"};
    for (int c = 1; c <= 3; ++c) {
        pickerBtns_[static_cast<size_t>(c - 1)] =
            addControl(pickerNames[c - 1], "", next(170), 170, [this, c] { picker_->press(c); });
    }
    {
        Button* r = addControl("coach.rotator", "R", next(70), 70, [this] { pressRotator(); });
        r->setLabelColors(kGold, Color{0, 0, 0, 1});
        if (Text* t = r->labelText()) t->setFontSize(40);
    }
    holdBtn_ = addControl("coach.hold", "Hold", next(110), 110, [this] { pressHold(); });
    const float cy = kControlTop + kControlH / 2;
    view().add<ImageButton>("coach.twitter", app.twDef, app.twOver, W - 90, cy, kSocialSize,
                            kSocialSize, [this](Button&) { pressShare(1); });
    view().add<ImageButton>("coach.facebook", app.fbDef, app.fbOver, W - 30, cy, kSocialSize,
                            kSocialSize, [this](Button&) { pressShare(2); });

    // The picker's popup draws above everything else of the scene.
    Group* popupLayer = view().addGroup();
    popupLayer->setName("coach.popupLayer");
    popup_ = std::make_unique<DisplayPickerPopup>(*popupLayer, W / 2, H / 2,
                                                  [this] { picker_->press(ChordPicker::kCloseImage); });
    popup_->setButtons(pickerBtns_);
    picker_ = std::make_unique<ChordPicker>(app, ctx().store, *popup_, PickerKeys{},
                                            [this](const std::string& line) {
                                                setSelectionLine(line);
                                                pushInputs();
                                            });
    for (int c = 1; c <= 3; ++c) pickerBtns_[static_cast<size_t>(c - 1)]->setLabel(picker_->buttonLabel(c));
    syncSwitches();
    pushInputs();
}

void CoachScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) {
        releaseListener_ = addScreenTouch([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
                if (kbd_) kbd_->screenRelease();
                return true;
            }
            return false;
        });
        return;
    }
    scenes().removeScene("menu");
    scenes().removeScene("rotator");
    loadSettings();
}

void CoachScene::hide(ScenePhase phase) {
    if (phase == ScenePhase::Will && releaseListener_ != 0) {
        removeScreenTouch(releaseListener_);
        releaseListener_ = 0;
    }
}

void CoachScene::destroy() {
    if (picker_) picker_->removeWithoutApplying();
    if (kbdView_) kbdView_->detach();
    if (kbd_) {
        kbd_->onChange = nullptr;
        kbd_->dispose();
    }
}

void CoachScene::loadSettings() {
    AppState& app = *ctx().myapp;
    PreferenceStore* store = ctx().store;
    const ChordMap& map = chordsmap(app.language);
    int f = 2, t = 1, d = 1;
    if (store) {
        mallets_ = readInt(*store, "hasMallet", 1, 0, 1) == 1;
        flats_ = readInt(*store, "hasBemoll", 0, 0, 1) == 1;
        hold_ = readInt(*store, "isHold", 0, 0, 1) == 1;
        f = static_cast<int>(readInt(*store, "pickIndex", 2, 1, kFamilies));
        // Each index is checked against the list it indexes, so a damaged store gives the
        // default instead of a selection that does not exist.
        const int types = static_cast<int>(map.family(f)->types.size());
        t = static_cast<int>(readInt(*store, "pickIndex2", 1, 1, types));
        const int disps = static_cast<int>(map.type(f, t)->dispositions.size());
        d = static_cast<int>(readInt(*store, "pickIndex3", 1, 1, disps));
        loadPresets(app, *store);
    } else {
        fillWorkingPreset(app);
    }
    picker_->set(f, t, d);
    setSelectionLine(picker_->family() == kFamilyRotator
                         ? selectedPresetText(app)
                         : map.selectionText(picker_->family(), picker_->type(), picker_->disposition()));
    syncSwitches();
    pushInputs();
}

void CoachScene::pushInputs() {
    if (!kbd_) return;
    KeyboardInputs& in = kbd_->inputs();
    in.family = picker_ ? picker_->family() : 2;
    in.type = picker_ ? picker_->type() : 1;
    in.disposition = picker_ ? picker_->disposition() : 1;
    in.hold = hold_;
    in.mallets = mallets_;
    in.flats = flats_;
}

void CoachScene::syncSwitches() {
    if (holdBtn_) holdBtn_->setLabel(hold_ ? "Hold ON" : "Hold");
    if (holdIndicator_) holdIndicator_->setVisible(hold_);
    if (malletsBtn_) malletsBtn_->setLabel(mallets_ ? "Mallets ON" : "Mallets Off");
    if (flatsBtn_) flatsBtn_->setLabel(flats_ ? "b" : "#");
}

void CoachScene::syncKeyboard() {
    if (!kbd_) return;
    if (kbdView_) kbdView_->sync();
    chordLine_->setText(kbd_->chordLine());
    notesLine_->setText(kbd_->notesLine());
}

void CoachScene::setSelectionLine(const std::string& line) {
    if (selection_) selection_->setText(line);
}

const std::string& CoachScene::selectionLine() const { return selection_->text(); }

void CoachScene::pressHold() {
    hold_ = !hold_;
    syncSwitches();
    pushInputs();
    if (!hold_) {
        kbd_->clearLit(kbd_->currentBar());
        kbd_->clearLines();
    }
    if (ctx().store) ctx().store->save("isHold", Value(hold_ ? 1 : 0));
}

void CoachScene::pressMallets() {
    mallets_ = !mallets_;
    syncSwitches();
    pushInputs();
    if (!mallets_) kbd_->showMallets(0);
    if (ctx().store) ctx().store->save("hasMallet", Value(mallets_ ? 1 : 0));
}

void CoachScene::pressFlats() {
    flats_ = !flats_;
    syncSwitches();
    pushInputs();
    // No line may keep names written with the other accidentals.
    kbd_->clearLit(kbd_->currentBar());
    kbd_->clearLines();
    if (ctx().store) ctx().store->save("hasBemoll", Value(flats_ ? 1 : 0));
}

void CoachScene::pressRotator() {
    picker_->closeApplied(kCauseRotator);
    kbd_->unlightAll();
    // The settings overlay comes with its own scene; until it is registered nothing opens.
    if (scenes().isRegistered("rotator")) scenes().showOverlay("rotator", Transition::Fade, kFadeMs);
}

void CoachScene::pressShare(int network) {
    picker_->closeApplied(network == 1 ? kCauseTwitter : kCauseFacebook);
}

void CoachScene::pressBack() {
    if (ctx().audio) ctx().audio->stopAll();
    picker_->removeWithoutApplying();
    scenes().gotoScene("menu", Transition::CrossFade, kFadeMs);
}

void CoachScene::overlayEnded(const std::string& overlayId) {
    if (overlayId != "rotator") return;
    AppState& app = *ctx().myapp;
    if (picker_->family() == kFamilyRotator) setSelectionLine(selectedPresetText(app));
    if (ctx().store) storePresetsOnClose(app, *ctx().store);
    app.rotorCnt = 0;
    kbd_->showMallets(0);
}

void registerKeyboardScenes(SceneManager& scenes) {
    scenes.registerScene(CoachScene::kId, [] { return std::make_unique<CoachScene>(); });
}

}  // namespace hm
