/*
 * Builds and runs the chord-picking screen: a row of controls above a keyboard panel, and play
 * sources that feed the panel. create() makes the panel first and the sources on top of it;
 * destroy() lets them go in reverse. Each time the screen has come up, loadSettings() brings in
 * the stored switches and selection. After that a press on Hold, Listen, mallets or accidentals
 * flips a field, syncSwitches() redraws the labels and the store takes the new value. Hold joins
 * two inputs, button and pedal, in one flag, and the microphone needs both the Listen switch and a
 * shown screen.
 */
#include "keyboard/coach_scene.h"

#include <algorithm>
#include <cmath>

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "platform/audio/audio.h"
#include "platform/ui/display.h"
#include "core/store.h"
#include "state/settings.h"
#include "keyboard/coach_settings.h"
#include "core/clock.h"
#include "core/log.h"
#include "listening/heard_strikes.h"
#include "platform/ui/frame_loop.h"
#include "rotator/presets.h"
#include "screens/sharing/sharing.h"
#include "state/scene_ids.h"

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

// A label wider than its button is drawn smaller until it fits.
static void fitLabel(Button* b, float width) {
    Text* t = b ? b->labelText() : nullptr;
    if (!t) return;
    constexpr float kSize = 24, kMargin = 10;
    // Back to 24 before measuring: the formula below scales from that size, and a label shrunk for
    // longer words must be able to grow again.
    t->setFontSize(kSize);
    // A label 120 wide on a button 100 wide gets floor(24 * 90 / 120) = 18. The size never goes
    // below 12.
    if (t->width() > width - kMargin) t->setFontSize(std::max(12.0f, std::floor(kSize * (width - kMargin) / t->width())));
}

CoachScene::CoachScene() = default;
CoachScene::~CoachScene() = default;

// Callers give the left edge, but the button is placed by its centre, hence the half width. The
// wrapper drops the Button& that the widget passes, which these actions don't use.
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

    // The keyboard with its mallets, the picker and the three lines.
    panel_ = std::make_unique<KeyboardPanel>(*this, coachPanelOptions(app, W, H));

    holdIndicator_ = view().addText(text("HoldIndicator", lang), W - 80, 0.14f * H, lineStyle(40, kHoldRed));
    holdIndicator_->setName("coach.holdIndicator");
    holdIndicator_->setVisible(false);

    // The controls along the top, left to right, spread over the room the social buttons leave;
    // on the narrowest screens (1200 units wide) they narrow together to fit.
    float widths[] = {100, 150, 40, 170, 170, 170, 70, 110, 110};
    constexpr int kControls = sizeof widths / sizeof widths[0];
    constexpr float kMinGap = 4;
    float used = 0;
    for (float w : widths) used += w;
    // The inner social button is centred on W - 90, so half its size comes off too.
    const float socialLeft = W - 90 - kSocialSize / 2;
    const float room = socialLeft - kBackLeft - kMinGap;
    // At W = 1200 the room is 1070, but the nine widths (1090) and eight gaps of 4 need 1122. The
    // scale is 1038 / 1090, the rounded-down widths add up to 1032, and the gap becomes 38 / 8 =
    // 4.75. From W = 1252 the full widths fit.
    if (used + kMinGap * (kControls - 1) > room) {
        const float scale = (room - kMinGap * (kControls - 1)) / used;
        for (float& w : widths) w = std::floor(w * scale);
        used = 0;
        for (float w : widths) used += w;
    }
    // The cap of 20 is reached at W = 1380; on wider screens the row stays packed to the left.
    const float gap = std::clamp((room - used) / (kControls - 1), kMinGap, 20.0f);
    float x = kBackLeft;
    int slot = 0;
    // Returns the left edge of the next control, writes its width into w and moves x past it. The
    // calls below must follow the order of widths, one call for each entry, because slot isn't
    // checked against the array's end.
    auto next = [&](float& w) {
        w = widths[slot++];
        float left = x;
        x += w + gap;
        return left;
    };
    float w = 0;

    float left = next(w);
    Button* back = view().add<Button>(buttonStyles(app).back, "coach.back", text("Back", lang), left + w / 2,
                                      kControlTop + kControlH / 2, w, kControlH, [this](Button&) { pressBack(); });
    fitLabel(back, w);
    left = next(w);
    malletsBtn_ = addControl("coach.mallets", text("MalletsOn", lang), left, w, [this] { pressMallets(); });
    left = next(w);
    flatsBtn_ = addControl("coach.flats", text("Sharps", lang), left, w, [this] { pressFlats(); });
    static const char* pickerNames[] = {"coach.families", "coach.types", "coach.disp"};
    // Picker columns count from 1 and the array from 0. c is captured by value so that each button
    // keeps its own column after the loop.
    for (int c = 1; c <= 3; ++c) {
        left = next(w);
        pickerBtns_[static_cast<size_t>(c - 1)] =
            addControl(pickerNames[c - 1], "", left, w, [this, c] { panel_->pressPicker(c); });
    }
    {
        left = next(w);
        Button* r = addControl("coach.rotator", text("RotatorButton", lang), left, w, [this] { pressRotator(); });
        r->setLabelColors(kGold, Color{0, 0, 0, 1});
        if (Text* t = r->labelText()) t->setFontSize(40);
    }
    left = next(w);
    holdBtn_ = addControl("coach.hold", text("Hold", lang), left, w, [this] { pressHold(); });
    left = next(w);
    listenBtn_ = addControl("coach.listen", text("ListenOn", lang), left, w, [this] { pressListen(); });
    // The microphone's level, under the Listen button while there is a microphone to hear.
    meterX_ = left;
    meterW_ = w;
    meterBack_ = view().addRect(left + w / 2, kControlTop + kControlH + 6, w, 6, Color{0.25f, 0.25f, 0.25f, 1});
    meterBack_->setName("coach.micLevel");
    meterFill_ = view().addRect(left, kControlTop + kControlH + 6, 1, 6, Color{0.3f, 0.9f, 0.3f, 1});
    // Anchored at the left edge, so showLevel() only has to change the width for the bar to grow
    // to the right.
    meterFill_->setAnchor(0, 0.5f);
    meterFill_->setName("coach.micLevelFill");
    meterBack_->setVisible(false);
    meterFill_->setVisible(false);
    const float cy = kControlTop + kControlH / 2;
    view().add<ImageButton>("coach.twitter", app.twDef, app.twOver, W - 90, cy, kSocialSize,
                            kSocialSize, [this](Button&) { pressShare(1); });
    view().add<ImageButton>("coach.facebook", app.fbDef, app.fbOver, W - 30, cy, kSocialSize,
                            kSocialSize, [this](Button&) { pressShare(2); });

    panel_->setPickerButtons(pickerBtns_);
    PlaySourceHooks hooks;
    hooks.pedal = [this](bool down) { pedalHold(down); };
    sources_ = std::make_unique<PlaySources>(*panel_, display(), ctx(), std::move(hooks));
    // The switches still hold their defaults here; loadSettings() puts in the stored ones when the
    // screen is shown.
    syncSwitches();
    pushInputs();
}

void CoachScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) {
        panel_->startListening();
        return;
    }
    scenes().removeScene(scene::kMenu);
    scenes().removeScene(scene::kRotator);
    // Must be set before loadSettings(), which ends in applyListen(): that starts the microphone
    // only when this is true.
    shown_ = true;
    loadSettings();
    // The keys and the controller play the stored chord from their first note, as the bars do
    // once the fade-in is over.
    sources_->start();
}

void CoachScene::hide(ScenePhase phase) {
    // Everything stops as the hiding begins, so keys, controllers and microphone don't act on a
    // screen that is fading out.
    if (phase == ScenePhase::Will) {
        panel_->stopListening();
        sources_->stop();
        shown_ = false;
        stopMic();
    }
}

void CoachScene::destroy() {
    // The frame listener and onStrike both capture this, so neither may outlive the scene. After
    // hide() has already stopped the microphone, the call changes nothing.
    stopMic();
    // Quitting over the Rotator settings keeps the chosen preset as closing them does.
    if (ctx().store && ctx().myapp && scenes().overlayId() == scene::kRotator) storePresetsOnClose(*ctx().myapp, *ctx().store);
    // The sources were built on a reference to the panel, so they go before it is disposed.
    sources_.reset();
    if (panel_) panel_->dispose();
}

void CoachScene::loadSettings() {
    AppState& app = *ctx().myapp;
    CoachSettings loaded;
    if (ctx().store) {
        loaded = loadCoachSettings(*ctx().store, app, app.language);
    } else {
        // Without a store the struct's defaults stand, but the Rotator still needs the working
        // preset that loadCoachSettings() would have filled.
        fillWorkingPreset(app);
    }
    mallets_ = loaded.mallets;
    flats_ = loaded.flats;
    if (ctx().store) listen_ = readSwitch(*ctx().store, "isListen");
    holdButton_ = loaded.hold;
    // A pedal already down counts at once, whatever the stored button says.
    hold_ = holdButton_ || pedalDown_;
    panel_->setSelection(loaded.family, loaded.type, loaded.disposition);
    const ChordPicker& picker = panel_->picker();
    // Read back from the picker, so that the opening line names the selection the picker holds
    // rather than the numbers that were loaded.
    loaded.family = picker.family();
    loaded.type = picker.type();
    loaded.disposition = picker.disposition();
    panel_->setBottomLine(coachOpeningLine(loaded, app, app.language));
    syncSwitches();
    pushInputs();
    applyListen();
}

void CoachScene::pushInputs() {
    if (panel_) panel_->setSwitches(hold_, mallets_, flats_);
}

void CoachScene::syncSwitches() {
    const std::string& lang = ctx().myapp->language;
    auto label = [](Button* b, const std::string& words) {
        if (!b) return;
        b->setLabel(words);
        // Fitted again at each change, since "on" and "off" words differ in length.
        fitLabel(b, b->width());
    };
    label(holdBtn_, text(hold_ ? "HoldOn" : "Hold", lang));
    if (holdIndicator_) holdIndicator_->setVisible(hold_);
    label(malletsBtn_, text(mallets_ ? "MalletsOn" : "MalletsOff", lang));
    label(flatsBtn_, text(flats_ ? "Flats" : "Sharps", lang));
    label(listenBtn_, text(listen_ ? "ListenOn" : "Listen", lang));
}

void CoachScene::pressListen() {
    listen_ = !listen_;
    syncSwitches();
    applyListen();
    if (ctx().store) writeSwitch(*ctx().store, "isListen", listen_);
}

void CoachScene::applyListen() {
    // The sources follow the switch alone; the microphone also needs the screen to be shown.
    if (sources_) sources_->setListening(listen_);
    if (listen_ && shown_) startMic();
    else stopMic();
}

void CoachScene::startMic() {
    HeardStrikes* mic = ctx().mic;
    auto noMicrophone = [&](const std::string& why) {
        // Kept in AppState and not in the scene, so a new visit to the Coach doesn't repeat the
        // message.
        bool& told = ctx().myapp->toldNoMicrophone;
        if (told) return;
        told = true;
        notice("no microphone: " + why);
        tellPlayer("NoMicrophone");
    };
    if (!mic) return;  // none chosen: the controllers alone are heard
    if (mic->active()) return;
    std::string why;
    // When the start fails, listen_ stays on: controllers are still listened to, and the next show
    // or press of Listen tries the microphone again.
    if (!mic->start(ctx().myapp->kbdType, why)) {
        noMicrophone(why);
        return;
    }
    mic->onStrike = [this](const Strike& s) { strikeHeard(s); };
    // Zero means that no listener is registered; the test keeps a second one from being added.
    if (ctx().frames && frameListener_ == 0) frameListener_ = ctx().frames->addFrameListener([this](double) { showLevel(); });
    meterBack_->setVisible(true);
    meterFill_->setVisible(true);
    showLevel();
}

void CoachScene::stopMic() {
    if (frameListener_ != 0 && ctx().frames) ctx().frames->removeFrameListener(frameListener_);
    frameListener_ = 0;
    if (meterBack_) meterBack_->setVisible(false);
    if (meterFill_) meterFill_->setVisible(false);
    HeardStrikes* mic = ctx().mic;
    // This test comes after the listener and the meter are dealt with, so they go even if the
    // microphone isn't running.
    if (!mic || !mic->active()) return;
    mic->stop();
    mic->onStrike = nullptr;
}

void CoachScene::strikeHeard(const Strike& s) {
    if (!listen_ || s.notes.empty() || !panel_) return;
    // Through the sources: nothing is shown while the Rotator settings mute the keyboard.
    if (sources_) sources_->play(heardStrikeEvent(s));
}

// -60 dB of full scale and below shows empty, 0 dB full.
void CoachScene::showLevel() {
    HeardStrikes* mic = ctx().mic;
    if (!mic || !meterFill_) return;
    // A level of -30 dB gives (-30 + 60) / 60 = 0.5, half the meter.
    const float fraction = std::clamp((mic->levelDb() + 60.0f) / 60.0f, 0.0f, 1.0f);
    meterFill_->setSize(std::max(1.0f, fraction * meterW_), 6);
}

const std::string& CoachScene::selectionLine() const { return panel_->bottomLine()->text(); }

void CoachScene::pressHold() {
    holdButton_ = !holdButton_;
    applyHold(true);
    if (ctx().store) writeSwitch(*ctx().store, "isHold", holdButton_);
}

void CoachScene::pedalHold(bool down) {
    if (down == pedalDown_) return;
    pedalDown_ = down;
    // A pedal lifted while a key is still down leaves that chord to its note-off.
    applyHold(!(sources_ && sources_->holding()));
}

// With the pedal down, switching the button off leaves hold_ true and the chord stays. Only a
// change from on to off clears, and only when the caller asks for it.
void CoachScene::applyHold(bool clear) {
    const bool was = hold_;
    hold_ = holdButton_ || pedalDown_;
    syncSwitches();
    pushInputs();
    if (was && !hold_ && clear) {
        KeyboardController& k = panel_->keyboard();
        k.clearLit(k.currentBar());
        k.clearLines();
    }
}

void CoachScene::pressMallets() {
    mallets_ = !mallets_;
    syncSwitches();
    pushInputs();
    // Switching off hides the mallets now; switching on shows none until a later touch or strike
    // places them.
    if (!mallets_) panel_->keyboard().showMallets(0);
    if (ctx().store) writeSwitch(*ctx().store, "hasMallet", mallets_);
}

void CoachScene::pressFlats() {
    flats_ = !flats_;
    syncSwitches();
    pushInputs();
    // No line may keep names written with the other accidentals.
    KeyboardController& k = panel_->keyboard();
    // clearLit() also stops the sound of the bars it darkens, so the chord ends here even with
    // Hold on.
    k.clearLit(k.currentBar());
    k.clearLines();
    if (ctx().store) writeSwitch(*ctx().store, "hasBemoll", flats_);
}

void CoachScene::pressRotator() {
    panel_->closePicker(kCauseRotator);
    // The settings edit what the keys and the controllers play: beneath them they play
    // nothing, and the rotation moves only with the settings' own Play.
    sources_->setNotesMuted(true);
    panel_->keyboard().unlightAll();
    // Once the overlay is open, overlayEnded() lifts the mute. If it can't be shown there is no
    // such end to wait for, so the mute is lifted here.
    if (!scenes().showOverlay(scene::kRotator, Transition::Fade, kFadeMs)) sources_->setNotesMuted(false);
}

void CoachScene::pressShare(int network) {
    panel_->closePicker(network == 1 ? kCauseTwitter : kCauseFacebook);
    // The post reads the chord name label again after the login. Should the player have left
    // the Coach by then, the name it showed at the press is posted.
    auto weakOf = [](Text* t) { return t ? t->weak_from_this() : std::weak_ptr<DisplayObject>{}; };
    auto textOf = [](const std::weak_ptr<DisplayObject>& w) {
        auto o = w.lock();
        return o ? static_cast<Text&>(*o).text() : std::string();
    };
    // Weak references, so a post waiting for the login doesn't keep the labels of a closed scene
    // alive.
    const std::weak_ptr<DisplayObject> label = weakOf(panel_->chordLine()), notes = weakOf(panel_->notesLine());
    auto chordName = [label, notes, textOf, shown = chordPostName(textOf(label), textOf(notes))] {
        // Tested apart from the text, because textOf() returns an empty string both for a label
        // that is gone and for one that is blank, and only the first may fall back to shown.
        if (label.expired()) return shown;
        // An empty label stays empty: it tells the post that no chord is held.
        const std::string line = textOf(label);
        return line.empty() ? line : chordPostName(line, textOf(notes));
    };
    postChord(ctx(), display(), network == 1 ? Network::Twitter : Network::Facebook, chordName);
}

bool CoachScene::onBack() {
    if (panel_->picker().isOpen())
        panel_->pressPicker(ChordPicker::kCloseImage);
    else
        pressBack();
    return true;
}

void CoachScene::pressBack() {
    // Sound and picker go before the scene change starts, so that no chord rings on into the fade.
    panel_->stopAllSounds();
    panel_->removePicker();
    scenes().gotoScene(scene::kMenu, Transition::CrossFade, kFadeMs);
}

void CoachScene::overlayEnded(const std::string& overlayId) {
    // The end of another overlay must not lift the mute that pressRotator() set.
    if (overlayId != scene::kRotator) return;
    if (sources_) sources_->setNotesMuted(false);
    AppState& app = *ctx().myapp;
    // The settings may have changed the preset, and the bottom line names it only while the
    // Rotator family is selected.
    if (panel_->picker().family() == kFamilyRotator) panel_->setBottomLine(selectedPresetText(app));
    if (ctx().store) storePresetsOnClose(app, *ctx().store);
    app.rotorCnt = 0;
    panel_->keyboard().showMallets(0);
}

void registerKeyboardScenes(SceneManager& scenes) {
    scenes.registerScene(CoachScene::kId, [] { return std::make_unique<CoachScene>(); });
}

}  // namespace hm
