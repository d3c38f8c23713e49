// The chord drill in the headless harness: opened from the menu with the instrument last used, a
// pass played by touches with every verdict, the strike window as the player hears the click
// (the app's latency taken off), the ramp, the summary, wait mode, the rhythm given back, the
// choice read from the settings, a controller's strikes and the microphone's, and a damaged
// practice record moved aside while the drill goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drill_world.h"
#include "fakes/temp_folder.h"
#include "listening/audio/mic_listener.h"
#include "listening/heard_strikes.h"
#include "platform/samples/sound_file_input.h"
#include "recordings.h"
#include "practice/cards.h"
#include "practice/choice.h"
#include "practice/scene/drill_texts.h"
#include "state/settings.h"

namespace hm {
namespace {

using practice::Card;
using practice::DrillChoice;
using practice::Verdict;
using test::DrillWorld;

// Major 7 in C and F (the cycle of fifths), 120 bpm, two beats to find and two to strike.
DrillChoice twoCards() {
    DrillChoice c;
    c.types = {{3, 3}};
    c.keys = (1 << 0) | (1 << 5);
    c.bpm = 120;
    return c;
}

struct Opened : DrillWorld {
    explicit Opened(DrillChoice c = twoCards(), Options o = Options()) : DrillWorld(o) {
        practice::saveDrillChoice(store(), c);
        open();
    }
    const Card& card(int i) { return model().card(i).card; }
    // Starts and steps to the first card.
    void start() {
        tap("drill.start");
        frames(1);
        ASSERT_TRUE(toCard(0));
    }
    // A touch on card i's root, the player hearing the drill's clock at `dueMs`.
    void strikeCard(int i, double dueMs) {
        stepTo(heard(dueMs));
        touchBarAt(card(i).bar, heard(dueMs));
    }
};

TEST(DrillScene, TheMenusButtonOpensTheDrillWithTheInstrumentLastUsed) {
    DrillWorld w;
    w.h.scenes().gotoScene("menu", Transition::None, 0);
    w.ms(500);
    ASSERT_TRUE(w.h.tapObject("menu.coach.marimba"));
    w.ms(600);
    ASSERT_EQ(w.h.scenes().currentId(), "vibe");
    w.h.scenes().gotoScene("menu", Transition::None, 0);
    w.ms(500);
    EXPECT_EQ(w.buttonLabel("menu.drill"), "Chord Drill");
    ASSERT_TRUE(w.h.tapObject("menu.drill"));
    w.ms(600);
    ASSERT_EQ(w.h.scenes().currentId(), "drill");
    EXPECT_EQ(w.keys()->instrument().kbdType, 3);
    EXPECT_EQ(w.textOf("drill.chord"), "Chord Drill");
    EXPECT_EQ(w.textOf("drill.disposition"), "36 cards: Major 7, Minor 7, 7th, cycle of fifths");
    // Back is the menu again.
    ASSERT_TRUE(w.h.tapObject("drill.back"));
    w.ms(600);
    EXPECT_EQ(w.h.scenes().currentId(), "menu");
}

// The menu's button stands clear of everything else on the menu at every drawing area, in
// both languages.
TEST(DrillScene, TheMenusButtonCoversNothingAtAnyAspectRatio) {
    struct Size {
        int w, h;
    } sizes[] = {{1200, 800}, {1280, 800}, {1920, 1080}, {1024, 768}, {2400, 1080}};
    for (const char* lang : {"en", "it"}) {
        for (Size s : sizes) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            DrillWorld::Options o;
            o.language = lang;
            o.pixelsW = s.w;
            o.pixelsH = s.h;
            DrillWorld w(o);
            w.h.scenes().gotoScene("menu", Transition::None, 0);
            w.ms(300);
            DisplayObject* drill = w.display.find("menu.drill");
            ASSERT_NE(drill, nullptr);
            EXPECT_EQ(w.buttonLabel("menu.drill"), std::string(lang) == "it" ? "Esercizio Accordi" : "Chord Drill");
            const Bounds d = drill->stageBounds();
            auto* root = dynamic_cast<Group*>(w.display.find("menu"));
            ASSERT_NE(root, nullptr);
            int others = 0;
            for (const auto& child : root->children()) {
                if (child.get() == drill || !child->effectivelyVisible() || child->name() == "menu.background") continue;
                const Bounds b = child->stageBounds();
                const bool overlap = b.xMin < d.xMax && d.xMin < b.xMax && b.yMin < d.yMax && d.yMin < b.yMax;
                EXPECT_FALSE(overlap) << child->name();
                ++others;
            }
            EXPECT_GT(others, 15);
            // The label fits its button.
            auto* b = dynamic_cast<Button*>(drill);
            ASSERT_NE(b, nullptr);
            EXPECT_LT(b->labelText()->width(), d.xMax - d.xMin);
        }
    }
}

TEST(DrillScene, APassByTouchesWithEveryVerdictStoredAndSummed) {
    struct Case {
        const char* name;
        int disposition;            // chosen under the card
        std::optional<double> at;   // after the first strike beat, on the drill's clock
        int rootShift;              // semitones off the card's root (a wrong chord)
        Verdict want;
    } cases[] = {
        {"on the first strike beat", 1, 0, 0, Verdict::Right},
        {"a sixteenth early, at the window's edge", 1, -125, 0, Verdict::Right},
        {"late", 1, 900, 0, Verdict::Late},
        {"another disposition", 2, 0, 0, Verdict::OtherVoicing},
        {"the wrong root", 1, 0, 2, Verdict::Wrong},
        {"no strike", 1, std::nullopt, 0, Verdict::Missed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened w;
        w.start();
        w.drill()->chooseDisposition(c.disposition);
        const double strikeBeat = w.model().card(0).startMs + 2 * 500.0;
        if (c.at) {
            w.stepTo(w.heard(strikeBeat + *c.at));
            w.touchBarAt(w.card(0).bar + c.rootShift, w.heard(strikeBeat + *c.at));
            // The verdict shows in the frame after the strike, in its colour, with the answer lit.
            w.frames(1);
            ASSERT_EQ(w.model().card(0).verdict, c.want);
            EXPECT_EQ(w.h.colorOf("drill.verdict"), practice::verdictColor(c.want));
        } else {
            w.stepTo(w.model().windowCloses(0) + w.drill()->latencyMs() + 20);
        }
        EXPECT_EQ(w.textOf("drill.verdict").substr(0, 4),
                  std::string(c.want == Verdict::Right          ? "Righ"
                              : c.want == Verdict::OtherVoicing ? "Righ"
                              : c.want == Verdict::Wrong        ? "Wron"
                              : c.want == Verdict::Late         ? "Late"
                                                                : "Miss"));
        const Voicing answer = practice::cardVoicing(w.card(0));
        EXPECT_EQ(w.keys()->light(answer.touched), kTouchColor);
        for (int b : answer.slots)
            if (b) EXPECT_EQ(w.keys()->light(b), kGold);
        for (int k = 1; k <= 4; ++k) EXPECT_TRUE(w.h.isVisible("drill.mallet." + std::to_string(k)));
        // Kept to the card's end, then the next card, with the verdict shown beside it.
        w.stepTo(w.heard(w.model().cardEnds(0)) + 20);
        ASSERT_EQ(w.current(), 1);
        EXPECT_EQ(w.textOf("drill.chord"), "F  Major 7");
        EXPECT_EQ(w.textOf("drill.verdict"), "");
        EXPECT_EQ(w.textOf("drill.before"), "Before: C  Major 7: " + practice::verdictWord(c.want, "en"));
        // The second card goes by: the pass ends, with its summary, and both cards are stored.
        ASSERT_TRUE(w.h.stepUntil([&] { return w.drill()->summaryShown(); }, 600));
        EXPECT_FALSE(w.drill()->running());
        EXPECT_EQ(w.textOf("drill.summary.title"), "Pass 1");
        EXPECT_EQ(w.textOf("drill.summary.line.1"),
                  "Right: " + std::to_string(c.want == Verdict::Right ? 1 : 0) + " of 2");
        const auto rows = w.record();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].key, 0);
        EXPECT_EQ(rows[0].verdict, c.want);
        EXPECT_EQ(rows[0].type, (practice::TypeRef{3, 3}));
        EXPECT_EQ(rows[0].tempo, 120);
        EXPECT_EQ(rows[0].input, practice::DrillInput::Touch);
        EXPECT_EQ(rows[0].instrument, w.app().kbdType);
        EXPECT_EQ(rows[1].key, 5);
        EXPECT_EQ(rows[1].verdict, Verdict::Missed);
        if (c.at && c.want != Verdict::Wrong) EXPECT_NEAR(*rows[0].reactionMs, *c.at, 1.0);
        EXPECT_TRUE(practice::dayNumber(rows[0].day).has_value());
    }
}

// The player strikes on the click as heard, which is the engine's lookahead and the device's
// latency after its due time: a strike in time is never late because of them.
TEST(DrillScene, NoRightStrikeIsLateBecauseOfTheAppsOwnLatency) {
    for (double edge : {-1.0, 1.0}) {
        DrillWorld::Options o;
        o.deviceLatencyMs = 45;
        Opened w(twoCards(), o);
        w.start();
        EXPECT_NEAR(w.drill()->latencyMs(), w.h.audio().lookaheadMs() + 45, 1e-9);
        EXPECT_GT(w.drill()->latencyMs(), 45);
        // The window's closing edge as the player hears it: just before is right, just after late.
        const double close = w.model().windowCloses(0);
        w.stepTo(w.heard(close + edge));
        w.touchBarAt(w.card(0).bar, w.heard(close + edge));
        w.frames(1);
        EXPECT_EQ(w.model().card(0).verdict, edge < 0 ? Verdict::Right : Verdict::Late) << edge;
    }
}

TEST(DrillScene, TheDrillSetsItsOwnClockAndGivesTheSequencersBack) {
    DrillChoice c = twoCards();
    c.bpm = 90;
    c.findBeats = 3;
    c.strikeBeats = 2;
    c.pattern = 2;  // "Blues"
    Opened w(c);
    AppState& app = w.app();
    const int bpm = app.bpm, sign = app.timeSign, slots = app.bar_slots;
    const auto beat = app.beat;
    w.start();
    EXPECT_EQ(app.bpm, 90);
    EXPECT_EQ(app.signature().beats, 5) << "a bar a card";
    EXPECT_TRUE(app.playBB);
    EXPECT_EQ(app.bar_slots, app.signature().slots);
    EXPECT_TRUE(w.drill()->transport().isPlay());
    EXPECT_TRUE(w.drill()->transport().clickOn());
    // Each card starts on a downbeat.
    w.toCard(1);
    EXPECT_EQ(w.drill()->transport().beatCounter(), 1);
    // Stopped as the second card begins: the first, over, is kept; the second is not.
    w.tap("drill.start");
    w.frames(1);
    EXPECT_FALSE(w.drill()->transport().isPlay());
    EXPECT_EQ(app.bpm, bpm);
    EXPECT_EQ(app.timeSign, sign);
    EXPECT_EQ(app.bar_slots, slots);
    EXPECT_EQ(app.beat, beat);
    // Stopped early: the summary of the cards played.
    EXPECT_TRUE(w.drill()->summaryShown());
    EXPECT_EQ(w.textOf("drill.summary.title"), "Pass 1, stopped");
    EXPECT_EQ(w.textOf("drill.summary.line.1"), "Right: 0 of 1");
    EXPECT_EQ(w.record().size(), 1u);
}

TEST(DrillScene, AfterAPassAllRightTheTempoRampsUpToItsCeiling) {
    DrillChoice c = twoCards();
    c.bpm = 116;
    c.rampStep = 5;
    c.rampTop = 120;
    Opened w(c);
    w.start();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const double beat = 60000.0 / (pass == 0 ? 116 : 120);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(w.toCard(i));
            // Each pass plays the next disposition: the player chooses it under the card.
            EXPECT_EQ(w.card(i).disposition, pass + 1);
            w.drill()->chooseDisposition(w.card(i).disposition);
            w.strikeCard(i, w.model().card(i).startMs + 2 * beat + 10);
        }
        ASSERT_TRUE(w.h.stepUntil([&] { return w.drill()->summaryShown(); }, 900));
        EXPECT_EQ(w.textOf("drill.summary.line.1"), "Right: 2 of 2");
        if (pass == 0) {
            EXPECT_EQ(w.textOf("drill.summary.line.8"), "Every card right: the next pass at 120 bpm");
        } else {
            EXPECT_EQ(w.textOf("drill.summary.line.8"), "");  // at the ceiling
        }
        w.tap("drill.again");
        w.frames(1);
        ASSERT_TRUE(w.drill()->running());
        EXPECT_EQ(w.drill()->session()->pass(), pass + 1);
        EXPECT_EQ(w.drill()->session()->tempo(), 120);
        EXPECT_EQ(w.app().bpm, 120);
    }
    // The cards of both passes are in the record, at their tempos.
    const auto rows = w.record();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].tempo, 116);
    EXPECT_EQ(rows[3].tempo, 120);
}

TEST(DrillScene, WaitModeWaitsForTheRightChordWithNoClock) {
    DrillChoice c = twoCards();
    c.wait = true;
    Opened w(c);
    w.start();
    EXPECT_FALSE(w.drill()->transport().isPlay());
    EXPECT_TRUE(w.shown("drill.skip"));
    EXPECT_FALSE(w.shown("drill.beat.1"));
    // A wrong chord: told at once, the card waits, the answer lights.
    w.ms(3000);
    w.touchBarAt(w.card(0).bar + 1, w.h.nowMs());
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict").substr(0, 6), "Wrong:");
    EXPECT_EQ(w.keys()->light(w.card(0).bar), kTouchColor);
    w.ms(10000);
    EXPECT_EQ(w.current(), 0);
    // The right one: shown a moment, then the next card.
    w.touchBarAt(w.card(0).bar, w.h.nowMs());
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict"), "Right");
    ASSERT_TRUE(w.toCard(1, 120));
    EXPECT_EQ(w.textOf("drill.count"), "Card 2 of 2   Pass 1   waiting for the chord");
    // The next card is given up.
    w.tap("drill.skip");
    w.frames(1);
    EXPECT_TRUE(w.drill()->summaryShown());
    const auto rows = w.record();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].verdict, Verdict::Wrong) << "the first strike is kept";
    EXPECT_EQ(rows[0].tempo, 0);
    EXPECT_GT(*rows[0].reactionMs, 2900);
    EXPECT_EQ(rows[1].verdict, Verdict::Missed);
}

TEST(DrillScene, AControllersStrikesAreJudgedWholeAsTheyArrive) {
    DrillChoice c = twoCards();
    c.input = practice::DrillInput::Midi;
    Opened w(c);
    w.start();
    EXPECT_TRUE(w.drill()->sources().listening());
    const std::vector<int> right = practice::cardNotes(w.card(0));
    // The notes of one strike arrive over 20 ms: each is judged as the strike so far, and the
    // verdict shows as soon as the strike is whole, in the same frame.
    const double t = w.heard(w.model().card(0).startMs + 1000);
    w.stepTo(t);
    w.controllerNotes({right[0], right[1]}, t);
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict"), "") << "a strike still growing is not yet wrong";
    w.controllerNotes({right[2], right[3]}, t + 20);
    EXPECT_EQ(w.model().card(0).verdict, Verdict::Right);
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict"), "Right");
    EXPECT_NEAR(*w.model().card(0).reactionMs, 0, 1e-6) << "timed from its first note";
    // A touch counts for nothing with the controller chosen.
    ASSERT_TRUE(w.toCard(1));
    w.strikeCard(1, w.model().card(1).startMs + 1000);
    w.frames(1);
    EXPECT_FALSE(w.model().card(1).struck);
    // A wrong strike, whole after its window of 40 ms: then shown, with the notes that differ.
    const std::vector<int> f = practice::cardNotes(w.card(1));
    const double u = w.heard(w.model().card(1).startMs + 1100);
    w.stepTo(u);
    w.controllerNotes({f[0], f[1], f[2], f[3] + 1}, u);
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict"), "");
    w.ms(50);
    EXPECT_EQ(w.textOf("drill.verdict").substr(0, 6), "Wrong:");
    ASSERT_TRUE(w.h.stepUntil([&] { return w.drill()->summaryShown(); }, 600));
    const auto rows = w.record();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].input, practice::DrillInput::Midi);
    EXPECT_EQ(rows[0].played, right);
    EXPECT_EQ(rows[1].verdict, Verdict::Wrong);
}

// A microphone of the test's own: its strikes are handed in as heard.
struct TestMic : HeardStrikes {
    bool on = false;
    int instrument = 0;
    bool start(int inst, std::string&) override {
        on = true;
        instrument = inst;
        return true;
    }
    void stop() override { on = false; }
    bool active() const override { return on; }
    float levelDb() const override { return -30; }
};

TEST(DrillScene, TheMicrophonesStrikesAreJudgedAtTheirOnsets) {
    DrillChoice c = twoCards();
    c.input = practice::DrillInput::Microphone;
    TestMic mic;
    DrillWorld w;
    w.h.ctx().mic = &mic;
    practice::saveDrillChoice(w.store(), c);
    w.open();
    EXPECT_TRUE(mic.on);
    EXPECT_EQ(mic.instrument, w.app().kbdType);
    w.tap("drill.start");
    w.frames(1);
    ASSERT_TRUE(w.toCard(0));
    const practice::Card card = w.model().card(0).card;
    const double onset = w.heard(w.model().card(0).startMs + 1000 + 30);
    // Named 80 ms after its onset: judged at the onset.
    w.stepTo(onset + 80);
    Strike click;
    click.timeMs = onset - 200;
    click.notes = {60};
    click.source = Strike::Source::Audio;
    mic.onStrike(click);  // one note alone is no chord: the click heard, or a stray mallet
    Strike s;
    s.timeMs = onset;
    s.notes = practice::cardNotes(card);
    s.source = Strike::Source::Audio;
    mic.onStrike(s);
    EXPECT_EQ(w.model().card(0).verdict, Verdict::Right);
    EXPECT_NEAR(*w.model().card(0).reactionMs, 30, 1e-6);
    w.frames(1);
    EXPECT_EQ(w.textOf("drill.verdict"), "Right");
    w.tap("drill.back");
    w.ms(600);
    EXPECT_FALSE(mic.on) << "the microphone is let go with the drill";
    w.h.ctx().mic = nullptr;
}

// The microphone's road as the app has it for a recording (a sound file delivered as a
// microphone would, on the virtual clock, into the listener): the chord is judged in the frame
// it reaches the drill, and that is within 100 ms of its onset.
TEST(DrillScene, AHeardChordIsJudgedWithinATenthOfASecondOfItsOnset) {
    test::TempFolder dir;
    const std::vector<int> notes = {60, 64, 67, 71};  // C Major 7, Chord 1, on the middle C
    rec::PlanOptions po;
    const double onsetS = 2.0;
    const std::vector<rec::PlannedStrike> plan = {{onsetS, notes, {100, 95, 95, 100}, ""}};
    rec::OwnRenderOptions ro;
    ro.instrument = 1;
    std::string why;
    ASSERT_TRUE(rec::renderOwn(plan, po, ro, HARMOLIN_RESOURCES, dir.file("mic.wav"), why)) << why;
    DrillWorld w;
    SoundFileInput input(dir.file("mic.wav"));
    MicListener mic(nullptr, input, "", *w.h.ctx().clock, nullptr);
    w.h.ctx().mic = &mic;
    DrillChoice c = twoCards();
    c.keys = 1;
    c.input = practice::DrillInput::Microphone;
    c.wait = true;
    practice::saveDrillChoice(w.store(), c);
    w.h.scenes().gotoScene("drill", Transition::None, 0);
    ASSERT_TRUE(mic.active());
    // The recording plays from its first delivery, as the app's frames deliver it.
    const double opened = w.h.nowMs();
    input.pump(opened);
    w.tap("drill.start");
    auto frame = [&] {
        w.frames(1);
        input.pump(w.h.nowMs());
    };
    const double onset = opened + onsetS * 1000;
    while (w.h.nowMs() < onset + 500 && !w.model().card(0).struck) frame();
    ASSERT_TRUE(w.model().card(0).struck);
    const double named = w.h.nowMs() - onset;
    std::printf("the chord reached the drill %.1f ms after its onset\n", named);
    EXPECT_LE(named, 100 + 1e-6);
    EXPECT_NEAR(w.model().card(0).startMs + *w.model().card(0).reactionMs, onset, 20) << "judged at its onset";
    EXPECT_EQ(w.model().card(0).verdict, Verdict::Right);
    frame();
    EXPECT_EQ(w.textOf("drill.verdict"), "Right");
    w.h.scenes().gotoScene("menu", Transition::None, 0);
    w.frames(1);
    w.h.ctx().mic = nullptr;
}

TEST(DrillScene, TheChoiceIsReadFromTheSettingsAndTheSettingsOverlayStoresIt) {
    DrillWorld w;
    DrillChoice c;
    c.types = {{5, 1}, {7, 1}};
    c.keys = 1 << 2;
    c.order = practice::KeyOrder::Chromatic;
    practice::saveDrillChoice(w.store(), c);
    w.open();
    EXPECT_EQ(w.textOf("drill.disposition"), "2 cards: 7th, Minor 7b5, chromatic, up");
    w.tap("drill.settings");
    w.ms(500);
    ASSERT_EQ(w.h.scenes().overlayId(), "drill_settings");
    // Major 7 on, D off but E on, ii-V-I, guide tones, 100 bpm.
    ASSERT_TRUE(w.h.tapObject("drill_settings.type.3.3"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.tab.2"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.key.4"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.key.2"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.key.4.label"));  // the label toggles too: off
    ASSERT_TRUE(w.h.tapObject("drill_settings.key.4"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.order.4"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.rule.3.label"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.wait"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.hintNotes"));
    // The last key cannot go.
    ASSERT_TRUE(w.h.tapObject("drill_settings.key.4"));
    EXPECT_EQ(w.textOf("drill_settings.status"), "At least one key stays chosen");
    ASSERT_TRUE(w.h.tapObject("drill_settings.close"));
    w.ms(500);
    EXPECT_EQ(w.h.scenes().overlayId(), "");
    const DrillChoice back = practice::loadDrillChoice(w.store());
    EXPECT_EQ(back.types, (std::vector<practice::TypeRef>{{3, 3}, {5, 1}, {7, 1}}));
    EXPECT_EQ(back.keys, 1 << 4);
    EXPECT_EQ(back.order, practice::KeyOrder::TwoFiveOne);
    EXPECT_EQ(back.rule, practice::Rule::GuideTones);
    EXPECT_TRUE(back.wait);
    EXPECT_TRUE(back.hintNotes);
    EXPECT_EQ(w.drill()->choice(), back);
    EXPECT_EQ(w.textOf("drill.disposition"), "3 cards: minor 7, 7th and major 7, ii-V-I in every key");
    // The ii-V-I of E: F# minor 7 first, its notes as the hint.
    w.tap("drill.start");
    w.frames(2);
    EXPECT_EQ(w.textOf("drill.chord"), "Gb  Minor 7");
    EXPECT_FALSE(w.textOf("drill.hint").empty());
}

TEST(DrillScene, EscapeClosesTheSettingsAndStoresThemToo) {
    DrillWorld w;
    w.open();
    w.tap("drill.settings");
    w.ms(500);
    ASSERT_TRUE(w.h.tapObject("drill_settings.tab.2"));
    ASSERT_TRUE(w.h.tapObject("drill_settings.input.2"));
    w.h.pressKey("Escape");
    w.ms(500);
    EXPECT_EQ(w.h.scenes().overlayId(), "");
    EXPECT_EQ(practice::loadDrillChoice(w.store()).input, practice::DrillInput::Midi);
    EXPECT_TRUE(w.drill()->sources().listening()) << "the controllers are listened to as strikes at once";
}

TEST(DrillScene, ADamagedPracticeRecordIsMovedAsideAndTheDrillGoesOn) {
    test::TempFolder docs;
    std::ofstream(docs.file("practice.sqlite3"), std::ios::binary) << std::string(3000, 'x');
    DrillWorld::Options o;
    o.documentsDir = docs.path;
    Opened w(twoCards(), o);
    const std::string status = w.textOf("drill.status");
    EXPECT_EQ(status.rfind("The practice record was damaged: it was moved to " + docs.path + "/practice.sqlite3.corrupt-", 0),
              0u)
        << status;
    int moved = 0;
    for (const auto& e : std::filesystem::directory_iterator(docs.path))
        moved += e.path().filename().string().rfind("practice.sqlite3.corrupt-", 0) == 0;
    EXPECT_EQ(moved, 1);
    w.start();
    w.strikeCard(0, w.model().card(0).startMs + 1000);
    ASSERT_TRUE(w.h.stepUntil([&] { return w.drill()->summaryShown(); }, 900));
    EXPECT_EQ(w.record().size(), 2u);
    EXPECT_EQ(w.drill()->unsavedResults(), 0);
}

TEST(DrillScene, ResultsSurviveARestartAndTheProgressScreenShowsThem) {
    test::TempFolder docs;
    DrillWorld::Options o;
    o.documentsDir = docs.path;
    {
        Opened w(twoCards(), o);
        w.start();
        w.strikeCard(0, w.model().card(0).startMs + 1000);
        ASSERT_TRUE(w.h.stepUntil([&] { return w.drill()->summaryShown(); }, 900));
    }
    DrillWorld again(o);
    again.open();
    ASSERT_EQ(again.record().size(), 2u);
    again.tap("drill.progress");
    again.ms(600);
    ASSERT_EQ(again.h.scenes().currentId(), "drill_progress");
    ProgressScene* p = again.progress();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->progress().cards, 2);
    EXPECT_EQ(again.textOf("drill_progress.status"), "2 cards in the last 7 days");
    EXPECT_EQ(again.h.colorOf("drill_progress.cell.1.0"), ProgressScene::cellColor(1.0));
    EXPECT_EQ(again.h.colorOf("drill_progress.cell.1.5"), ProgressScene::cellColor(0.0));
    EXPECT_EQ(again.h.colorOf("drill_progress.cell.1.3"), ProgressScene::cellColor(std::nullopt));
    ASSERT_TRUE(again.h.tapObject("drill_progress.cell.1.5"));
    EXPECT_TRUE(p->historyShown());
    EXPECT_EQ(again.textOf("drill_progress.history.title"), "F  Major 7");
    EXPECT_EQ(again.textOf("drill_progress.history.summary"), "0 of 1 right");
    EXPECT_NE(again.textOf("drill_progress.history.line.1").find("Missed"), std::string::npos);
    EXPECT_EQ(again.textOf("drill_progress.slow.1").rfind("1. F  Major 7: never in time", 0), 0u);
    again.h.pressKey("Escape");
    EXPECT_FALSE(p->historyShown());
    again.tap("drill_progress.back");
    again.ms(600);
    EXPECT_EQ(again.h.scenes().currentId(), "drill");
}

}  // namespace
}  // namespace hm
