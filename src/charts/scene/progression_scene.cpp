/*
 * Turns a line of chord symbols into a voiced chart, draws it, plays it and hands it on as a
 * score, a chart file or MusicXML. Changes to the text or the voicing go through rearrange(),
 * which parses text_ into written_, moves that to the key of the pass, voices it into shown_ and
 * redraws. The grid, the lit keyboard, the export and the transport's score are all made from
 * shown_. While playing, onFrame() follows the transport's tick and startPass() brings in the next
 * pass's key and tempo; stopPlaying() puts the tempo and the first pass back.
 */
#include "charts/scene/progression_scene.h"

#include <algorithm>
#include <filesystem>

#include "looks/button_styles.h"
#include "state/colors.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "charts/scene/handover.h"
#include "charts/starting_charts.h"
#include "core/atomic_file.h"
#include "core/folders.h"
#include "core/log.h"
#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/keyboard_view.h"
#include "platform/audio/audio.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "sequencer/transport.h"

namespace hm {

namespace {

constexpr double kFadeMs = 400;
constexpr float kRowH = 48;
const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kGreen{0.3f, 1, 0.3f, 1};
const Color kRed{1, 0.25f, 0.2f, 1};
const Color kCell{0.12f, 0.12f, 0.14f, 1};
const Color kCellBorder{0.45f, 0.45f, 0.5f, 1};
const Color kCurrent{0.45f, 0.33f, 0, 1};
const Color kOn{0.55f, 0.42f, 0, 1};
const Color kOff{0.2f, 0.2f, 0.2f, 1};
constexpr float kNextOpacity = 0.3f;
// cycleRampStep() finds the present step by value in this list and goes on to the one after it. At
// 0 the button is drawn as off.
constexpr std::array<int, 5> kRampSteps = {0, 2, 4, 5, 10};
constexpr std::array<int, 5> kRampTops = {120, 140, 160, 180, 200};  // the tempo range ends at 200

TextStyle style(float size, Color c, TextAlign align = TextAlign::Center, const std::string& font = "system") {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = c;
    s.align = align;
    return s;
}

// Integer division gives the octave: 60 / 12 - 1 = 4, so middle C ends in 4, and 59 / 12 - 1 = 3
// for the B below it.
std::string noteWithOctave(int midi, const std::string& lang) { return noteName(midi, lang, true) + std::to_string(midi / 12 - 1); }

// The size test comes first because the subtraction is unsigned: for a suffix longer than the
// string it would wrap round to a huge offset.
bool endsWith(const std::string& s, const std::string& e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

// ---- what the transport sounds ----

SoundStream* ProgressionScene::Sounder::stream() const { return s_.ctx().sounded; }

double ProgressionScene::Sounder::now() const { return s_.ctx().clock ? s_.ctx().clock->nowMs() : 0; }

// Plays the bars of one cue and tells the stream of them as a single note. Bars outside 1 to kBars
// are dropped, and a cue left with none does nothing. The samples are played even without a
// stream; the bookkeeping in live_ and soundOf_ is only kept when there is one.
void ProgressionScene::Sounder::soundBars(const std::vector<int>& bars, const SoundCue& cue) {
    if (!s_.kbd_) return;
    std::vector<int> valid;
    for (int b : bars)
        if (b >= 1 && b <= kBars) valid.push_back(b);
    if (valid.empty()) return;
    if (AudioOut* audio = s_.ctx().audio) {
        // The batch lives to the end of this block, so the bars of one chord go to the audio
        // together, each with the same due time.
        AudioBatch batch(*audio);
        PlayOptions o;
        o.dueMs = cue.dueMs;
        for (int pos : valid)
            if (const SampleId id = s_.kbd_->sample(pos)) audio->play(id, o);
    }
    SoundStream* out = stream();
    if (!out) return;
    // soundOf_ holds, for each bar, the id of the note it sounds for (0 when silent), and live_
    // holds the notes by id with the count of bars still sounding. The two must change together.
    Live live;
    live.note.id = out->newNoteId();
    live.note.origin = cue.origin;
    live.note.bars = valid;
    live.note.timeMs = now();
    live.note.dueMs = cue.dueMs;
    // A bar still sounding for an earlier note is struck again: that sound ends first.
    for (int b : valid)
        if (soundOf_[static_cast<size_t>(b)] != 0) stopBar(b, live.note.timeMs);
    // Only distinct bars are counted: for bars 20, 24, 24 the count is 2. Counting 3 would leave
    // the note in live_ for good, as stopBar() takes each bar off once.
    for (int b : valid) {
        int& of = soundOf_[static_cast<size_t>(b)];
        if (of == live.note.id) continue;  // two voices on one bar: one sound
        of = live.note.id;
        ++live.bars;
    }
    const int id = live.note.id;
    live_.emplace(id, std::move(live));
    out->noteStarted(live_.at(id).note);
}

// The range test stands here because stopBar() indexes soundOf_ without one.
void ProgressionScene::Sounder::unlightBar(int bar) {
    if (bar >= 1 && bar <= kBars) stopBar(bar, now());
}

// Takes one bar off the note it sounds for and ends the note when its last bar goes. A four-bar
// chord sends barStopped four times and noteEnded once, after the fourth. A silent bar has id 0,
// which is not found in live_, so nothing is sent for it.
void ProgressionScene::Sounder::stopBar(int bar, double timeMs) {
    int& of = soundOf_[static_cast<size_t>(bar)];
    const auto it = live_.find(of);
    // Cleared through the reference only after the lookup above, which still needs the old id.
    of = 0;
    if (it == live_.end()) return;
    SoundStream* out = stream();
    if (out) out->barStopped(it->second.note, bar, timeMs);
    if (--it->second.bars > 0) return;
    // Moved out before the erase, since noteEnded() still needs the note once its entry in live_
    // is gone.
    const BarNote done = std::move(it->second.note);
    live_.erase(it);
    if (out) out->noteEnded(done, timeMs, NoteEnd::Released);
}

// ---- building ----

ProgressionScene::ProgressionScene() = default;
ProgressionScene::~ProgressionScene() = default;

// The cast is for ctx(), which this const method needs; only the language is read through it.
std::string ProgressionScene::lang() const { return const_cast<ProgressionScene*>(this)->ctx().myapp->language; }
std::string ProgressionScene::t(const std::string& key) const { return text(key, lang()); }

// Builds the screen in an order later steps lean on: the keyboard before the sounder that plays
// its samples, and the status, chord and pass lines before the first chart is loaded, because
// loading runs rearrange(), which writes to them.
void ProgressionScene::create(const SceneParams&) {
    AppState& app = *ctx().myapp;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    view().addRect(W / 2, H / 2, W, H, kBlack)->setName("progression.background");

    transport_ = std::make_unique<Transport>(app, *ctx().clock, ctx().audio, ctx().store);
    if (ctx().folders) {
        const std::string missing = transport_->loadClick(*ctx().folders);
        if (!missing.empty()) tellPlayer("ClickMissing", {missing});
    }
    // The scene listens to frames only while the transport has a clock running. frameListener_ is
    // 0 when there is no listener, so a change from one running clock to another does not add a
    // second one.
    transport_->onClockChanged = [this](ClockKind k) {
        FrameLoop* frames = ctx().frames;
        if (!frames) return;
        if (k != ClockKind::None && frameListener_ == 0)
            frameListener_ = frames->addFrameListener([this](double now) { onFrame(now); });
        else if (k == ClockKind::None && frameListener_ != 0) {
            frames->removeFrameListener(frameListener_);
            frameListener_ = 0;
        }
    };

    buildKeyboard(W, H);
    sounder_ = std::make_unique<Sounder>(*this);
    // The player is given a bare pointer to the sounder, which the scene owns; destroy() takes it
    // back with setKeyboard(nullptr).
    transport_->player().setKeyboard(sounder_.get());
    // The click and the drums are told to the stream of what sounded too.
    transport_->setSounded(ctx().sounded);
    buildTop(W);
    buildOptions(W);

    status_ = view().addText("", 20, 180, style(18, kGreen, TextAlign::Left));
    status_->setAnchor(0, 0.5f);
    status_->setName("progression.status");
    chartTop_ = 205;
    chartLeft_ = 20;
    cellW_ = (W - 40) / kBarsPerRow;
    cellH_ = 52;
    chartView_ = view().addGroup();
    chartView_->setName("progression.chart");
    chordLine_ = view().addText("", 20, chartTop_ + kRows * cellH_ + 18, style(22, app.pickerColor, TextAlign::Left));
    chordLine_->setAnchor(0, 0.5f);
    chordLine_->setName("progression.chordLine");
    passLine_ = view().addText("", W - 20, chartTop_ + kRows * cellH_ + 18, style(20, kWhite, TextAlign::Right));
    passLine_->setAnchor(1, 0.5f);
    passLine_->setName("progression.passLine");

    // The charts in the documents folder; the starting ones are put there when missing.
    if (ctx().folders) {
        std::string why;
        charts::installStartingCharts(ctx().folders->documentsDir, &why);
        if (!why.empty()) tellPlayer("ChartsNotInstalled", {why});
        files_ = charts::chartFiles(ctx().folders->documentsDir);
    }
    // Either branch ends in rearrange(), so shown_ and the labels are filled even when there is no
    // chart file at all.
    if (!files_.empty()) loadChartFile(files_.front());
    else setChartText("");
}

void ProgressionScene::buildTop(float W) {
    const AppState& app = *ctx().myapp;
    const ButtonStyles st = buttonStyles(app);
    ButtonStyle small = st.black;
    small.fontSize = 20;
    const float y = 5 + kRowH / 2;
    view().add<Button>(st.back, "progression.back", t("Back"), 60, y, 100, kRowH, [this](Button&) { pressBack(); });
    view().add<Button>(small, "progression.prev", "<", 140, y, 44, kRowH, [this](Button&) { chooseChart(-1); });
    TextFieldOptions nf;
    nf.name = "progression.name";
    nf.x = 170 + 130;
    nf.y = y;
    nf.width = 250;
    nf.height = 40;
    nf.placeholder = t("ChartName");
    nf.style.size = 20;
    nameField_ = view().add<TextField>(nf);
    view().add<Button>(small, "progression.next", ">", 460, y, 44, kRowH, [this](Button&) { chooseChart(1); });
    view().add<Button>(small, "progression.save", t("Save"), 540, y, 100, kRowH, [this](Button&) { pressSave(); });
    view().add<Button>(small, "progression.export", t("ChartExport"), 660, y, 120, kRowH,
                       [this](Button&) { pressExport(); });
    playBtn_ = view().add<Button>(st.green, "progression.play", t("ChartPlay"), W - 300, y, 110, kRowH,
                                  [this](Button&) { pressPlay(); });
    view().add<Button>(small, "progression.toSequencer", t("ChartToSeq"), W - 115, y, 190, kRowH,
                       [this](Button&) { pressToSequencer(); });

    TextFieldOptions cf;
    cf.name = "progression.field";
    cf.x = W / 2;
    cf.y = 85;
    cf.width = W - 40;
    cf.height = 44;
    cf.placeholder = "| Dm7 G7 | Cmaj7 |";
    cf.style.size = 22;
    cf.onEvent = [this](TextField& f, const TextFieldEvent& e) {
        if (e.phase == TextFieldEvent::Phase::Editing || e.phase == TextFieldEvent::Phase::Submitted) {
            // An editing event that leaves the text as it was is passed over, since setChartText()
            // would drop the chosen start voicing. Submitting goes through even with unchanged
            // text.
            if (e.phase == TextFieldEvent::Phase::Submitted || f.text() != text_) setChartText(f.text());
        }
    };
    chartField_ = view().add<TextField>(cf);
}

void ProgressionScene::buildOptions(float W) {
    ButtonStyle opt;
    opt.fontSize = 17;
    opt.fillDefault = kOff;
    opt.fillOver = Color{0.5f, 0.5f, 0.5f, 1};
    opt.labelDefault = kWhite;
    opt.labelOver = kBlack;
    // The button widths from left to right. Each must match the width given to next() and to its
    // button below, as the gap is worked out from their sum of 1080. For W = 1280 the gap is (1280
    // - 40 - 1080) / 5 = 32; on a narrow screen it stays at 6 and the row may run wider.
    const float widths[] = {340, 130, 100, 180, 180, 150};
    float used = 0;
    for (float w : widths) used += w;
    const float gap = std::max(6.0f, (W - 40 - used) / 5);
    float x = 20;
    // Gives the centre of the next button and moves x past it, so the calls must come in the row's
    // order. The first returns 20 + 170 = 190; with a gap of 32, x is then 392 and the second
    // returns 392 + 65 = 457.
    auto next = [&](float w) {
        const float c = x + w / 2;
        x += w + gap;
        return c;
    };
    const float y = 135;
    startBtn_ = view().add<Button>(opt, "progression.start", "", next(340), y, 340, 38, [this](Button&) { cycleStart(); });
    melodyBtn_ = view().add<Button>(opt, "progression.melody", t("ChartMelody"), next(130), y, 130, 38,
                                    [this](Button&) { toggleMelody(); });
    loopBtn_ = view().add<Button>(opt, "progression.loop", t("ChartLoop"), next(100), y, 100, 38,
                                  [this](Button&) { toggleLoop(); });
    transposeBtn_ = view().add<Button>(opt, "progression.transpose", "", next(180), y, 180, 38,
                                       [this](Button&) { cycleTranspose(); });
    rampStepBtn_ = view().add<Button>(opt, "progression.rampStep", "", next(180), y, 180, 38,
                                      [this](Button&) { cycleRampStep(); });
    rampTopBtn_ = view().add<Button>(opt, "progression.rampTop", "", next(150), y, 150, 38,
                                     [this](Button&) { cycleRampTop(); });
}

void ProgressionScene::buildKeyboard(float W, float H) {
    AppState& app = *ctx().myapp;
    // Built for a width that, drawn smaller, fills the screen's; its foot 10 units above the
    // bottom edge.
    kbdW_ = W / kKeyboardScale;
    kbdH_ = 800;
    Group* frame = view().addGroup();
    frame->setName("progression.keyboard");
    frame->setScale(kKeyboardScale, kKeyboardScale);
    // The foot lies 800 / 2 + 306 = 706 down in the keyboard's own units. That distance is scaled
    // before it is taken from H - 10, because the frame's position is in screen units.
    frame->setPosition(0, H - 10 - kKeyboardScale * static_cast<float>(kbdH_ / 2 + 306));
    keys_ = frame->addGroup();
    kbd_ = std::make_shared<KeyboardController>(KeyboardSlices(app), ctx().audio, ctx().folders, kbdW_, kbdH_,
                                                KeyboardMode::Sequencer);
    kbd_->inputs().family = kFamilySingleNote;
    kbdView_ = std::make_unique<KeyboardView>(*kbd_, *keys_, nullptr);
    // showChord() lights and darkens bars itself, which can bring this callback round again;
    // relighting_ keeps that from starting another showChord() inside the first.
    kbd_->onChange = [this] {
        kbdView_->sync();
        // A bar the player touched goes dark when let go: the voicing shown comes back.
        if (!relighting_ && kbd_->currentBar() == 0) showChord(current_);
    };
    Group* malletLayer = frame->addGroup();
    // The first four images are the mallets of the current chord and the next four those of the
    // chord to come. placeMallets() relies on this split through its first argument, 0 or 4.
    for (size_t i = 0; i < mallets_.size(); ++i) {
        Image* m = malletLayer->addImage("images/mallets/M1.png", 0, 0, KeyboardView::kMalletWidth,
                                         KeyboardView::kMalletLength);
        m->setAnchor(0.5f, 0.05f);
        m->setVisible(false);
        m->setOpacity(i < 4 ? 1.0f : kNextOpacity);
        m->setName((i < 4 ? "progression.mallet." : "progression.next.") + std::to_string(i % 4 + 1));
        mallets_[i] = m;
    }
}

// ---- lifecycle ----

void ProgressionScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    rearrange();
}

void ProgressionScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    stopPlaying();
}

// Playing stops first, while the keyboard and the views still stand, because stopPlaying() redraws
// them. After that each callback and pointer into this scene is taken back before its members go.
void ProgressionScene::destroy() {
    stopPlaying();
    if (frameListener_ != 0 && ctx().frames) ctx().frames->removeFrameListener(frameListener_);
    frameListener_ = 0;
    if (transport_) {
        transport_->onClockChanged = nullptr;
        transport_->player().release();
        transport_->player().setKeyboard(nullptr);
        transport_->setSounded(nullptr);
        transport_->releaseClick();
    }
    if (kbd_) {
        kbd_->onChange = nullptr;
        kbdView_->detach();
        kbd_->dispose();
    }
}

bool ProgressionScene::onBack() {
    pressBack();
    return true;
}

// ---- the chart ----

charts::VoiceOptions ProgressionScene::voiceOptions() const {
    charts::VoiceOptions o;
    o.melody = melody_;
    o.loop = loop_;
    if (startChoice_ >= 0 && startChoice_ < static_cast<int>(startCandidates_.size())) {
        charts::Candidate c = startCandidates_[static_cast<size_t>(startChoice_)];
        // In a pass in another key the chosen voicing moves with it, in the octave that fits.
        const int semis = transpositionAt(transpose_, pass_);
        // For a move of 5 semitones a voicing on bar 40 is looked for on bar 45, then an octave
        // lower on bar 33. When the keyboard has it in neither place, the options go back without
        // a start.
        if (semis != 0) {
            std::optional<charts::Candidate> moved = charts::candidateAt(c.bar + semis, c.family, c.type, c.disposition);
            if (!moved) moved = charts::candidateAt(c.bar + semis - 12, c.family, c.type, c.disposition);
            if (!moved) return o;
            c = *moved;
        }
        o.start = c;
    }
    return o;
}

void ProgressionScene::setChartText(const std::string& text) {
    text_ = text;
    // Text that came from the field itself is equal to what it holds and is not set again, so
    // typing is not disturbed.
    if (chartField_ && chartField_->text() != text) chartField_->setText(text);
    // The choice is an index into the voicings of the old first chord and means nothing for a new
    // text.
    startChoice_ = -1;
    rearrange();
}

// Rebuilds everything that follows from the text, the signature, the options and the pass. It must
// run after a change to any of these that is to show. It does not touch the transport's score:
// while playing, a new voicing is heard once startPass() has called scoreForPass().
void ProgressionScene::rearrange() {
    const AppState& app = *ctx().myapp;
    const BarSignature& sig = app.signature();
    written_ = charts::parseChart(text_, charts::meterOf(sig.beats, sig.subdivisions));
    // The first chord's voicings, for the start choice.
    startCandidates_.clear();
    // Unknown symbols and N.C. are passed over, so the choice is for the first chord that can be
    // voiced. It is taken from written_, before transposing, so that startChoice_ means the same
    // voicing in every pass; voiceOptions() does the moving.
    for (const charts::ChartChord* c : written_.chords()) {
        if (!c->known || c->symbol.noChord) continue;
        startCandidates_ = charts::candidatesFor(c->symbol.root, c->symbol.family, c->symbol.type);
        break;
    }
    if (startChoice_ >= static_cast<int>(startCandidates_.size())) startChoice_ = -1;
    const charts::Chart keyed = charts::transposeChart(written_, transpositionAt(transpose_, pass_));
    shown_ = charts::arrange(keyed, voiceOptions());
    // Keeps current_ a valid index into shown_.chords, or -1 for an empty chart. drawChart()
    // indexes with it and checks only for -1.
    if (current_ >= static_cast<int>(shown_.chords.size()) || current_ < 0) current_ = shown_.chords.empty() ? -1 : 0;
    drawChart();
    showChord(current_);
    showProblems();
    syncLabels();
}

// Draws the page of bars that holds the current chord, from nothing each time. Turning the page
// therefore needs no step of its own: it follows from current_.
void ProgressionScene::drawChart() {
    if (!chartView_) return;
    chartView_->clear();
    const int perPage = kBarsPerRow * kRows;
    const int currentBar = current_ >= 0 ? shown_.chords[static_cast<size_t>(current_)].bar : 0;
    // Rounds down to the first bar of the page. If a page held 16 bars, 0-based bar 18 would give
    // 18 / 16 * 16 = 16.
    const int first = (currentBar / perPage) * perPage;
    // At least 1, as the beats divide the cell's width below.
    const int beats = std::max(1, shown_.chart.meter.beats);
    const int bars = static_cast<int>(shown_.chart.bars.size());
    for (int b = first; b < std::min(bars, first + perPage); ++b) {
        const int k = b - first;
        const float x = chartLeft_ + static_cast<float>(k % kBarsPerRow) * cellW_;
        const float y = chartTop_ + static_cast<float>(k / kBarsPerRow) * cellH_;
        Rect* cell = chartView_->addRect(x + 2, y + 2, cellW_ - 4, cellH_ - 4, kCell);
        cell->setAnchor(0, 0);
        cell->setStroke(kCellBorder, 1);
        cell->setName("progression.bar." + std::to_string(b + 1));
        Text* num = chartView_->addText(std::to_string(b + 1), x + 6, y + 10, style(11, kCellBorder, TextAlign::Left));
        num->setAnchor(0, 0.5f);
    }
    for (size_t i = 0; i < shown_.chords.size(); ++i) {
        const charts::ChartChord& c = shown_.chords[i];
        if (c.bar < first || c.bar >= first + perPage) continue;
        const int k = c.bar - first;
        // A chord takes the share of the cell that its beats take of the bar: in 4 beats, a chord
        // on beat 2 lasting 2 starts half way across and is half a cell wide.
        const float x = chartLeft_ + static_cast<float>(k % kBarsPerRow) * cellW_ +
                        cellW_ * static_cast<float>(c.beat) / static_cast<float>(beats);
        const float w = cellW_ * static_cast<float>(c.beats) / static_cast<float>(beats);
        const float y = chartTop_ + static_cast<float>(k / kBarsPerRow) * cellH_;
        const bool isCurrent = static_cast<int>(i) == current_;
        if (isCurrent) {
            Rect* mark = chartView_->addRect(x + 4, y + 4, w - 8, cellH_ - 8, kCurrent);
            mark->setAnchor(0, 0);
            mark->setName("progression.current");
        }
        // A repeated bar shows the percent sign in place of its first chord. The current chord is
        // always spelled out, so that the player can read what is sounding.
        const bool shown = shown_.chart.bars[static_cast<size_t>(c.bar)].repeat && c.beat == 0 && !isCurrent;
        const Color col = !c.known ? kRed : isCurrent ? ctx().myapp->pickerColor : kWhite;
        Text* s = chartView_->addText(shown ? "%" : c.text, x + w / 2, y + cellH_ / 2 + 4, style(20, col));
        s->setName("progression.chord." + std::to_string(i + 1));
        // A long symbol in a narrow share of the bar is drawn smaller until it fits.
        for (float size = 20; size > 11 && s->width() > w - 8; size -= 1) s->setFontSize(size - 1);
        // A touch on a chord shows its voicing while the chart is stopped.
        Rect* hit = chartView_->addRect(x, y, w, cellH_, Color{0, 0, 0, 0});
        hit->setAnchor(0, 0);
        hit->setHitTestable(true);
        // The index is kept by value and selectChord() checks its range again before using it.
        hit->setTouchHandler([this, i](DisplayObject&, const TouchEvent& e) {
            if (e.phase == TouchPhase::Ended && !playing()) selectChord(static_cast<int>(i));
            return true;
        });
    }
}

// Puts four mallets, counted from first, on the bars of a voicing, or hides them when there is
// none. The current chord uses 0 and the next one 4.
void ProgressionScene::placeMallets(int first, const charts::Candidate* c, float opacity) {
    if (!c) {
        for (int k = 0; k < 4; ++k) mallets_[static_cast<size_t>(first + k)]->setVisible(false);
        return;
    }
    const KeyboardGeometry g = keyboardGeometry(kbdW_, kbdH_, ctx().myapp->device);
    // The hm:: is needed: inside the class the plain name finds this method and not the free
    // function.
    const Mallets m = hm::placeMallets(createMallets(kbdH_), g, c->voicing);
    for (size_t k = 0; k < 4; ++k) {
        Image* img = mallets_[static_cast<size_t>(first) + k];
        img->setPosition(static_cast<float>(m[k].x), static_cast<float>(m[k].y));
        img->setRotation(static_cast<float>(m[k].rotation));
        img->setOpacity(opacity);
        img->setVisible(true);
    }
}

// Lights the voicing of one chord, places both sets of mallets and writes the line below the
// chart. An index of -1, or a chord that could not be voiced, leaves the keyboard dark; the
// chord's own text is then shown in place of its name and travel.
void ProgressionScene::showChord(int index) {
    if (!kbd_) return;
    relighting_ = true;
    kbd_->unlightAll();
    // voiced.chords runs alongside shown_.chords under the same index, with an empty entry for a
    // chord that has no voicing. Hence both tests: the range, then the entry itself.
    const auto* v = index >= 0 && index < static_cast<int>(shown_.voiced.chords.size())
                        ? &shown_.voiced.chords[static_cast<size_t>(index)]
                        : nullptr;
    const charts::Candidate* now = v && *v ? &(*v)->candidate : nullptr;
    if (now) {
        kbd_->lightBar(now->bar, kTouchColor);
        for (int b : now->voicing.slots)
            if (b != 0) kbd_->lightBar(b, kGold);
    }
    relighting_ = false;
    kbdView_->sync();
    placeMallets(0, now, 1.0f);
    // When the search comes round to the same chord, as it may in a chart with one voiced chord,
    // the faint mallets are hidden so that they do not lie on top of the solid ones.
    const int next = index >= 0 ? shown_.nextVoiced(index, true) : -1;
    const charts::Candidate* after =
        next >= 0 && next != index ? &shown_.voiced.chords[static_cast<size_t>(next)]->candidate : nullptr;
    placeMallets(4, after, kNextOpacity);
    if (!chordLine_) return;
    if (!now) {
        chordLine_->setText(index >= 0 ? shown_.chords[static_cast<size_t>(index)].text : "");
        return;
    }
    const ChordMap& map = chordsmap(lang());
    // Only a sharp in the root's spelling asks for sharp names: F# gives sharps, while Bb and a
    // plain C both give flats.
    const bool flats = shown_.chords[static_cast<size_t>(index)].symbol.rootName.find('#') == std::string::npos;
    const std::string line = chordNameLine(now->bar, map.type(now->family, now->type)->name,
                                           map.disposition(now->family, now->type, now->disposition)->name, lang(), flats);
    chordLine_->setText(line + "     " +
                        charts::fillText(t("ChartTravel"), {charts::travelText((*v)->travelIn),
                                                            charts::travelText(shown_.voiced.total)}));
}

void ProgressionScene::selectChord(int index) {
    if (index < 0 || index >= static_cast<int>(shown_.chords.size())) return;
    current_ = index;
    drawChart();
    showChord(index);
}

void ProgressionScene::setStatus(const std::string& text, Color c) {
    status_->setText(text);
    status_->setColor(c);
}

// Shows the first problem and how many more there are: three problems end in (+2). With none, it
// shows the count of voiced chords and the total travel. This overwrites the status line, so a
// message of the caller's own must be set after rearrange().
void ProgressionScene::showProblems() {
    const auto lines = charts::problems(shown_, [this](const std::string& k) { return t(k); });
    if (!lines.empty()) {
        std::string s = lines.front();
        if (lines.size() > 1) s += "  (+" + std::to_string(lines.size() - 1) + ")";
        setStatus(s, kRed);
        return;
    }
    int voiced = 0;
    for (const auto& v : shown_.voiced.chords) voiced += v ? 1 : 0;
    setStatus(charts::fillText(t("ChartReady"), {std::to_string(voiced), charts::travelText(shown_.voiced.total)}), kGreen);
}

// Brings the buttons and the pass line into step with the members. startChoice_ is used as an
// index here without a range test, which rearrange() has made sure of.
void ProgressionScene::syncLabels() {
    if (!startBtn_) return;
    std::string start = t("ChartStartAuto");
    if (startChoice_ >= 0) {
        const charts::Candidate& c = startCandidates_[static_cast<size_t>(startChoice_)];
        const ChordMap& map = chordsmap(lang());
        start = chordNameLine(c.bar, map.type(c.family, c.type)->name,
                              map.disposition(c.family, c.type, c.disposition)->name, lang(), true) +
                "  " + noteWithOctave(c.notes.front(), lang());
    }
    startBtn_->setLabel(charts::fillText(t("ChartStart"), {start}));
    melodyBtn_->setFillColors(melody_ ? kOn : kOff, Color{0.5f, 0.5f, 0.5f, 1});
    loopBtn_->setFillColors(loop_ ? kOn : kOff, Color{0.5f, 0.5f, 0.5f, 1});
    const char* trans = transpose_ == charts::PassTranspose::Fourth     ? "ChartTransFourth"
                        : transpose_ == charts::PassTranspose::Semitone ? "ChartTransSemi"
                                                                        : "ChartTransNone";
    transposeBtn_->setLabel(t(trans));
    transposeBtn_->setFillColors(transpose_ != charts::PassTranspose::None ? kOn : kOff, Color{0.5f, 0.5f, 0.5f, 1});
    rampStepBtn_->setLabel(charts::fillText(t("ChartRampStep"), {std::to_string(rampStep_)}));
    rampStepBtn_->setFillColors(rampStep_ > 0 ? kOn : kOff, Color{0.5f, 0.5f, 0.5f, 1});
    rampTopBtn_->setLabel(charts::fillText(t("ChartRampTop"), {std::to_string(rampTop_)}));
    const AppState& app = *ctx().myapp;
    passLine_->setText(charts::fillText(t("ChartPass"), {std::to_string(pass_ + 1), std::to_string(app.bpm),
                                                        app.signature().id}));
    playBtn_->setLabel(t(playing() ? "ChartStop" : "ChartPlay"));
    if (nameField_ && nameField_->text() != name_) nameField_->setText(name_);
}

void ProgressionScene::cycleStart() {
    if (playing()) return;
    // Goes from automatic (-1) through the voicings and back: with three of them -1, 0, 1, 2, -1.
    // With none, 0 is already past the end and it stays at -1.
    startChoice_ = startChoice_ + 1 >= static_cast<int>(startCandidates_.size()) ? -1 : startChoice_ + 1;
    const int keep = startChoice_;
    rearrange();
    startChoice_ = keep;
    syncLabels();
}

void ProgressionScene::toggleMelody() {
    melody_ = !melody_;
    rearrange();
}

void ProgressionScene::toggleLoop() {
    loop_ = !loop_;
    rearrange();
}

// Changes the label only. The new plan reaches the chart when rearrange() next runs, which while
// playing is at the start of the next pass unless another option is changed first.
void ProgressionScene::cycleTranspose() {
    transpose_ = transpose_ == charts::PassTranspose::None     ? charts::PassTranspose::Fourth
                 : transpose_ == charts::PassTranspose::Fourth ? charts::PassTranspose::Semitone
                                                               : charts::PassTranspose::None;
    syncLabels();
}

void ProgressionScene::cycleRampStep() {
    auto it = std::find(kRampSteps.begin(), kRampSteps.end(), rampStep_);
    // After the last step comes the first again, so 10 goes to 0. A value that is not in the list
    // also goes to the first.
    rampStep_ = (it == kRampSteps.end() || std::next(it) == kRampSteps.end()) ? kRampSteps.front() : *std::next(it);
    syncLabels();
}

void ProgressionScene::cycleRampTop() {
    auto it = std::find(kRampTops.begin(), kRampTops.end(), rampTop_);
    rampTop_ = (it == kRampTops.end() || std::next(it) == kRampTops.end()) ? kRampTops.front() : *std::next(it);
    syncLabels();
}

// ---- files ----

void ProgressionScene::loadChartFile(const std::string& name) {
    if (!ctx().folders) return;
    const std::string path = ctx().folders->document(name);
    const auto bytes = readWholeFile(path);
    const std::string stem = std::filesystem::path(name).stem().string();
    if (!bytes) {
        setStatus(charts::fillText(t("ChartUnreadable"), {name, "?"}), kRed);
        return;
    }
    name_ = stem;
    // Set before a MusicXML file is parsed, so that chooseChart() counts from this file even when
    // parsing fails and the next press moves past it.
    file_ = name;
    if (endsWith(name, charts::kMusicXmlExtension)) {
        std::string why;
        const auto piece = charts::readMusicXml(*bytes, &why);
        if (!piece) {
            setStatus(charts::fillText(t("ChartUnreadable"), {name, why}), kRed);
            return;
        }
        setChartText(charts::chartFieldText(charts::chartFromMusicXml(*piece)));
        // rearrange() has already put any problems on the status line; the import message replaces
        // it only when there are none.
        if (shown_.chart.issues.empty() && shown_.voiced.issues.empty())
            setStatus(charts::fillText(t("ChartImported"), {name}), kGreen);
    } else {
        setChartText(charts::chartFieldText(*bytes));
    }
    syncLabels();
}

// Steps through the files with wrap-around. The folder is listed anew each time, so files added or
// removed since are taken into account; if the present one is no longer there, the first is
// loaded.
void ProgressionScene::chooseChart(int step) {
    if (playing() || !ctx().folders) return;
    files_ = charts::chartFiles(ctx().folders->documentsDir);
    if (files_.empty()) return;
    int at = -1;
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i] == file_) at = static_cast<int>(i);
    const int n = static_cast<int>(files_.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: from file 0 of 5 a step of -1 gives -1, then 4.
    const int next = at < 0 ? 0 : ((at + step) % n + n) % n;
    loadChartFile(files_[static_cast<size_t>(next)]);
}

void ProgressionScene::pressSave() {
    if (!ctx().folders) return;
    const std::string name = nameField_ ? nameField_->text() : name_;
    if (!charts::isChartName(name)) {
        setStatus(t("ChartBadName"), kRed);
        return;
    }
    std::string why;
    // Saves the text as typed, so the key of a pass or the chosen voicing does not get into the
    // file.
    if (!writeFileAtomically(ctx().folders->document(name + charts::kChartExtension), text_ + "\n", &why)) {
        setStatus(charts::fillText(t("ChartNotSaved"), {name, why}), kRed);
        return;
    }
    name_ = name;
    file_ = name + charts::kChartExtension;
    files_ = charts::chartFiles(ctx().folders->documentsDir);
    setStatus(charts::fillText(t("ChartSaved"), {name}), kGreen);
}

// Unlike saving, this writes the voiced notes of shown_, in the key it has now and at the app's
// present tempo. A name in the field that cannot be used gives way to the name of the loaded
// chart.
void ProgressionScene::pressExport() {
    if (!ctx().folders) return;
    const std::string name = nameField_ && charts::isChartName(nameField_->text()) ? nameField_->text() : name_;
    if (!charts::isChartName(name)) {
        setStatus(t("ChartBadName"), kRed);
        return;
    }
    std::string why;
    const std::string doc = charts::writeMusicXml(charts::pieceOf(shown_, ctx().myapp->bpm, name), &why);
    const std::string file = name + charts::kMusicXmlExtension;
    // An empty document means the writer refused the piece. The test comes first, so no file is
    // written then and why still holds the writer's reason.
    if (doc.empty() || !writeFileAtomically(ctx().folders->document(file), doc, &why)) {
        setStatus(charts::fillText(t("ChartNotSaved"), {file, why}), kRed);
        return;
    }
    files_ = charts::chartFiles(ctx().folders->documentsDir);
    setStatus(charts::fillText(t("ChartExported"), {file}), kGreen);
}

void ProgressionScene::pressToSequencer() {
    const auto& toSequencer = handover().toSequencer;
    if (!toSequencer) return;
    progression::ChartScore s;
    // At least one tick, since wellFormed() turns down a score with an end tick below 1.
    s.endTick = std::max<int64_t>(shown_.chart.endTick(), 1);
    s.status = charts::fillText(t("ChartSent"), {name_, std::to_string(shown_.chart.bars.size())});
    for (const charts::PieceNote& n : charts::notesOf(shown_)) s.notes.push_back({n.start, n.duration, n.pitch});
    if (s.notes.empty()) {
        showProblems();
        return;
    }
    // The score was filled before this call because stopping takes shown_ back to the first pass.
    // Stopping before the hand-over also means the tempo from before playing is back when the
    // Sequencer gets the score. If it refuses, the screen stays.
    stopPlaying();
    if (!toSequencer(s)) return;
    scenes().gotoScene(progression::kReturnTo, Transition::CrossFade, kFadeMs);
}

void ProgressionScene::pressBack() {
    stopPlaying();
    if (scenes().isRegistered(progression::kReturnTo))
        scenes().gotoScene(progression::kReturnTo, Transition::CrossFade, kFadeMs);
}

// ---- playing ----

bool ProgressionScene::playing() const { return transport_ && transport_->isPlay(); }

// Makes a score of shown_ and puts it in the transport, replacing the last one. shown_ and the
// app's beat length must already be those of the pass; the end tick is kept at 1 or more even for
// an empty chart.
void ProgressionScene::scoreForPass() {
    AppState& app = *ctx().myapp;
    Score score = Score::newRecording(app.beat_len_ms);
    for (const charts::PieceNote& n : charts::notesOf(shown_))
        score.events.push_back(ScoreEvent::note(n.start, n.duration, n.pitch));
    score.close(std::max<int64_t>(shown_.chart.endTick(), 1), app.beat_len_ms);
    transport_->score() = std::move(score);
}

// Starts from the first pass, or stops when already playing. A chart without notes does not start.
void ProgressionScene::pressPlay() {
    if (playing()) {
        stopPlaying();
        return;
    }
    if (charts::notesOf(shown_).empty()) return;
    AppState& app = *ctx().myapp;
    // Kept before any pass changes the tempo, as tempoAt() counts from it and restoreTempo() goes
    // back to it.
    baseBpm_ = app.bpm;
    pass_ = 0;
    rearrange();
    scoreForPass();
    // scoreForPass() has to come first, as the score is dereferenced here.
    transport_->player().rewind(*transport_->score());
    // Passes follow one another whether or not the loop button is on; loop_ is an option of the
    // voicing only.
    transport_->setLoop(true);
    transport_->setClick(true, false);
    // No tick is -1, so the first one that onFrame() sees counts as new.
    lastTick_ = -1;
    transport_->onStartPlay(kSourcePlay);
    current_ = shown_.chordAt(0);
    drawChart();
    showChord(current_);
    syncLabels();
}

void ProgressionScene::startPass(int pass) {
    AppState& app = *ctx().myapp;
    pass_ = pass;
    // The tempo is set before the rest because scoreForPass() reads the beat length and
    // syncLabels() shows the bpm.
    app.setBpm(charts::tempoAt(baseBpm_, rampStep_, rampTop_, pass_));
    // rearrange() would turn a current_ of -1 into 0. The old value is put back, and onFrame()
    // moves it when the tick reaches another chord.
    const int keep = current_;
    rearrange();
    current_ = keep;
    scoreForPass();
    syncLabels();
}

void ProgressionScene::onFrame(double now) {
    if (!playing()) return;
    // The pass ends on this frame's tick: the next pass (its key, its tempo) is put in place
    // before the transport goes round.
    if (transport_->mTick() == transport_->endTick()) startPass(pass_ + 1);
    transport_->tick(now);
    // The transport's count is taken as one ahead of the tick to show; before the first tick this
    // gives -1 and nothing is drawn.
    const int64_t tick = transport_->mTick() - 1;
    if (tick == lastTick_ || tick < 0) return;
    lastTick_ = tick;
    const int chord = shown_.chordAt(tick);
    // Frames come far more often than chords change, so the chart and the keyboard are redrawn
    // only at a change.
    if (chord != current_) {
        current_ = chord;
        drawChart();
        showChord(chord);
    }
}

// A baseBpm_ of 0 means no tempo is being kept. Clearing it makes a second call harmless: a tempo
// chosen after playing stopped is not overwritten.
void ProgressionScene::restoreTempo() {
    if (baseBpm_ > 0) ctx().myapp->setBpm(baseBpm_);
    baseBpm_ = 0;
}

// May be called at any time, also before the transport exists or when nothing plays; the chart is
// then not voiced again.
void ProgressionScene::stopPlaying() {
    if (!transport_) return;
    // Asked before the stop below, after which playing() can no longer tell.
    const bool was = playing();
    if (was) transport_->onStartPlay(kSourceStop);
    restoreTempo();
    if (!was) return;
    // Set before rearrange(), which takes the key from pass_ and so brings the chart back to that
    // of the first pass.
    pass_ = 0;
    rearrange();
}

void registerProgressionScene(SceneManager& scenes) {
    scenes.registerScene(progression::kProgressionScene, [] { return std::make_unique<ProgressionScene>(); });
}

}  // namespace hm
