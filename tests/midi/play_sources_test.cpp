// Every way of playing on a real keyboard panel in the headless app, with a recording MIDI
// service in place of the ports: the computer keys play their bars and never while a text
// field has the focus; a controller's notes play the voicing with their velocity, its pedal is
// the Coach's Hold, and what sounds goes out as notes; a note from the controller while
// recording is stored on the tick of its own time; a screen out of sight plays nothing.
#include <gtest/gtest.h>

#include <set>

#include "fakes/recording_midi.h"
#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "keyboard/play_sources.h"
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

TEST(PlaySources, ANoteFromTheControllerIsRecordedOnTheTickOfItsOwnTime) {
    MidiWorld w("", test::RecordingScene::registration());
    w.h.scenes().gotoScene(test::RecordingScene::kId, Transition::None, 0);
    w.h.step(2);
    auto* scene = dynamic_cast<test::RecordingScene*>(w.h.scenes().find(test::RecordingScene::kId));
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
