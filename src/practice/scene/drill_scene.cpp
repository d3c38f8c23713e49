/*
 * Runs the chord drill on screen: it shows a card, takes strikes by touch, controller or
 * microphone, and shows the verdict. The show and hide calls start and stop the inputs, while
 * startPass and stopPass bracket a pass. In a pass onFrame moves the drill on, by the transport's
 * beats or, in wait mode, by time alone, and strikes from all inputs reach it through judge.
 * Finished cards are then saved by keepResults and the views redrawn from the drill's state by
 * refresh. A timed pass borrows the app's rhythm settings, so it has to end through stopPass,
 * which gives them back.
 */
#include "practice/scene/drill_scene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/clock.h"
#include "core/folders.h"
#include "core/log.h"
#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "harmony/notes.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/keyboard_view.h"
#include "keyboard/play_sources.h"
#include "listening/heard_strikes.h"
#include "looks/button_styles.h"
#include "platform/audio/audio.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "practice/practice_store.h"
#include "practice/scene/drill_texts.h"
#include "practice/scene/looks.h"
#include "rhythm/patterns.h"
#include "sequencer/transport.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"

namespace hm {

using practice::Card;
using practice::CardState;
using practice::DrillInput;
using practice::Verdict;

namespace {

constexpr double kFadeMs = 400;
constexpr float kRowH = 52;
const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kGrey{0.6f, 0.6f, 0.62f, 1};
const Color kDim{0.3f, 0.3f, 0.32f, 1};
const Color kCardFill{0.1f, 0.1f, 0.12f, 1};
const Color kCardEdge{0.45f, 0.45f, 0.5f, 1};
const Color kProblem{1, 0.3f, 0.25f, 1};
const Color kFine{0.3f, 1, 0.3f, 1};
const Color kDispOff{0.2f, 0.2f, 0.2f, 1};
const Color kDispOn{0.55f, 0.42f, 0, 1};

TextStyle style(float size, Color c, TextAlign align = TextAlign::Center, const std::string& font = "system") {
    return practice::textStyle(size, c, align, font);
}

}  // namespace

DrillScene::DrillScene() = default;
DrillScene::~DrillScene() = default;

// The cast is there to reach ctx() from a const method; the language is read and nothing is
// changed.
std::string DrillScene::lang() const { return const_cast<DrillScene*>(this)->ctx().myapp->language; }
std::string DrillScene::t(const std::string& key) const { return text(key, lang()); }

double DrillScene::now() const {
    const Clock* c = const_cast<DrillScene*>(this)->ctx().clock;
    return c ? c->nowMs() : 0;
}

// ---- building ----

void DrillScene::create(const SceneParams&) {
    AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    view().addRect(W / 2, H / 2, W, H, kBlack)->setName("drill.background");
    // Results are stamped with the calendar time from here, while strikes and cards are timed by
    // the context's clock through now().
    wallClock = practice::systemMs;

    transport_ = std::make_unique<Transport>(app, *ctx().clock, ctx().audio, ctx().store);
    if (ctx().folders) {
        const std::string missing = transport_->loadClick(*ctx().folders);
        if (!missing.empty()) tellPlayer(missing);
    }
    if (ctx().sounded) {
        stream_ = ctx().sounded;
    } else {
        // Without a shared stream the scene owns one. Both cases leave a plain pointer in stream_,
        // so the code after this need not know which it is.
        ownStream_ = std::make_unique<SoundStream>();
        stream_ = ownStream_.get();
    }
    transport_->setSounded(stream_);

    // The stream has to be settled before this point, because buildKeyboard hands stream_ to the
    // keyboard.
    buildTop(W);
    buildCard(W);
    buildKeyboard(W, H);
    buildSummary(W, H);

    PlaySourceHooks hooks;
    hooks.struck = [this](const BarEvent& e, double onsetMs) { struck(e, onsetMs); };
    // The first callback plays an event on the keyboard and the struck hook takes it to the drill
    // with its onset time. Both use members of this scene, so kbd_ must exist before the sources
    // start.
    sources_ = std::make_unique<PlaySources>([this](const BarEvent& e) { kbd_->play(e); }, display(), ctx(),
                                             std::move(hooks));
    // These two come last: showReady writes to the texts, dots, buttons and keyboard built above,
    // and what it writes depends on the choice just loaded.
    loadChoice();
    showReady();
}

void DrillScene::buildTop(float W) {
    const ButtonStyles st = buttonStyles(*ctx().myapp);
    ButtonStyle small = st.black;
    small.fontSize = 20;
    const float y = 5 + kRowH / 2;
    view().add<Button>(st.back, "drill.back", t("Back"), 60, y, 100, kRowH, [this](Button&) { pressBack(); });
    view().add<Button>(small, "drill.settings", t("DrillSettings"), 200, y, 160, kRowH,
                       [this](Button&) { pressSettings(); });
    view().add<Button>(small, "drill.progress", t("DrillProgress"), 370, y, 160, kRowH,
                       [this](Button&) { pressProgress(); });
    skipBtn_ = view().add<Button>(small, "drill.skip", t("DrillSkip"), W - 270, y, 160, kRowH,
                                  [this](Button&) { pressSkip(); });
    // Skipping has a meaning in wait mode alone, so startPass decides whether the button appears.
    skipBtn_->setVisible(false);
    startBtn_ = view().add<Button>(st.green, "drill.start", t("DrillStart"), W - 95, y, 160, kRowH,
                                   [this](Button&) { pressStart(); });
    status_ = view().addText("", 20, 80, style(18, kFine, TextAlign::Left));
    status_->setAnchor(0, 0.5f);
    status_->setName("drill.status");
}

void DrillScene::buildCard(float W) {
    // The card stops growing at 980: a width of 1200 gives a left edge of 110 and a right edge of
    // 1090, from which the count and the previous card's line are placed.
    const float cardW = std::min(W - 40, 980.0f);
    const float left = (W - cardW) / 2, right = left + cardW;
    RoundedRect* card = view().addRoundedRect(W / 2, 200, cardW, 200, 18, kCardFill);
    card->setStroke(kCardEdge, 2);
    card->setName("drill.card");
    count_ = view().addText("", left + 16, 118, style(18, kGrey, TextAlign::Left));
    count_->setAnchor(0, 0.5f);
    count_->setName("drill.count");
    before_ = view().addText("", right - 16, 118, style(18, kGrey, TextAlign::Right));
    before_->setAnchor(1, 0.5f);
    before_->setName("drill.before");
    chord_ = view().addText("", W / 2, 168, style(54, kWhite, TextAlign::Center, ctx().myapp->fontName));
    chord_->setName("drill.chord");
    disposition_ = view().addText("", W / 2, 216, style(24, kGold));
    disposition_->setName("drill.disposition");
    hint_ = view().addText("", W / 2, 248, style(22, kTouchColor));
    hint_->setName("drill.hint");
    verdict_ = view().addText("", W / 2, 280, style(26, kWhite));
    verdict_->setName("drill.verdict");
    // The dots are made once, for the longest row that beats_ can hold. Their x is still 0 here;
    // showBeats places and shows as many as a card has beats.
    for (size_t i = 0; i < beats_.size(); ++i) {
        RoundedRect* dot = view().addRoundedRect(0, 322, 24, 24, 12, Color{0, 0, 0, 0});
        dot->setName("drill.beat." + std::to_string(i + 1));
        dot->setVisible(false);
        beats_[i] = dot;
    }
    played_ = view().addText("", W / 2, 352, style(18, kGrey));
    played_->setName("drill.played");
}

void DrillScene::buildKeyboard(float W, float H) {
    AppState& app = *ctx().myapp;
    // Built for a width that, drawn smaller, fills the screen's; its foot 10 units above the
    // bottom edge.
    kbdW_ = W / kKeyboardScale;
    kbdH_ = 800;
    Group* frame = view().addGroup();
    frame->setName("drill.keyboard");
    frame->setScale(kKeyboardScale, kKeyboardScale);
    // The keyboard's foot lies 706 units down its own space (800 / 2 + 306). Scaled and taken from
    // H - 10, that gives the frame's top.
    const float top = H - 10 - kKeyboardScale * static_cast<float>(kbdH_ / 2 + 306);
    frame->setPosition(0, top);
    Group* keys = frame->addGroup();
    kbd_ = std::make_shared<KeyboardController>(KeyboardSlices(app), ctx().audio, ctx().folders, kbdW_, kbdH_,
                                                KeyboardMode::Coach);
    kbd_->setSoundStream(stream_);
    kbd_->setClock(ctx().clock);
    // The scene shows mallets with its own images below, placed by placeMallets, so the keyboard's
    // own mallets are turned off.
    kbd_->inputs().mallets = false;
    kbd_->inputs().family = kFamilySingleNote;
    kbdView_ = std::make_unique<KeyboardView>(*kbd_, *keys, nullptr);
    kbd_->onChange = [this] {
        kbdView_->sync();
        // showAnswer changes the lights through this same controller. Without the flag, its own
        // changes could bring the callback back into showAnswer over and over.
        if (relighting_) return;
        // A touch let go darkens what it lit: the answer shown comes back.
        if (answerShown_ && !kbd_->playedNote() && session_) {
            // The current index can lie before the first card or past the last, where there is no
            // answer to light.
            const int c = session_->drill().current();
            if (c >= 0 && c < session_->cards()) showAnswer(&session_->drill().card(c), true, true);
        }
    };
    // The layer sits inside the scaled frame, so mallet positions are given in the keyboard's
    // units and shrink with it.
    Group* malletLayer = frame->addGroup();
    malletLayer->setName("drill.mallets");
    for (size_t i = 0; i < mallets_.size(); ++i) {
        Image* m = malletLayer->addImage("images/mallets/M1.png", 0, 0, KeyboardView::kMalletWidth,
                                         KeyboardView::kMalletLength);
        m->setAnchor(0.5f, 0.05f);
        m->setVisible(false);
        m->setName("drill.mallet." + std::to_string(i + 1));
        mallets_[i] = m;
    }
    // The dispositions a touch plays, between the card and the keyboard (touch mode).
    const float y = top + kKeyboardScale * 92 - 26;
    ButtonStyle opt;
    opt.fontSize = 17;
    opt.fillDefault = kDispOff;
    opt.fillOver = Color{0.5f, 0.5f, 0.5f, 1};
    opt.labelDefault = kWhite;
    opt.labelOver = kBlack;
    // The 8 taken off is the gap that syncDispositions leaves between buttons, so a full row of
    // kMaxDispositions still fits in W - 40.
    const float w = std::min(130.0f, (W - 40) / kMaxDispositions - 8);
    for (int d = 1; d <= kMaxDispositions; ++d) {
        // Place and label depend on the card's chord type, so they are left blank until
        // syncDispositions fills them.
        Button* b = view().add<Button>(opt, "drill.disp." + std::to_string(d), "", 0, y, w, 32,
                                       [this, d](Button&) { chooseDisposition(d); });
        b->setVisible(false);
        dispButtons_[static_cast<size_t>(d - 1)] = b;
    }
}

void DrillScene::buildSummary(float W, float H) {
    summary_ = view().addGroup();
    summary_->setName("drill.summary");
    // The panel's top edge stays at 70 whatever its height: H 768 gives h 420 and cy 280, H 500
    // gives h 360 and cy 250.
    const float h = std::min(H - 140, 420.0f), cy = 70 + h / 2;
    RoundedRect* panel = summary_->addRoundedRect(W / 2, cy, 620, h, 24, Color{0.16f, 0.16f, 0.18f, 0.97f});
    panel->setStroke(Color{0.784f, 0.784f, 0.784f, 1}, 4);
    // The panel takes the touches that land on it, so they do not go through to what lies below.
    panel->setBlocksTouches(true);
    panel->setName("drill.summary.panel");
    const float top = cy - h / 2;
    Text* title = summary_->addText("", W / 2, top + 34, style(28, kGold));
    title->setName("drill.summary.title");
    // The title goes in first, so the first of the lines that stopPass writes becomes the title
    // and the next eight fill the rows.
    summaryLines_.push_back(title);
    for (int i = 0; i < 8; ++i) {
        Text* line = summary_->addText("", W / 2 - 250, top + 78 + 32 * static_cast<float>(i), style(21, kWhite, TextAlign::Left));
        line->setAnchor(0, 0.5f);
        line->setName("drill.summary.line." + std::to_string(i + 1));
        summaryLines_.push_back(line);
    }
    const ButtonStyles st = buttonStyles(*ctx().myapp);
    summary_->add<Button>(st.green, "drill.again", t("DrillAgain"), W / 2 - 130, top + h - 40, 220, kRowH,
                          [this](Button&) { pressAgain(); });
    summary_->add<Button>(st.black, "drill.summary.progress", t("DrillProgress"), W / 2 + 130, top + h - 40, 220,
                          kRowH, [this](Button&) { pressProgress(); });
    summary_->setVisible(false);
}

// ---- lifecycle ----

void DrillScene::show(ScenePhase phase, const SceneParams&) {
    // Inputs start while the scene is still coming in; the rest waits for the later phase.
    if (phase == ScenePhase::Will) {
        startInputs();
        return;
    }
    // The overlays are built afresh at each opening.
    scenes().removeScene(scene::kDrillSettings);
    scenes().removeScene(scene::kMenu);
    // This runs after startInputs, so trouble with the store replaces a MIDI or microphone message
    // in the one status line.
    tellStoreTrouble();
}

void DrillScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    // The pass is stopped first, which saves the cards already over. Leaving shows no summary.
    stopPass(false);
    stopInputs();
}

void DrillScene::destroy() {
    // hide may have done this already. Then there is no pass, no listener and no open microphone,
    // and stopPass returns before it touches the views.
    stopPass(false);
    stopInputs();
    if (transport_) {
        transport_->setSounded(nullptr);
        transport_->releaseClick();
    }
    if (kbd_) {
        // The callback goes first, so that a change made while the keyboard is taken down does not
        // reach the view being detached.
        kbd_->onChange = nullptr;
        kbdView_->detach();
        kbd_->dispose();
        kbd_->setSoundStream(nullptr);
    }
}

bool DrillScene::onBack() {
    pressBack();
    return true;
}

// New settings can change the cards, the tempo and the kind of input, so the old session is
// dropped. The choice must be loaded before startInputs, which reads the kind of input from it,
// and the inputs are stopped first so that one no longer chosen does not stay open.
void DrillScene::overlayEnded(const std::string& overlayId) {
    if (overlayId != scene::kDrillSettings) return;
    loadChoice();
    session_.reset();
    summary_->setVisible(false);
    stopInputs();
    startInputs();
    showReady();
}

void DrillScene::loadChoice() {
    if (ctx().store) choice_ = practice::loadDrillChoice(*ctx().store);
    // Back to the first disposition, since the one picked before belonged to another choice of
    // cards.
    chosenDisposition_ = 1;
}

void DrillScene::startInputs() {
    if (!sources_) return;
    sources_->start();
    sources_->setListening(choice_.input == DrillInput::Midi);
    // The flag keeps the scene from being added to the stream twice when startInputs is called
    // again without a stop.
    if (!listeningToStream_ && stream_) {
        stream_->add(this);
        listeningToStream_ = true;
    }
    if (choice_.input == DrillInput::Midi && !ctx().midiIn) setStatus(t("DrillNoMidi"), true);
    // A microphone that is already on is left running; a second start would have no matching stop.
    if (choice_.input != DrillInput::Microphone || micOn_) return;
    HeardStrikes* mic = ctx().mic;
    std::string why;
    if (!mic || !mic->start(ctx().myapp->kbdType, why)) {
        // The reason goes to the log when there is one; the player gets the same plain message
        // either way.
        if (!why.empty()) notice("no microphone: " + why);
        setStatus(t("NoMicrophone"), true);
        return;
    }
    // Strikes are taken once the start has succeeded, and micOn_ then tells stopInputs that there
    // is something to undo.
    mic->onStrike = [this](const Strike& s) { heard(s); };
    micOn_ = true;
}

// Undoes startInputs. The two flags record what was really started, so calling it twice, as hide
// and then destroy do, changes nothing the second time.
void DrillScene::stopInputs() {
    if (sources_) sources_->stop();
    if (listeningToStream_ && stream_) stream_->remove(this);
    listeningToStream_ = false;
    if (micOn_) {
        if (HeardStrikes* mic = ctx().mic) {
            mic->stop();
            // The callback holds a pointer to this scene, and the microphone belongs to the
            // context, so it must not keep the callback after the scene stops listening.
            mic->onStrike = nullptr;
        }
        micOn_ = false;
    }
}

void DrillScene::setStatus(const std::string& text, bool problem) {
    status_->setText(text);
    status_->setColor(problem ? kProblem : kFine);
}

void DrillScene::tellStoreTrouble() {
    practice::PracticeStore* store = ctx().practice;
    if (!store) return;
    // The store opens at its first use, so asking here brings its trouble to light before a result
    // has to be saved.
    const practice::StoreTrouble trouble = store->trouble();
    if (trouble.kind == practice::StoreTrouble::Kind::MovedAside) {
        setStatus(practice::fill(t("DrillStoreMoved"), {trouble.path}), true);
        notice("the practice record was damaged (" + trouble.why + "); moved to " + trouble.path);
    } else if (trouble.kind == practice::StoreTrouble::Kind::NotKept) {
        setStatus(t("DrillStoreNotKept"), true);
        notice("the practice record cannot be saved (" + trouble.why + "): " + trouble.path);
    }
}

// ---- the pass ----

void DrillScene::showReady() {
    running_ = false;
    // No card has this index, so the next refresh draws its card even when the index equals the
    // last one shown.
    shownCard_ = -2;
    // Made just to ask how many cards the choice gives, hence the fixed seed; pressStart makes the
    // session that is played, with a random one.
    const practice::DrillSession probe(choice_, ctx().myapp->kbdType, 1);
    chord_->setText(t("DrillTitle"));
    chord_->setColor(kWhite);
    disposition_->setText(practice::planText(choice_, probe.cards(), lang()));
    practice::fitText(disposition_, 24, std::min(static_cast<float>(display().contentWidth()) - 80, 940.0f));
    hint_->setText(practice::inputText(choice_, lang()));
    practice::fitText(hint_, 22, std::min(static_cast<float>(display().contentWidth()) - 80, 940.0f));
    verdict_->setText(t("DrillPressStart"));
    verdict_->setColor(kGrey);
    count_->setText("");
    before_->setText("");
    played_->setText(practice::paceText(choice_, lang()));
    startBtn_->setLabel(t("DrillStart"));
    skipBtn_->setVisible(false);
    for (RoundedRect* d : beats_) d->setVisible(false);
    // No card is up: this hides the disposition buttons and puts the keyboard back to single
    // notes.
    syncDispositions(nullptr);
    showAnswer(nullptr, false, false);
}

void DrillScene::pressStart() {
    // The same button stops a running pass, and that way of stopping does show the summary.
    if (running_) {
        stopPass(true);
        return;
    }
    // With the summary on screen, start goes on to the session's next pass, as the again button
    // does. Otherwise a new session is made, with a fresh seed and the present choice.
    if (!session_ || !summaryShown()) session_ = std::make_unique<practice::DrillSession>(choice_, ctx().myapp->kbdType,
                                                                                          std::random_device{}());
    else session_->nextPass();
    startPass();
}

void DrillScene::pressAgain() {
    if (running_ || !session_) return;
    session_->nextPass();
    startPass();
}

void DrillScene::startPass() {
    summary_->setVisible(false);
    // With no cards to ask, the scene stays idle: running_ is not yet set and the button still
    // says start.
    if (session_->cards() == 0) return;
    AudioOut* audio = ctx().audio;
    // Lookahead and output latency together tell how long after its due time a click is heard. The
    // sum is taken once, so a whole pass is judged by one figure.
    latencyMs_ = audio ? audio->lookaheadMs() + audio->outputLatencyMs() : 0;
    running_ = true;
    waiting_ = choice_.wait;
    shownCard_ = -2;
    shownVerdict_.clear();
    // A time already past: no strike is still growing, so the first verdict is not held back.
    strikeOpenUntil_ = -1;
    startBtn_->setLabel(t("DrillStop"));
    skipBtn_->setVisible(waiting_);
    if (waiting_) {
        // In wait mode the first card starts at once. A timed pass has no such call, as its cards
        // start from the beats that onFrame passes on.
        session_->drill().begin(now());
    } else {
        // The rhythm must be in place before the transport starts, or the first bar would run at
        // the player's own tempo and signature.
        setRhythm();
        transport_->setClick(choice_.click, false);
        transport_->onStartPlay(kSourcePlay);
    }
    // An id of 0 means no listener, which keeps a second one from being added; two would move the
    // drill on twice a frame.
    if (ctx().frames && frameListener_ == 0)
        frameListener_ = ctx().frames->addFrameListener([this](double t) { onFrame(t); });
    refresh();
}

// The one way out of a pass, from the button, the last card, or leaving the scene. The order
// matters: frames stop first, results are saved while the session is still there, and then the
// transport and the rhythm are put back. With showSummary and at least one result the session is
// kept for another pass; otherwise it is dropped and the ready screen returns.
void DrillScene::stopPass(bool showSummary) {
    if (frameListener_ != 0 && ctx().frames) ctx().frames->removeFrameListener(frameListener_);
    frameListener_ = 0;
    // running_ is cleared further down, but the steps after that still need to know whether a pass
    // was on.
    const bool was = running_;
    // The cards over by now are kept, however the pass stops.
    if (was && session_) {
        session_->drill().close(now());
        keepResults();
    }
    // The transport stops while the drill's rhythm is still set, so the player's own settings come
    // back to a transport at rest.
    if (transport_ && transport_->isPlay()) transport_->onStartPlay(kSourceStop);
    restoreRhythm();
    running_ = false;
    waiting_ = false;
    // When no pass was running, the screen and the session stay as they are, so a summary on show
    // can still lead to another pass.
    if (!was) return;
    skipBtn_->setVisible(false);
    startBtn_->setLabel(t("DrillStart"));
    if (showSummary && session_ && !session_->passResults().empty()) {
        const bool whole = session_->passOver();
        const practice::PassSummary s = session_->summary();
        // The ramp is worked out just for a timed pass played to its end. allRight looks at the
        // rows it was given, so the count is compared too: 3 right rows out of 8 cards do not
        // raise the tempo.
        const int next = whole && !choice_.wait
                             ? practice::nextTempo(session_->tempo(), s.allRight() && s.cards == session_->cards(),
                                                   choice_.rampStep, choice_.rampTop)
                             : session_->tempo();
        const std::vector<std::string> lines = practice::summaryLines(s, session_->pass(), whole, next, lang());
        // Lines beyond those given are blanked, or text from a longer summary would stay on the
        // panel.
        for (size_t i = 0; i < summaryLines_.size(); ++i) summaryLines_[i]->setText(i < lines.size() ? lines[i] : "");
        summary_->setVisible(true);
        return;
    }
    session_.reset();
    showReady();
}

void DrillScene::endPass() { stopPass(true); }

bool DrillScene::summaryShown() const { return summary_ && summary_->visible(); }

void DrillScene::setRhythm() {
    AppState& app = *ctx().myapp;
    // Saved once until it is restored. Saving again during a pass would take the drill's own
    // rhythm for the player's.
    if (!saved_) saved_ = Rhythm{app.bpm, app.timeSign, app.bar_slots, app.drumSetIdx, app.beatCnt, app.playBB, app.beat};
    app.setBpm(session_->tempo());
    // A bar a card: the downbeat's click marks each card's first beat.
    app.timeSign = std::clamp(choice_.beatsPerCard() - 1, 1, 6);
    const int pattern = choice_.pattern;
    // Patterns count from 1, so pattern 1 is element 0 below; a number outside the list plays no
    // backing, and the bar then just gets its slots.
    app.playBB = pattern >= 1 && pattern <= factoryPatternCount();
    if (app.playBB) {
        const FactoryPattern& p = factoryPatterns()[static_cast<size_t>(pattern - 1)];
        app.beat = p.grid;
        app.drumSetIdx = p.kit;
        adaptPattern(app, app.signature().slots);
    } else {
        app.bar_slots = app.signature().slots;
    }
    app.beatCnt = 0;
}

void DrillScene::restoreRhythm() {
    // Empty after a wait-mode pass, which does not touch the rhythm, so stopPass can call this in
    // both modes.
    if (!saved_) return;
    AppState& app = *ctx().myapp;
    app.setBpm(saved_->bpm);
    app.timeSign = saved_->timeSign;
    app.bar_slots = saved_->barSlots;
    app.drumSetIdx = saved_->drumSetIdx;
    app.beatCnt = saved_->beatCnt;
    app.playBB = saved_->playBB;
    app.beat = saved_->beat;
    // Cleared so that the next timed pass saves the settings afresh, with what the player has
    // changed in between.
    saved_.reset();
}

// In a timed pass the transport is the master: the drill hears of a beat once the transport has
// processed its tick, and time is advanced after that. Wait mode has no transport running and
// hands over the frame's time as it is.
void DrillScene::onFrame(double nowMs) {
    if (!running_ || !session_) return;
    practice::Drill& d = session_->drill();
    if (!waiting_) {
        // The tick this frame processes, and when it was due: a beat of it starts or counts a card.
        const double due = transport_->nextDue();
        // Tick and due time are read before tick(), which moves them on; afterwards they would
        // belong to the next tick.
        const int64_t tick = transport_->mTick();
        transport_->tick(nowMs);
        // An unchanged count means that no tick fell due in this frame, so a beat is not told
        // twice. With 12 ticks to a beat, ticks 0, 12 and 24 would be beats.
        if (transport_->mTick() != tick && tick % ctx().myapp->ticksPerBeat() == 0) d.beat(due);
        // Time runs latencyMs_ behind the frame, on the same scale as the strikes in judge, so a
        // card's time is not up sooner for the drill than for the player.
        d.advance(nowMs - latencyMs_);
    } else {
        d.advance(nowMs);
    }
    afterChange();
}

// Shared by the frame and the skip button. The results are collected first, since the end of the
// pass builds its summary from them.
void DrillScene::afterChange() {
    keepResults();
    if (session_->passOver()) endPass();
    else refresh();
}

// This runs on each frame of a pass, so it relies on collect to hand over a finished card a single
// time. Day and timestamp come from the same moment and cannot disagree around midnight.
void DrillScene::keepResults() {
    const int64_t at = wallClock ? wallClock() : 0;
    for (const practice::CardResult& r : session_->collect(at, practice::localDay(at))) {
        practice::PracticeStore* store = ctx().practice;
        // Having no store counts as a failed save.
        if (store && store->add(r)) continue;
        ++unsaved_;
        // Failures are all counted, but the player is told at the first one, so the status line is
        // not rewritten for each card.
        if (toldUnsaved_) continue;
        toldUnsaved_ = true;
        setStatus(t("DrillStoreNotKept"), true);
    }
}

// ---- strikes ----

void DrillScene::noteStarted(const BarNote& note) {
    // Touches and keys are judged here, from the notes the keyboard starts. Controller and
    // microphone strikes come through struck instead, and the source test keeps them from being
    // judged twice.
    if (!running_ || choice_.input != DrillInput::Touch || note.origin != NoteOrigin::Played) return;
    if (note.source != kPointerInput && note.source != kKeysInput) return;
    std::vector<int> notes;
    // The drill judges MIDI numbers, so a bar's number is shifted by kMidiBase.
    for (int b : note.bars) notes.push_back(kMidiBase + b);
    // Told while the keyboard plays the touch: the screen follows once it has played it.
    judge(note.timeMs, notes, false);
}

void DrillScene::struck(const BarEvent& e, double onsetMs) {
    if (!e.strike) return;
    const bool controller = e.source != kListenInput;
    // A strike from an input other than the chosen one is not judged, even though the keyboard
    // plays it.
    if (controller ? choice_.input != DrillInput::Midi : choice_.input != DrillInput::Microphone) return;
    // A single note heard is more likely the click or a stray mallet than a chord.
    if (!controller && e.strike->bars.size() < 2) return;
    std::vector<int> notes;
    for (int b : e.strike->bars) notes.push_back(kMidiBase + b);
    // A controller sends the notes of a chord one after another. For kStrikeGroupMs from the
    // onset, showVerdict holds back a wrong verdict that later notes may still put right.
    if (controller) strikeOpenUntil_ = onsetMs + kStrikeGroupMs;
    // The keyboard shows the strike as struck; the answer is lit again after it.
    answerShown_ = false;
    judge(onsetMs, notes, controller);
    refresh();
}

void DrillScene::heard(const Strike& s) {
    if (s.notes.empty() || !sources_) return;
    // The strike is played as an event like a controller's, so that the keyboard shows it and
    // struck judges it; judging it here as well would count it twice.
    sources_->play(heardStrikeEvent(s));
}

// With latencyMs_ at 60, a strike at 10060 in a timed pass is judged as 10000, when the beat the
// player heard was due. Wait mode has no beat to follow, so the time goes in unchanged. Strikes
// outside a pass are dropped.
void DrillScene::judge(double eventMs, const std::vector<int>& notes, bool) {
    if (!running_ || !session_) return;
    // The player struck on the beat they heard, which sounded the app's latency after its due time.
    const double at = waiting_ ? eventMs : eventMs - latencyMs_;
    session_->drill().strike(at, notes);
}

// ---- what the screen shows ----

void DrillScene::refresh() {
    if (!session_) return;
    const practice::Drill& d = session_->drill();
    const int c = d.current();
    const int n = session_->cards();
    // The card is redrawn when the index changes; verdict and beats are looked at on each call, as
    // they change within a card.
    if (c != shownCard_) showCard(c);
    showVerdict(c >= 0 && c < n ? &d.card(c) : nullptr);
    showBeats();
}

// Clears what belonged to the last card before it draws the new one. Resetting shownVerdict_ and
// answerShown_ lets showVerdict write and light again, even when the new verdict has the same
// words.
void DrillScene::showCard(int index) {
    shownCard_ = index;
    shownVerdict_.clear();
    answerShown_ = false;
    verdict_->setText("");
    played_->setText("");
    const practice::Drill& d = session_->drill();
    const int n = session_->cards();
    const std::string tempo = waiting_ ? t("DrillWaitMode") : practice::fill(t("DrillBpm"), {std::to_string(session_->tempo())});
    // The clamp keeps the number within the pass: index -1, before the first card, shows 1, and
    // index n, after the last, shows n.
    count_->setText(practice::fill(t("DrillCount"), {std::to_string(std::clamp(index + 1, 1, n)), std::to_string(n),
                                                     std::to_string(session_->pass() + 1), tempo}));
    // This holds for index n too, so the last card's verdict can still be read once the pass has
    // run past it.
    if (index > 0 && index - 1 < n) {
        const CardState& prev = d.card(index - 1);
        before_->setText(practice::fill(t("DrillBefore"), {practice::chordName(prev.card, lang()),
                                                           practice::verdictWord(prev.verdict, lang())}));
    } else {
        before_->setText("");
    }
    if (index < 0 || index >= n) {
        chord_->setText("");
        disposition_->setText("");
        hint_->setText("");
        syncDispositions(nullptr);
        showAnswer(nullptr, false, false);
        return;
    }
    const Card& card = d.card(index).card;
    chord_->setText(practice::chordName(card, lang()));
    chord_->setColor(kWhite);
    practice::fitText(chord_, 54, std::min(static_cast<float>(display().contentWidth()) - 80, 940.0f));
    // A margin of 40 on both sides, up to 940: a content width of 900 gives 820, one of 1200 gives
    // 940.
    const float width = std::min(static_cast<float>(display().contentWidth()) - 80, 940.0f);
    disposition_->setText(practice::dispositionName(card, lang()));
    practice::fitText(disposition_, 24, width);
    hint_->setText(choice_.hintNotes ? notesLine(practice::cardVoicing(card), lang(), true) : "");
    practice::fitText(hint_, 22, width);
    syncDispositions(&card);
    // Nothing is lit yet, as that would give the answer away; mallets appear if the player asked
    // for that hint. answerShown_ stays false, which lets showVerdict light the bars later.
    showAnswer(&d.card(index), false, choice_.hintMallets);
}

void DrillScene::showVerdict(const CardState* c) {
    std::string text;
    Color color = kWhite;
    if (c) {
        // A controller's strike still growing is shown once it is whole, unless it is right already.
        const bool growing = now() < strikeOpenUntil_ && c->verdict == Verdict::Wrong;
        // In wait mode a card stays open after a wrong strike, so the last try is shown in place
        // of the card's own verdict.
        const std::optional<Verdict> v = waiting_ && c->lastTry ? std::optional<Verdict>(c->lastTry->verdict) : c->verdict;
        if (v && !growing) {
            text = verdictText(*c);
            color = practice::verdictColor(*v);
        }
    }
    // Called on each frame, so the texts are set and fitted just when the words change. An empty
    // text clears the line.
    if (text != shownVerdict_) {
        shownVerdict_ = text;
        verdict_->setText(text);
        verdict_->setColor(color);
        practice::fitText(verdict_, 26, std::min(static_cast<float>(display().contentWidth()) - 80, 940.0f));
        if (c && c->struck)
            played_->setText(practice::fill(t("DrillPlayed"), {notesNames(c->played)}));
    }
    // The answer is lit once there is a verdict to read. answerShown_ stops it from being lit
    // again each frame, and struck clears the flag because a new strike has changed the lights.
    if (c && !text.empty() && !answerShown_) showAnswer(c, true, true);
}

void DrillScene::showBeats() {
    // Wait mode has no beats: the count of 0 hides all the dots in the loop below.
    const int beats = waiting_ ? 0 : choice_.beatsPerCard();
    const int at = session_ ? session_->drill().beatInCard() : 0;
    const float gap = 40, W = static_cast<float>(display().contentWidth());
    // Centres the row: with a width of 1000 and 4 beats it starts at 440, and the dots stand at
    // 440, 480, 520 and 560.
    const float x0 = W / 2 - gap * static_cast<float>(beats - 1) / 2;
    for (int i = 0; i < static_cast<int>(beats_.size()); ++i) {
        RoundedRect* dot = beats_[static_cast<size_t>(i)];
        if (i >= beats) {
            dot->setVisible(false);
            continue;
        }
        // The beats for finding the chord come first, in grey, and those for striking it after
        // them, in gold. With findBeats 2 of 4 beats, dots 3 and 4 are gold.
        const bool strike = i >= choice_.findBeats;
        const Color edge = strike ? kGold : kGrey;
        dot->setVisible(true);
        dot->setX(x0 + gap * static_cast<float>(i));
        dot->setStroke(edge, 3);
        // The drill counts beats from 1 and i from 0. On beat 3, dots 1 and 2 are dim, dot 3 is
        // filled and dot 4 is an empty ring.
        dot->setFill(i + 1 == at ? edge : (i + 1 < at ? kDim : Color{0, 0, 0, 0}));
    }
}

// Shows a card's voicing in two independent ways, lit bars and mallets, and clears what was there
// first; a null card just clears. The hint at the start of a card uses the mallets alone.
void DrillScene::showAnswer(const CardState* c, bool lit, bool mallets) {
    if (!kbd_) return;
    // Keeps onChange from answering the light changes made here.
    relighting_ = true;
    kbd_->unlightAll();
    if (c && lit) {
        const Voicing v = practice::cardVoicing(c->card);
        kbd_->lightBar(v.touched, kTouchColor);
        for (int b : v.slots)
            if (b != 0) kbd_->lightBar(b, kGold);
    }
    relighting_ = false;
    kbdView_->sync();
    placeMallets(c && mallets ? &c->card : nullptr);
    // True for lit bars alone, since mallets shown as a hint are not the answer. onChange and
    // showVerdict decide by it.
    answerShown_ = c && lit;
}

void DrillScene::placeMallets(const Card* c) {
    if (!c) {
        for (Image* m : mallets_) m->setVisible(false);
        return;
    }
    // The same size the keyboard was built with, so the mallets land on its bars; the scale is
    // left to the frame around both.
    const KeyboardGeometry g = keyboardGeometry(kbdW_, kbdH_, ctx().myapp->device);
    // The name is qualified because the method of the same name hides the free function.
    const Mallets m = hm::placeMallets(createMallets(kbdH_), g, practice::cardVoicing(*c));
    for (size_t k = 0; k < 4; ++k) {
        mallets_[k]->setPosition(static_cast<float>(m[k].x), static_cast<float>(m[k].y));
        mallets_[k]->setRotation(static_cast<float>(m[k].rotation));
        mallets_[k]->setVisible(true);
    }
}

// Brings the keyboard's inputs and the row of buttons into line with a card. The buttons are for
// touch input, where one touch plays a whole chord; otherwise, or without a card, n is 0, the row
// is hidden and a touch plays a single note.
void DrillScene::syncDispositions(const Card* c) {
    const bool touch = c && choice_.input == DrillInput::Touch;
    const ChordType* type = c ? chordsmap(lang()).type(c->type.family, c->type.type) : nullptr;
    const int n = touch && type ? std::min(kMaxDispositions, static_cast<int>(type->dispositions.size())) : 0;
    // Keeps the player's pick across cards where it exists: pick 4 becomes 3 on a type with three
    // dispositions. With n at 0 it falls back to 1.
    chosenDisposition_ = std::clamp(chosenDisposition_, 1, std::max(1, n));
    KeyboardInputs& in = kbd_->inputs();
    if (touch) {
        in.family = c->type.family;
        in.type = c->type.type;
        in.disposition = chosenDisposition_;
    } else {
        in.family = kFamilySingleNote;
        in.type = in.disposition = 1;
    }
    const float W = static_cast<float>(display().contentWidth());
    const float w = dispButtons_[0]->width(), gap = 8;
    // Centres the row: with a width of 1000, three buttons of 130 and gaps of 8, they stand at
    // 362, 500 and 638.
    const float x0 = W / 2 - (w + gap) * static_cast<float>(n - 1) / 2;
    for (int d = 1; d <= kMaxDispositions; ++d) {
        Button* b = dispButtons_[static_cast<size_t>(d - 1)];
        b->setVisible(d <= n);
        // Past n there may be no type at all, so the label must not be read.
        if (d > n) continue;
        b->setX(x0 + (w + gap) * static_cast<float>(d - 1));
        b->setLabel(type->dispositions[static_cast<size_t>(d - 1)].name);
        b->setFillColors(d == chosenDisposition_ ? kDispOn : kDispOff, Color{0.5f, 0.5f, 0.5f, 1});
    }
}

void DrillScene::chooseDisposition(int d) {
    chosenDisposition_ = d;
    const Card* c = nullptr;
    if (session_) {
        const int i = session_->drill().current();
        if (i >= 0 && i < session_->cards()) c = &session_->drill().card(i).card;
    }
    // The card is looked up again so that the keyboard takes the new disposition at once and the
    // chosen button changes colour; the pass itself is not affected.
    syncDispositions(c);
}

std::string DrillScene::notesNames(const std::vector<int>& notes) const {
    std::string out;
    for (int n : notes) out += (out.empty() ? "" : " - ") + noteName(n, lang(), true);
    return out;
}

std::string DrillScene::verdictText(const CardState& c) const {
    // Follows the same rule as showVerdict, so that words and colour speak of the same strike; a
    // card without a verdict reads as missed.
    const bool waitTry = waiting_ && c.lastTry;
    const Verdict v = waitTry ? c.lastTry->verdict : c.verdict.value_or(Verdict::Missed);
    const practice::NotesJudged& j = waitTry ? *c.lastTry : c.judged;
    // The notes are spelled out for a wrong strike alone, the unwanted ones first and then the
    // missing.
    if (v != Verdict::Wrong) return practice::verdictWord(v, lang());
    std::vector<std::string> parts;
    if (!j.extra.empty()) parts.push_back(practice::fill(t("DrillNotWanted"), {notesNames(j.extra)}));
    if (!j.missing.empty()) parts.push_back(practice::fill(t("DrillWanted"), {notesNames(j.missing)}));
    std::string out = practice::verdictWord(v, lang());
    // The first part follows a colon and the second a semicolon, so a strike that merely lacks
    // notes still reads properly.
    for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? ": " : "; ") + parts[i];
    return out;
}

// ---- the buttons ----

void DrillScene::pressBack() {
    stopPass(false);
    // stopPass leaves the session alone when no pass was running, for instance under a summary, so
    // it is dropped here. Results were saved before that.
    session_.reset();
    scenes().gotoScene(scene::kMenu, Transition::CrossFade, kFadeMs);
}

void DrillScene::pressSkip() {
    if (!running_ || !waiting_ || !session_) return;
    session_->drill().skip(now());
    // Skipping may finish the last card, so the result is saved and the end of the pass checked at
    // once, without waiting for a frame.
    afterChange();
}

void DrillScene::pressSettings() {
    stopPass(false);
    // stopPass does not hide a summary left from an earlier pass, so it is hidden here before the
    // overlay opens.
    summary_->setVisible(false);
    scenes().showOverlay(scene::kDrillSettings, Transition::Fade, kFadeMs);
}

void DrillScene::pressProgress() {
    // Comes before the change of scene, so that the cards just played are in the store when the
    // progress is shown.
    stopPass(false);
    scenes().gotoScene(scene::kDrillProgress, Transition::CrossFade, kFadeMs);
}

}  // namespace hm
