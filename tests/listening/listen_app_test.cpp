// The real program, headless, hears a recording through --audio-in as its microphone on the
// virtual clock, and a script checks what the Coach names: a recording of the app's own gold
// vibraphone in a room with noise, made at test time.
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/temp_folder.h"
#include "program.h"
#include "recordings.h"

namespace hm {
namespace {

struct AppRun {
    int code;
    std::string out, err;
};
AppRun runApp(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runProgram(HARMOLIN_APP, args, out, err);
    return {code, out.str(), err.str()};
}

TEST(ListenApp, AScriptHearsTheRecordingAsTheMicrophoneWouldDeliverIt) {
    test::TempFolder dir;
    rec::PlanOptions po;
    po.firstS = 1.0;
    // Three strikes: a minor seventh, a cluster the chord map has not, a major seventh.
    const std::vector<rec::PlannedStrike> plan = {
        {1.0, {62, 65, 69, 72}, {100, 90, 95, 100}, ""},
        {2.5, {60, 61, 67}, {100, 100, 100}, ""},
        {4.0, {67, 71, 74, 78}, {110, 100, 90, 100}, ""},
    };
    rec::OwnRenderOptions o;
    o.instrument = 2;
    std::string why;
    ASSERT_TRUE(rec::renderOwn(plan, po, o, HARMOLIN_RESOURCES, dir.file("mic.wav"), why)) << why;
    // The recording starts when Listen is pressed, 500 ms in: the strikes come 1, 2.5 and 4 s
    // after that press; each is checked a quarter of a second after it.
    dir.write("listen.txt",
              "wait 500\n"
              "tap \"Listen\"\n"
              "expect coach.listen \"Listen ON\"\n"
              "wait 1250\n"
              "expect coach.chordLine \"D  Minor 7  Chord 1\"\n"
              "expect coach.notesLine \"D - F - A - C\"\n"
              "expect coach.selectionLine \"Minor   Minor 7   Chord 1\"\n"
              "wait 1500\n"
              "expect coach.chordLine \"not in the chord map\"\n"
              "expect coach.notesLine \"C - C# - G\"\n"
              "wait 1500\n"
              "expect coach.chordLine \"G  Major 7  Chord 1\"\n"
              "expect coach.nearestLine \"\"\n"
              "shot " + dir.file("heard.png") + "\n");
    const AppRun r = runApp({"--headless", "--scene", "vibe", "--draw-only-shots", "--resources", HARMOLIN_RESOURCES,
                             "--script", dir.file("listen.txt"), "--audio-in", dir.file("mic.wav")});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST(ListenApp, ARecordingItCannotReadIsToldAndTheControllerStillListens) {
    test::TempFolder dir;
    dir.write("not-a-sound.wav", "hello\n");
    dir.write("listen.txt", "wait 500\ntap \"Listen\"\nwait 100\nexpect coach.listen \"Listen ON\"\n");
    const AppRun r = runApp({"--headless", "--scene", "vibe", "--debug", "--resources", HARMOLIN_RESOURCES, "--script",
                             dir.file("listen.txt"), "--audio-in", dir.file("not-a-sound.wav")});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("no microphone: cannot read " + dir.file("not-a-sound.wav")), std::string::npos) << r.err;
    const AppRun bad = runApp({"--headless", "--audio-in"});
    EXPECT_EQ(bad.code, 2) << bad.err;
}

}  // namespace
}  // namespace hm
