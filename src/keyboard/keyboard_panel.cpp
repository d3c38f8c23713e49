/*
 * Builds one keyboard on a scene: the controller that plays, the view that draws it, the text
 * lines around it, and the chord picker with its popup. Two option builders give the Coach's and
 * the Sequencer's variants, and the panel's constructor wires either one. Events go through the
 * panel to the controller, whose onChange leads back to sync, which redraws the view and refits
 * the lines. The picker's selection flows the other way, copied into the controller's inputs
 * whenever it changes here.
 */
#include "keyboard/keyboard_panel.h"

#include <algorithm>
#include <cmath>

#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "core/clock.h"

namespace hm {

namespace {
// The text is centred on x, so passing W / 2 places a line in the middle of the content.
PanelLine line(std::string name, std::string text, float x, float y, std::string font, float size,
               Color color) {
    PanelLine l;
    l.name = std::move(name);
    l.text = std::move(text);
    l.x = x;
    l.y = y;
    l.style.font = std::move(font);
    l.style.size = size;
    l.style.color = color;
    l.style.align = TextAlign::Center;
    return l;
}
}  // namespace

KeyboardPanelOptions coachPanelOptions(const LookState& look, float W, float H) {
    KeyboardPanelOptions o;
    o.mode = KeyboardMode::Coach;
    o.keyboardName = "coach.keyboard";
    o.malletsName = "coach.mallets";
    o.popupLayerName = "coach.popupLayer";
    o.chordLine = line("coach.chordLine", "", W / 2, 0.1f * H, "system", 32, kGold);
    o.notesLine = line("coach.notesLine", "", W / 2, 0.1f * H + 38, "system", 34, kTouchColor);
    const float bottom = look.device == "iPad" ? 150 : 120;
    o.bottomLine = line("coach.selectionLine", text("Touch2", look.language), W / 2, H - bottom,
                        "system", 34, kGold);
    // The three upper lines stack from a tenth of the height: with H = 768 they sit at y = 76.8,
    // 114.8 and 148.8.
    o.nearestLine = line("coach.nearestLine", "", W / 2, 0.1f * H + 72, "system", 24, Color{0.85f, 0.85f, 0.85f, 1});
    o.nearestLine.maxWidth = W - 40;
    return o;
}

// The mallets and nearest-line names stay unset here, and the constructor takes an empty name to
// mean that the layer or line is not built.
KeyboardPanelOptions sequencerPanelOptions(const LookState& look, float W, float H) {
    KeyboardPanelOptions o;
    o.mode = KeyboardMode::Sequencer;
    o.keyboardName = "seq.keyboard";
    o.popupLayerName = "seq.popupLayer";
    const Color white{1, 1, 1, 1};
    o.chordLine = line("noteText", "", W / 2, 0.1f * H, "system", 30, white);
    o.notesLine = line("noteText2", "", W / 2, 0.1f * H + 44, look.fontName, 44,
                       Color{1, 0.019f, 0.039f, 1});
    const float bottom = look.device == "iPad" ? 150 : 100;
    o.bottomLine = line("pageText", text("Touch2", look.language), W / 2, H - bottom,
                        look.fontName, 40, white);
    // Clear of the lamps at the right (and as far from the left edge); the notes line clear of
    // the transport's label beside it.
    o.bottomLine.maxWidth = W - 200;
    // With W = 1024 this leaves 464 units for the text before fit shrinks it.
    o.notesLine.maxWidth = W - 560;
    o.chordLine.maxWidth = W - 560;
    o.pickerKeys = PickerKeys{"pickIndexSeq", "pickIndex2Seq", "pickIndex3Seq"};
    o.pickerSeparator = "  ";
    o.pickerLineColor = white;
    o.selectionInMyapp = true;
    o.popup.width = 350;
    o.popup.height = 300;
    o.popup.wheelColor = Color{0.7f, 1, 0.45f, 1};
    return o;
}

KeyboardPanel::KeyboardPanel(Scene& scene, KeyboardPanelOptions options)
    : scene_(scene), opts_(std::move(options)) {
    AppContext& ctx = scene_.ctx();
    AppState& app = *ctx.myapp;
    Display& display = scene_.display();
    const float W = static_cast<float>(display.contentWidth());
    const float H = static_cast<float>(display.contentHeight());
    Group& root = scene_.view();

    Group* bars = root.addGroup();
    bars->setName(opts_.keyboardName);
    Group* malletLayer = nullptr;
    if (!opts_.malletsName.empty()) {
        malletLayer = root.addGroup();
        malletLayer->setName(opts_.malletsName);
    }
    kbd_ = std::make_shared<KeyboardController>(app, ctx.audio, ctx.folders, W, H, opts_.mode);
    // Without a stream in the context, stream_ keeps its initial value; stopAllSounds reports to
    // the same stream.
    if (ctx.sounded) stream_ = ctx.sounded;
    kbd_->setSoundStream(stream_);
    kbd_->setClock(ctx.clock);
    view_ = std::make_unique<KeyboardView>(*kbd_, *bars, malletLayer);
    // sync writes to the text lines created further down, so the controller must not report a
    // change before they exist.
    kbd_->onChange = [this] { sync(); };

    // This keyboard's Rotator play; it does nothing once the panel is gone.
    std::weak_ptr<KeyboardController> weak = kbd_;
    app.playRotor = [weak](int note, int parallel, const std::array<int, 4>& v1,
                           const std::array<int, 4>& v2, TouchPhase phase, bool fromKeyboard) {
        if (auto k = weak.lock()) k->rotor().play(note, parallel, v1, v2, phase, fromKeyboard);
    };

    chordLine_ = addLine(opts_.chordLine);
    notesLine_ = addLine(opts_.notesLine);
    bottomLine_ = addLine(opts_.bottomLine);
    if (!opts_.nearestLine.name.empty()) nearestLine_ = addLine(opts_.nearestLine);

    Group* popupLayer = root.addGroup();
    popupLayer->setName(opts_.popupLayerName);
    // The close action uses picker_, which is created below because it needs the popup; the lambda
    // reads it only when it runs.
    popup_ = std::make_unique<DisplayPickerPopup>(
        *popupLayer, W / 2, H / 2, [this] { picker_->press(ChordPicker::kCloseImage); }, opts_.popup);

    ChordPickerOptions po;
    po.keys = opts_.pickerKeys;
    po.separator = opts_.pickerSeparator;
    if (opts_.selectionInMyapp) po.shared = &app;
    if (opts_.mode == KeyboardMode::Sequencer) po.onRemove = [this] { kbd_->dropNote(now()); };
    // A new picker text also means the selection may have moved, so the line and the controller's
    // inputs are updated together.
    picker_ = std::make_unique<ChordPicker>(app, ctx.store, *popup_, std::move(po),
                                            [this](const std::string& text) {
                                                setBottomLine(text, opts_.pickerLineColor);
                                                pushSelection();
                                            });
    // Gives the controller the picker's starting selection, so the first touch doesn't play from
    // the default inputs.
    pushSelection();
}

KeyboardPanel::~KeyboardPanel() = default;

Text* KeyboardPanel::addLine(const PanelLine& l) {
    Text* t = scene_.view().addText(l.text, l.x, l.y, l.style);
    t->setName(l.name);
    fit(t, l);
    return t;
}

// Shrinks a line to its maxWidth; zero or less means no limit. At size 44, a text 600 wide with a
// limit of 464 gets floor(44 * 464 / 600) = 34. The size stops at 12, so a very long text can
// still overrun.
void KeyboardPanel::fit(Text* t, const PanelLine& line) {
    if (line.maxWidth <= 0) return;
    constexpr float kSmallest = 12;
    // Measures at the full size each time, so a line shrunk for a long text grows back for a short
    // one.
    t->setFontSize(line.style.size);
    const float w = t->width();
    if (w > line.maxWidth)
        t->setFontSize(std::max(kSmallest, std::floor(line.style.size * line.maxWidth / w)));
}

double KeyboardPanel::now() const {
    const Clock* c = scene_.ctx().clock;
    return c ? c->nowMs() : 0;
}

// The controller must handle the event first, since that sets heardEntry. A strike matching a
// chord-map entry then moves the picker to that chord, unless the picker is open, so a choice in
// progress isn't overwritten. With no match the selection stays.
void KeyboardPanel::play(const BarEvent& event) {
    kbd_->play(event);
    if (!event.strike || picker_->isOpen()) return;
    if (const auto& e = kbd_->heardEntry()) {
        picker_->set(e->family, e->type, e->disposition);
        pushSelection();
        setBottomLine(picker_->selectionLine(), opts_.pickerLineColor);
    }
}

// Turns a release anywhere on the screen into a release at bar 0 from the pointer input, so a
// touch that ends off the bars still ends its note. A zero releaseListener_ means not registered,
// which makes repeated calls harmless.
void KeyboardPanel::startListening() {
    if (releaseListener_ != 0) return;
    releaseListener_ = scene_.addScreenTouch([this](const TouchEvent& e) {
        if (e.phase != TouchPhase::Ended && e.phase != TouchPhase::Cancelled) return false;
        BarEvent in;
        in.bar = 0;  // off the keyboard
        in.phase = e.phase;
        in.timeMs = e.timeMs;
        in.source = kPointerInput;
        kbd_->play(in);
        return true;
    });
}

void KeyboardPanel::stopListening() {
    if (releaseListener_ == 0) return;
    scene_.removeScreenTouch(releaseListener_);
    releaseListener_ = 0;
}

// The callbacks are cleared before the controller is disposed, so the changes it makes while
// ending its notes no longer reach sync and the detached view.
void KeyboardPanel::dispose() {
    if (disposed_) return;
    disposed_ = true;
    picker_->removeWithoutApplying();
    view_->detach();
    kbd_->onChange = nullptr;
    kbd_->onReleaseOff = nullptr;
    // What still sounds ends here, told to the stream; then the keyboard tells nothing more.
    kbd_->dispose();
    kbd_->setSoundStream(nullptr);
}

// Acts on the audio output directly, not through the controller; the stream is told even when
// there is no output.
void KeyboardPanel::stopAllSounds() {
    if (AudioOut* audio = scene_.ctx().audio) audio->stopAll();
    stream_->soundsStopped(now());
}

void KeyboardPanel::setPickerButtons(std::array<Button*, 3> buttons) {
    popup_->setButtons(buttons);
    // Columns count from 1 and the array from 0; a null button is skipped.
    for (int c = 1; c <= 3; ++c)
        if (Button* b = buttons[static_cast<size_t>(c - 1)]) b->setLabel(picker_->buttonLabel(c));
}

void KeyboardPanel::setSelection(int family, int type, int disposition) {
    picker_->set(family, type, disposition);
    pushSelection();
}

// The controller reads its own copy of the selection, so every change to the picker must be
// followed by this call.
void KeyboardPanel::pushSelection() {
    KeyboardInputs& in = kbd_->inputs();
    in.family = picker_->family();
    in.type = picker_->type();
    in.disposition = picker_->disposition();
}

// The Sequencer's controller stores these too, but its holdOn, malletsOn and flatsOn stay false.
void KeyboardPanel::setSwitches(bool hold, bool mallets, bool flats) {
    KeyboardInputs& in = kbd_->inputs();
    in.hold = hold;
    in.mallets = mallets;
    in.flats = flats;
}

// Without a colour the line keeps the one it last had.
void KeyboardPanel::setBottomLine(const std::string& text, std::optional<Color> color) {
    bottomLine_->setText(text);
    fit(bottomLine_, opts_.bottomLine);
    if (color) bottomLine_->setColor(*color);
}

void KeyboardPanel::sync() {
    view_->sync();
    chordLine_->setText(kbd_->chordLine());
    fit(chordLine_, opts_.chordLine);
    notesLine_->setText(kbd_->notesLine());
    fit(notesLine_, opts_.notesLine);
    // Null when the options gave this line no name, as on the Sequencer.
    if (nearestLine_) {
        nearestLine_->setText(kbd_->nearestLine());
        fit(nearestLine_, opts_.nearestLine);
    }
}

}  // namespace hm
