/*
 * Wires a playable keyboard, a recording and playing transport and the controls around them into
 * one screen, and moves files, settings and status messages between them. create builds the
 * transport first, then the panel, the note listener and the input sources that refer to it, and
 * last the texts and buttons. Presses and played notes go to the transport, and syncTransport then
 * copies its display to the widgets, using shown_ to tell what changed. While a clock runs, a
 * frame listener ticks the transport and syncs after each tick. Other screens call back through
 * lambdas that hold a weak reference to alive_, so a late call after destroy does nothing. Files
 * are read on a worker thread and applied through the frame loop, with loading_ blocking play and
 * record meanwhile.
 */
#include "sequencer/scene/sequencer_scene.h"

#include <algorithm>
#include <filesystem>

#include "looks/button_styles.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/settings.h"
#include "text/translations.h"
#include "charts/scene/handover.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/store.h"
#include "library/handover.h"
#include "library/open_file.h"
#include "platform/audio/audio.h"
#include "platform/services/services.h"
#include "platform/ui/controls/alert.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "rhythm/metronome/handover.h"
#include "rhythm/patterns.h"
#include "rotator/presets.h"
#include "rhythm/beatbox/handover.h"
#include "sequencer/scene/glyph_button.h"
#include "sequencer/scene/share_mail.h"
#include "sequencer/sequencer_settings.h"
#include "state/scene_ids.h"

namespace hm {

namespace {
constexpr double kFadeMs = 400;
constexpr float kTop = 5, kRowH = 52, kLeft = 10;
// The icon size equals the column's row height, so the icon switches keep the same vertical pitch
// as the text buttons around them.
constexpr float kColumnW = 80, kColumnH = 48, kColumnGap = 4, kIconSize = 48;
const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
const Color kSharing{0.8f, 1, 0, 1};

TextStyle readoutStyle(const std::string& font, float size, Color c) {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = c;
    return s;
}

void showReadout(Text* t, const Readout& r) {
    t->setText(r.text);
    t->setColor(r.color);
    t->setVisible(r.visible);
}

// Compares exactly the three fields that showReadout applies, so a difference here means a visible
// change.
bool sameReadout(const Readout& a, const Readout& b) {
    return a.text == b.text && a.color == b.color && a.visible == b.visible;
}

// A lamp flashes when its count of flashes moved on, and goes dark when the transport hides it.
void showLamp(Image* lamp, const BeatLamp& now, const BeatLamp& before) {
    // Cancelling the fade comes first, so that a flash still fading does not go on working on a
    // hidden lamp.
    if (!now.visible) {
        lamp->cancelFade();
        lamp->setVisible(false);
        return;
    }
    // The same count means the flash was already shown. A lamp that was hidden before flashes even
    // with an unchanged count: going from 4 to 5 flashes it, 5 to 5 does not, and 5 hidden to 5
    // visible does.
    if (now.flashes == before.flashes && before.visible) return;
    lamp->setVisible(true);
    // Full opacity must be restored before each fade, because the previous flash left the lamp at
    // or on its way to 0.
    lamp->setOpacity(1);
    lamp->fadeTo(0, now.fadeMs);
}
}  // namespace

// ---- what the keyboard and the player call ----

void SequencerScene::Notes::noteStarted(const BarNote& note) {
    // The score sounds on this same keyboard, so notes of any other origin are dropped here.
    // Otherwise playback would be recorded back into the score.
    if (note.origin != NoteOrigin::Played) return;
    rec_.noteStarted(note);
    s_.syncTransport();
}

void SequencerScene::Notes::noteEnded(const BarNote& note, double timeMs, NoteEnd how) {
    // Must filter as noteStarted does, so that the recorder gets an end only for the kind of note
    // whose start it was given.
    if (note.origin != NoteOrigin::Played) return;
    rec_.noteEnded(note, timeMs, how);
    s_.syncTransport();
}

// ---- building ----

SequencerScene::SequencerScene() = default;

// A std::thread destroyed while still joinable ends the program, so the worker is joined here even
// if destroy did not run. After destroy this finds nothing to join.
SequencerScene::~SequencerScene() { joinLoader(); }

void SequencerScene::create(const SceneParams&) {
    AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    // The one owning reference to this pointer. Callbacks keep weak copies, and resetting it in
    // destroy makes every later lock fail.
    alive_ = std::make_shared<SequencerScene*>(this);

    view().addRect(W / 2, H / 2, W, H, kBlack)->setName("vibe_midi.background");

    // Must exist before updateLatency, the panel hooks and the notes listener below, which all
    // reach into it.
    transport_ = std::make_unique<Transport>(app, *ctx().clock, ctx().audio, ctx().store);
    if (ctx().folders) {
        const std::string missing = transport_->loadClick(*ctx().folders);
        // loadClick answers with a name when something could not be loaded; an empty string means
        // there is nothing to tell the player.
        if (!missing.empty()) tellPlayer("ClickMissing", {missing});
    }
    updateLatency();

    panel_ = std::make_unique<KeyboardPanel>(*this, sequencerPanelOptions(app, W, H));
    // The score sounds and lights on this keyboard; what the player plays on it is recorded;
    // the click and the drums are told to the stream of what sounded too.
    transport_->player().setKeyboard(&panel_->keyboard());
    transport_->setSounded(&panel_->sounded());
    // Notes keeps a reference to this scene and is built on the transport's recorder, so destroy
    // takes it off the panel's listeners before the panel is disposed.
    notes_ = std::make_unique<Notes>(*this, transport_->recorder());
    panel_->sounded().add(notes_.get());
    panel_->setReleaseOffHook([this] { transport_->player().release(); });
    transport_->closePicker = [this] { panel_->closePicker(kCausePlay); };
    transport_->onClockChanged = [this](ClockKind k) { clockChanged(k); };
    PlaySourceHooks hooks;
    hooks.play = [this] {
        // The file list and the file name editor open only while the transport is stopped, and
        // what they do (load, save) needs it stopped: Space beneath them does nothing.
        const std::string over = scenes().overlayId();
        if (over == scene::kFileList || over == scene::kFileNameEdit) return;
        onStartPlay(kSourcePlay);
    };
    // The sources take a reference to the panel, so they are made after it and reset before it is
    // disposed.
    sources_ = std::make_unique<PlaySources>(*panel_, display(), ctx(), std::move(hooks));

    // Until these two calls have run the widget pointers are null; syncTransport and syncSwitches
    // test one of them and return early.
    buildTexts(W, H);
    buildButtons(W, H);
    panel_->setPickerButtons(pickerBtns_);
    setBpmText(tempoText(app));
    recBtn_->setGlyph(transport_->display().recGlyph);
    playBtn_->setGlyph(transport_->display().playGlyph);
    // The baseline for syncTransport: a page text already in the display at this point counts as
    // shown, and only later changes reach the status line.
    shown_ = transport_->display();
    syncSwitches();
}

void SequencerScene::buildTexts(float W, float H) {
    const AppState& app = *ctx().myapp;
    const std::string& font = app.fontName;
    const float bottom = H - bottomMargin(app.device);

    holdText_ = view().addText("", W - 230, 112, readoutStyle(font, 46, kWhite));
    holdText_->setName("holdText");
    barText_ = view().addText("", W - 280, 174, readoutStyle(font, 52, kWhite));
    barText_->setName("barText");
    beatText_ = view().addText("", W - 180, 174, readoutStyle(font, 52, kWhite));
    beatText_->setName("beatText");
    // Hidden until the transport's display says otherwise; showReadout sets their visibility at
    // each sync.
    for (Text* t : {holdText_, barText_, beatText_}) t->setVisible(false);

    // The lamps and the lag warning share one place; the tempo readout stands above them,
    // ending at the right margin.
    const float lampX = W - 60;
    redLamp_ = view().addImage("images/ledR.png", lampX, bottom, 60, 60);
    redLamp_->setName("ledR");
    greenLamp_ = view().addImage("images/ledG.png", lampX, bottom, 60, 60);
    greenLamp_->setName("ledG");
    warning_ = view().addImage("images/warning.png", lampX, bottom, 60, 60);
    warning_->setName("warning");
    for (Image* i : {redLamp_, greenLamp_, warning_}) i->setVisible(false);

    bpmText_ = view().addText("", W - 20, bottom - 62, readoutStyle(font, 46, kTransportRed));
    // Anchored at its right edge, so a longer tempo text grows to the left and still ends 20 units
    // from the screen's edge.
    bpmText_->setAnchor(1, 0.5f);
    bpmText_->setName("bpmText");
    // Acts only on a release that is still inside the text, so sliding off cancels the press.
    // bpmListening_ turns it off while the scene is hidden, yet the touch is reported as handled
    // either way.
    bpmText_->setTouchHandler([this](DisplayObject& self, const TouchEvent& e) {
        if (bpmListening_ && e.phase == TouchPhase::Ended && self.hitTest(e.x, e.y)) pressMetronomeSettings(0);
        return true;
    });
}

Button* SequencerScene::addSwitch(const std::string& name, const std::string& face, const std::string& pressed,
                                  float x, float y, std::function<void()> action) {
    // The wrapper drops the button argument that ImageButton passes, so the switches can be given
    // plain actions.
    return view().add<ImageButton>(name, face, pressed, x, y, kIconSize, kIconSize,
                                   [action = std::move(action)](Button&) { action(); });
}

void SequencerScene::buildButtons(float W, float H) {
    (void)H;
    const AppState& app = *ctx().myapp;
    const std::string& lang = app.language;
    const ButtonStyles st = buttonStyles(app);
    const float cy = kTop + kRowH / 2;

    // The top row, left to right; the file list button stands at the right edge, the column
    // under it.
    const float columnX = W - 5 - kColumnW / 2;
    // Must list the widths in the same order and number as the next(...) calls below, since the
    // gap is worked out from their sum, 950.
    const float widths[] = {100, 60, 120, 170, 170, 170, 80, 80};
    float used = 0;
    for (float w : widths) used += w;
    const float roomRight = columnX - kColumnW / 2 - kLeft;
    // Shares the spare width among eight gaps, the last one lying before the column. With W =
    // 1180, columnX is 1135 and roomRight 1085, so the gap is (1085 - 10 - 950) / 8 = 15.625. With
    // W = 1366 the result is 38.875 and is held to 20.
    const float gap = std::clamp((roomRight - kLeft - used) / 8.0f, 4.0f, 20.0f);
    float x = kLeft;
    // Returns the centre of a button of this width and moves x on to the next left edge, so the
    // order of the calls is the order on screen. With a gap of 15.625 the first two centres are 60
    // and 155.625.
    auto next = [&](float w) {
        const float centre = x + w / 2;
        x += w + gap;
        return centre;
    };

    view().add<Button>(st.back, "backBtn", text("Back", lang), next(100), cy, 100, kRowH,
                       [this](Button&) { pressBack(); });
    Button* rot = view().add<Button>(st.black, "rotBtn", text("RotatorButton", lang), next(60), cy, 60, kRowH, [this](Button&) { pressRotator(); });
    rot->setLabelColors(kGold, kBlack);
    if (Text* t = rot->labelText()) t->setFontSize(40);
    Button* drum = view().add<Button>(st.black, "drumBtn", text("BeatBoxButton", lang), next(120), cy, 120, kRowH,
                                      [this](Button&) { pressBeatBox(); });
    drum->setLabelColors(kGold, kBlack);
    for (int c = 1; c <= 3; ++c) {
        // Pickers are numbered from 1 in the button names and in pressPicker, but stored from 0 in
        // the array.
        pickerBtns_[static_cast<size_t>(c - 1)] =
            view().add<Button>(st.black, "button" + std::to_string(c), "", next(170), cy, 170, kRowH,
                               [this, c](Button&) { panel_->pressPicker(c); });
    }
    recBtn_ = view().add<GlyphButton>(st.blackRed, "RECbtn", next(80), cy, 80, kRowH, kTransportRed, kBlack,
                                      [this](Button&) { onStartRec(); });
    playBtn_ = view().add<GlyphButton>(st.green, "PLAYbtn", next(80), cy, 80, kRowH, kTransportGreen, kBlack,
                                       [this](Button&) { onStartPlay(kSourcePlay); });

    view().add<Button>(st.black, "fileListBtn", text("FileListButton", lang), columnX, cy, kColumnW, kRowH,
                       [this](Button&) { pressFileList(); });

    // A copy, so the smaller font stays with the column and does not change the black buttons of
    // the top row.
    ButtonStyle small = st.black;
    small.fontSize = 20;
    // Centre of the first button in the column: 5 + 52 + 6 + 24 = 87. Each row() call returns the
    // current centre and moves down 52, giving 87, 139, 191 and so on.
    float y = kTop + kRowH + 6 + kColumnH / 2;
    auto row = [&] {
        const float at = y;
        y += kColumnH + kColumnGap;
        return at;
    };
    view().add<Button>(small, "saveBtn", text("Save", lang), columnX, row(), kColumnW, kColumnH,
                       [this](Button&) { pressSave(); });
    view().add<Button>(small, "shareBtn", text("ShareButton", lang), columnX, row(), kColumnW, kColumnH,
                       [this](Button&) { pressShare(); });
    // Each switch is a pair in one place, the icon's two faces swapped, one shown at a time:
    // the one shown while the switch is on wears the pressed face.
    const float metroSetY = row();
    metroSetBtn_ = addSwitch("metroSetBtn", app.defMetroSetIcon, app.overMetroSetIcon, columnX, metroSetY,
                             [this] { pressMetronomeSettings(1); });
    metroSetBtn2_ = addSwitch("metroSetBtn2", app.overMetroSetIcon, app.defMetroSetIcon, columnX, metroSetY,
                              [this] { pressMetronomeSettings(2); });
    // This pair follows the settings overlay and not a stored switch: pressMetronomeSettings shows
    // the second button and overlayEnded brings the first one back.
    metroSetBtn2_->setVisible(false);
    const float clickY = row();
    // In this pair and the next the button without a number is the one shown while the switch is
    // on.
    metroBtn_ = addSwitch("metroBtn", app.overMetroBtnIcon, app.defMetroBtnIcon, columnX, clickY,
                          [this] { toggleClick(); });
    metroBtn2_ = addSwitch("metroBtn2", app.defMetroBtnIcon, app.overMetroBtnIcon, columnX, clickY,
                           [this] { toggleClick(); });
    const float bbY = row();
    bbBtn_ = addSwitch("BBBtn", app.overBBPlayOnOff, app.defBBPlayOnOff, columnX, bbY, [this] { toggleBeatBoxSound(); });
    bbBtn2_ = addSwitch("BBBtn2", app.defBBPlayOnOff, app.overBBPlayOnOff, columnX, bbY, [this] { toggleBeatBoxSound(); });
    const float loopY = row();
    // Here the numbering is the other way round: loopBtn2_ shows while the loop is on and loopBtn_
    // while it is off, as syncSwitches expects.
    loopBtn2_ = addSwitch("loopBtn2", app.overRepeatBtnIcon, app.defRepeatBtnIcon, columnX, loopY, [this] { toggleLoop(); });
    loopBtn_ = addSwitch("loopBtn", app.defRepeatBtnIcon, app.overRepeatBtnIcon, columnX, loopY, [this] { toggleLoop(); });
    view().add<Button>(small, "chartBtn", text("ChartBtn", lang), columnX, row(), kColumnW, kColumnH,
                       [this](Button&) { pressChart(); });
}

// ---- lifecycle ----

void SequencerScene::show(ScenePhase phase, const SceneParams&) {
    // Input starts and the settings are loaded before the screen comes into view. The rest of the
    // method runs in the later phase.
    if (phase == ScenePhase::Will) {
        panel_->startListening();
        sources_->start();
        bpmListening_ = true;
        updateLatency();
        loadSettings();
        return;
    }
    for (const char* id : {scene::kMenu, scene::kFileList, scene::kMetronome, scene::kFileNameEdit, scene::kRotator})
        scenes().removeScene(id);
    // Loading writes the status line, so it must come before the outside file and the pending
    // status, whose messages would otherwise be overwritten.
    loadSettings();
    if (!outsideFileHandled_ && !handover().openFile.empty()) {
        // Marked before opening, so the file is tried once per scene object, whether or not it
        // opens, and returning to this screen does not load it again.
        outsideFileHandled_ = true;
        openOutsideFile(handover().openFile);
    }
    // Shown once and then cleared, so the next return to the screen gets its ordinary opening
    // line.
    if (pendingStatus_) setStatus(*pendingStatus_, kStatusGreen);
    pendingStatus_.reset();
}

void SequencerScene::hide(ScenePhase phase) {
    // Listening stops as the screen starts to leave. The clock is left alone, so the transport can
    // go on running beneath another screen.
    if (phase != ScenePhase::Will) return;
    panel_->stopListening();
    sources_->stop();
    bpmListening_ = false;
}

void SequencerScene::destroy() {
    // Quitting over the metronome settings: they are kept as closing them keeps them.
    if (ctx().store && ctx().myapp && scenes().overlayId() == scene::kMetronome)
        storeMetronomeSettings(*ctx().store, *ctx().myapp);
    // And over the Rotator settings: the chosen preset is kept.
    if (ctx().store && ctx().myapp && scenes().overlayId() == scene::kRotator) storePresetsOnClose(*ctx().myapp, *ctx().store);
    // The worker ends before the rest is taken down. A result it has already posted may still be
    // waiting in the frame loop; with alive_ reset it is dropped there.
    joinLoader();
    alive_.reset();
    // Id 0 stands for no listener. The listener captures this and would otherwise tick a transport
    // that is going away.
    if (clockListener_ != 0 && ctx().frames) ctx().frames->removeFrameListener(clockListener_);
    clockListener_ = 0;
    sources_.reset();
    // A null panel means create did not get as far as building it, so there are no hooks to undo.
    if (!panel_) return;
    // These callbacks capture this and use the panel and the clock listener, so they are cut
    // before the calls below can set them off.
    transport_->onClockChanged = nullptr;
    transport_->closePicker = nullptr;
    // Release comes before the keyboard is taken away, while the player can still reach the keys
    // it holds.
    transport_->player().release();
    transport_->player().setKeyboard(nullptr);
    transport_->setSounded(nullptr);
    transport_->releaseClick();
    panel_->sounded().remove(notes_.get());
    panel_->setReleaseOffHook(nullptr);
    panel_->dispose();
}

void SequencerScene::loadSettings() {
    AppState& app = *ctx().myapp;
    // A loaded file's own tempo, which the store may not hold, plays on until the player sets
    // another one (the Beat Box and the metronome settings change it in myapp at once).
    const bool keepFileTempo = fileTempo_ && app.beat_len_ms == fileTempo_->beatLenUs;
    if (ctx().store) {
        const SequencerSwitches sw = loadSequencerSettings(*ctx().store, app);
        transport_->setLoop(sw.loop);
        transport_->setClick(sw.click, false);
    } else {
        // Without a store no switches are read, so loop and click stay as the transport has them.
        fillWorkingPreset(app);
    }
    if (keepFileTempo)
        applyFileTempo(app, *fileTempo_);
    else
        fileTempo_.reset();
    panel_->setSelection(app.pickIndex, app.pickIndex2, app.pickIndex3);
    transport_->refreshBpmText();
    // Written directly because other screens also write this text, and syncTransport would skip it
    // when the transport's own value had not changed.
    setBpmText(tempoText(app));
    // Coming back from the Beat Box with the clock running, the line goes on telling what the
    // transport does ("RECORDING", "Playing ...").
    if (stopped()) {
        setStatus(panel_->openingLine(), kWhite);
    } else {
        // Set outright for the same reason: the line may have been overwritten while shown_ still
        // matches the display.
        const Readout& r = transport_->display().pageText;
        setStatus(r.text, r.color);
    }
    syncTransport();
}

void SequencerScene::updateLatency() {
    // The delay handed over is the sum of both parts, so 20 ms of lookahead and 10 ms of output
    // latency give 30. Without audio the transport keeps the value it has.
    if (AudioOut* a = ctx().audio) transport_->setOutputLatencyMs(a->lookaheadMs() + a->outputLatencyMs());
}

void SequencerScene::clockChanged(ClockKind kind) {
    FrameLoop* frames = ctx().frames;
    if (!frames) return;
    // The listener is added only if there is none, so a change from one running clock to another
    // keeps the same one and ticks are not doubled.
    if (kind != ClockKind::None && clockListener_ == 0) {
        clockListener_ = frames->addFrameListener([this](double now) {
            transport_->tick(now);
            syncTransport();
        });
    } else if (kind == ClockKind::None && clockListener_ != 0) {
        // The id is set back to 0 after removal; otherwise the next start would take the listener
        // for a live one and the transport would not be ticked.
        frames->removeFrameListener(clockListener_);
        clockListener_ = 0;
    }
}

// ---- the screen's readouts ----

const std::string& SequencerScene::statusLine() const { return panel_->bottomLine()->text(); }

void SequencerScene::setStatus(const std::string& text, Color color) {
    panel_->setBottomLine(text, color);
    // Shown even when the text is empty, so clearing the line does not leave it hidden for the
    // next message.
    panel_->bottomLine()->setVisible(true);
}

void SequencerScene::setBpmText(const std::string& text) { bpmText_->setText(text); }

void SequencerScene::syncTransport() {
    // Notes or the clock may call this before create has built the widgets; there is nothing to
    // update then.
    if (!transport_ || !holdText_) return;
    const TransportDisplay& d = transport_->display();
    showReadout(holdText_, d.holdText);
    showReadout(barText_, d.barText);
    showReadout(beatText_, d.beatText);
    // The status line and the tempo readout have other writers too: only a change is shown.
    if (!sameReadout(d.pageText, shown_.pageText)) setStatus(d.pageText.text, d.pageText.color);
    // The count of writes catches a repeat of the same text. If the transport wrote "120", the
    // Beat Box then showed "90" and the transport writes "120" again, the text is equal but the
    // count moved on, so "120" comes back.
    if (d.bpmTextWrites != shown_.bpmTextWrites || d.bpmText.text != shown_.bpmText.text)
        setBpmText(d.bpmText.text);
    showLamp(redLamp_, d.redLamp, shown_.redLamp);
    showLamp(greenLamp_, d.greenLamp, shown_.greenLamp);
    warning_->setVisible(d.warning);
    recBtn_->setGlyph(d.recGlyph);
    playBtn_->setGlyph(d.playGlyph);
    // Copied only after all comparisons, the lamps' included; any earlier and no change would be
    // found.
    shown_ = d;
    syncSwitches();
}

void SequencerScene::syncSwitches() {
    if (!metroBtn_) return;
    // Loop and click are read from the transport, but the Beat Box switch is kept in the shared
    // app state.
    const bool click = transport_->clickOn(), loop = transport_->loopOn(), bb = ctx().myapp->playBB;
    metroBtn_->setVisible(click);
    metroBtn2_->setVisible(!click);
    bbBtn_->setVisible(bb);
    bbBtn2_->setVisible(!bb);
    loopBtn2_->setVisible(loop);
    loopBtn_->setVisible(!loop);
}

// ---- the transport ----

bool SequencerScene::onStartPlay(const std::string& source) {
    // A file being read is about to replace the score, so the press is ignored until applyLoaded
    // clears loading_.
    if (loading_) return true;
    transport_->onStartPlay(source);
    syncTransport();
    return true;
}

bool SequencerScene::onStartRec() {
    if (loading_) return true;
    // The latency is read afresh before each recording, since the audio output may report another
    // value than when the scene was shown.
    updateLatency();
    transport_->onStartRec();
    syncTransport();
    return true;
}

// ---- the controls ----

void SequencerScene::pressBack() {
    // Leaving is refused while the transport runs. onBack still answers true then, so Escape
    // counts as handled although nothing happens.
    if (!stopped()) return;
    panel_->stopAllSounds();
    panel_->removePicker();
    scenes().gotoScene(scene::kMenu, Transition::CrossFade, kFadeMs);
}

bool SequencerScene::onBack() {
    if (panel_->picker().isOpen())
        panel_->pressPicker(ChordPicker::kCloseImage);
    else
        pressBack();
    return true;
}

void SequencerScene::pressRotator() {
    panel_->closePicker(kCauseRotator);
    // The settings edit what the keys and the controllers play: beneath them they play
    // nothing (Space is still PLAY), and the rotation moves only with the settings' own Play.
    sources_->setNotesMuted(true);
    // Muting applies to what is played from now on; keys already lit have to be darkened
    // separately.
    panel_->keyboard().unlightAll();
    // The settings overlay comes with its own scene; until it is registered nothing opens.
    // It is built afresh at every opening.
    scenes().removeScene(scene::kRotator);
    // Once the overlay is open the notes stay muted until overlayEnded. If it does not open no
    // such call will come, so they are unmuted here.
    if (!scenes().isRegistered(scene::kRotator) || !scenes().showOverlay(scene::kRotator, Transition::Fade, kOverlayFadeMs))
        sources_->setNotesMuted(false);
}

void SequencerScene::pressBeatBox() {
    AppState& app = *ctx().myapp;
    panel_->closePicker(kCauseBeatBox);
    if (!scenes().isRegistered(scene::kBeatBox)) return;
    // The handover may outlive this scene, so its lambdas hold the weak reference and not this.
    // Once the scene is gone, isPlaying answers false and the others do nothing.
    std::weak_ptr<SequencerScene*> alive = alive_;
    beatbox::BeatBoxHandover h;
    h.wasPlaying = transport_->isPlay();
    h.bpmText = [alive](const std::string& text) {
        if (auto s = alive.lock()) (*s)->setBpmText(text);
    };
    h.onStartRec = [alive] {
        if (auto s = alive.lock()) (*s)->onStartRec();
        return true;
    };
    h.onStartPlay = [alive](const std::string& source) {
        if (auto s = alive.lock()) (*s)->onStartPlay(source);
        return true;
    };
    h.isPlaying = [alive] {
        auto s = alive.lock();
        return s && (*s)->transport().isPlay();
    };
    // Raised before the change of scene, so code that runs during it already sees the flag, and
    // taken back if the scene did not open.
    app.isBBOn = true;
    if (!scenes().gotoScene(beatbox::kBeatBoxScene, std::move(h), Transition::SlideFromBottom, kFadeMs))
        app.isBBOn = false;
}

void SequencerScene::openFileList(bool share) {
    if (!stopped()) return;
    panel_->closePicker(share ? kCauseShare : kCauseFileList);
    // Both flags describe one opening of the list. A value left over from the last one would
    // mislead overlayEnded.
    fileListSpoke_ = false;
    fileListDeleted_ = false;
    std::weak_ptr<SequencerScene*> alive = alive_;
    library::FileListHandover h;
    h.mode = share ? library::ListMode::Share : library::ListMode::Play;
    h.statusLine = [alive](const StatusMessage& m) {
        if (auto s = alive.lock()) {
            (*s)->fileListSpoke_ = !m.text.empty();
            (*s)->setStatus(m.text, m.color);
        }
    };
    h.deleted = [alive](const std::string&) {
        if (auto s = alive.lock()) (*s)->fileListDeleted_ = true;
    };
    openOverlay(library::kFileListScene, std::move(h));
}

void SequencerScene::pressFileList() { openFileList(false); }

void SequencerScene::pressShare() { openFileList(true); }

void SequencerScene::pressChart() {
    if (!stopped() || !scenes().isRegistered(progression::kProgressionScene.id)) return;
    panel_->removePicker();
    std::weak_ptr<SequencerScene*> alive = alive_;
    progression::ProgressionHandover h;
    h.toSequencer = [alive](const progression::ChartScore& chart) {
        // Answers false, leaving the score alone, if this scene is gone, the chart is not well
        // formed or the transport is running.
        auto s = alive.lock();
        if (!s || !progression::wellFormed(chart) || !(*s)->stopped()) return false;
        SequencerScene& seq = **s;
        AppState& app = *seq.ctx().myapp;
        Score score = Score::newRecording(app.beat_len_ms);
        for (const auto& n : chart.notes) score.events.push_back(ScoreEvent::note(n.start, n.duration, n.pitch));
        score.close(chart.endTick, app.beat_len_ms);
        seq.transport_->score() = std::move(score);
        // The player's position belongs to the previous score, so it is set back for the new one.
        seq.transport_->player().rewind(*seq.transport_->score());
        // overlayEnded loads this name when the file list closes without a share or a deletion, so
        // a name left here could bring the old file back over the chart.
        app.midiFile2Play = "";
        // Kept for later, because loadSettings rewrites the status line when this screen is shown
        // again.
        seq.pendingStatus_ = chart.status;
        return true;
    };
    // Built afresh at every opening, for the instrument and the signature of now.
    scenes().removeScene(progression::kProgressionScene.id);
    scenes().gotoScene(progression::kProgressionScene, std::move(h), Transition::CrossFade, kFadeMs);
}

void SequencerScene::pressSave() {
    if (!stopped()) return;
    panel_->closePicker(kCauseSave);
    const std::optional<Score>& score = transport_->score();
    // The name editor opens only for a score that exists and has not been saved yet.
    if (!score || score->saved) return;
    std::weak_ptr<SequencerScene*> alive = alive_;
    library::FileNameHandover h;
    h.language = ctx().myapp->language;
    h.saveMidiFile = [alive](const std::optional<std::string>& name) {
        if (auto s = alive.lock()) (*s)->saveMidiFile(name);
    };
    openOverlay(library::kFileNameScene, std::move(h));
}

void SequencerScene::pressMetronomeSettings(int identity) {
    panel_->closePicker(kCauseMetronome);
    std::weak_ptr<SequencerScene*> alive = alive_;
    metronome::MetronomeHandover h;
    h.opener = identity;
    h.bpmText = [alive](const std::string& text) {
        if (auto s = alive.lock()) (*s)->setBpmText(text);
    };
    h.statusLine = [alive](const StatusMessage& m) {
        if (auto s = alive.lock()) (*s)->setStatus(m.text, m.color);
    };
    // If the overlay did not open, the buttons stay as they are, since no overlayEnded would come
    // to swap them back.
    if (!openOverlay(metronome::kMetronomeScene, std::move(h))) return;
    // Only the first button needs the swap. Identity 2 comes from the button that is already
    // swapped in, and the tempo readout (0) leaves the pair alone.
    if (identity == 1) {
        metroSetBtn_->setVisible(false);
        metroSetBtn2_->setVisible(true);
    }
}

void SequencerScene::toggleClick() {
    transport_->setClick(!transport_->clickOn(), true);
    syncSwitches();
}

void SequencerScene::toggleBeatBoxSound() {
    AppState& app = *ctx().myapp;
    // The flag in the app state changes at once; without a store it is simply not kept.
    app.playBB = !app.playBB;
    if (ctx().store) writeFlagSetting(*ctx().store, "playBB", app.playBB);
    syncSwitches();
}

void SequencerScene::toggleLoop() {
    transport_->setLoop(!transport_->loopOn());
    // The value is read back from the transport, so what is stored is what is in force.
    if (ctx().store) writeSwitch(*ctx().store, "isLoop", transport_->loopOn());
    syncSwitches();
}

// ---- files ----

bool SequencerScene::saveMidiFile(const std::optional<std::string>& name) {
    // True is returned without a name or folders too, so the answer does not tell whether anything
    // was saved; the status line does.
    if (!name || !ctx().folders) return true;
    SaveContext sc{*ctx().myapp, *ctx().folders, transport_->score(), stopped(), nullptr};
    // The hm:: is needed: without it the name would resolve to this member function, which takes
    // other arguments.
    const SaveOutcome out = hm::saveMidiFile(sc, *name);
    if (out.status) setStatus(out.status->text, out.status->color);
    return true;
}

void SequencerScene::sendMidiByMail() {
    if (!stopped()) return;
    // Name and language are copied, because the mail callback below may run after the app state
    // has changed.
    const std::string name = ctx().myapp->midiFile2Share;
    const std::string lang = ctx().myapp->language;
    if (name.empty() || !ctx().folders) return;
    std::error_code ec;
    // The name is checked before it is joined to the documents folder, so one that is not a plain
    // file name is not looked up at all. The error_code form reports a failed lookup as false and
    // does not throw.
    if (!isPlainFileName(name) || !std::filesystem::is_regular_file(ctx().folders->document(name), ec)) {
        setStatus(textWith("FileNotFound", lang, {name}), kStatusRed);
        return;
    }
    if (!ctx().services) {
        setStatus(textWith("MailNone", lang, {name}), kStatusRed);
        return;
    }
    std::weak_ptr<SequencerScene*> alive = alive_;
    ctx().services->composeMail(midiShareMail(*ctx().folders, name), [alive, name, lang](ServiceResult r) {
        // Success leaves the status line as it is; only a failure is told, with its reason.
        if (r) return;
        if (auto s = alive.lock()) (*s)->setStatus(textWith("MailNotOpened", lang, {name, r.reason}), kStatusRed);
    });
}

void SequencerScene::joinLoader() {
    // Blocks the caller until the file has been read. A thread that was never started or is
    // already joined is not joinable and is skipped.
    if (loader_.joinable()) loader_.join();
}

void SequencerScene::loadChosenFile(const std::string& name) {
    if (!ctx().folders) return;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier read is
    // waited for first.
    joinLoader();
    loading_ = true;
    FrameLoop* frames = ctx().frames;
    if (!frames) {
        // Without a frame loop there is no way back to the UI thread, so the file is read and
        // applied in this call.
        applyLoaded(name, readMidiLoadFile(*ctx().folders, name));
        return;
    }
    // Read off the UI thread; put in place on it, through the frame loop.
    std::weak_ptr<SequencerScene*> alive = alive_;
    // The worker gets its own copies of the folders and the name and does not touch the scene. It
    // does use the frame loop by pointer, which has to outlive it.
    loader_ = std::thread([folders = *ctx().folders, name, frames, alive] {
        MidiLoad load = readMidiLoadFile(folders, name);
        // Mutable so that the loaded data can be moved on to applyLoaded; a captured value is
        // otherwise const and would be copied.
        frames->post([alive, name, load = std::move(load)]() mutable {
            if (auto s = alive.lock()) (*s)->applyLoaded(name, std::move(load));
        });
    });
}

void SequencerScene::openOutsideFile(const std::string& path) {
    if (!ctx().folders) return;
    const std::string& lang = ctx().myapp->language;
    OpenPlan plan = planOpen(ctx().folders->documentsDir, path);
    switch (plan.kind) {
    case OpenPlan::Kind::Refuse: {
        // The plan's own reason is the fallback, used for the problems that have no translated
        // text below.
        std::string why = plan.reason;
        switch (plan.problem) {
        case OpenPlan::Problem::Missing: why = plan.shownName + ": " + text("OpenMissing", lang); break;
        case OpenPlan::Problem::Folder: why = plan.shownName + ": " + text("OpenFolder", lang); break;
        case OpenPlan::Problem::NotAFile: why = plan.shownName + ": " + text("OpenNotAFile", lang); break;
        case OpenPlan::Problem::NoAccess: why = plan.shownName + ": " + text("OpenNoAccess", lang); break;
        case OpenPlan::Problem::None:
        case OpenPlan::Problem::Other: break;
        }
        setStatus(text("OpenFailed", lang) + " " + why, kStatusRed);
        return;
    }
    case OpenPlan::Kind::Load:
        // Set as if the file had been picked from the list, then loaded the same way.
        ctx().myapp->midiFile2Play = plan.name;
        loadChosenFile(plan.name);
        return;
    case OpenPlan::Kind::Copy:
        copyInAndLoad(plan.name, plan.bytes);
        return;
    case OpenPlan::Kind::Ask:
        break;
    }
    AlertOptions ao;
    ao.title = text("OpenNameTaken", lang) + " " + plan.name;
    ao.message = text("OpenKeepBothAs", lang) + " " + plan.freeName + ". " + text("OpenOrReplace", lang);
    ao.buttons = {text("OpenKeepBoth", lang), text("OpenReplace", lang)};
    std::weak_ptr<SequencerScene*> alive = alive_;
    // The plan is moved into the callback, so the title and message above must be built first.
    // lang is a reference here, but the capture copies the string, which the answer may need much
    // later.
    ao.onResult = [alive, plan = std::move(plan), lang](int button) {
        auto s = alive.lock();
        if (!s) return;
        // Buttons count from 1 in the order given: 1 keeps both under the free name, 2 writes
        // under the name already taken. Any other result opens nothing and says so.
        if (button == 1)
            (*s)->copyInAndLoad(plan.freeName, plan.bytes);
        else if (button == 2)
            (*s)->copyInAndLoad(plan.name, plan.bytes);
        else
            (*s)->setStatus(plan.name + " " + text("OpenNotOpened", lang), kWhite);
    };
    Alert::show(display(), std::move(ao));
}

void SequencerScene::copyInAndLoad(const std::string& name, const std::string& bytes) {
    std::string why;
    // The folders must be present; openOutsideFile checks this before any path leads here. On
    // failure midiFile2Play keeps its earlier value and nothing is loaded.
    if (!copyIntoDocuments(ctx().folders->documentsDir, name, bytes, &why)) {
        setStatus(name + " " + text("OpenNotCopied", ctx().myapp->language) + ": " + why, kStatusRed);
        return;
    }
    ctx().myapp->midiFile2Play = name;
    loadChosenFile(name);
}

void SequencerScene::applyLoaded(const std::string& name, MidiLoad load) {
    // Cleared first and for a failed read too, or play and record would stay blocked.
    loading_ = false;
    AppState& app = *ctx().myapp;
    // The tempo is copied out before load is moved away in the next statement.
    const std::optional<FileTempo> tempo = load.score ? std::optional<FileTempo>(load.tempo) : std::nullopt;
    const LoadOutcome out =
        transport_->applyLoadedFile(name, std::move(load), [&app](int n) { chooseFactoryPattern(app, n); });
    // A file that was not taken leaves the earlier file's tempo in force, along with its score.
    if (out.loaded) fileTempo_ = tempo;
    if (!out.status.text.empty()) setStatus(out.status.text, out.status.color);
    syncTransport();
}

void SequencerScene::overlayEnded(const std::string& overlayId) {
    AppState& app = *ctx().myapp;
    PreferenceStore* store = ctx().store;
    if (overlayId == scene::kMetronome) {
        // Undoes the swap made at opening; for an opening from the tempo readout it changes
        // nothing.
        metroSetBtn_->setVisible(true);
        metroSetBtn2_->setVisible(false);
        if (store) storeMetronomeSettings(*store, app);
    } else if (overlayId == scene::kRotator) {
        if (sources_) sources_->setNotesMuted(false);
        // The preset's name is shown only if the picker's current family is the Rotator's;
        // otherwise the line keeps its text.
        if (panel_->picker().family() == kFamilyRotator) setStatus(selectedPresetText(app), kWhite);
        if (store) storePresetsOnClose(app, *store);
        app.rotorCnt = 0;
    } else if (overlayId == scene::kFileList) {
        // The order of these cases matters: a share comes first, then a deletion, which keeps a
        // name still set in midiFile2Play from being loaded, and only then a file to play.
        if (app.isShared && !app.midiFile2Share.empty()) {
            // Written before the mail is tried, so that a failure message can replace it.
            setStatus(textWith("SharingFile", app.language, {app.midiFile2Share}), kSharing);
            sendMidiByMail();
        } else if (fileListDeleted_) {
            // Closed on a deletion: "removed!" stays, and the piece in memory with it.
            fileListDeleted_ = false;
        } else if (!app.isShared && !app.midiFile2Play.empty()) {
            loadChosenFile(app.midiFile2Play);
        } else if (!fileListSpoke_) {
            // Reached when nothing was chosen or deleted. The line is cleared only if the list's
            // last message was empty or there was none.
            setStatus("", kWhite);
        }
    }
}

void registerSequencerScene(SceneManager& scenes) {
    // Registers a factory and not an instance, so each time the manager calls it a new scene with
    // fresh state is made.
    scenes.registerScene(SequencerScene::kKey, [] { return std::make_unique<SequencerScene>(); });
}

}  // namespace hm
