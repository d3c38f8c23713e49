// The real program, headless, with a recording of the app's own instrument as its microphone
// (--audio-in, on the virtual clock): the drill in wait mode hears the chord struck, judges it
// at its onset and keeps it. (How soon after its onset: drill_scene_test.cpp.)
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/temp_folder.h"
#include "platform/store/practice_sqlite.h"
#include "platform/store/sqlite_store.h"
#include "practice/cards.h"
#include "practice/choice.h"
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

TEST(DrillApp, TheMicrophonesChordIsJudgedAndKept) {
    test::TempFolder dir;
    const std::string docs = dir.file("documents");
    practice::DrillChoice c;
    c.types = {{3, 3}};
    c.keys = 1;  // C
    c.input = practice::DrillInput::Microphone;
    c.wait = true;
    {
        SqliteStore prefs(docs + "/" + SqliteStore::kFileName);
        practice::saveDrillChoice(prefs, c);
    }
    // C Major 7, Chord 1, on the middle C, struck 2 s after the microphone opened (with the drill).
    const practice::Card card{0, {3, 3}, 1, practice::rootBarFor(0, {3, 3}, 1)};
    const std::vector<int> notes = practice::cardNotes(card);
    ASSERT_EQ(notes, (std::vector<int>{60, 64, 67, 71}));
    rec::PlanOptions po;
    po.firstS = 2.0;
    const std::vector<rec::PlannedStrike> plan = {{2.0, notes, {100, 95, 95, 100}, ""}};
    rec::OwnRenderOptions o;
    o.instrument = 1;  // the silver vibraphone, the keyboard a first run has
    std::string why;
    ASSERT_TRUE(rec::renderOwn(plan, po, o, HARMOLIN_RESOURCES, dir.file("mic.wav"), why)) << why;
    dir.write("drill.txt",
              "wait 500\n"
              "tap drill.start\n"
              "expect drill.chord \"C  Major 7\"\n"
              "wait 1433\n"           // 1.95 s: not yet struck
              "expect drill.verdict \"\"\n"
              "wait 300\n"            // 2.25 s
              "expect drill.verdict \"Right\"\n"
              "expect drill.played \"You played C - E - G - B\"\n");
    const AppRun r = runApp({"--headless", "--scene", "drill", "--draw-only-shots", "--resources", HARMOLIN_RESOURCES,
                             "--documents", docs, "--script", dir.file("drill.txt"), "--audio-in", dir.file("mic.wav")});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string err;
    const auto rows = readPracticeFile(docs + "/" + SqlitePracticeStore::kFileName, err);
    ASSERT_TRUE(rows.has_value()) << err;
    // The run ends before the right chord's moment is over: the card is kept as it stops.
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().verdict, practice::Verdict::Right);
    EXPECT_EQ(rows->front().input, practice::DrillInput::Microphone);
    EXPECT_EQ(rows->front().played, notes);
    // From the card's showing (half a second in) to the onset.
    EXPECT_NEAR(*rows->front().reactionMs, 2000 - 517, 40);
}

}  // namespace
}  // namespace hm
