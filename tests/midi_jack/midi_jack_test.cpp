// MIDI through JACK: each test starts its own server on the dummy driver and stops it at the
// end. A virtual controller that appears while the app runs is listened to; its note-on plays
// the selection's voicing in the offline render, lights and names it, its note-off releases
// it, its pedal is Hold; a note from it while recording lands on the tick of its time stamp;
// the voicing's notes reach a virtual synth in order with their note-offs; and with no MIDI
// system at all the app starts and says so once.
#include <RtMidi.h>
#include <jack/jack.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "program.h"
#include "core/log.h"
#include "harness/harness.h"
#include "jack_server.h"
#include "jack_watch.h"
#include "keyboard/coach_scene.h"
#include "practice/cards.h"
#include "practice/choice.h"
#include "practice/practice_store.h"
#include "practice/scene/drill_scene.h"
#include "sequencer/transport.h"
#include "platform/midi/rtmidi_service.h"
#include "recording_scene.h"
#include "text/translations.h"

namespace hm {
namespace {

using namespace std::chrono_literals;
const std::vector<int> kCMajorChord1 = {8, 15, 20, 24};  // C G C E on the middle C

// The JACK server, or a skip that says why it could not start.
#define START_JACK(server)                                                     \
    test::JackServer server;                                                   \
    if (!server.ok()) GTEST_SKIP() << "no JACK server could start: " << server.error(); \
    ::setenv("HARMOLIN_MIDI_API", "jack", 1)

// A controller: a JACK MIDI output port of a program of its own.
struct VirtualController {
    RtMidiOut out{RtMidi::UNIX_JACK, "Test Controller"};
    VirtualController() { out.openVirtualPort("keys"); }
    void send(std::initializer_list<unsigned char> bytes) {
        std::vector<unsigned char> m(bytes);
        out.sendMessage(&m);
    }
};

// A synth: a JACK MIDI input port that keeps what reaches it.
struct VirtualSynth {
    RtMidiIn in{RtMidi::UNIX_JACK, "Test Synth"};
    mutable std::mutex mu;
    std::vector<std::vector<unsigned char>> got;
    VirtualSynth() {
        in.setCallback(
            [](double, std::vector<unsigned char>* m, void* self) {
                auto* s = static_cast<VirtualSynth*>(self);
                std::lock_guard lock(s->mu);
                s->got.push_back(*m);
            },
            this);
        in.openVirtualPort("in");
    }
    std::vector<std::vector<unsigned char>> messages() const {
        std::lock_guard lock(mu);
        return got;
    }
};

// Steps the app's frames while real time passes, until pred holds (or 5 s).
bool waitFor(Harness& h, const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        h.step(1);
        if (pred()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return pred();
}

// Real time passes with the app's clock standing still (messages arrive and are stamped).
void waitStill(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

// A client of the test's own that runs in every cycle of the server: its cycles say when the
// server has run a new graph, or passed on what was sent before them.
struct CycleProbe {
    jack_client_t* client = nullptr;
    std::atomic<int> cycles{0};
    CycleProbe() {
        jack_status_t st{};
        client = jack_client_open("hm-test-look", JackNoStartServer, &st);
        if (!client) return;
        jack_set_process_callback(
            client, [](jack_nframes_t, void* self) { return ++static_cast<CycleProbe*>(self)->cycles, 0; }, this);
        if (jack_activate(client) != 0) {
            jack_client_close(client);
            client = nullptr;
        }
    }
    ~CycleProbe() {
        if (client) jack_client_close(client);
    }
    bool ok() const { return client != nullptr; }
    // True once n whole cycles began after this call (at most 5 s).
    bool waitCycles(int n) {
        const int from = cycles;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (cycles < from + n + 1 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        return cycles >= from + n + 1;
    }
};

struct JackWorld {
    std::unique_ptr<CycleProbe> probe;  // first: it goes last, after the app's clients
    Harness h;
    explicit JackWorld(std::optional<std::string> out = {}, std::function<void(SceneManager&)> extra = {})
        : h(options(std::move(out), std::move(extra))) {}
    static HarnessOptions options(std::optional<std::string> out, std::function<void(SceneManager&)> extra) {
        HarnessOptions o;
        o.firstScene = "";
        o.windowWidth = 1200;
        o.midi = true;
        o.midiIn = "all";
        o.midiOut = out ? *out : "none";
        o.registerScenes = std::move(extra);
        return o;
    }
    RtMidiService& ports() { return *dynamic_cast<RtMidiService*>(h.ctx().midi); }
    // Waits until the app listens to a port of this client and JACK has connected it (a
    // message sent before the connection is in the server's graph goes nowhere).
    bool listensTo(const std::string& client) {
        const bool listening = waitFor(h, [&] {
            for (const std::string& n : ports().listening())
                if (n.find(client) != std::string::npos) return true;
            return false;
        });
        if (!listening) return false;
        if (!probe) probe = std::make_unique<CycleProbe>();
        if (!probe->ok()) return false;
        bool connected = false;
        for (int i = 0; i < 500 && !connected; ++i) {
            const char** names = jack_get_ports(probe->client, (client + ":").c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
            if (names) {
                for (const char** n = names; *n && !connected; ++n)
                    if (jack_port_t* port = jack_port_by_name(probe->client, *n)) connected = jack_port_connected(port) > 0;
                jack_free(names);
            }
            if (!connected) std::this_thread::sleep_for(10ms);
        }
        // A message sent before the graph with the connection runs goes nowhere.
        return connected && probe->waitCycles(3);
    }
    CoachScene& openCoach() {
        h.scenes().gotoScene("vibe", Transition::CrossFade, 400);
        h.stepMs(500);
        auto* c = dynamic_cast<CoachScene*>(h.scenes().find("vibe"));
        c->panel()->setSelection(3, 1, 1);
        return *c;
    }
};

// Gone, or only a zombie waiting for whoever adopted it.
bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    stat >> pidText >> name >> state;
    return state == "Z" || state == "X";
}

// What of a JACK server is in shared memory (its registry place, segments, semaphores).
std::vector<std::string> sharedMemoryOf(const std::string& server) {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (e.path().filename().string().find("_" + server + "_") != std::string::npos)
            left.push_back(e.path().filename().string());
    return left;
}

// A test program that dies without its destructors (a crash) takes its JACK server with it,
// and the server goes the way it goes at the end of a test, leaving nothing in shared memory
// that would keep later servers from starting.
TEST(MidiJack, ATestServerEndsWithTheProgramThatStartedIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        test::JackServer server;
        const pid_t jackd = server.ok() ? server.pid() : -1;
        if (::write(fds[1], &jackd, sizeof jackd) != sizeof jackd) ::_exit(1);
        ::raise(SIGKILL);
    }
    ::close(fds[1]);
    pid_t jackd = -1;
    const bool got = ::read(fds[0], &jackd, sizeof jackd) == sizeof jackd;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(got);
    if (jackd <= 0) GTEST_SKIP() << "no JACK server could start";
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!processGone(jackd) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    const bool gone = processGone(jackd);
    if (!gone) ::kill(jackd, SIGTERM);
    EXPECT_TRUE(gone) << "jackd " << jackd << " outlived its test program";
    const std::string name = "harmolin-test-" + std::to_string(child) + "-0";
    EXPECT_TRUE(sharedMemoryOf(name).empty()) << ::testing::PrintToString(sharedMemoryOf(name));
}

TEST(MidiJack, ThePortsAreListedAndTheAppsOwnAreLeftOut) {
    START_JACK(server);
    VirtualController keys;
    VirtualSynth synth;
    const MidiSystemReport r = probeMidiSystem(MidiApi::Jack);
    EXPECT_EQ(r.system, "JACK");
    auto has = [](const std::vector<std::string>& names, const std::string& part) {
        for (const auto& n : names)
            if (n.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(r.ports.inputs, "Test Controller")) << "a controller to listen to";
    EXPECT_TRUE(has(r.ports.outputs, "Test Synth")) << "a synth to send to";
    EXPECT_FALSE(has(r.ports.inputs, "Harmolin"));
    EXPECT_FALSE(has(r.ports.outputs, "Harmolin"));

    // harmolin-cli midi ports lists the same.
    std::ostringstream out, err;
    EXPECT_EQ(runProgram(HARMOLIN_CLI, {"midi", "ports"}, out, err), 0) << err.str();
    const std::string listed = out.str();
    EXPECT_EQ(listed.rfind("system JACK\n", 0), 0u) << listed;
    EXPECT_NE(listed.find("\nin Test Controller:keys\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\nout Test Synth:in\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Harmolin"), std::string::npos) << listed;
}

TEST(MidiJack, WithoutAServerTheCommandLineSaysSo) {
    ::setenv("HARMOLIN_MIDI_API", "jack", 1);
    ::setenv("JACK_DEFAULT_SERVER", ("no-such-server-" + std::to_string(::getpid())).c_str(), 1);
    std::ostringstream out, err;
    EXPECT_EQ(runProgram(HARMOLIN_CLI, {"midi", "ports"}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    // What libjack itself prints comes first.
    const std::string said = err.str();
    const std::string expected = "harmolin-cli: no MIDI system was found (no JACK server; HARMOLIN_MIDI_API is jack)\n";
    ASSERT_GE(said.size(), expected.size()) << said;
    EXPECT_EQ(said.substr(said.size() - expected.size()), expected) << "only JACK was looked for";
    EXPECT_EQ(said.find("harmolin-cli:"), said.size() - expected.size()) << "said once: " << said;
    EXPECT_EQ(runProgram(HARMOLIN_CLI, {"midi", "ports", "extra"}, out, err), 2);
}

TEST(MidiJack, AControllersNotePlaysLightsAndNamesTheVoicingAndItsPedalIsHold) {
    START_JACK(server);
    JackWorld w;
    ASSERT_TRUE(w.h.ok()) << w.h.error();
    CoachScene& coach = w.openCoach();
    const KeyboardController& k = *coach.keyboard();
    // The controller is plugged in while the app runs.
    VirtualController keys;
    ASSERT_TRUE(w.listensTo("Test Controller"));
    const size_t from = w.h.sounded().size();
    keys.send({0x90, 60, 100});
    ASSERT_TRUE(waitFor(w.h, [&] { return k.currentBar() == 8; }));
    w.h.step(3);
    std::set<SampleId> sounded, voicing;
    const auto starts = w.h.sounded();
    for (size_t i = from; i < starts.size(); ++i) sounded.insert(starts[i].sample);
    for (int b : kCMajorChord1) voicing.insert(k.sample(b));
    EXPECT_EQ(sounded, voicing) << "the offline render played C G C E";
    EXPECT_EQ(k.litBars(), kCMajorChord1);
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "C - G - C - E");
    EXPECT_FALSE(w.h.textOf("coach.chordLine").empty());

    keys.send({0x80, 60, 0});
    ASSERT_TRUE(waitFor(w.h, [&] { return k.litBars().empty(); }));
    EXPECT_EQ(w.h.textOf("coach.chordLine"), "");

    keys.send({0xB0, 64, 127});
    ASSERT_TRUE(waitFor(w.h, [&] { return coach.hold(); }));
    keys.send({0x90, 60, 100});
    keys.send({0x80, 60, 0});
    ASSERT_TRUE(waitFor(w.h, [&] {
        return k.litBars() == kCMajorChord1 && !coach.playSources()->midiInput().holding();
    })) << "held by the pedal after the note-off";
    keys.send({0xB0, 64, 0});
    ASSERT_TRUE(waitFor(w.h, [&] { return !coach.hold(); }));
    EXPECT_TRUE(k.litBars().empty());
}

// With Listen on, a controller's voicing is no touch: each note sounds alone, and the notes
// struck together are named as the chord map names them, lit as its voicing.
TEST(MidiJack, WithListenOnAControllersVoicingIsNamed) {
    START_JACK(server);
    JackWorld w;
    ASSERT_TRUE(w.h.ok()) << w.h.error();
    CoachScene& coach = w.openCoach();
    ASSERT_TRUE(w.h.tapObject("coach.listen"));
    w.h.step(1);
    ASSERT_TRUE(coach.listen());
    VirtualController keys;
    ASSERT_TRUE(w.listensTo("Test Controller"));
    const size_t from = w.h.sounded().size();
    // D, F, A, C over the D above middle C, as a mallet player strikes them.
    for (unsigned char n : {62, 65, 69, 72}) keys.send({0x90, n, 100});
    ASSERT_TRUE(waitFor(w.h, [&] { return w.h.textOf("coach.chordLine") == "D  Minor 7  Chord 1"; }))
        << w.h.textOf("coach.chordLine");
    EXPECT_EQ(w.h.textOf("coach.notesLine"), "D - F - A - C");
    const KeyboardController& k = *coach.keyboard();
    EXPECT_EQ(k.litBars(), (std::vector<int>{10, 13, 17, 20}));
    w.h.step(3);
    std::multiset<SampleId> sounded, struck;
    const auto starts = w.h.sounded();
    for (size_t i = from; i < starts.size(); ++i) sounded.insert(starts[i].sample);
    for (int b : {10, 13, 17, 20}) struck.insert(k.sample(b));
    EXPECT_EQ(sounded, struck) << "the four notes, each once, and no voicing on them";
    for (unsigned char n : {62, 65, 69, 72}) keys.send({0x80, n, 0});
    waitStill(50ms);
    w.h.step(3);
    EXPECT_EQ(w.h.textOf("coach.chordLine"), "D  Minor 7  Chord 1") << "a strike stays named after its note-offs";
}

TEST(MidiJack, ANoteWhileRecordingIsStoredOnTheTickOfItsTimeStamp) {
    START_JACK(server);
    JackWorld w({}, test::RecordingScene::registration());
    auto* scene = test::RecordingScene::open(w.h);
    ASSERT_NE(scene, nullptr);
    w.h.myapp().quantizeIdx = 1;
    scene->panel->setSelection(1, 1, 1);
    Transport& t = *scene->transport;
    t.setOutputLatencyMs(24);
    VirtualController keys;
    ASSERT_TRUE(w.listensTo("Test Controller"));
    t.onStartRec();
    w.h.step(3);
    keys.send({0x90, 60, 100});
    ASSERT_TRUE(waitFor(w.h, [&] { return t.recordingStarted(); }))
        << "state " << static_cast<int>(t.state()) << " bar " << scene->panel->keyboard().currentBar();
    w.h.stepMs(300);
    keys.send({0x80, 60, 0});
    w.h.stepMs(300);

    // The note arrives while the clock stands at `at`; the app handles it 150 ms later.
    const double at = w.h.nowMs();
    const int64_t expected = t.recordTick(at);
    keys.send({0x90, 64, 100});
    ASSERT_TRUE(w.probe->waitCycles(3)) << "the note is with the app before its clock moves on";
    w.h.clock().advance(150);
    w.h.step(1);
    ASSERT_EQ(scene->panel->keyboard().currentBar(), 12);
    const int64_t handledAt = t.recordTick(w.h.nowMs());  // a stamp taken as it is handled
    keys.send({0x80, 64, 0});
    ASSERT_TRUE(waitFor(w.h, [&] { return scene->panel->keyboard().litBars().empty(); }));
    test::expectStampedTake(t, expected, handledAt);
}

// The chord drill with a controller: strikes on the JACK server's MIDI, each judged in the frame
// that receives it; right, late and wrong, as shown and as stored.
TEST(MidiJack, TheDrillJudgesAControllersStrikesRightLateAndWrong) {
    START_JACK(server);
    JackWorld w;
    practice::DrillChoice c;
    c.types = {{3, 3}};
    c.keys = (1 << 0) | (1 << 5) | (1 << 10);  // C, F, Bb
    c.bpm = 120;
    c.input = practice::DrillInput::Midi;
    practice::saveDrillChoice(*w.h.ctx().store, c);
    w.h.scenes().gotoScene("drill", Transition::CrossFade, 400);
    w.h.stepMs(500);
    auto* drill = dynamic_cast<DrillScene*>(w.h.scenes().find("drill"));
    ASSERT_NE(drill, nullptr);
    VirtualController keys;
    ASSERT_TRUE(w.listensTo("Test Controller"));
    drill->pressStart();
    practice::Drill& d = drill->session()->drill();
    auto stepTo = [&](double t) {
        while (w.h.nowMs() < t) w.h.step(1);
    };
    auto verdict = [&] {
        auto* t = dynamic_cast<Text*>(w.h.display().find("drill.verdict"));
        return t ? t->text() : std::string("<none>");
    };
    // The strike's notes are with the app while its clock stands at `at`: the next frame
    // receives them, judges them and shows the verdict.
    auto strike = [&](const std::vector<int>& notes, double at) {
        stepTo(at);
        for (int n : notes) keys.send({0x90, static_cast<unsigned char>(n), 100});
        EXPECT_TRUE(w.probe->waitCycles(3)) << "the notes are with the app before its clock moves on";
        w.h.step(1);
        for (int n : notes) keys.send({0x80, static_cast<unsigned char>(n), 0});
    };
    struct Case {
        double after;  // from the card's first strike beat, as heard
        int wrongBy;   // a note a semitone off
        practice::Verdict want;
        const char* shown;  // what the verdict line begins with
    } cases[] = {
        {60, 0, practice::Verdict::Right, "Right"},
        {900, 0, practice::Verdict::Late, "Late"},
        {20, 1, practice::Verdict::Wrong, "Wrong: "},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitFor(w.h, [&] { return d.current() >= i; }));
        const Case& k = cases[i];
        std::vector<int> notes = practice::cardNotes(d.card(i).card);
        notes.back() += k.wrongBy;
        strike(notes, d.card(i).startMs + 1000 + k.after + drill->latencyMs());
        ASSERT_TRUE(d.card(i).struck) << "judged in the frame that received the strike";
        EXPECT_EQ(d.card(i).verdict, k.want);
        EXPECT_NEAR(*d.card(i).reactionMs, k.after, 17) << "timed from its arrival, less the app's latency";
        // A wrong strike shows once its notes are whole, 40 ms after its first.
        if (k.wrongBy) w.h.stepMs(50);
        EXPECT_EQ(verdict().rfind(k.shown, 0), 0u) << verdict();
    }
    ASSERT_TRUE(waitFor(w.h, [&] { return drill->summaryShown(); }));
    const auto rows = w.h.ctx().practice->since(0);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)].verdict, cases[i].want) << i;
        EXPECT_EQ(rows[static_cast<size_t>(i)].input, practice::DrillInput::Midi);
        EXPECT_EQ(rows[static_cast<size_t>(i)].played.size(), 4u);
    }
    EXPECT_EQ(rows[0].key, 0);
    EXPECT_EQ(rows[1].key, 5);
    EXPECT_EQ(rows[2].key, 10);
}

// The controller is unplugged with a key down while recording: the service tells that its port
// has gone, stamped with the time it was first missed, so the chord goes dark and the note
// ends in the take then, not at the end of the take; plugged in again it plays afresh.
TEST(MidiJack, AControllerUnpluggedWhileRecordingEndsItsNoteWhenItWent) {
    START_JACK(server);
    JackWorld w({}, test::RecordingScene::registration());
    auto* scene = test::RecordingScene::open(w.h);
    ASSERT_NE(scene, nullptr);
    w.h.myapp().quantizeIdx = 1;
    w.h.myapp().stopRecAfter = 0;  // no bar limit: the take lasts until it is stopped
    scene->panel->setSelection(1, 1, 1);
    const KeyboardController& k = scene->panel->keyboard();
    Transport& t = *scene->transport;
    auto keys = std::make_unique<VirtualController>();
    ASSERT_TRUE(w.listensTo("Test Controller"));
    t.onStartRec();
    w.h.step(3);
    keys->send({0x90, 60, 100});
    ASSERT_TRUE(waitFor(w.h, [&] { return t.recordingStarted(); }));
    w.h.stepMs(300);
    const int64_t unplugged = t.recordTick(w.h.nowMs());
    keys.reset();
    ASSERT_TRUE(waitFor(w.h, [&] { return k.litBars().empty(); })) << "the held bar was let go";
    const int64_t handled = t.recordTick(w.h.nowMs());
    EXPECT_FALSE(scene->sources->holding());

    VirtualController again;
    ASSERT_TRUE(w.listensTo("Test Controller"));
    again.send({0x90, 62, 100});
    ASSERT_TRUE(waitFor(w.h, [&] { return k.currentBar() == 10; }));
    again.send({0x80, 62, 0});
    ASSERT_TRUE(waitFor(w.h, [&] { return k.litBars().empty(); }));
    t.onStartRec();  // stop
    const std::vector<ScoreEvent> notes = test::recordedNotes(t);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[0].tick, 0);
    EXPECT_GE(notes[0].duration, unplugged);
    EXPECT_LT(notes[0].duration, handled) << "it ends when the port was first missed, before the word came";
    EXPECT_EQ(notes[1].pitch, 62);
    EXPECT_GT(notes[1].tick, handled) << "a note of its own after the replug, not a slide";
}

TEST(MidiJack, TheVoicingsNotesReachTheOutputPortInOrderWithTheirNoteOffs) {
    START_JACK(server);
    VirtualSynth synth;
    JackWorld w(std::string("Test Synth"));
    CoachScene& coach = w.openCoach();
    ASSERT_TRUE(waitFor(w.h, [&] { return !w.ports().connectedOutput().empty(); }));
    // Played from the computer keyboard this time: every way of playing goes out.
    KeyEvent a;
    a.key = "A";
    a.timeMs = w.h.nowMs();
    w.h.app().injectKey(a);
    w.h.step(3);
    a.down = false;
    w.h.app().injectKey(a);
    ASSERT_TRUE(waitFor(w.h, [&] { return synth.messages().size() >= 8; }));
    waitStill(50ms);
    using M = std::vector<unsigned char>;
    const std::vector<M> expected = {
        {0x90, 60, 127}, {0x90, 67, 127}, {0x90, 72, 127}, {0x90, 76, 127},
        {0x80, 60, 0},   {0x80, 67, 0},   {0x80, 72, 0},   {0x80, 76, 0},
    };
    EXPECT_EQ(synth.messages(), expected);
    EXPECT_TRUE(coach.keyboard()->litBars().empty());
}

// A synth that appears after the app already listens to a controller: the app's own input
// port then stands before it in JACK's list of ports, and the notes must still reach the synth
// (not the app's own input, where they would play the keyboard again).
TEST(MidiJack, ASynthThatAppearsAfterTheControllerGetsTheNotes) {
    START_JACK(server);
    VirtualController keys;
    JackWorld w(std::string("Test Synth"));
    CoachScene& coach = w.openCoach();
    ASSERT_TRUE(w.listensTo("Test Controller"));
    VirtualSynth synth;
    ASSERT_TRUE(waitFor(w.h, [&] { return !w.ports().connectedOutput().empty(); }));
    waitStill(50ms);
    keys.send({0x90, 60, 127});
    ASSERT_TRUE(waitFor(w.h, [&] { return coach.keyboard()->currentBar() == 8; }));
    keys.send({0x80, 60, 0});
    ASSERT_TRUE(waitFor(w.h, [&] { return synth.messages().size() >= 8; }))
        << "the synth got " << synth.messages().size() << " messages";
    waitStill(50ms);
    w.h.step(3);
    using M = std::vector<unsigned char>;
    const std::vector<M> expected = {
        {0x90, 60, 127}, {0x90, 67, 127}, {0x90, 72, 127}, {0x90, 76, 127},
        {0x80, 60, 0},   {0x80, 67, 0},   {0x80, 72, 0},   {0x80, 76, 0},
    };
    EXPECT_EQ(synth.messages(), expected);
    EXPECT_TRUE(coach.keyboard()->litBars().empty()) << "nothing came back into the app";
}

// The MIDI service on its own, sending to the synth port, with a virtual clock.
struct OwnService {
    VirtualClock clock;
    RtMidiService midi;
    OwnService(double nowMs, const std::string& clientName) : clock(nowMs), midi(config(clock, clientName)) {
        midi.setOutput("Test Synth");
    }
    static RtMidiService::Config config(const Clock& clock, const std::string& clientName) {
        RtMidiService::Config c;
        c.api = MidiApi::Jack;
        c.clock = &clock;
        c.clientName = clientName;
        c.scanMs = 50;
        return c;
    }
    // Scans until pred holds (or 8 s).
    bool until(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + 8s;
        while (!pred() && std::chrono::steady_clock::now() < end) midi.waitForScan(200);
        return pred();
    }
};

// Real time passes until pred holds (or 5 s).
bool waitReal(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return pred();
}

// The app quits while a chord still sounds: the note-offs handed to the output go out before
// it closes, so the synth is not left with hanging notes; a note-on that never went out stays
// out.
TEST(MidiJack, TheNoteOffsStillQueuedGoOutWhenTheOutputCloses) {
    START_JACK(server);
    VirtualSynth synth;
    {
        OwnService own(1000, "Harmolin Quit");
        RtMidiService& midi = own.midi;
        ASSERT_TRUE(own.until([&] { return !midi.connectedOutput().empty(); }));
        waitStill(50ms);
        midi.send(MidiMessage::noteOn(0, 60, 100), 1000);
        ASSERT_TRUE(waitReal([&] { return !synth.messages().empty(); }));
        ASSERT_EQ(synth.messages().size(), 1u);
        // Let go a little ahead (as a scheduled chord is), and a note that was to come.
        midi.send(MidiMessage::noteOff(0, 60), 1030);
        midi.send(MidiMessage::noteOn(0, 64, 100), 1500);
        midi.send(MidiMessage::noteOff(0, 64), 1600);
    }
    waitStill(100ms);
    using M = std::vector<unsigned char>;
    const std::vector<M> expected = {{0x90, 60, 100}, {0x80, 60, 0}, {0x80, 64, 0}};
    EXPECT_EQ(synth.messages(), expected);
}

// A controller and a synth come and go while the service listens and sends, and the service
// ends: the app's ports are never unregistered from a running client, which JACK's library
// does not survive now and then (its notification thread walks the client's ports unlocked).
TEST(MidiJack, NoPortIsUnregisteredFromARunningClient) {
    START_JACK(server);
    const size_t before = test::portsUnregisteredWhileRunning().size();
    {
        OwnService own(0, "Harmolin Churn");
        RtMidiService& midi = own.midi;
        midi.listen("", [](const MidiMessage&) {});
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            auto keys = std::make_unique<VirtualController>();
            auto synth = std::make_unique<VirtualSynth>();
            ASSERT_TRUE(own.until([&] { return midi.listening().size() == 1 && !midi.connectedOutput().empty(); }));
            keys.reset();
            synth.reset();
            ASSERT_TRUE(own.until([&] { return midi.listening().empty() && midi.connectedOutput().empty(); }));
        }
        auto keys = std::make_unique<VirtualController>();
        ASSERT_TRUE(own.until([&] { return midi.listening().size() == 1; }));
    }
    const std::vector<std::string> unsafe = test::portsUnregisteredWhileRunning();
    EXPECT_EQ(unsafe.size(), before) << ::testing::PrintToString(unsafe);
}

// The JACK server stops while the app runs: the player is told, nothing breaks, and once a
// server runs again the app sends to the synth there.
TEST(MidiJack, AServerThatStopsIsToldAndOneThatRunsAgainIsUsed) {
    auto server = std::make_unique<test::JackServer>();
    if (!server->ok()) GTEST_SKIP() << "no JACK server could start: " << server->error();
    ::setenv("HARMOLIN_MIDI_API", "jack", 1);
    setPlayerTexts(textsIn("en"));
    takePlayerMessages();
    OwnService own(0, "Harmolin Stop");
    RtMidiService& midi = own.midi;
    auto until = [&](const std::function<bool()>& pred) { return own.until(pred); };
    {
        VirtualSynth synth;
        ASSERT_TRUE(until([&] { return !midi.connectedOutput().empty(); }));
    }
    server.reset();
    ASSERT_TRUE(until([&] { return midi.systemName().empty(); })) << "the system is still " << midi.systemName();
    EXPECT_EQ(midi.connectedOutput(), "");
    const std::vector<std::string> told = takePlayerMessages();
    const std::string stopped =
        "The JACK server has stopped: Harmolin plays on without MIDI and connects again when a server runs.";
    EXPECT_EQ(std::count(told.begin(), told.end(), stopped), 1) << ::testing::PrintToString(told);

    server = std::make_unique<test::JackServer>();
    ASSERT_TRUE(server->ok()) << server->error();
    VirtualSynth synth;
    ASSERT_TRUE(until([&] { return !midi.connectedOutput().empty(); }));
    waitStill(50ms);
    midi.send(MidiMessage::noteOn(0, 60, 100), 0);
    waitReal([&] { return !synth.messages().empty(); });
    EXPECT_EQ(synth.messages(), (std::vector<std::vector<unsigned char>>{{0x90, 60, 100}}));
}

// The real app, started with no MIDI system: no ALSA sequencer is asked for and no JACK
// server answers to the name. The player is told once; with logging off nothing at all
// reaches stderr, with --debug the notice is there once.
TEST(MidiJack, WithNoMidiSystemTheAppStartsAndSaysSoOnce) {
    struct Case {
        bool debug;
        size_t notices;
    };
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.debug ? "--debug" : "logging off");
        char docs[] = "/tmp/harmolin-nomidi-XXXXXX";
        ASSERT_NE(::mkdtemp(docs), nullptr);
        const std::string errFile = std::string(docs) + "/stderr.txt";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("HARMOLIN_MIDI_API", "jack", 1);
            ::setenv("JACK_DEFAULT_SERVER", ("no-such-server-" + std::to_string(::getpid())).c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(90);
            if (!std::freopen("/dev/null", "w", stdout)) ::_exit(91);
            // Long enough for the service to look for a system more than once.
            ::execl(HARMOLIN_APP, HARMOLIN_APP, "--windowed", "--documents", docs, "--resources", HARMOLIN_RESOURCES,
                    "--scene", "vibe", "--frames", "270", c.debug ? "--debug" : "--windowed",
                    static_cast<char*>(nullptr));
            ::_exit(92);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::string err;
        if (FILE* f = std::fopen(errFile.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) err.append(buf, n);
            std::fclose(f);
        }
        std::filesystem::remove_all(docs);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        const std::string told = "Harmolin: No MIDI system was found";
        size_t count = 0;
        for (size_t at = err.find(told); at != std::string::npos; at = err.find(told, at + 1)) ++count;
        EXPECT_EQ(count, c.notices) << err;
        if (!c.debug) {
            EXPECT_EQ(err, "") << "logging is off: neither notices nor JACK's own complaints";
        }
    }
}

}  // namespace
}  // namespace hm
