// harmolin-cli on a few cases: its output is what teachers and our own checks read.
#include "cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/utils.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

struct Run {
    int code;
    std::string out, err;
};
Run cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

TEST(Cli, VoicingPrintsNameNotesAndSoundedMidi) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"voicing", "8", "3", "1", "1"}, {"C  Major  Chord 1", "C - G - C - E", "60 67 72 76"}},
        // On the top F every interval note falls off the keyboard: only the bar sounds.
        {{"voicing", "37", "3", "1", "1"}, {"F  Major  Chord 1", "F", "89"}},
        {{"voicing", "8", "3", "3", "1", "--lang", "it"}, {"Do  Maggiore 7  Chord 1", "Do - Mi - Sol - Si", "60 64 67 71"}},
    };
    for (const auto& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(lines(r.out), c.expected);
    }
}

TEST(Cli, ChordsListsEveryDispositionInMapOrder) {
    auto r = cli({"chords"});
    ASSERT_EQ(r.code, 0);
    auto l = lines(r.out);
    ASSERT_GT(l.size(), 46u);
    EXPECT_EQ(l[2], "3\t1\t1\tMajor\tMajor\tChord 1\t+7 +12 +16");
    for (const auto& line : l) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
}

TEST(Cli, RotatorStepsOneToFourAndAround) {
    auto r = cli({"rotator", "8", "1", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l[i].substr(0, 2), std::to_string(i % 4 + 1) + "\t");
    EXPECT_EQ(l[0], l[4]) << "the fifth touch is step 1 again";
    EXPECT_EQ(l[0].substr(2, 1), "C") << "the touched note comes first";
}

TEST(Cli, MidiDumpShowsTheScoreAsRead) {
    Score s = Score::newRecording(500000);
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.events.push_back(ScoreEvent::note(0, 16, 67));
    s.close(64, 500000);
    const std::string path = ::testing::TempDir() + "/cli_dump.mid";
    ASSERT_TRUE(writeFileAtomically(path, writeSmf(s)));
    auto r = cli({"midi", "dump", path});
    ASSERT_EQ(r.code, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[1], "2\ttempo\t0\ttempo=500000");
    EXPECT_EQ(l[5], "6\tnote\t0\tduration=16 channel=1 pitch=60 velocity=98");
    EXPECT_EQ(l[7], "8\tend\t64");
}

TEST(Cli, BadArgumentsGiveAMessageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"voicing", "0", "3", "1", "1"},
        {"voicing", "8", "3", "1"},
        {"voicing", "8", "9", "1", "1"},
        {"voicing", "8", "2", "1", "1"},
        {"voicing", "8", "3", "1", "1", "--lang", "fr"},
        {"voicing", "8x", "3", "1", "1"},
        {"rotator", "8", "17", "3"},
        {"midi", "play", "x.mid"},
        {"midi", "render", "x.mid", "out.wav", "--kit", "8"},
        {"midi", "render", "x.mid", "out.wav", "--instrument"},
    };
    for (const auto& args : cases) {
        auto r = cli(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("harmolin-cli: "), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    auto missing = cli({"midi", "dump", "/nonexistent/none.mid"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    EXPECT_EQ(cli({"--help"}).code, 0);
}

}  // namespace
}  // namespace hm
