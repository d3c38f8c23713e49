/*
 * Builds the Rotator panel and ties its controls to a RotatorEditor, which holds the values being
 * edited. build() lays the widgets out once and keeps pointers to those that change; the callbacks
 * then alter the editor and redraw from it through refresh(), showValues() or dim(). One index, 0
 * for the parallel and 1 to 8 for the voice steps, links a display, its two buttons and the
 * editor's value. create() has to come before show(), which uses both the editor and the widgets.
 * Saving and deleting go through an alert, and the editor acts on its answer.
 */
#include "rotator/rotator_overlay.h"

#include <algorithm>

#include "looks/button_styles.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/display.h"
#include "rotator/presets.h"
#include "text/translations.h"

namespace hm {

namespace {

using Voice = RotatorEditor::Voice;

constexpr Color kValueRed{1, 0, 0, 1};
constexpr Color kPreviewGreen{0, 1, 0, 1};
constexpr Color kPanelGrey{0.274f, 0.274f, 0.274f, 1};
constexpr Color kPanelBorder{0.784f, 0.784f, 0.784f, 1};
// The four boxes are outlines on the panel.
constexpr Color kBoxFill{0, 0, 0, 0};
constexpr Color kBoxBorder{0.62f, 0.62f, 0.64f, 1};

// The design's box is 1080 units wide; columns are placed as fractions of it.
constexpr float kDesignW = 1080;
// The parallel box uses only the first column. The preset box borrows the second for its caption,
// name and step buttons and the fourth for Save and Delete, so a change here moves those too.
constexpr float kValueCol[4] = {370, 520, 670, 820};
constexpr float kMuteLabelX = 960, kMuteBoxX = 1040;
constexpr float kLabelX = 24;
// Heights of the title band and of the four boxes, and the least gap between them.
constexpr float kTitleH = 56, kParH = 104, kVoiceH = 118, kPresetH = 176, kGap = 10;
constexpr const char* kVoiceKeys[3] = {"par", "v1", "v2"};

// The result indexes both kVoiceKeys and mutes_, so their order has to stay parallel, voice 1,
// voice 2.
int voiceIndex(Voice v) { return v == Voice::Parallel ? 0 : v == Voice::One ? 1 : 2; }

}  // namespace

RotatorOverlay::RotatorOverlay() = default;
RotatorOverlay::~RotatorOverlay() = default;

// Indexes 1 to 4 are voice 1 and 5 to 8 voice 2: index 6 gives "rotator.v2.2". No range check is
// made, so callers pass 0 to 8.
std::string RotatorOverlay::displayName(int index) {
    if (index == 0) return "rotator.parallel";
    return index <= 4 ? "rotator.v1." + std::to_string(index) : "rotator.v2." + std::to_string(index - 4);
}

void RotatorOverlay::create(const SceneParams&) {
    // myapp is dereferenced here and in build() without a check, so the context must hold one
    // before the scene is created.
    editor_ = std::make_unique<RotatorEditor>(*ctx().myapp);
    build();
}

void RotatorOverlay::build() {
    AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    // Above the panel stay the keyboard scene's chord name and notes lines (at a tenth of the
    // height), where the preview names its step and notes.
    const float top = 0.1f * H + 76;
    const float panelH = H - 8 - top;
    const float panelW = std::min(W - 40, 1120.0f);
    const float left = (W - panelW) / 2;
    const float boxL = left + 20, boxW = panelW - 40;
    // Only positions scale with the panel, not button or font sizes. From a content width of 1160
    // up, boxW is 1080 and a design unit is one display unit.
    auto col = [&](float designX) { return boxL + designX * boxW / kDesignW; };
    // Height left after the title, the four boxes and the least gaps; clamped so that a low panel
    // keeps gaps of 10 instead of shrinking them.
    const float spare = std::max(0.0f, panelH - (kTitleH + kParH + 2 * kVoiceH + kPresetH + 4 * kGap));
    // Four of the five shares widen the gaps above the boxes and the fifth stays free below the
    // last one. With H = 800, panelH is 636, spare 24 and gap 14.8.
    const float gap = kGap + spare / 5;

    auto style = [&](float size, Color c) {
        TextStyle s;
        s.font = app.fontName;
        s.size = size;
        s.color = c;
        return s;
    };
    OverlayPanelOptions panel;
    panel.name = "rotator";
    panel.x = W / 2;
    panel.y = top + panelH / 2;
    panel.width = panelW;
    panel.height = panelH;
    panel.fill = kPanelGrey;
    panel.border = kPanelBorder;
    panel.borderWidth = 3;
    panel.blocksTouches = true;
    const std::string& lang = app.language;
    panel.title = text("RotatorTitle", lang);
    panel.titleStyle = style(28, kGold);
    // Counted from the panel's centre, while the boxes below are placed from the display's top: 32
    // units under the panel's upper edge.
    panel.titleY = kTitleH / 2 + 4 - panelH / 2;
    panel.closeInset = 28;
    panel.onClose = [this] { close(); };
    Group& v = view().add<OverlayPanel>(std::move(panel))->content();

    auto label = [&](const std::string& name, const std::string& words, float x, float y, bool leftAligned) {
        Text* t = v.addText(words, x, y, style(24, kGold));
        // With this anchor x is the label's left edge, so labels of different length in the two
        // languages start at the same place.
        if (leftAligned) t->setAnchor(0, 0.5f);
        t->setName("rotator.label." + name);
        return t;
    };
    ButtonStyle small = buttonStyles(app).black;
    small.font = app.fontName;
    small.fontSize = 26;
    // Copied after the font is set, so the wide buttons inherit it and differ only in size.
    ButtonStyle wide = small;
    wide.fontSize = 22;
    ButtonStyle play = buttonStyles(app).green;
    play.font = app.fontName;
    play.fontSize = 34;

    auto box = [&](float y, float h) {
        RoundedRect* r = v.addRoundedRect(boxL + boxW / 2, y + h / 2, boxW, h, 14, kBoxFill);
        r->setStroke(kBoxBorder, 1.5f);
        return r;
    };
    // One value display with its "-" and "+" under it.
    auto valueColumn = [&](int index, const std::string& key, float x, float y, float buttonsY) {
        Text* t = v.addText("0", x, y, style(34, kValueRed));
        t->setName(displayName(index));
        // The slot must match the index given to nudge() below, because showValues() fills slot i
        // from the editor's value(i).
        values_[static_cast<size_t>(index)] = t;
        v.add<Button>(small, "rotator.minus." + key, "-", x - 33, buttonsY, 58, 42,
                      [this, index](Button&) {
                          editor_->nudge(index, -1);
                          showValues();
                      });
        v.add<Button>(small, "rotator.plus." + key, "+", x + 33, buttonsY, 58, 42,
                      [this, index](Button&) {
                          editor_->nudge(index, +1);
                          showValues();
                      });
    };
    auto mute = [&](Voice voice, float y) {
        const std::string key = kVoiceKeys[voiceIndex(voice)];
        label("mute." + key, text("Mute", lang), col(kMuteLabelX), y, false);
        SwitchOptions o;
        o.name = "rotator.mute." + key;
        o.x = col(kMuteBoxX);
        o.y = y;
        // Only this voice's displays change with its mute, so dim() is enough and no text is
        // rewritten.
        o.onChange = [this, voice](SheetSwitch&, bool on) {
            editor_->setMuted(voice, on);
            dim(voice);
        };
        mutes_[static_cast<size_t>(voiceIndex(voice))] = v.add<CheckBox>(o);
    };


    // Parallel box.
    float y = top + kTitleH + gap;
    box(y, kParH)->setName("rotator.box.par");
    label("parallel", text("ParallelVoice", lang), boxL + kLabelX, y + kParH / 2, true);
    valueColumn(0, "par", col(kValueCol[0]), y + 32, y + 78);
    mute(Voice::Parallel, y + kParH / 2);

    // The two rotating voices.
    for (int voice = 1; voice <= 2; ++voice) {
        // Steps past the box drawn before this one: the parallel box for voice 1, voice 1's own
        // box for voice 2.
        y += (voice == 1 ? kParH : kVoiceH) + gap;
        const std::string key = voice == 1 ? "v1" : "v2";
        box(y, kVoiceH)->setName("rotator.box." + key);
        label(key, textWith("RotateVoice", lang, {std::to_string(voice)}), boxL + kLabelX, y + kVoiceH / 2, true);
        mute(voice == 1 ? Voice::One : Voice::Two, y + kVoiceH / 2);
        for (int s = 1; s <= 4; ++s) {
            // Voice 1 gets 1 to 4 and voice 2 gets 5 to 8; voice 2, step 3 gives 7, whose display
            // is "rotator.v2.3".
            const int index = (voice - 1) * 4 + s;
            valueColumn(index, key + "." + std::to_string(s), col(kValueCol[s - 1]), y + 36, y + 86);
        }
    }

    // Preset box.
    y += kVoiceH + gap;
    box(y, kPresetH)->setName("rotator.box.preset");
    Group* modes = v.addGroup();  // the two radio buttons are one set
    modes->setName("rotator.modes");
    auto radio = [&](bool factory, float ry) {
        label(factory ? "factory" : "user", text(factory ? "Factory" : "User", lang), boxL + kLabelX, ry, true);
        SwitchOptions o;
        o.name = factory ? "rotator.factory" : "rotator.user";
        o.x = boxL + 230;
        o.y = ry;
        o.onChange = [this, factory](SheetSwitch&, bool on) {
            // The radio that goes off must not act, or it would choose its own mode again over the
            // one just picked.
            if (!on) return;
            editor_->chooseMode(factory);
            // Changing the mode can change the caption, preset name, values, mutes and which of
            // Save and Delete show, so everything is read again.
            refresh();
        };
        return modes->add<RadioButton>(o);
    };
    // The two radios share their heights, 52 and 124 into the box, with Save and Delete.
    factoryRadio_ = radio(true, y + 52);
    userRadio_ = radio(false, y + 124);

    const float presetX = col(kValueCol[1]);
    caption_ = v.addText("", presetX, y + 30, style(24, kGold));
    caption_->setName("rotator.presetCaption");
    presetName_ = v.addText("", presetX, y + 76, style(32, kValueRed));
    presetName_->setName("rotator.presetName");
    // delta serves as the step, the choice of name and sign, and the side: centres 40 either way
    // with a width of 70 leave 10 between the buttons.
    for (int delta : {-1, +1}) {
        v.add<Button>(small, delta < 0 ? "rotator.minus.preset" : "rotator.plus.preset", delta < 0 ? "-" : "+",
                      presetX + 40.0f * static_cast<float>(delta), y + 132, 70, 44, [this, delta](Button&) {
                          editor_->stepPreset(delta);
                          refresh();
                      });
    }
    save_ = v.add<Button>(wide, "rotator.save", text("PresetSave", lang), col(kValueCol[3]) - 20, y + 52, 160, 50,
                          [this](Button&) { ask(editor_->saveAlert()); });
    delete_ = v.add<Button>(wide, "rotator.delete", text("PresetDelete", lang), col(kValueCol[3]) - 20, y + 124, 160, 50,
                            [this](Button&) { ask(editor_->deleteAlert()); });

    ButtonOptions po;
    // Assigns only the style part of the options; name, label, size and handler are set
    // afterwards.
    static_cast<ButtonStyle&>(po) = play;
    po.name = "rotator.play";
    po.label = text("PresetPlay", lang);
    po.width = po.height = 150;
    po.x = boxL + boxW - 20 - po.width / 2;
    po.y = y + kPresetH / 2;
    // Play needs the press as well as the release, since the preview lasts while the button is
    // held, so it takes raw events.
    po.onEvent = [this](Button&, const ButtonEvent& e) { pressPlay(e); };
    v.add<Button>(po);
}

void RotatorOverlay::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    // Each opening starts from myapp, also when the parent reopens this same scene.
    editor_->open();
    editor_->shown();
    refresh();
}

void RotatorOverlay::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    // The alert is shown on the display, not inside this scene's view, so it has to be closed
    // here. The weak pointer yields nothing when no alert was shown or it is already gone.
    if (auto a = alert_.lock())
        if (auto* alert = dynamic_cast<Alert*>(a.get()); alert && !alert->answered()) alert->close();
    // Closed with Escape while Play is held: the chord is let go now.
    if (editor_->previewing()) {
        // The editor gets the same phase as for a cancelled touch, then showValues() turns the lit
        // displays red again.
        editor_->continuePreview(TouchPhase::Cancelled);
        showValues();
    }
}

void RotatorOverlay::close() {
    // Does nothing unless this scene is the current overlay, so a late call cannot hide another
    // one.
    if (scenes().overlay() == this) scenes().hideOverlay(Transition::Fade, kFadeMs);
}

void RotatorOverlay::refresh() {
    const bool factory = editor_->factory();
    factoryRadio_->setOn(factory);
    userRadio_->setOn(!factory);
    caption_->setText(editor_->caption());
    presetName_->setText(editor_->presetName());
    save_->setVisible(editor_->saveShown());
    delete_->setVisible(editor_->deleteShown());
    for (Voice voice : {Voice::Parallel, Voice::One, Voice::Two})
        mutes_[static_cast<size_t>(voiceIndex(voice))]->setOn(editor_->muted(voice));
    showValues();
}

// Rewrites the texts and also resets each colour, which clears any green left by a preview, then
// applies the mute dimming.
void RotatorOverlay::showValues() {
    for (int i = 0; i < RotatorEditor::kValues; ++i) {
        Text* t = values_[static_cast<size_t>(i)];
        t->setText(intervalText(editor_->value(i)));
        t->setColor(kValueRed);
    }
    for (Voice voice : {Voice::Parallel, Voice::One, Voice::Two}) dim(voice);
}

void RotatorOverlay::dim(Voice voice) {
    const float opacity = editor_->muted(voice) ? kMutedOpacity : 1.0f;
    for (int i = 0; i < RotatorEditor::kValues; ++i)
        if (RotatorEditor::voiceOf(i) == voice) values_[static_cast<size_t>(i)]->setOpacity(opacity);
}

void RotatorOverlay::pressPlay(const ButtonEvent& e) {
    if (e.phase == TouchPhase::Began) {
        // The returned step flags the displays to light, by the same index as values_.
        const RotatorEditor::PreviewStep step = editor_->beginPreview();
        for (int i = 0; i < RotatorEditor::kValues; ++i)
            if (step.lit[static_cast<size_t>(i)]) values_[static_cast<size_t>(i)]->setColor(kPreviewGreen);
        return;
    }
    // Every phase except Began comes here: the green goes out first, then the editor decides from
    // the phase how the preview goes on.
    for (Text* t : values_) t->setColor(kValueRed);
    editor_->continuePreview(e.phase);
}

void RotatorOverlay::ask(std::optional<PresetAlert> alert) {
    // The editor may have nothing to ask, and then no alert opens.
    if (!alert) return;
    AlertOptions o;
    o.title = alert->title;
    o.message = alert->message;
    o.buttons = alert->buttons;
    std::weak_ptr<int> life = life_;
    // Keeps its own copy of the alert, as the parameter is gone by the time the answer comes. The
    // life check stands first because nothing may be used through this once the overlay is
    // destroyed.
    o.onResult = [this, life, asked = *alert](int index) {
        if (life.expired() || index < 1 || index > static_cast<int>(asked.buttons.size())) return;
        // Button numbers start at 1, so 2 means buttons[1]; 0 or a number past the list was
        // dropped above. When answer() returns false, nothing is stored or redrawn.
        if (!editor_->answer(asked, asked.buttons[static_cast<size_t>(index - 1)])) return;
        // A confirmed save or delete is kept at once, not only when the overlay closes.
        if (ctx().store) storeUserPresets(*ctx().myapp, *ctx().store);
        refresh();
    };
    Alert* shown = Alert::show(display(), std::move(o));
    // Kept so that hide() can close the alert if it is still unanswered.
    alert_ = shown->weak_from_this();
}

void registerRotatorScenes(SceneManager& scenes) {
    scenes.registerScene(RotatorOverlay::kId, [] { return std::make_unique<RotatorOverlay>(); });
}

}  // namespace hm
