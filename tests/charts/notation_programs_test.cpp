// MusicXML from Harmolin opened by the notation programs Debian ships: MuseScore 3 prints it
// and writes it again in its own way, and what it writes reads back as what was written;
// LilyPond's musicxml2ly turns it into a score that LilyPond prints, with the same symbols.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "charts/arrangement.h"
#include "charts/musicxml.h"
#include "core/atomic_file.h"
#include "fakes/temp_folder.h"
#include "harmony/chordsmap.h"

namespace hm::charts {
namespace {

namespace fs = std::filesystem;

// Gives the exit code of the shell command. A program ended by a signal has no exit code and gives
// -1, and the shell itself gives 127 for a command it cannot find, so comparing with 0 catches a
// crash and a missing program alike.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// MuseScore picks the output format from the suffix of `out`, so the same command line makes the
// PDF and the rewritten MusicXML. The offscreen platform lets the Qt program run without a
// display. Both output streams go to `out` + ".log", which the tests print when the run fails.
std::string mscore(const std::string& in, const std::string& out) {
    return "QT_QPA_PLATFORM=offscreen " HARMOLIN_MSCORE " -o '" + out + "' '" + in + "' > '" + out + ".log' 2>&1";
}

// What a harmony means, without its text: another program may spell the same chord differently,
// and only root, family, type, bass and place have to agree.
struct Symbol {
    int64_t tick;
    int root, family, type, bass;
    bool operator==(const Symbol&) const = default;
};
std::vector<Symbol> symbolsOf(const Piece& p) {
    std::vector<Symbol> out;
    for (const auto& h : p.harmonies) out.push_back({h.tick, h.symbol.root, h.symbol.family, h.symbol.type, h.symbol.bass});
    return out;
}
// A symbol the reader does not know fails the test but is still added, so the two lists stay in
// step and the later comparison shows which place differs.
std::vector<Symbol> symbolsOf(const ReadPiece& p) {
    std::vector<Symbol> out;
    for (const auto& h : p.harmonies) {
        EXPECT_TRUE(h.known) << "MuseScore wrote \"" << h.symbol << "\"";
        out.push_back({h.tick, h.parsed.root, h.parsed.family, h.parsed.type, h.parsed.bass});
    }
    return out;
}
// The reader's notes are compared as they come, by start and then pitch, while a piece may list
// its notes in another order, as a take does with overlapping notes.
std::vector<PieceNote> sorted(std::vector<PieceNote> v) {
    std::sort(v.begin(), v.end(), [](const PieceNote& a, const PieceNote& b) {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    });
    return v;
}

// Every type a symbol names, one a bar, on roots round the cycle, and a slash chord.
std::string everyTypeChart() {
    const ChordMap& m = chordsmap("en");
    std::string chart;
    int root = 0;
    for (int f = 3; f <= 8; ++f)
        for (int t = 1; t <= static_cast<int>(m.family(f)->types.size()); ++t)
            if (auto s = symbolFor(root, f, t)) {
                chart += "| " + s->text + " ";
                // Five semitones up is a fourth: 0, 5, 10, 3, 8, 1 and so on through all twelve
                // roots. The root moves on only when a symbol was written, so types without one
                // leave no gap in the cycle.
                root = (root + 5) % 12;
            }
    return chart + "| Dm7 G7/B | Cmaj7 |";
}

// A piece written to a folder of its own. `dir` has to be declared before `file`, because members
// are built in that order and the path comes from the folder. The constructor uses EXPECT, since
// the ASSERT macros return from the function and do not work in a constructor.
struct Written {
    test::TempFolder dir{"harmolin-notation-"};
    Piece piece;
    std::string file;
    explicit Written(Piece p, const std::string& name) : piece(std::move(p)), file(dir.file(name + ".musicxml")) {
        std::string why;
        const std::string doc = writeMusicXml(piece, &why);
        EXPECT_FALSE(doc.empty()) << why;
        EXPECT_TRUE(writeFileAtomically(file, doc, &why)) << why;
    }
};

// The tempo of 144 is what the tests look for again in MuseScore's file and in LilyPond's \tempo.
Piece chartPiece(const std::string& text, Meter meter = {}) {
    return pieceOf(arrange(parseChart(text, meter), {}), 144, "Chart");
}

TEST(MuseScore, PrintsAVoicedChartAndWritesBackItsNotesAndSymbols) {
    // Two charts in 4/4 and one in 6/8, so the comparison of the meter cannot pass on a default
    // alone.
    for (const auto& [text, meter] : std::vector<std::pair<std::string, Meter>>{
             {everyTypeChart(), meterOf(4, 1)},
             {"| F7 | Bb7 | F7 | Cm7 F7 | Bb7 | Bdim7 | F7 | D7alt | Gm7 | C7 | F7 D7 | Gm7 C7 |", meterOf(4, 1)},
             {"| Dm7b5 G7b9 | Cm6 | % |", meterOf(6, 2)}}) {
        Written w(chartPiece(text, meter), "chart");
        const std::string pdf = w.dir.file("chart.pdf");
        ASSERT_EQ(run(mscore(w.file, pdf)), 0) << *readWholeFile(pdf + ".log");
        const auto bytes = readWholeFile(pdf);
        ASSERT_TRUE(bytes);
        // An exit code of 0 does not prove that a page was printed; the signature at the start of
        // the file shows that it is a PDF.
        EXPECT_EQ(bytes->substr(0, 5), "%PDF-");

        const std::string again = w.dir.file("again.musicxml");
        ASSERT_EQ(run(mscore(w.file, again)), 0) << *readWholeFile(again + ".log");
        std::string why;
        const auto back = readMusicXml(*readWholeFile(again), &why);
        ASSERT_TRUE(back) << why;
        // Two empty lists would compare equal, so the piece must have notes and symbols before the
        // round trip proves anything.
        ASSERT_FALSE(w.piece.notes.empty());
        ASSERT_FALSE(w.piece.harmonies.empty());
        EXPECT_EQ(back->notes, sorted(w.piece.notes)) << text;
        EXPECT_EQ(symbolsOf(*back), symbolsOf(w.piece)) << text;
        EXPECT_EQ(back->bpm, 144);
        EXPECT_EQ(back->meter.beats, meter.beats);
        EXPECT_EQ(back->meter.beatUnit, meter.beatUnit);
    }
}

TEST(MuseScore, WritesBackATakeWithTiesAndOverlappingNotes) {
    Piece p;
    p.bpm = 100;
    p.meter = meterOf(4, 1);
    // A bar is 64 ticks. The note at 16 lasts until 96 and the one at 40 until 80, so both are
    // tied over the bar line and overlap; the note at 20 sounds wholly inside the first. The last
    // one ends at 130 + 62 = 192, exactly the end of the third bar.
    p.notes = {{0, 16, 60}, {0, 16, 64}, {0, 16, 67}, {0, 16, 71}, {16, 80, 62}, {20, 8, 74},
               {40, 40, 55}, {100, 3, 89}, {103, 25, 53}, {130, 62, 70}};
    p.harmonies = harmoniesOfTake(p.notes);
    p.endTick = 192;
    Written w(p, "take");
    const std::string again = w.dir.file("again.musicxml");
    ASSERT_EQ(run(mscore(w.file, again)), 0) << *readWholeFile(again + ".log");
    const auto back = readMusicXml(*readWholeFile(again));
    ASSERT_TRUE(back);
    ASSERT_EQ(p.harmonies.size(), 1u);  // the first chord is Cmaj7 "Chord 1"
    EXPECT_EQ(back->notes, sorted(p.notes));
    EXPECT_EQ(symbolsOf(*back), symbolsOf(p));
}

// The chord names of LilyPond's \chordmode, root by root (Dutch names: bes, es, fis).
std::vector<std::string> lilyRoots(const std::string& ly) {
    std::vector<std::string> out;
    // Without a chord block the list stays empty, and the comparison in the test fails rather than
    // the search running on through the rest of the score.
    const size_t at = ly.find("\\chordmode {");
    if (at == std::string::npos) return out;
    const std::string block = ly.substr(at, ly.find('}', at) - at);
    // A root is a letter with an optional ending, then perhaps a duration and a dot, and must be
    // followed by a colon, a space or the end. From "bes2:7" it takes "bes"; a rest, "r" or "s",
    // is outside a to g and is skipped.
    static const std::regex chord(R"((?:^|\s)([a-g](?:is|es|s)?)\d*\.?(?::|\s|$))");
    for (std::sregex_iterator it(block.begin(), block.end(), chord), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

TEST(LilyPond, Musicxml2lyReadsTheChartAndLilyPondPrintsIt) {
    Written w(chartPiece("| Dm7 G7 | Cmaj7 | % | Ebm7 Ab7 | Dbmaj7 | Gm7b5 C7b9 | Fm6 | Bb7sus |"), "lead");
    const std::string ly = w.dir.file("lead.ly");
    ASSERT_EQ(run(HARMOLIN_MUSICXML2LY " --output='" + ly + "' '" + w.file + "' > '" + ly + ".log' 2>&1"), 0)
        << *readWholeFile(ly + ".log");
    const auto text = readWholeFile(ly);
    ASSERT_TRUE(text);
    // The repeated bar counts as a chord of its own, hence "c" twice in a row.
    EXPECT_EQ(lilyRoots(*text), (std::vector<std::string>{"d", "g", "c", "c", "es", "as", "des", "g", "c", "f", "bes"}));
    EXPECT_NE(text->find("\\new PianoStaff"), std::string::npos);
    EXPECT_NE(text->find("\\tempo 4 = 144"), std::string::npos);
    // LilyPond adds ".pdf" to this name itself. Its log is lead.log, apart from the lead.ly.log of
    // the conversion.
    const std::string out = w.dir.file("lead");
    ASSERT_EQ(run(HARMOLIN_LILYPOND " -o '" + out + "' '" + ly + "' > '" + out + ".log' 2>&1"), 0)
        << *readWholeFile(out + ".log");
    EXPECT_TRUE(fs::exists(out + ".pdf"));
}

}  // namespace
}  // namespace hm::charts
