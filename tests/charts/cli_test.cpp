/*
 * Runs the chart commands in process through runCli and checks the exit code, both output streams
 * and the files written. Printed voicings are split into fields by rows, and MusicXML files are
 * read back with readMusicXml, so the checks look at the music rather than the markup. The last
 * test builds one Score and keeps reusing it, the MIDI path and the output path, so its steps
 * depend on their order.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "charts/musicxml.h"
#include "core/atomic_file.h"
#include "fakes/temp_folder.h"
#include "sequencer/score.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

struct CliRun {
    int code;
    std::string out, err;
};
// The arguments start at the command, without a program name. The streams are read after runCli
// returns, when they hold everything it wrote.
CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Splits on tabs alone, because a field such as the note list contains spaces. An empty field at
// the very end of a line is dropped, and empty output gives no rows.
std::vector<std::vector<std::string>> rows(const std::string& out) {
    std::vector<std::vector<std::string>> r;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string x; std::getline(f, x, '\t');) fields.push_back(x);
        r.push_back(fields);
    }
    return r;
}

TEST(ChartCli, VoicePrintsOneLinePerChord) {
    const CliRun r = cli({"chart", "voice", "| Dm7 G7 | Cmaj7 |"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = rows(r.out);
    ASSERT_EQ(lines.size(), 3u);
    // The fields are the chord as typed, the voicing's name, its MIDI notes from low to high, and
    // its start in beats. G7 begins halfway through the first bar, at 2.00.
    EXPECT_EQ(lines[0], (std::vector<std::string>{"Dm7", "D  Minor 7  Chord 4", "62 69 72 74 77", "0.00"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"G7", "G  7th  Chord 1", "67 71 74 77", "2.00"}));
    EXPECT_EQ(lines[2][0], "Cmaj7");
    // The 11 characters end with the space after the 7, so the chord type is fixed while the
    // choice of voicing stays open.
    EXPECT_EQ(lines[2][1].substr(0, 11), "C  Major 7 ");
}

TEST(ChartCli, VoiceOptionsAndProblems) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string firstNotes;  // of the first line printed, "" for none
        std::string err;         // a part of what err says
    };
    // Code 2 means the arguments could not be used. Code 1 means the chart or the start voicing
    // had a problem, yet the chords are still printed. Starting at 20:5:1:1 puts C7 an octave
    // above the default, at 72 instead of 60. 10:5:1:1 is no C7, so it is reported and the default
    // 60 64 67 70 is printed.
    const Case cases[] = {
        {{"chart", "voice", "| C7 | F7 |", "--start", "20:5:1:1"}, 0, "72 76 79 82", ""},
        {{"chart", "voice", "| C7 | F7 |"}, 0, "60 64 67 70", ""},
        {{"chart", "voice", "| Cmaj7@E5 |", "--melody"}, 0, "", ""},
        {{"chart", "voice", "| C7 | F7 |", "--start", "10:5:1:1"}, 1, "60 64 67 70",
         "The start voicing is not one of C7, the first chord"},
        {{"chart", "voice", "| C7 | Qm7 | F7 |"}, 1, "60 64 67 70",
         "\"Qm7\" in bar 2 (line 1, column 8) is not a chord Harmolin knows"},
        {{"chart", "voice", "| C7 |", "--start", "32:5:1:1"}, 2, "", "not a voicing that fits"},
        {{"chart", "voice", "| C7 |", "--start", "8:5:1"}, 2, "", "BAR:FAMILY:TYPE:DISP"},
        {{"chart", "voice"}, 2, "", "chart voice needs the CHART"},
        {{"chart"}, 2, "", "chart needs voice or musicxml"},
        {{"chart", "play"}, 2, "", "chart needs voice or musicxml"},
        {{"chart", "voice", "| C7 |", "--sign", "12"}, 2, "", "--sign must be"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[2] << "\n" << r.err;
        // An empty firstNotes or err skips its check; it does not demand that nothing was printed.
        if (!c.firstNotes.empty()) {
            const auto lines = rows(r.out);
            ASSERT_FALSE(lines.empty()) << c.args[2];
            EXPECT_EQ(lines[0][2], c.firstNotes) << c.args[2];
        }
        if (!c.err.empty()) EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The top note kept.
    const auto top = rows(cli({"chart", "voice", "| Cmaj7@E5 |", "--melody"}).out);
    ASSERT_EQ(top.size(), 1u);
    // The notes are listed upwards, so the last two characters are the top note, and E5 is MIDI
    // note 76.
    EXPECT_EQ(top[0][2].substr(top[0][2].size() - 2), "76");
}

TEST(ChartCli, MusicXmlOfAChartAndOfATake) {
    test::TempFolder dir;
    const std::string chartOut = dir.file("chart.musicxml");
    CliRun r = cli({"chart", "musicxml", "| Dm7 G7 | Cmaj7 |", chartOut, "--bpm", "96", "--sign", "8"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto piece = charts::readMusicXml(*readWholeFile(chartOut));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->bpm, 96);
    EXPECT_EQ(piece->meter.beatUnit, 8);
    ASSERT_EQ(piece->harmonies.size(), 3u);
    EXPECT_EQ(piece->harmonies[2].symbol, "Cmaj7");

    // A take as the Sequencer saves it: C Major 7 "Chord 1" then a lone note.
    Score s = Score::newRecording(500000);
    // Four notes sound together at tick 0 and 62 follows alone at 32. Only the group is named as a
    // chord, which gives five notes but one harmony below.
    for (int p : {60, 64, 67, 71}) s.events.push_back(ScoreEvent::note(0, 32, p));
    s.events.push_back(ScoreEvent::note(32, 16, 62));
    // This tempo replaces the one the recording began with: 60,000,000 / 600,000 = 100 bpm.
    s.close(64, 600000);
    const std::string mid = dir.file("Take1.mid");
    ASSERT_TRUE(writeFileAtomically(mid, writeSmf(s)));
    const std::string takeOut = dir.file("take.musicxml");
    r = cli({"chart", "musicxml", mid, takeOut});
    ASSERT_EQ(r.code, 0) << r.err;
    piece = charts::readMusicXml(*readWholeFile(takeOut));
    ASSERT_TRUE(piece);
    // The title is the file's name without its extension.
    EXPECT_EQ(piece->title, "Take1");
    EXPECT_EQ(piece->bpm, 100);
    EXPECT_EQ(piece->notes.size(), 5u);
    ASSERT_EQ(piece->harmonies.size(), 1u);
    EXPECT_EQ(piece->harmonies[0].symbol, "Cmaj7");

    // The score keeps the file's own tempo, beyond the tempo sliders' range too.
    for (const auto& [usPerQuarter, bpm] : std::vector<std::pair<int64_t, int>>{{240000, 250}, {2400000, 25}}) {
        // Closing the score again changes its tempo and keeps its notes: 60,000,000 / 240,000 =
        // 250, and 60,000,000 / 2,400,000 = 25.
        s.close(64, usPerQuarter);
        ASSERT_TRUE(writeFileAtomically(mid, writeSmf(s)));
        r = cli({"chart", "musicxml", mid, takeOut});
        ASSERT_EQ(r.code, 0) << r.err;
        piece = charts::readMusicXml(*readWholeFile(takeOut));
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->bpm, bpm);
    }

    // A demo file is written in the signature the Sequencer plays it in, its Beat Box
    // pattern's, as `midi render` plays it; --sign says otherwise, and any other file is 4/4.
    struct Sign {
        const char* file;
        std::vector<std::string> extra;
        int beats, beatUnit;
    };
    for (const Sign& g : {Sign{"HL_DEMO_Blues.mid", {}, 6, 8}, Sign{"Chromatic_Progression.mid", {}, 3, 4},
                          Sign{"HL_DEMO_Blues.mid", {"--sign", "3"}, 4, 4}, Sign{"Take1.mid", {}, 4, 4}}) {
        // The same score goes into each file, so the rows differ only in the file name and --sign.
        // The third row shows that --sign outranks the name, turning 6/8 into 4/4.
        const std::string file = dir.file(g.file);
        ASSERT_TRUE(writeFileAtomically(file, writeSmf(s)));
        std::vector<std::string> args = {"chart", "musicxml", file, takeOut};
        args.insert(args.end(), g.extra.begin(), g.extra.end());
        r = cli(args);
        // takeOut still holds the previous row's result, so a failed run must stop the test before
        // that file is read as its own.
        ASSERT_EQ(r.code, 0) << r.err;
        piece = charts::readMusicXml(*readWholeFile(takeOut));
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->meter.beats, g.beats) << g.file;
        EXPECT_EQ(piece->meter.beatUnit, g.beatUnit) << g.file;
    }

    // Nothing to read, nothing written; an unknown chord is told and the rest written.
    r = cli({"chart", "musicxml", dir.file("missing.mid"), dir.file("x.musicxml")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(readWholeFile(dir.file("x.musicxml")));
    r = cli({"chart", "musicxml", "| C | Qq |", dir.file("y.musicxml")});
    // Code 1 does not mean that no file was written: here the readable chord is still saved,
    // unlike with the missing input above.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("\"Qq\" in bar 2"), std::string::npos);
    EXPECT_TRUE(readWholeFile(dir.file("y.musicxml")));
    // The output folder does not exist, and the command fails with code 1.
    r = cli({"chart", "musicxml", "| C |", dir.file("no/such/folder.musicxml")});
    EXPECT_EQ(r.code, 1);
}

}  // namespace
}  // namespace hm
