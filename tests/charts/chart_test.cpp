/*
 * Parses chart strings and compares what comes out: chord texts, beats, ticks and issues. Some
 * tests pass the parsed chart on to transposeChart, or to arrange and then problems, so they also
 * cover how an unreadable chord travels through the later stages. The table-driven tests stream a
 * row's input into the failure message, because one loop serves all the rows. The starting-charts
 * test works in a temporary folder, where the order of installing, editing and installing again
 * matters.
 */
#include "charts/chart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "charts/arrangement.h"
#include "charts/starting_charts.h"
#include "text/translations.h"
#include "core/atomic_file.h"
#include "fakes/temp_folder.h"

namespace hm::charts {
namespace {

// Flattens a chart to its chord texts in playing order. A % bar contributes the chord it repeats,
// and an unreadable chord contributes its text as typed. The strings are copied, so a temporary
// chart may be passed.
std::vector<std::string> textsOf(const Chart& c) {
    std::vector<std::string> out;
    for (const ChartChord* ch : c.chords()) out.push_back(ch->text);
    return out;
}

TEST(ChartParser, BarsRepeatsAndBeats) {
    const Chart c = parseChart("| Dm7 G7 | Cmaj7 | % | A7alt |");
    EXPECT_TRUE(c.issues.empty());
    ASSERT_EQ(c.bars.size(), 4u);
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"Dm7", "G7", "Cmaj7", "Cmaj7", "A7alt"}));
    EXPECT_TRUE(c.bars[2].repeat);
    const auto chords = c.chords();
    // Two chords share a 4/4 bar evenly; a chord alone fills it.
    EXPECT_EQ(c.startTick(*chords[0]), 0);
    EXPECT_EQ(c.durationTicks(*chords[0]), 32);
    EXPECT_EQ(c.startTick(*chords[1]), 32);
    // chords[3] is the Cmaj7 that the % stands for. Two bars of 64 ticks precede it, so it starts
    // at 128, and the fourth bar ends at 4 x 64 = 256.
    EXPECT_EQ(c.startTick(*chords[3]), 128);
    EXPECT_EQ(c.durationTicks(*chords[3]), 64);
    EXPECT_EQ(c.endTick(), 256);
}

TEST(ChartParser, BeatsOfABarByItsSignature) {
    struct Row {
        const char* text;
        Meter meter;
        std::vector<int> beats;  // of each chord
    };
    // Each row's beats add up to the bar, and the earlier chords take what does not divide evenly:
    // 5 beats for three chords give 2, 2, 1. Two chords in 9/8 share three dotted quarters as two
    // and one, hence 6 and 3 eighths. Three chords in 6/8 outnumber its two dotted quarters, so
    // the bar is split by eighths into 2, 2, 2.
    const Row rows[] = {
        {"| C F G |", meterOf(4, 1), {2, 1, 1}},
        {"| C F G A |", meterOf(4, 1), {1, 1, 1, 1}},
        {"| C F |", meterOf(3, 1), {2, 1}},
        {"| C F |", meterOf(6, 2), {3, 3}},
        {"| C F G |", meterOf(5, 1), {2, 2, 1}},
        {"| C |", meterOf(12, 2), {12}},
        // In 6/8, 9/8 and 12/8 the beat a player counts is the dotted quarter: the chords
        // change on it while there are no more chords than such beats.
        {"| C F G |", meterOf(12, 2), {6, 3, 3}},
        {"| C F G A |", meterOf(12, 2), {3, 3, 3, 3}},
        {"| C F |", meterOf(12, 2), {6, 6}},
        {"| C F |", meterOf(9, 2), {6, 3}},
        {"| C F G |", meterOf(9, 2), {3, 3, 3}},
        {"| C F G |", meterOf(6, 2), {2, 2, 2}},
        {"| C F |", meterOf(7, 2), {4, 3}},
    };
    for (const Row& r : rows) {
        const Chart c = parseChart(r.text, r.meter);
        std::vector<int> got;
        for (const ChartChord* ch : c.chords()) got.push_back(ch->beats);
        EXPECT_EQ(got, r.beats) << r.text;
    }
    // In 6/8 a beat is an eighth: a bar of 48 ticks.
    const Chart six = parseChart("| C F |", meterOf(6, 2));
    // The second chord comes after three eighths of 8 ticks each.
    EXPECT_EQ(six.startTick(*six.chords()[1]), 24);
    EXPECT_EQ(six.endTick(), 48);
}

TEST(ChartParser, ProblemsAreNamedWithTheirPlaceAndNothingElseIsLost) {
    const Chart c = parseChart("# a note\n| Dm7 Gxx | Cmaj7 |\n| % | Zm7 |");
    ASSERT_EQ(c.issues.size(), 2u);
    EXPECT_EQ(c.issues[0].kind, IssueKind::UnknownSymbol);
    EXPECT_EQ(c.issues[0].text, "Gxx");
    // Gxx has a readable root and fails on what follows it, while Zm7 below fails at once because
    // Z names no note.
    EXPECT_EQ(c.issues[0].error, SymbolError::UnknownQuality);
    EXPECT_EQ(c.issues[0].bar, 1);
    EXPECT_EQ(c.issues[0].place.line, 2);
    EXPECT_EQ(c.issues[0].place.column, 7);
    EXPECT_EQ(c.issues[1].text, "Zm7");
    EXPECT_EQ(c.issues[1].error, SymbolError::NoRoot);
    // The % counts as bar 3, which puts Zm7 in bar 4.
    EXPECT_EQ(c.issues[1].bar, 4);
    EXPECT_EQ(c.issues[1].place.line, 3);
    EXPECT_EQ(c.issues[1].place.column, 7);
    // The unknown chords keep their places in the chart, unvoiced.
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"Dm7", "Gxx", "Cmaj7", "Cmaj7", "Zm7"}));
    EXPECT_FALSE(c.chords()[1]->known);
    const Arranged a = arrange(c, {});
    EXPECT_TRUE(a.voiced.chords[0]);
    // The voiced list runs parallel to the chart's chords: an unknown chord leaves an empty entry,
    // so Cmaj7 keeps index 2.
    EXPECT_FALSE(a.voiced.chords[1]);
    EXPECT_TRUE(a.voiced.chords[2]);
    // The caller supplies the wording through a lookup by key, so the same issues can be told in
    // two languages, in the same order.
    const auto lines = problems(a, [](const std::string& k) { return text(k, "en"); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\"Gxx\" in bar 1 (line 2, column 7) is not a chord Harmolin knows");
    const auto it = problems(a, [](const std::string& k) { return text(k, "it"); });
    EXPECT_EQ(it[1], "\"Zm7\" nella battuta 4 (riga 3, colonna 7) non è un accordo che Harmolin conosce");
}

TEST(ChartParser, ColumnsCountCharactersNotBytes) {
    const Chart c = parseChart("| CΔ7 Dø | Xq |");
    ASSERT_EQ(c.issues.size(), 1u);
    // Δ and ø take two bytes each in UTF-8, so counting bytes would give 14 instead of 12.
    EXPECT_EQ(c.issues[0].place.column, 12);
}

TEST(ChartParser, StructuralProblems) {
    struct Row {
        const char* text;
        IssueKind kind;
        int bar;
    };
    // An issue's bar counts from 1, and 0 means the chart as a whole has no chords. Bar lines with
    // nothing between them count as empty, just as a lone note does.
    const Row rows[] = {
        {"| % | C |", IssueKind::RepeatFirst, 1},
        {"| C | % F |", IssueKind::RepeatNotAlone, 2},
        {"| C D E F G |", IssueKind::TooManyChords, 1},
        {"", IssueKind::Empty, 0},
        {"| | ||", IssueKind::Empty, 0},
        {"# only a note", IssueKind::Empty, 0},
    };
    for (const Row& r : rows) {
        const Chart c = parseChart(r.text);
        ASSERT_FALSE(c.issues.empty()) << r.text;
        EXPECT_EQ(c.issues[0].kind, r.kind) << r.text;
        EXPECT_EQ(c.issues[0].bar, r.bar) << r.text;
    }
    // Five chords in a 4/4 bar still fit inside it.
    const Chart five = parseChart("| C D E F G | C |");
    // Here bar counts from 0, unlike an issue's bar. A chord's offset plus its length must not
    // pass the 4 beats of the bar.
    for (const ChartChord* ch : five.chords())
        if (ch->bar == 0) EXPECT_LE(ch->beat + ch->beats, 4) << ch->text;
}

TEST(ChartParser, LinesWithoutClosingBarsAndDoubleBars) {
    // The line break closes the bar that F leaves open, and || acts as a single bar line, with no
    // empty bar in between.
    const Chart c = parseChart("| C | F\n| G || C |");
    EXPECT_TRUE(c.issues.empty());
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"C", "F", "G", "C"}));
}

TEST(ChartText, TransposedAndWrittenOut) {
    const Chart c = transposeChart(parseChart("| Dm7 G7 | Cmaj7 | Xq |"), 5);
    // Each readable chord moves up 5 semitones, while Xq has no root to move and passes through
    // unchanged.
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"Gm7", "C7", "Fmaj7", "Xq"}));
    // A bar equal to the one before it is written as %, an empty bar as N.C., and the fifth bar
    // starts a new line.
    EXPECT_EQ(writeChart({{"Dm7", "G7"}, {"Cmaj7"}, {"Cmaj7"}, {"A7"}, {}}),
              "| Dm7 G7 | Cmaj7 | % | A7 |\n| N.C. |\n");
    // Joins the chart into one line: the note, the carriage return, the indentation and the blank
    // lines go, and the bar lines that meet at the join become one.
    EXPECT_EQ(chartFieldText("# note\n| C | F |\r\n  | G | C |  \n\n"), "| C | F | G | C |");
}

// A chart moved to another key is written in that key's names, every chord alike: the key is
// the one its last chord settles in (a dominant's resolution, a minor chord's relative
// major), and its roots take sharps in G, D, A, E and B, flats in the others.
TEST(ChartText, ATransposedChartIsSpelledInItsNewKey) {
    struct Row {
        const char* chart;
        int semitones;
        const char* written;
    };
    // Emaj7 up 2 lands in Gb, a flat key, so F#m7 becomes Abm7 and not G#m7. Cm6 up 6 is F#m6,
    // whose relative major A takes sharps. In the row of dominants the last chord, Ab7, resolves
    // to Db, which makes the first two Db7 and Gb7. Bass notes and the melody note after @ follow
    // the same spelling.
    const Row rows[] = {
        {"| F#m7 B7 | Emaj7 |", 0, "F#m7 B7 Emaj7"},
        {"| F#m7 B7 | Emaj7 |", 1, "Gm7 C7 Fmaj7"},
        {"| F#m7 B7 | Emaj7 |", 2, "Abm7 Db7 Gbmaj7"},
        {"| F#m7 B7 | Emaj7 |", 5, "Bm7 E7 Amaj7"},
        {"| F#m7 B7 | Emaj7 |", 6, "Cm7 F7 Bbmaj7"},
        {"| F#m7 B7 | Emaj7 |", 7, "C#m7 F#7 Bmaj7"},
        {"| C7 | F7 | Bb7 | Eb7 | B7 | E7 | G7 |", 1, "Db7 Gb7 B7 E7 C7 F7 Ab7"},
        {"| Dm7b5 G7b9 | Cm6 |", 2, "Em7b5 A7b9 Dm6"},
        {"| Dm7b5 G7b9 | Cm6 |", 6, "G#m7b5 C#7b9 F#m6"},
        {"| Dm7 G7/B | Cmaj7@E5 |", 2, "Em7 A7/C# Dmaj7@F#5"},
        {"| Dm7 G7/B | Cmaj7@E5 |", 3, "Fm7 Bb7/D Ebmaj7@G5"},
    };
    for (const Row& r : rows) {
        std::string got;
        for (const std::string& t : textsOf(transposeChart(parseChart(r.chart), r.semitones))) got += (got.empty() ? "" : " ") + t;
        EXPECT_EQ(got, r.written) << r.chart << " + " << r.semitones;
    }
}

TEST(ChartNames, OnlyPlainNames) {
    for (const char* good : {"Blues", "ii-V-I in Bb", "Mio giro è qui", "a.b"}) EXPECT_TRUE(isChartName(good)) << good;
    // A dot is refused at the start only, since "a.b" passes above. The last name is 41 characters
    // long.
    for (const char* bad : {"", ".hidden", "a/b", "a\\b", "tab\there", "01234567890123456789012345678901234567890"})
        EXPECT_FALSE(isChartName(bad)) << bad;
}

TEST(StartingCharts, InstalledOnceNeverOverwrittenAndAllVoiced) {
    test::TempFolder dir;
    EXPECT_EQ(installStartingCharts(dir.path), static_cast<int>(startingCharts().size()));
    const std::string mine = (std::filesystem::path(dir.path) / "Turnaround.txt").string();
    ASSERT_TRUE(writeFileAtomically(mine, "| C | F |\n"));
    // Nothing is installed again although one file's content has changed: an existing file is kept
    // whatever it holds.
    EXPECT_EQ(installStartingCharts(dir.path), 0);
    EXPECT_EQ(*readWholeFile(mine), "| C | F |\n");
    ASSERT_TRUE(writeFileAtomically((std::filesystem::path(dir.path) / "x.mid").string(), "MThd"));
    const auto files = chartFiles(dir.path);
    // The counts match only if x.mid is left out and Turnaround.txt is one of the installed names
    // rather than an extra file.
    EXPECT_EQ(files.size(), startingCharts().size());
    for (const StartingChart& s : startingCharts()) {
        const Chart c = parseChart(chartFieldText(s.text));
        EXPECT_TRUE(c.issues.empty()) << s.fileName;
        const Arranged a = arrange(c, {});
        for (size_t i = 0; i < a.chords.size(); ++i) EXPECT_TRUE(a.voiced.chords[i]) << s.fileName << " " << a.chords[i].text;
    }
}

TEST(Practice, KeyAndTempoOfEachPass) {
    EXPECT_EQ(transpositionAt(PassTranspose::None, 3), 0);
    EXPECT_EQ(transpositionAt(PassTranspose::Fourth, 1), 5);
    // A fourth adds 5 semitones per pass, counted from pass 0 and wrapped at the octave: pass 12
    // gives 60, which is 0 again.
    EXPECT_EQ(transpositionAt(PassTranspose::Fourth, 2), 10);
    EXPECT_EQ(transpositionAt(PassTranspose::Fourth, 12), 0);
    EXPECT_EQ(transpositionAt(PassTranspose::Semitone, 13), 1);
    EXPECT_EQ(tempoAt(120, 5, 140, 0), 120);
    EXPECT_EQ(tempoAt(120, 5, 140, 3), 135);
    // 120 + 5 x 5 would be 145, so the limit of 140 holds.
    EXPECT_EQ(tempoAt(120, 5, 140, 5), 140);
    // 5 x 1000000000 does not fit in 32 bits, and the result must still be the limit.
    EXPECT_EQ(tempoAt(120, 5, 140, 1000000000), 140);
    // A start already above the limit stays where it is, neither raised nor pulled down to 140.
    EXPECT_EQ(tempoAt(150, 5, 140, 2), 150);
    EXPECT_EQ(tempoAt(120, 0, 200, 4), 120);
}

}  // namespace
}  // namespace hm::charts
