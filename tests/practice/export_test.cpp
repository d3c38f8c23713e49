// `harmolin-cli practice export`: the real program writes the record of a documents folder as
// CSV, and Python's csv module reads it back field for field; the folder comes from
// --documents or $HARMOLIN_DOCUMENTS; a damaged record is refused with a message and writes
// nothing; a missing one gives the header alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/temp_folder.h"
#include "platform/store/practice_sqlite.h"
#include "program.h"

namespace hm::practice {
namespace {

struct Ran {
    int code;
    std::string out, err;
};
// Both streams are captured apart, so a test can tell a report on stdout from a message on stderr.
Ran run(const std::string& program, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runProgram(program, args, out, err);
    return {code, out.str(), err.str()};
}
Ran cli(const std::vector<std::string>& args) { return run(HARMOLIN_CLI, args); }

// The rows of a CSV file as Python's csv module reads them.
std::vector<std::vector<std::string>> pythonRows(const std::string& file) {
    // newline='' hands the line ends to the csv module untouched, and strict=True makes malformed
    // CSV an error, which ends Python with a nonzero code. The rows come back as JSON so that
    // commas, quotes and empty fields keep their place.
    const Ran r = run(HARMOLIN_SYSTEM_PYTHON,
                      {"-c",
                       "import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                       file});
    EXPECT_EQ(r.code, 0) << r.err;
    // Without output to parse, the JSON parser would throw; the failure is already recorded above.
    if (r.code != 0) return {};
    return nlohmann::json::parse(r.out).get<std::vector<std::vector<std::string>>>();
}

// Builds a record by hand, with no judging: the verdict and reaction are taken as given. Only the
// day and the root bar are derived, from the time and from the key, type and disposition, so they
// agree with the other fields.
CardResult card(int64_t at, int instrument, int key, TypeRef type, int disposition, DrillInput input, int tempo,
                Rule rule, Verdict v, std::optional<int> ms, std::vector<int> played) {
    CardResult r;
    r.atMs = at;
    r.day = localDay(at);
    r.instrument = instrument;
    r.key = key;
    r.type = type;
    r.disposition = disposition;
    r.bar = rootBarFor(key, type, disposition);
    r.input = input;
    r.tempo = tempo;
    r.rule = rule;
    r.verdict = v;
    r.reactionMs = ms;
    r.played = std::move(played);
    return r;
}

const std::vector<std::string> kHeader = {"date",        "time",  "instrument", "key",  "chord",   "disposition",
                                          "input",       "tempo", "rule",       "verdict", "reaction_ms", "played"};

// The four cards together use all three instruments, inputs and rules, and include a negative
// reaction, no reaction, no notes and a tempo of 0. The last is 25 hours after the first, so it
// falls on a later date.
TEST(PracticeExport, TheRecordAsCsvReadBackByPythonsCsvModule) {
    test::TempFolder docs;
    const int64_t t0 = 1715940000000;  // 2024-05-17
    const std::vector<CardResult> kept = {
        card(t0, 2, 2, {4, 5}, 1, DrillInput::Touch, 60, Rule::Exact, Verdict::Right, 35, {62, 65, 69, 72}),
        card(t0 + 4000, 1, 10, {5, 6}, 1, DrillInput::Midi, 96, Rule::AnyVoicing, Verdict::Wrong, -80,
             {58, 62, 68, 73, 77}),
        card(t0 + 8000, 3, 6, {3, 10}, 2, DrillInput::Microphone, 0, Rule::GuideTones, Verdict::Missed, {}, {}),
        card(t0 + 90000000, 2, 0, {3, 3}, 4, DrillInput::Touch, 200, Rule::Exact, Verdict::Late, 712,
             {59, 60, 64, 67}),
    };
    {
        // The block destroys the store before the program opens the same file.
        SqlitePracticeStore store(docs.file(SqlitePracticeStore::kFileName));
        for (const CardResult& r : kept) ASSERT_TRUE(store.add(r));
    }
    // The spaces show that the path travels as one argument and is reported unchanged.
    const std::string out = docs.file("record for my teacher.csv");
    const Ran r = cli({"practice", "export", out, "--documents", docs.path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + out + ": 4 cards\n");
    const auto rows = pythonRows(out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], kHeader);
    // Date and time depend on the machine's time zone, so they are computed here, not written out
    // as text.
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(rows[i + 1][0], kept[i].day);
        EXPECT_EQ(rows[i + 1][1], localTimeText(kept[i].atMs, "%H:%M:%S"));
    }
    auto tail = [](const std::vector<std::string>& row) { return std::vector<std::string>(row.begin() + 2, row.end()); };
    // Notes are MIDI numbers with 60 as C4, so 62 65 69 72 reads D4 F4 A4 C5.
    EXPECT_EQ(tail(rows[1]), (std::vector<std::string>{"gold vibraphone", "D", "Minor 7", "Chord 1", "touch", "60",
                                                       "exact", "right", "35", "D4 F4 A4 C5"}));
    // Black keys are spelled with flats, in the key and in the notes: 58 is Bb3 and 73 is Db5.
    EXPECT_EQ(tail(rows[2]), (std::vector<std::string>{"silver vibraphone", "Bb", "7/9/#11", "Chord 1", "MIDI", "96",
                                                       "any voicing", "wrong", "-80", "Bb3 D4 Ab4 Db5 F5"}));
    // Tempo 0 is written as "wait". A missing reaction stays an empty field, since 0 would mean a
    // strike exactly on the beat.
    EXPECT_EQ(tail(rows[3]), (std::vector<std::string>{"marimba", "Gb", "Major 7/9#11", "Chord 2", "microphone",
                                                       "wait", "guide tones", "missed", "", ""}));
    EXPECT_EQ(tail(rows[4]), (std::vector<std::string>{"gold vibraphone", "C", "Major 7", "Chord 4 A", "touch", "200",
                                                       "exact", "late", "712", "B3 C4 E4 G4"}));
    // Every line ends as RFC 4180 has it.
    std::ifstream in(out, std::ios::binary);
    // Read as raw bytes because Python's reader accepts a lone \n as well. If the first \n is at
    // p, the first \r\n must be at p - 1.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("\r\n"), bytes.find('\n') - 1);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(PracticeExport, TheDocumentsFolderFromTheEnvironment) {
    test::TempFolder docs, elsewhere;
    {
        SqlitePracticeStore store(docs.file(SqlitePracticeStore::kFileName));
        store.add(card(1715940000000, 2, 7, {5, 1}, 1, DrillInput::Touch, 60, Rule::Exact, Verdict::Right, 5,
                       {67, 71, 74, 77}));
    }
    const char* before = std::getenv("HARMOLIN_DOCUMENTS");
    // Copied before setenv, which may invalidate the pointer getenv returned; afterwards the
    // pointer only tells whether the variable was set.
    const std::string saved = before ? before : "";
    ::setenv("HARMOLIN_DOCUMENTS", docs.path.c_str(), 1);
    const Ran r = cli({"practice", "export", elsewhere.file("x.csv")});
    // --documents wins over the environment.
    const Ran empty = cli({"practice", "export", elsewhere.file("y.csv"), "--documents", elsewhere.path});
    // Restored before the assertions: a failing ASSERT returns from the test at once and would
    // leave the variable changed for the tests that follow.
    if (before) ::setenv("HARMOLIN_DOCUMENTS", saved.c_str(), 1);
    else ::unsetenv("HARMOLIN_DOCUMENTS");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pythonRows(elsewhere.file("x.csv")).size(), 2u);
    // A folder without a record is no error: the exit code is 0 and the message says why there are
    // no cards.
    ASSERT_EQ(empty.code, 0) << empty.err;
    EXPECT_EQ(empty.out, "wrote " + elsewhere.file("y.csv") + ": 0 cards (no practice is recorded in " +
                             elsewhere.path + ")\n");
    EXPECT_EQ(pythonRows(elsewhere.file("y.csv")), (std::vector<std::vector<std::string>>{kHeader}));
    // Opening a database can create its file, so this checks that an export leaves the folder
    // without one.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file(SqlitePracticeStore::kFileName))) << "nothing is made";
}

TEST(PracticeExport, ADamagedRecordIsRefusedAndNothingIsWritten) {
    test::TempFolder docs;
    docs.write(SqlitePracticeStore::kFileName, "this is no database, only a few words of text");
    // The target exists beforehand, so the test notices if the program empties or replaces it
    // before finding that the record cannot be read.
    docs.write("old.csv", "kept\r\n");
    const Ran r = cli({"practice", "export", docs.file("old.csv"), "--documents", docs.path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Only the start of the message is fixed; the reason after the last colon is left open. The
    // file name is spelled out here, which also pins the value of kFileName.
    EXPECT_NE(r.err.find("harmolin-cli: cannot read the practice record " + docs.file("practice.sqlite3") + ": "),
              std::string::npos)
        << r.err;
    std::ifstream in(docs.file("old.csv"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "kept\r\n");
    // The damaged file is left as it was for the app to move aside.
    std::ifstream store(docs.file("practice.sqlite3"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(store)), {}), "this is no database, only a few words of text");
}

// Exit code 2 is for a wrong command line, 1 for a record that cannot be read. The cases are no
// subcommand, an unknown one, no output file, two of them, an option without its value and an
// unknown option.
TEST(PracticeExport, BadArgumentsGiveAMessageAndExitTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"practice"}, {"practice", "import", "x.csv"}, {"practice", "export"}, {"practice", "export", "a", "b"},
             {"practice", "export", "a.csv", "--documents"}, {"practice", "export", "a.csv", "--bpm", "60"}}) {
        const Ran r = cli(args);
        EXPECT_EQ(r.code, 2) << args.size();
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(r.err.rfind("harmolin-cli: ", 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace hm::practice
