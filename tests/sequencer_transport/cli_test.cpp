// harmolin-cli on a few cases: its output is what teachers and our own checks read.
#include "cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_copy.h"
#include "sequencer/midi_files.h"
#include "sequencer/smf.h"
#include "program.h"
#include "terminal.h"

namespace hm {
namespace {

struct Run {
    int code;
    std::string out, err;
};
// Calls runCli in this process with the default environment. Tests that need the built program,
// with its own libraries and helper, use runProgram instead.
Run cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}
// The line break at the end of the output adds no empty entry, so the size is the number of lines
// printed.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

TEST(Cli, VoicingPrintsNameNotesAndSoundedMidi) {
    // The arguments are BAR FAMILY TYPE DISP. Bars 1 to 37 stand for MIDI notes 53 to 89, so bar 8
    // is 60, and the intervals +7 +12 +16 give 67, 72 and 76. On bar 37 even +7 would be 96, above
    // the top note 89.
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
    // Stops the test on a short list, since the next check reads the third line by index.
    ASSERT_GT(l.size(), 46u);
    EXPECT_EQ(l[2], "3\t1\t1\tMajor\tMajor\tChord 1\t+7 +12 +16");
    // Six tabs make seven columns, in the heading as well as in the rows.
    for (const auto& line : l) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
}

TEST(Cli, RotatorStepsOneToFourAndAround) {
    auto r = cli({"rotator", "8", "1", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 5u);
    // The step number runs 1, 2, 3, 4 and then 1 again, as i % 4 + 1 does for i from 0 to 4.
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
    // The channel and the velocity were not passed to note(); they are its defaults, after the
    // trip through the file.
    EXPECT_EQ(l[5], "6\tnote\t0\tduration=16 channel=1 pitch=60 velocity=98");
    EXPECT_EQ(l[7], "8\tend\t64");
}

TEST(Cli, PrintableEscapesWhatCouldBreakALineOrReachTheTerminal) {
    // Texts with a NUL need their length spelled out, and some literals are split in two because a
    // hex escape would otherwise take the digits after it as its own.
    const struct {
        std::string in, out;
    } cases[] = {
        {"Take1.mid", "Take1.mid"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"Perché È così", "Perché È così"},       // UTF-8 passes unchanged
        {"\xe2\x82\xac \xf0\x9f\x8e\xb5", "\xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"csi \xc2\x9b" "31m", "csi \\xc2\\x9b31m"},  // U+009B, a C1 control
        {"latin1 \xe8", "latin1 \\xe8"},               // not UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
        {"cut \xe2\x82", "cut \\xe2\\x82"},
    };
    // The escaped text is itself printable, so it can serve as the failure message without
    // upsetting the terminal.
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.out;
}

TEST(Cli, MidiDumpCannotBeFooledByItsTexts) {
    Score s = Score::newRecording(500000);
    // Event 3 holds the track's name. This one imitates a complete note row, with line break and
    // tabs, that would look real if it were printed raw.
    s.events[3].text = "Take\n6\tnote\t0\tduration=16 channel=1 pitch=61 velocity=98";
    // Carries terminal commands in both forms: the escape character and the C1 control U+009B,
    // which is two bytes in UTF-8.
    s.events[4].text = "\x1b[31mred\x1b[0m \xc2\x9b" "2J";
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.close(64, 500000);
    const std::string path = ::testing::TempDir() + "/cli_dump_texts.mid";
    ASSERT_TRUE(writeFileAtomically(path, writeSmf(s)));
    auto r = cli({"midi", "dump", path});
    ASSERT_EQ(r.code, 0) << r.err;
    auto l = lines(r.out);
    // Five opening events, one note and the end make seven lines; an unescaped line break in the
    // name would make eight.
    ASSERT_EQ(l.size(), 7u) << r.out;
    EXPECT_EQ(l[3], "4\ttrack\t0\ttext=Take\\n6\\tnote\\t0\\tduration=16 channel=1 pitch=61 velocity=98");
    EXPECT_EQ(l[4], "5\tnotice\t0\ttext=\\x1b[31mred\\x1b[0m \\xc2\\x9b2J");
    // Tabs are allowed because they separate the columns. Bytes from 0x80 up pass this check too,
    // since valid UTF-8 text is printed as it is.
    for (const auto& line : l)
        for (unsigned char c : line) EXPECT_TRUE(c == '\t' || (c >= 0x20 && c != 0x7f)) << line;

    // The file name comes from the command line and needs the same escaping when it appears in an
    // error.
    auto named = cli({"midi", "dump", ::testing::TempDir() + "/fake\nline\x1b[2J.mid"});
    EXPECT_EQ(named.code, 1);
    EXPECT_EQ(named.err, "cannot read " + ::testing::TempDir() + "/fake\\nline\\x1b[2J.mid: No such file or directory\n");
}

// The reason comes with the path, and a file far too large for a MIDI file (a recording
// named .mid by mistake) is refused by its size, before it is read into memory.
TEST(Cli, AMidiFileThatCannotBeReadSaysWhy) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "cli_unreadable";
    // The folder has a fixed name, so leftovers of an interrupted run are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.mid");
    const std::string big = (dir / "take.wav.mid").string();
    // resize_file works only on a file that exists. The stream is a temporary and has closed it by
    // the next line.
    std::ofstream(big) << "RIFF";
    fs::resize_file(big, kMaxMidiFileBytes + (std::uintmax_t{1} << 20));  // sparse: 17 MB on no disk
    const struct {
        std::string path, err;
    } cases[] = {
        {(dir / "none.mid").string(), "cannot read " + (dir / "none.mid").string() + ": No such file or directory"},
        {(dir / "folder.mid").string(), "cannot read " + (dir / "folder.mid").string() + ": Is a directory"},
        {big, big + ": MIDI file too large (17 MB; the Sequencer plays files up to 16 MB)"},
    };
    for (const auto& c : cases) {
        // Both commands must report a bad file in the same words, whether they would print it or
        // render it.
        for (std::vector<std::string> args : {std::vector<std::string>{"midi", "dump", c.path},
                                              {"midi", "render", c.path, (dir / "out.wav").string()}}) {
            auto r = cli(args);
            EXPECT_EQ(r.code, 1) << args[1] << " " << c.path;
            EXPECT_EQ(r.err, c.err + "\n") << args[1];
            EXPECT_EQ(r.out, "") << args[1];
        }
    }
    // The source is refused before the target is created, so no output file may appear.
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    fs::remove_all(dir);
}

// Both programs print the project's version and exit 0.
TEST(Cli, BothProgramsPrintTheProjectVersion) {
    const struct {
        const char* program;
        std::string expected;
    } cases[] = {
        {HARMOLIN_CLI, "harmolin-cli " HARMOLIN_PROJECT_VERSION "\n"},
        {HARMOLIN_APP, "Harmolin " HARMOLIN_PROJECT_VERSION "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::ostringstream out, err;
        // Starts the built program as a process of its own, so the version checked is the one
        // compiled into that file.
        EXPECT_EQ(runProgram(c.program, {"--version"}, out, err), 0) << err.str();
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_EQ(err.str(), "");
    }
    // An argument too many is a usage error with exit code 2, even after a valid option.
    std::ostringstream out, err;
    EXPECT_EQ(runProgram(HARMOLIN_CLI, {"--version", "extra"}, out, err), 2);
}

// With MIDI turned off the command says so, not that no MIDI system could be found. The real
// program hands the listing to its helper and passes on what the helper says.
TEST(Cli, MidiPortsWithMidiTurnedOffSaysSo) {
    // The child process inherits the variable. It is removed again right after the run, before the
    // checks, so later tests do not see it.
    ASSERT_EQ(::setenv("HARMOLIN_MIDI_API", "none", 1), 0);
    std::ostringstream out, err;
    const int code = runProgram(HARMOLIN_CLI, {"midi", "ports"}, out, err);
    ::unsetenv("HARMOLIN_MIDI_API");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "harmolin-cli: MIDI is turned off (HARMOLIN_MIDI_API is none)\n");
}

// A program without its helper next to it (this test's own) says which file is missing.
TEST(Cli, MidiPortsWithoutItsHelperSaysWhatIsMissing) {
    auto r = cli({"midi", "ports"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The message is checked in two parts because the folder between them depends on where the
    // tests were built.
    EXPECT_NE(r.err.find(std::string("harmolin-cli: cannot run ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("/") + kMidiPortsProgram + ": No such file or directory\n"), std::string::npos)
        << r.err;
}

// The command line runs where no window system or sound server is installed: the program links
// neither SDL nor JACK, not even through another library.
TEST(Cli, TheProgramLinksNeitherSdlNorJack) {
    std::ostringstream out, err;
    // ldd lists the libraries that the program's own libraries need as well, which is how an
    // indirect link would show up.
    ASSERT_EQ(runProgram("/usr/bin/ldd", {HARMOLIN_CLI}, out, err), 0) << err.str();
    // Without this flag an empty or unexpected listing would pass the test, as it contains none of
    // the banned names.
    bool libc = false;
    for (const std::string& line : lines(out.str())) {
        std::string lower = line;
        // Takes an unsigned char because tolower is undefined for negative values, which a plain
        // char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        libc = libc || lower.find("libc.so") != std::string::npos;
        for (const char* banned : {"sdl", "jack"}) EXPECT_EQ(lower.find(banned), std::string::npos) << line;
    }
    EXPECT_TRUE(libc) << "ldd listed the libraries:\n" << out.str();
}

TEST(Cli, BadArgumentsGiveAMessageAndExitTwo) {
    // Covers a missing or unknown command, numbers out of range or with trailing letters, wrong
    // argument counts and unknown output formats. Most name x.mid, and exit code 2 instead of 1
    // shows that the arguments are judged before the file is opened.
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
        {"midi", "render", "x.mid", "out.wav", "--loops", "0"},
        {"midi", "render", "x.mid", "out.aiff"},
        {"midi", "render", "x.mid", "out"},
        {"midi", "render", "x.mid"},
        {"midi", "dump"},
        {"midi", "dump", "a.mid", "b.mid"},
    };
    for (const auto& args : cases) {
        auto r = cli(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("harmolin-cli: "), std::string::npos);
        // Standard output stays empty, so a script that reads it does not take a usage message for
        // data.
        EXPECT_TRUE(r.out.empty());
    }
    struct Message {
        std::vector<std::string> args;
        std::string first;
    } messages[] = {
        {{"midi", "dump"}, "harmolin-cli: midi dump needs one file, got none"},
        {{"midi", "dump", "a.mid", "b.mid"}, "harmolin-cli: midi dump needs one file, got 2"},
        {{"midi", "render", "x.mid"}, "harmolin-cli: midi render needs a MIDI file and an output file, got 1"},
        {{"voicing", "8", "3", "1"}, "harmolin-cli: voicing needs BAR FAMILY TYPE DISP, got 3"},
        {{"chords", "x"}, "harmolin-cli: chords takes no arguments, got 1"},
        {{"midi", "render", "x.mid", "out.aiff"},
         "harmolin-cli: the output file must end in .wav, .flac, .ogg or .mp3, got \"out.aiff\""},
        {{"voicing", "8\x1b[2J", "3", "1", "1"},
         "harmolin-cli: BAR must be a whole number from 1 to 37, got \"8\\x1b[2J\""},
    };
    // at(0) throws when there is no message at all, which gtest reports as a failure; plain
    // indexing would be undefined there.
    for (const auto& m : messages) EXPECT_EQ(lines(cli(m.args).err).at(0), m.first);
    // Well-formed arguments with a file that cannot be read give 1, not 2.
    auto missing = cli({"midi", "dump", "/nonexistent/none.mid"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    EXPECT_EQ(cli({"--help"}).code, 0);
}

}  // namespace
}  // namespace hm
