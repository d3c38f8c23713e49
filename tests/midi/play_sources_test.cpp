// Every way of playing on a real keyboard panel in the headless app, with a recording MIDI
// service in place of the ports: the computer keys play their bars and never while a text
// field has the focus; a controller's notes play the voicing with their velocity, its pedal is
// the Coach's Hold, and what sounds goes out as notes; a note from the controller while
// recording is stored on the tick of its own time; a screen out of sight plays nothing, nor
// does one under the Rotator settings; a controller that goes away lets go of what it held,
// in the recording too; each input keeps its own touch.
#include <gtest/gtest.h>

#include <set>

#include "fakes/recording_midi.h"
#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "keyboard/play_sources.h"
#include "sequencer/scene/sequencer_scene.h"
#include "instrument/sounded.h"
#include "midi/midi_out.h"
#include "platform/ui/widgets.h"
#include "recording_scene.h"

namespace hm {
namespace {

using Lines = std::vector<std::string>;
constexpr int kC = 8;  // the middle C
const std::vector<int> kCMajorChord1 = {8, 15, 20, 24};  // C G C E

// A focusable stand-in for the file name field: it takes typed text while focused.
class FieldStandIn : public Rect {
public:
    using Rect::Rect;
    bool acceptsTextInput() const override { return true; }
};

struct MidiWorld {
    test::RecordingMidi midi;
    Harness h;
    explicit MidiWorld(const std::string& firstScene = "", std::function<void(SceneManager&)> extra = {})
        : h(options(midi, firstScene, std::move(extra))) {}
    static HarnessOptions options(test::RecordingMidi& midi, const std::string& first,
                                  std::function<void(SceneManager&)> extra) {
        HarnessOptions o;
        o.firstScene = first;
        o.windowWidth = 1200;
        o.midi = true;
        o.midiOut = "Synth";
        o.midiService = &midi;
        o.registerScenes = std::move(extra);
        return o;
    }
    CoachScene& openCoach() {
        h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
        h.stepMs(500);
        auto* c = dynamic_cast<CoachScene*>(h.scenes().find("vibe"));
        c->panel()->setSelection(3, 1, 1);  // Major, Major, Chord 1: +7 +12 +16
        return *c;
    }
    SequencerScene& openSequencer() {
        h.scenes().gotoScene("vibe_midi", Transition::CrossFade, 400);
        h.stepMs(500);
        auto* s = dynamic_cast<SequencerScene*>(h.scenes().find("vibe_midi"));
        s->panel()->setSelection(3, 1, 1);
        return *s;
    }
    Point centre(const std::string& name) {
        const Bounds b = h.find(name)->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    static Point barPoint(const KeyboardController& k, int i) {
        const BarLayout& b = k.bar(i);
        return {static_cast<float>(b.light.x + b.light.w / 2),
                static_cast<float>(b.isSharp ? b.bar.y + b.bar.h - 60 : b.bar.y + 60)};
    }
    // A message from the controller on input port `port`, arriving now.
    void receive(MidiMessage m, int port = 1) {
        m.timeMs = h.nowMs();
        m.port = port;
        midi.receive(m);
    }
    void key(const std::string& name, bool down) {
        KeyEvent e;
        e.key = name;
        e.down = down;
        e.timeMs = h.nowMs();
        h.app().injectKey(e);
    }
    std::set<SampleId> soundedSince(size_t from) {
        std::set<SampleId> ids;
        const auto s = h.sounded();
        for (size_t i = from; i < s.size(); ++i) ids.insert(s[i].sample);
        return ids;
    }
    static std::set<SampleId> samplesOf(const KeyboardController& k, const std::vector<int>& bars) {
        std::set<SampleId> ids;
        for (int b : bars) ids.insert(k.sample(b));
        return ids;
    }
};

TEST(PlaySources, TheAppListensToEveryPortAndSendsToTheChosenOne) {
    MidiWorld w;
    ASSERT_TRUE(w.h.ok()) << w.h.error();
    EXPECT_EQ(w.midi.listenedTo, "") << "every input port";
    EXPECT_EQ(w.midi.output, "Synth");
    EXPECT_EQ(w.h.stored("midiOut"), Value("Synth")) << "remembered for the next run";
    ASSERT_NE(w.h.ctx().midiOut, nullptr);
    EXPECT_TRUE(w.h.ctx().sounded->has(w.h.ctx().midiOut)) << "MIDI out reads what sounded";
}

TEST(PlaySources, ComputerKeysPlayTheirBarsButNotIntoATextField) {
    MidiWorld w;
    CoachScene& coach = w.openCoach();
    const KeyboardController& k = *coach.keyboard();
    size_t from = w.h.sounded().size();
    w.key("A", true);
    w.h.step(3);
    EXPECT_EQ(w.soundedSince(from), MidiWorld::samplesOf(k, kCMajorChord1));
    EXPECT_EQ(k.litBars(), kCMajorChord1);
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "C - G - C - E");
    w.key("A", false);
    w.h.step(1);
    EXPECT_TRUE(k.litBars().empty());

    // The file name field has the focus: typing plays nothing.
    auto* field = w.h.display().stage().add<FieldStandIn>(200.0f, 40.0f, Color{1, 1, 1, 1});
    w.h.display().setKeyFocus(field);
    ASSERT_TRUE(w.h.display().textInputWanted());
    from = w.h.sounded().size();
    for (const char* key : {"A", "S", "D", "Space"}) {
        w.key(key, true);
        w.key(key, false);
    }
    w.h.step(3);
    EXPECT_TRUE(w.soundedSince(from).empty());
    EXPECT_TRUE(k.litBars().empty());
    w.h.display().setKeyFocus(nullptr);
    w.key("D", true);
    EXPECT_EQ(k.currentBar(), 12) << "with the focus gone the keys play again";
    w.key("D", false);
}

TEST(PlaySources, AControllerPlaysTheVoicingSendsItOnAndItsPedalIsHold) {
    MidiWorld w;
    CoachScene& coach = w.openCoach();
    const KeyboardController& k = *coach.keyboard();
    w.midi.sent.clear();
    const size_t from = w.h.sounded().size();
    MidiMessage on = MidiMessage::noteOn(0, 60, 64);
    on.timeMs = w.h.nowMs();
    w.midi.receive(on);
    w.h.step(3);
    EXPECT_EQ(w.soundedSince(from), MidiWorld::samplesOf(k, kCMajorChord1));
    EXPECT_EQ(k.litBars(), kCMajorChord1);
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "C - G - C - E");
    std::vector<int> notesOn;
    for (const auto& s : w.midi.sent) {
        EXPECT_EQ(s.m.kind(), kNoteOn);
        EXPECT_EQ(s.m.data2, 64) << "the velocity it was played with";
        notesOn.push_back(s.m.data1);
    }
    EXPECT_EQ(notesOn, (std::vector<int>{60, 67, 72, 76}));

    w.midi.receive(MidiMessage::noteOff(0, 60));
    EXPECT_TRUE(k.litBars().empty());
    EXPECT_EQ(w.h.textOf("coach.chordLine"), "");
    ASSERT_EQ(w.midi.sent.size(), 8u);
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(w.midi.sent[i].m.kind(), kNoteOff);

    // The pedal down: Hold; the chord stays after its note-off; up: it goes.
    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 127));
    EXPECT_TRUE(coach.hold());
    EXPECT_TRUE(w.h.isVisible("coach.holdIndicator"));
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    w.midi.receive(MidiMessage::noteOff(0, 60));
    EXPECT_EQ(k.litBars(), kCMajorChord1);
    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 0));
    EXPECT_FALSE(coach.hold());
    EXPECT_TRUE(k.litBars().empty());
    EXPECT_EQ(w.h.stored("isHold"), Value(0)) << "the pedal is not the stored Hold button";
}

// The pedal holds while it is down and then gives Hold back to the button: with the Hold
// button on, pressing and lifting the pedal leaves Hold on and the chord held.
TEST(PlaySources, ThePedalLiftedLeavesTheHoldButtonsChoice) {
    MidiWorld w;
    CoachScene& coach = w.openCoach();
    const KeyboardController& k = *coach.keyboard();
    coach.pressHold();
    ASSERT_TRUE(coach.hold());
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    w.midi.receive(MidiMessage::noteOff(0, 60));
    ASSERT_EQ(k.litBars(), kCMajorChord1);

    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 127));
    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 0));
    EXPECT_TRUE(coach.hold());
    EXPECT_TRUE(w.h.isVisible("coach.holdIndicator"));
    EXPECT_EQ(k.litBars(), kCMajorChord1) << "the held chord stays";
    auto* holdButton = dynamic_cast<Button*>(w.h.find("coach.hold"));
    ASSERT_NE(holdButton, nullptr);
    EXPECT_EQ(holdButton->label(), "Hold ON");
    EXPECT_EQ(w.h.stored("isHold"), Value(1));

    // The button pressed while the pedal is down is the choice the pedal's lift leaves.
    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 127));
    coach.pressHold();
    EXPECT_TRUE(coach.hold()) << "the pedal still holds";
    EXPECT_EQ(w.h.stored("isHold"), Value(0));
    w.midi.receive(MidiMessage::controller(0, kSustainPedal, 0));
    EXPECT_FALSE(coach.hold());
    EXPECT_TRUE(k.litBars().empty());
}

// The Coach takes its stored chord when its fade-in ends; a note struck while it fades in would
// play the start-up selection (the Rotator) instead of the player's chord, so the keys and the
// controller play once the settings are there, as the bars do.
TEST(PlaySources, TheCoachPlaysTheStoredChordFromItsFirstNote) {
    MidiWorld w;
    PreferenceStore& store = *w.h.ctx().store;
    store.save("pickIndex", Value(3));  // Major, Major, Chord 1
    store.save("pickIndex2", Value(1));
    store.save("pickIndex3", Value(1));
    w.h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
    w.h.step(3);
    auto* coach = dynamic_cast<CoachScene*>(w.h.scenes().find("vibe"));
    ASSERT_NE(coach, nullptr);
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    w.midi.receive(MidiMessage::noteOff(0, 60));
    w.key("A", true);
    w.key("A", false);
    EXPECT_EQ(w.h.myapp().rotorCnt, 0) << "no Rotator chord while the screen fades in";
    EXPECT_TRUE(coach->keyboard()->litBars().empty());
    w.h.stepMs(500);
    const size_t from = w.h.sounded().size();
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    EXPECT_EQ(coach->keyboard()->litBars(), kCMajorChord1);
    w.h.step(2);
    EXPECT_EQ(w.soundedSince(from), MidiWorld::samplesOf(*coach->keyboard(), kCMajorChord1));
}

TEST(PlaySources, AScreenOutOfSightPlaysNothing) {
    MidiWorld w;
    CoachScene& coach = w.openCoach();
    coach.playSources()->stop();
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    w.key("A", true);
    EXPECT_EQ(coach.keyboard()->currentBar(), 0);
    coach.playSources()->start();
    w.midi.receive(MidiMessage::noteOn(0, 62, 100));
    EXPECT_EQ(coach.keyboard()->currentBar(), 10);
    // Going away lets the held note go.
    coach.playSources()->stop();
    EXPECT_EQ(coach.keyboard()->currentBar(), 10);
    EXPECT_TRUE(coach.keyboard()->litBars().empty());
}

// The Rotator settings edit what the keyboard plays: under them the keys and the controller
// play nothing and the rotation stays where the settings' Play expects it; Space is still the
// Sequencer's PLAY; closed, the keys play again.
TEST(PlaySources, UnderTheRotatorSettingsKeysAndNotesPlayNothing) {
    struct Case {
        const char* scene;
        const char* chordLine;
    };
    for (Case c : {Case{"vibe", "coach.chordLine"}, Case{"vibe_midi", "noteText"}}) {
        SCOPED_TRACE(c.scene);
        MidiWorld w;
        KeyboardPanel* panel = nullptr;
        std::function<void()> pressR;
        SequencerScene* seq = nullptr;
        if (std::string(c.scene) == "vibe") {
            CoachScene& coach = w.openCoach();
            panel = coach.panel();
            pressR = [&coach] { coach.pressRotator(); };
        } else {
            seq = &w.openSequencer();
            panel = seq->panel();
            pressR = [seq] { seq->pressRotator(); };
        }
        panel->setSelection(2, 1, 1);  // the Rotator
        w.h.myapp().rotCurrentPreset = w.h.myapp().factoryPresets[0].body;
        pressR();
        w.h.stepMs(500);
        ASSERT_EQ(w.h.scenes().overlayId(), "rotator");
        w.midi.sent.clear();
        const size_t from = w.h.sounded().size();
        for (const char* key : {"A", "S"}) {
            w.key(key, true);
            w.h.step(1);
            w.key(key, false);
        }
        w.receive(MidiMessage::noteOn(0, 60, 100));
        w.h.step(1);
        w.receive(MidiMessage::noteOff(0, 60));
        w.h.step(3);
        EXPECT_EQ(w.h.myapp().rotorCnt, 0) << "the rotation did not move";
        EXPECT_TRUE(panel->keyboard().litBars().empty());
        EXPECT_TRUE(w.soundedSince(from).empty());
        EXPECT_TRUE(w.midi.sent.empty());

        // The settings' Play previews the first step.
        const Point play = w.centre("rotator.play");
        w.h.touch(play.x, play.y, TouchPhase::Began);
        EXPECT_EQ(w.h.textOf(c.chordLine), "1");
        w.h.touch(play.x, play.y, TouchPhase::Ended);
        if (seq) {
            w.key("Space", true);
            w.key("Space", false);
            EXPECT_EQ(seq->transport().state(), TransportState::Playing) << "Space is still PLAY";
            w.key("Space", true);
            w.key("Space", false);
        }

        ASSERT_TRUE(w.h.tapObject("rotator.close"));
        w.h.stepMs(500);
        ASSERT_EQ(w.h.scenes().overlayId(), "");
        w.key("A", true);
        EXPECT_EQ(panel->keyboard().currentBar(), 8) << "closed, the keys play again";
        EXPECT_EQ(w.h.myapp().rotorCnt, 1);
        w.key("A", false);
    }
}

// A controller unplugged with a key down lets go of every note it held: its chord goes dark
// and unnamed, MIDI out lets go of its notes, its pedal lifts, and a controller plugged in
// afterwards begins afresh.
TEST(PlaySources, AControllerThatGoesLetsGoOfWhatItHeld) {
    for (bool pedal : {false, true}) {
        SCOPED_TRACE(pedal ? "with its pedal down" : "pedal up");
        MidiWorld w;
        CoachScene& coach = w.openCoach();
        const KeyboardController& k = *coach.keyboard();
        if (pedal) w.receive(MidiMessage::controller(0, kSustainPedal, 127));
        ASSERT_EQ(coach.hold(), pedal);
        w.midi.sent.clear();
        w.receive(MidiMessage::noteOn(0, 60, 100));
        w.h.step(2);
        ASSERT_EQ(k.litBars(), kCMajorChord1);
        ASSERT_EQ(w.midi.sent.size(), 4u);

        w.h.stepMs(100);
        const double gone = w.h.nowMs() - 50;
        w.midi.gone(1, gone);
        w.h.step(1);
        EXPECT_TRUE(k.litBars().empty());
        EXPECT_EQ(w.h.textOf("coach.chordLine"), "");
        EXPECT_EQ(w.h.textOf("coach.notesLine"), "");
        EXPECT_FALSE(coach.hold()) << "its pedal went with it";
        EXPECT_FALSE(coach.playSources()->holding());
        ASSERT_EQ(w.midi.sent.size(), 8u);
        std::vector<int> off;
        for (size_t i = 4; i < 8; ++i) {
            EXPECT_EQ(w.midi.sent[i].m.kind(), kNoteOff);
            off.push_back(w.midi.sent[i].m.data1);
        }
        EXPECT_EQ(off, (std::vector<int>{60, 67, 72, 76}));

        // Plugged in again (a new port number): a new stroke on D, nothing from the old C.
        w.receive(MidiMessage::noteOn(0, 62, 100), 2);
        EXPECT_EQ(k.litBars(), (std::vector<int>{10, 17, 22, 26}));
        EXPECT_EQ(w.h.textOf("coach.notesLine"), "D - A - D - F#");
        w.receive(MidiMessage::noteOff(0, 60), 2);
        EXPECT_EQ(k.litBars(), (std::vector<int>{10, 17, 22, 26})) << "the old key's lift is nothing now";
        w.receive(MidiMessage::noteOff(0, 62), 2);
        EXPECT_TRUE(k.litBars().empty());
    }
}

// Each input keeps its own touch: lifting the second of two held keys leaves the chord to the
// first, and a key lifted while the mouse holds a bar leaves the mouse's chord alone.
TEST(PlaySources, EachInputKeepsItsOwnTouch) {
    MidiWorld w;
    CoachScene& coach = w.openCoach();
    const KeyboardController& k = *coach.keyboard();
    const std::vector<int> dChord{10, 17, 22, 26}, eChord{12, 19, 24, 28};
    w.key("A", true);
    w.key("D", true);
    w.key("D", false);
    EXPECT_EQ(k.litBars(), eChord) << "A is still held";
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "E - B - E - G#");
    w.key("A", false);
    EXPECT_TRUE(k.litBars().empty());

    w.key("A", true);
    const Point e = MidiWorld::barPoint(k, 12);
    w.h.touch(e.x, e.y, TouchPhase::Began);
    EXPECT_EQ(k.litBars(), eChord) << "the mouse's chord took over";
    w.key("A", false);
    EXPECT_EQ(k.litBars(), eChord) << "the key's lift leaves the mouse's chord";
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "E - B - E - G#");
    // And the other way round: a controller's note over the mouse's chord, lifted.
    w.receive(MidiMessage::noteOn(0, 62, 100));
    EXPECT_EQ(k.litBars(), dChord);
    w.receive(MidiMessage::noteOff(0, 62));
    EXPECT_TRUE(k.litBars().empty()) << "its own chord ends with its lift";
    w.h.touch(e.x, e.y, TouchPhase::Ended);
    EXPECT_TRUE(k.litBars().empty());
    EXPECT_EQ(w.h.textOf("coach.chordLine"), "");
}

// MIDI out hears everything that sounded, not only what was played: the score's notes when
// they sound (their tick's due time plus the engine's lookahead) until their bars go dark,
// and, when asked, the drums and the click on channel 10.
TEST(PlaySources, MidiOutHearsTheScoreTheDrumsAndTheClick) {
    MidiWorld w;
    SequencerScene& seq = w.openSequencer();
    seq.panel()->setSelection(1, 1, 1);
    w.h.myapp().quantizeIdx = 1;
    Transport& t = seq.transport();
    t.onStartRec();
    w.h.step(3);
    w.key("A", true);
    w.h.stepMs(300);
    w.key("A", false);
    w.h.stepMs(200);
    t.onStartRec();  // stop
    ASSERT_EQ(test::recordedNotes(t).size(), 1u);
    w.h.step(2);
    w.midi.sent.clear();
    w.h.ctx().midiOut->setPercussion(true);
    t.setClick(true, false);
    t.onStartPlay(kSourcePlay);
    const double started = w.h.nowMs();
    ASSERT_TRUE(w.h.stepUntil([&] { return seq.keyboard()->litBars() == std::vector<int>{8}; }));
    ASSERT_TRUE(w.h.stepUntil([&] { return seq.keyboard()->litBars().empty(); }));
    w.h.step(2);
    std::vector<std::string> bars;
    std::set<int> drums;
    for (const auto& s : w.midi.sent) {
        if (s.m.channel() == kDrumChannel) {
            if (s.m.kind() == kNoteOn) drums.insert(s.m.data1);
            continue;
        }
        bars.push_back(test::RecordingMidi::describe(s.m, 0));
        if (s.m.kind() == kNoteOn) {
            EXPECT_GT(s.dueMs, started) << "sent for when it sounds";
        }
    }
    EXPECT_EQ(bars, (std::vector<std::string>{"on 60 v127 @0", "off 60 @0"}));
    EXPECT_TRUE(drums.count(kClickDownbeatNote)) << "the click's downbeat";
    EXPECT_TRUE(drums.count(36) || drums.count(42)) << "the Beat Box's kick or hi-hat";
    t.onStartPlay(kSourceStop);
}

// A controller that goes away while recording: its note ends on the tick it went, not at the
// end of the take, and the next note (from the controller plugged in again) is a note of its
// own, not a slide from the vanished one.
TEST(PlaySources, AControllerThatGoesWhileRecordingEndsItsNoteOnTheTickItWent) {
    MidiWorld w("", test::RecordingScene::registration());
    auto* scene = test::RecordingScene::open(w.h);
    ASSERT_NE(scene, nullptr);
    w.h.myapp().quantizeIdx = 1;  // off
    scene->panel->setSelection(1, 1, 1);
    Transport& t = *scene->transport;
    t.onStartRec();
    w.h.step(3);
    w.receive(MidiMessage::noteOn(0, 60, 100));
    ASSERT_TRUE(t.recordingStarted());
    w.h.stepMs(400);
    const double goneAt = w.h.nowMs();
    const int64_t goneTick = t.recordTick(goneAt);
    ASSERT_GT(goneTick, 8);
    // The service tells it a while later (it looks at the ports every half second).
    w.h.stepMs(1200);
    w.midi.gone(1, goneAt);
    w.h.stepMs(300);
    const int64_t nextTick = t.recordTick(w.h.nowMs());
    w.receive(MidiMessage::noteOn(0, 64, 100), 2);
    w.h.stepMs(200);
    w.receive(MidiMessage::noteOff(0, 64), 2);
    w.h.step(2);
    t.onStartRec();  // stop
    std::vector<std::array<int64_t, 3>> stored;  // pitch, tick, duration
    for (const ScoreEvent& e : test::recordedNotes(t)) stored.push_back({e.pitch, e.tick, e.duration});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (std::array<int64_t, 3>{60, 0, goneTick})) << "ended on the tick it went";
    EXPECT_EQ(stored[1][0], 64);
    EXPECT_EQ(stored[1][1], nextTick) << "a note of its own";
}

TEST(PlaySources, ANoteFromTheControllerIsRecordedOnTheTickOfItsOwnTime) {
    MidiWorld w("", test::RecordingScene::registration());
    auto* scene = test::RecordingScene::open(w.h);
    ASSERT_NE(scene, nullptr);
    AppState& app = w.h.myapp();
    app.quantizeIdx = 1;  // off
    scene->panel->setSelection(1, 1, 1);
    Transport& t = *scene->transport;
    t.setOutputLatencyMs(24);
    t.onStartRec();
    w.h.step(3);
    // The first note starts the recording.
    w.midi.receive(MidiMessage::noteOn(0, 60, 100));
    w.h.stepMs(400);
    w.midi.receive(MidiMessage::noteOff(0, 60));
    w.h.stepMs(300);
    // A note that arrived at `at`, handled only 150 ms later (a slow frame).
    const double at = w.h.nowMs();
    MidiMessage late = MidiMessage::noteOn(0, 64, 100);
    late.timeMs = at;
    const int64_t expected = t.recordTick(at);
    w.h.stepMs(150);
    const int64_t handledAt = t.recordTick(w.h.nowMs());  // a stamp taken as it is handled
    w.midi.receive(late);
    w.h.stepMs(200);
    MidiMessage off = MidiMessage::noteOff(0, 64);
    off.timeMs = w.h.nowMs();
    w.midi.receive(off);
    test::expectStampedTake(t, expected, handledAt);

    // Space is the Sequencer's PLAY: it acts only while the transport lets it.
    w.key("Space", true);
    w.key("Space", false);
    EXPECT_EQ(t.state(), TransportState::Recording) << "PLAY does nothing while recording";
}

}  // namespace
}  // namespace hm
