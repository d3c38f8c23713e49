// The Coach's Listen switch in the headless app: a controller's notes (through a recording
// MIDI service, as from the ports) and a microphone's strikes (a stand-in that hears what the
// test says) are named as the chord map names them, the same moment they arrive.
#include <gtest/gtest.h>

#include <set>

#include "fakes/recording_midi.h"
#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "listening/heard_strikes.h"
#include "core/log.h"
#include "text/translations.h"

namespace hm {
namespace {

// A microphone that hears the strikes the test hands it, and keeps what it was told.
struct StandInMicrophone : HeardStrikes {
    bool opens = true;
    bool on = false;
    int starts = 0, stops = 0, instrument = 0;
    float level = -30;
    bool start(int inst, std::string& why) override {
        ++starts;
        instrument = inst;
        if (!opens) why = "there is no capture device";
        on = opens;
        return opens;
    }
    void stop() override {
        ++stops;
        on = false;
    }
    bool active() const override { return on; }
    float levelDb() const override { return level; }
    void hear(std::vector<int> notes, double ms) {
        Strike s;
        s.notes = std::move(notes);
        s.timeMs = ms;
        s.source = Strike::Source::Audio;
        if (onStrike) onStrike(s);
    }
};

// What the stream of what sounded is told (MIDI out and the microphone's echo guard read it).
struct StreamLog : SoundListener {
    std::vector<BarNote> started;
    std::vector<std::pair<int, int>> stopped;  // note id, bar
    void noteStarted(const BarNote& n) override { started.push_back(n); }
    void barStopped(const BarNote& n, int bar, double) override { stopped.push_back({n.id, bar}); }
};

struct ListenWorld {
    test::RecordingMidi midi;
    StandInMicrophone mic;
    StreamLog heard;
    Harness h;
    explicit ListenWorld(const std::string& language = "en") : h(options(midi, language)) {
        h.ctx().mic = &mic;
        h.ctx().sounded->add(&heard);
        takePlayerMessages();
    }
    ~ListenWorld() {
        h.ctx().sounded->remove(&heard);
        h.ctx().mic = nullptr;
    }
    static HarnessOptions options(test::RecordingMidi& midi, const std::string& language) {
        HarnessOptions o;
        o.firstScene = "";
        o.windowWidth = 1200;
        o.language = language;
        o.midi = true;
        o.midiService = &midi;
        return o;
    }
    CoachScene& openCoach() {
        h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
        h.stepMs(500);
        return *coach();
    }
    CoachScene* coach() { return dynamic_cast<CoachScene*>(h.scenes().find("vibe")); }
    KeyboardController& keys() { return *coach()->keyboard(); }
    std::string text(const std::string& name) { return static_cast<Text*>(h.display().find(name))->text(); }
    std::string label(const std::string& name) {
        return dynamic_cast<Button*>(h.display().find(name))->labelText()->text();
    }
    void tap(const std::string& name) {
        h.tapObject(name);
        h.step(1);
    }
    // Notes struck on the controller, each `apartMs` after the one before, without a frame.
    void strike(const std::vector<int>& notes, double apartMs = 5, int velocity = 100) {
        double t = h.nowMs();
        for (int n : notes) {
            MidiMessage m = MidiMessage::noteOn(0, n, velocity);
            m.timeMs = t;
            midi.receive(m);
            t += apartMs;
        }
    }
};

TEST(CoachListen, IsOffAtFirstAndStoredAtEachPress) {
    ListenWorld w;
    w.openCoach();
    EXPECT_EQ(w.h.stored("isListen"), Value(0));
    EXPECT_EQ(w.label("coach.listen"), "Listen");
    EXPECT_FALSE(w.coach()->playSources()->listening());
    w.tap("coach.listen");
    EXPECT_EQ(w.label("coach.listen"), "Listen ON");
    EXPECT_EQ(w.h.stored("isListen"), Value(1));
    EXPECT_TRUE(w.coach()->playSources()->listening());

    // The next visit opens listening.
    w.h.scenes().gotoScene("menu", Transition::None, 0);
    w.h.step(2);
    w.h.scenes().removeScene("vibe");
    w.openCoach();
    EXPECT_EQ(w.label("coach.listen"), "Listen ON");
    EXPECT_TRUE(w.coach()->playSources()->listening());
    EXPECT_TRUE(w.mic.on);
}

TEST(CoachListen, AControllersStrikeIsNamedTheMomentItArrives) {
    ListenWorld w;
    w.openCoach();
    w.tap("coach.listen");
    const size_t before = w.h.sounded().size();
    // D, F, A, C over the D above middle C, struck over 15 ms; no frame runs in between.
    w.strike({62, 65, 69, 72});
    EXPECT_EQ(w.text("coach.chordLine"), "D  Minor 7  Chord 1");
    EXPECT_EQ(w.text("coach.notesLine"), "D - F - A - C");
    EXPECT_EQ(w.text("coach.nearestLine"), "");
    EXPECT_EQ(w.keys().litBars(), (std::vector<int>{10, 13, 17, 20}));
    EXPECT_EQ(w.keys().light(10), kTouchColor);
    EXPECT_EQ(w.keys().light(13), kGold);
    // The mallets stand on the voicing: mallet 1 on the D, 2 to 4 on F, A, C.
    const auto& m = w.keys().mallets();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(m[static_cast<size_t>(k)].visible) << k;
    EXPECT_FLOAT_EQ(static_cast<float>(m[0].x), static_cast<float>(w.keys().bar(10).bar.centerX()));
    EXPECT_FLOAT_EQ(static_cast<float>(m[3].x), static_cast<float>(w.keys().bar(20).bar.centerX()));
    // Each note sounded alone, as played: four bars, no voicing built on them.
    w.h.step(2);
    std::vector<SampleId> sounded;
    for (size_t i = before; i < w.h.sounded().size(); ++i) sounded.push_back(w.h.sounded()[i].sample);
    std::vector<SampleId> expected;
    for (int b : {10, 13, 17, 20}) expected.push_back(w.keys().sample(b));
    EXPECT_EQ(sounded, expected);
    // The stream is told each note as the controller's, and the strike growing note by note
    // lets none of them go.
    ASSERT_EQ(w.heard.started.size(), 4u);
    const int struck[] = {10, 13, 17, 20};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(w.heard.started[k].bars, (std::vector<int>{struck[k]}));
        EXPECT_EQ(w.heard.started[k].source, midiInput(0));
        EXPECT_EQ(w.heard.started[k].origin, NoteOrigin::Played);
    }
    EXPECT_TRUE(w.heard.stopped.empty());
    // The picker follows, so a touch plays the chord heard.
    EXPECT_EQ(w.text("coach.selectionLine"), "Minor   Minor 7   Chord 1");
    EXPECT_EQ(w.coach()->picker()->family(), 4);
    EXPECT_EQ(w.coach()->picker()->type(), 5);
    BarEvent touch;
    touch.bar = 8;
    touch.timeMs = w.h.nowMs();
    w.coach()->panel()->play(touch);
    EXPECT_EQ(w.text("coach.chordLine"), "C  Minor 7  Chord 1");
    // The touch took the keyboard over: the strike's notes went dark and stopped.
    EXPECT_EQ(w.heard.stopped.size(), 4u);
    EXPECT_EQ(w.keys().litBars(), (std::vector<int>{8, 11, 15, 18}));
}

TEST(CoachListen, NotesStruckApartAreStrikesApart) {
    ListenWorld w;
    w.openCoach();
    w.tap("coach.listen");
    w.strike({62, 65, 69, 72}, 20);  // 60 ms from the first to the last
    // The C came 60 ms after the D: a strike of its own.
    EXPECT_EQ(w.text("coach.chordLine"), "Single Note: C");
    w.h.stepMs(200);
    w.strike({60, 64, 67, 71}, 0);
    EXPECT_EQ(w.text("coach.chordLine"), "C  Major 7  Chord 1");
}

TEST(CoachListen, AStrikeNotInTheMapNamesTheNearestEntry) {
    for (const std::string lang : {"en", "it"}) {
        ListenWorld w(lang);
        w.openCoach();
        w.tap("coach.listen");
        w.strike({62, 69, 75, 78});
        EXPECT_EQ(w.text("coach.chordLine"), text("NotInMap", lang));
        if (lang == "en") {
            EXPECT_EQ(w.text("coach.notesLine"), "D - A - D# - F#");
            EXPECT_EQ(w.text("coach.nearestLine"), "nearest: D Major Chord 1, D# for D");
        } else {
            EXPECT_EQ(w.text("coach.chordLine"), "non è nella mappa degli accordi");
            EXPECT_EQ(w.text("coach.nearestLine"), "più vicino: Re Maggiore Chord 1, Re# al posto di Re");
        }
        EXPECT_EQ(w.keys().litBars(), (std::vector<int>{10, 17, 23, 26}));
        for (const auto& m : w.keys().mallets()) EXPECT_FALSE(m.visible);
        // The picker stays where it was.
        EXPECT_EQ(w.coach()->picker()->family(), 2);
        // A strike the map has names the nearest line away again.
        w.h.stepMs(100);
        w.strike({62, 65, 69, 72});
        EXPECT_EQ(w.text("coach.nearestLine"), "");
    }
}

TEST(CoachListen, WithListenOffTheControllerPlaysTheVoicingAgain) {
    ListenWorld w;
    w.openCoach();
    w.coach()->panel()->setSelection(3, 1, 1);  // Major, Chord 1
    w.tap("coach.listen");
    w.tap("coach.listen");
    EXPECT_FALSE(w.coach()->playSources()->listening());
    w.strike({60});
    EXPECT_EQ(w.text("coach.chordLine"), "C  Major  Chord 1");
    EXPECT_EQ(w.keys().litBars(), (std::vector<int>{8, 15, 20, 24}));
}

TEST(CoachListen, TheMicrophoneIsHeardWhileListenIsOnAndTheCoachShown) {
    ListenWorld w;
    w.h.myapp().kbdType = 3;
    w.openCoach();
    EXPECT_EQ(w.mic.starts, 0);
    EXPECT_FALSE(w.h.display().find("coach.micLevel")->visible());
    w.tap("coach.listen");
    EXPECT_TRUE(w.mic.on);
    EXPECT_EQ(w.mic.instrument, 3) << "it listens for the marimba on screen";
    EXPECT_TRUE(w.h.display().find("coach.micLevel")->visible());
    // The level meter: -30 dB fills half of it.
    w.h.step(1);
    const float full = w.h.display().find("coach.micLevel")->width();
    EXPECT_NEAR(w.h.display().find("coach.micLevelFill")->width(), full / 2, 1);

    w.mic.hear({67, 71, 74, 78}, w.h.nowMs() - 90);
    EXPECT_EQ(w.text("coach.chordLine"), "G  Major 7  Chord 1");
    EXPECT_EQ(w.text("coach.notesLine"), "G - B - D - F#");

    // The microphone's strike sounds nothing of its own: the instrument played it.
    EXPECT_TRUE(w.heard.started.empty());
    // The picker followed the G major 7: the C plays its voicing.
    BarEvent touch;
    touch.bar = 8;
    touch.timeMs = w.h.nowMs();
    w.coach()->panel()->play(touch);
    ASSERT_EQ(w.heard.started.size(), 1u);
    EXPECT_EQ(w.heard.started[0].bars, (std::vector<int>{8, 12, 15, 19}));

    w.tap("coach.listen");
    EXPECT_FALSE(w.mic.on);
    EXPECT_FALSE(w.h.display().find("coach.micLevel")->visible());
    // Out of sight, it listens no more.
    w.tap("coach.listen");
    EXPECT_TRUE(w.mic.on);
    w.h.scenes().gotoScene("menu", Transition::None, 0);
    w.h.step(2);
    EXPECT_FALSE(w.mic.on);
}

TEST(CoachListen, NoMicrophoneIsToldOnceAndTheControllerIsStillHeard) {
    ListenWorld w;
    w.mic.opens = false;
    w.openCoach();
    std::set<std::string> banners;  // by name: each banner once, whatever its text
    for (int i = 0; i < 3; ++i) {
        w.tap("coach.listen");
        for (int k = 1; k < 20; ++k) {
            const std::string name = "notice." + std::to_string(k) + ".text";
            if (w.h.exists(name)) {
                EXPECT_EQ(w.h.textOf(name), text("NoMicrophone", "en"));
                banners.insert(name);
            }
        }
    }
    EXPECT_EQ(banners.size(), 1u) << "told on the screen, once a run";
    w.strike({62, 65, 69, 72});
    EXPECT_EQ(w.text("coach.chordLine"), "D  Minor 7  Chord 1");
}

}  // namespace
}  // namespace hm
