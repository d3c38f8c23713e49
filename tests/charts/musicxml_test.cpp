#include "charts/musicxml.h"

#include <gtest/gtest.h>

#include <regex>

#include "charts/arrangement.h"
#include "charts/chart.h"
#include "harmony/chordsmap.h"

namespace hm::charts {
namespace {

struct TypeOf {
    int root, family, type;
    bool operator==(const TypeOf&) const = default;
};
std::vector<std::pair<int64_t, TypeOf>> typesOf(const std::vector<PieceHarmony>& hs) {
    std::vector<std::pair<int64_t, TypeOf>> out;
    for (const auto& h : hs) out.push_back({h.tick, {h.symbol.root, h.symbol.family, h.symbol.type}});
    return out;
}
std::vector<std::pair<int64_t, TypeOf>> typesOf(const std::vector<ReadHarmony>& hs) {
    std::vector<std::pair<int64_t, TypeOf>> out;
    for (const auto& h : hs) {
        EXPECT_TRUE(h.known) << h.symbol;
        out.push_back({h.tick, {h.parsed.root, h.parsed.family, h.parsed.type}});
    }
    return out;
}
std::vector<PieceNote> sorted(std::vector<PieceNote> v) {
    std::sort(v.begin(), v.end(), [](const PieceNote& a, const PieceNote& b) {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    });
    return v;
}


// The pitched notes of a document in document order, as a reader of the score sees them:
// "F#4", with "(sharp)" when an accidental is printed and "~" when a tie ends on it.
std::vector<std::string> writtenNotes(const std::string& doc) {
    static const std::regex note(R"(<note>([\s\S]*?)</note>)");
    static const std::regex step(R"(<step>([A-G])</step>)"), alter(R"(<alter>(-?\d)</alter>)"),
        octave(R"(<octave>(\d)</octave>)"), accidental(R"(<accidental>([a-z-]+)</accidental>)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(doc.begin(), doc.end(), note), end; it != end; ++it) {
        const std::string body = (*it)[1];
        std::smatch m;
        if (!std::regex_search(body, m, step)) continue;  // a rest
        std::string name = m[1];
        if (std::regex_search(body, m, alter)) name += std::string(static_cast<size_t>(std::abs(std::stoi(m[1]))), std::stoi(m[1]) > 0 ? '#' : 'b');
        if (std::regex_search(body, m, octave)) name += m[1];
        if (std::regex_search(body, m, accidental)) name += "(" + std::string(m[1]) + ")";
        if (body.find("<tie type=\"stop\"") != std::string::npos) name = "~" + name;
        out.push_back(name);
    }
    return out;
}
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}
std::string withoutAccidentals(std::string s) { return std::regex_replace(s, std::regex(R"(\([a-z-]+\))"), ""); }

TEST(MusicXml, AVoicedChartReadsBackNoteForNoteAndSymbolForSymbol) {
    const Chart chart = parseChart("| Dm7 G7 | Cmaj7 | % | A7alt | Bbm7b5 Eb7b9 | Abmaj9 | Db6/9 G7/B | N.C. |");
    const Arranged a = arrange(chart, {});
    const Piece piece = pieceOf(a, 132, "ii-V-I");
    std::string why;
    const std::string doc = writeMusicXml(piece, &why);
    ASSERT_FALSE(doc.empty()) << why;
    const auto back = readMusicXml(doc, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->title, "ii-V-I");
    EXPECT_EQ(back->bpm, 132);
    EXPECT_EQ(back->meter.beats, 4);
    EXPECT_EQ(back->measures, 8);
    EXPECT_EQ(back->notes, sorted(piece.notes));
    EXPECT_EQ(typesOf(back->harmonies), typesOf(piece.harmonies));
    // The bass of a slash chord is kept.
    bool slash = false;
    for (const ReadHarmony& h : back->harmonies) slash |= h.parsed.bass == 11;
    EXPECT_TRUE(slash);
}

// A take: notes tied over bar lines, notes that overlap in voices of their own, dotted and
// odd values, both staves, in 6/8.
TEST(MusicXml, ATakeWithTiesVoicesAndOddValues) {
    Piece p;
    p.bpm = 90;
    p.meter = meterOf(6, 2);
    p.notes = {{0, 48, 60},  {0, 48, 64},  {0, 13, 55},  {13, 7, 57},  {40, 30, 72},
               {44, 4, 79},  {70, 5, 53},  {75, 21, 89}, {96, 1, 61}, {97, 95, 62}};
    p.endTick = 192;
    const auto back = readMusicXml(writeMusicXml(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->meter.beats, 6);
    EXPECT_EQ(back->meter.beatUnit, 8);
    EXPECT_EQ(back->measures, 4);
    EXPECT_EQ(back->notes, sorted(p.notes));
}

TEST(MusicXml, EveryTypeSurvivesItsKindAndDegreesAlone) {
    const ChordMap& m = chordsmap("en");
    for (int f = 3; f <= 8; ++f) {
        for (int t = 1; t <= static_cast<int>(m.family(f)->types.size()); ++t) {
            const auto kind = harmonyKindOf(f, t);
            EXPECT_EQ(kind.has_value(), canonicalQuality(f, t).has_value()) << f << "/" << t;
            if (!kind) continue;
            // Without the text, as another program may write it.
            const std::string q = qualityFromKind(kind->kind, "", kind->degrees);
            const SymbolParse p = parseChordSymbol("Eb" + q);
            ASSERT_TRUE(p.symbol) << f << "/" << t << " " << q;
            EXPECT_EQ(p.symbol->family, f) << q;
            EXPECT_EQ(p.symbol->type, t) << q;
        }
    }
}

TEST(MusicXml, ALeadSheetsSymbolsBecomeAChart) {
    // Symbols placed before their notes, one by offset, a measure with none (the chord goes
    // on), "none" for no chord, a kind another program spells with degrees, and a text we do
    // not know (kept as written, so the chart names it).
    const std::string lead = R"(<?xml version="1.0"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Lead</part-name></score-part></part-list>
<part id="P1">
<measure number="1"><attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>
 <harmony><kind>none</kind></harmony>
 <note><rest/><duration>8</duration></note></measure>
<measure number="2">
 <harmony><root><root-step>D</root-step></root><kind text="-7">minor-seventh</kind></harmony>
 <note><pitch><step>F</step><octave>4</octave></pitch><duration>4</duration></note>
 <harmony><root><root-step>G</root-step></root><kind>dominant</kind>
   <degree><degree-value>9</degree-value><degree-alter>-1</degree-alter><degree-type>add</degree-type></degree></harmony>
 <note><pitch><step>F</step><octave>4</octave></pitch><duration>4</duration></note></measure>
<measure number="3">
 <note><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration></note></measure>
<measure number="4">
 <note><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration></note>
 <harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind text="zz">other</kind><offset>-4</offset></harmony></measure>
</part></score-partwise>)";
    std::string why;
    const auto piece = readMusicXml(lead, &why);
    ASSERT_TRUE(piece) << why;
    ASSERT_EQ(piece->harmonies.size(), 4u);
    EXPECT_EQ(piece->harmonies[1].tick, 64);
    EXPECT_EQ(piece->harmonies[2].tick, 96);
    EXPECT_EQ(piece->harmonies[3].tick, 3 * 64 + 32);
    EXPECT_EQ(piece->harmonies[2].symbol, "G7b9");
    EXPECT_EQ(chartFromMusicXml(*piece), "| N.C. | D-7 G7b9 | G7b9 | Bbother |\n");
    const Chart c = parseChart(chartFromMusicXml(*piece));
    ASSERT_EQ(c.issues.size(), 1u);
    EXPECT_EQ(c.issues[0].text, "Bbother");
    EXPECT_EQ(c.issues[0].bar, 4);
}

TEST(MusicXml, WhatIsNoScoreIsRefusedWithAReason) {
    struct Row {
        const char* doc;
        const char* reason;
    };
    const Row rows[] = {
        {"", "not XML"},
        {"<score-partwise><part-list/>", "not XML"},
        {"<html/>", "not a MusicXML score"},
        {"<score-timewise/>", "timewise"},
        {"<score-partwise/>", "no part"},
    };
    for (const Row& r : rows) {
        std::string why;
        EXPECT_FALSE(readMusicXml(r.doc, &why)) << r.doc;
        EXPECT_NE(why.find(r.reason), std::string::npos) << r.doc << ": " << why;
    }
}

// A piece no notation program would open in a useful time is refused with its size, not
// written as a document of hundreds of megabytes.
TEST(MusicXml, APieceTooLongForAScoreIsRefusedWithItsSize) {
    struct Row {
        size_t notes;
        int64_t lastTick;  // where the last note starts
        bool written;
    };
    const int64_t bar = Meter{}.ticksPerBar();
    const Row rows[] = {
        {kMaxScoreNotes, 2 * bar, true},
        {kMaxScoreNotes + 1, 2 * bar, false},
        {1, (kMaxScoreMeasures - 1) * bar, true},
        {1, kMaxScoreMeasures * bar, false},
    };
    for (const Row& r : rows) {
        Piece p;
        for (size_t i = 0; i + 1 < r.notes; ++i) p.notes.push_back({static_cast<int64_t>(i % 8) * 16, 16, 60 + static_cast<int>(i % 24)});
        p.notes.push_back({r.lastTick, 16, 72});
        std::string why;
        const std::string doc = writeMusicXml(p, &why);
        EXPECT_EQ(!doc.empty(), r.written) << r.notes << " notes to tick " << r.lastTick;
        if (!r.written) {
            EXPECT_NE(why.find("too long for a score (" + std::to_string(r.notes) + " notes in " +
                               std::to_string(measuresOf(p)) + " bars"),
                      std::string::npos)
                << why;
        }
    }
}

TEST(MusicXml, ATakesChordsAreNamedFromTheChordMap) {
    // C Major 7 "Chord 1" (4, 7, 11) as the Sequencer records it, then a lone note, then
    // D Minor 7 "Chord 4" (7, 10, 12, 15).
    const std::vector<PieceNote> take = {{0, 16, 60}, {0, 16, 64}, {0, 16, 67}, {0, 16, 71},
                                         {16, 16, 65}, {32, 16, 62}, {32, 16, 69}, {32, 16, 72},
                                         {32, 16, 74}, {32, 16, 77}};
    const auto hs = harmoniesOfTake(take);
    ASSERT_EQ(hs.size(), 2u);
    EXPECT_EQ(hs[0].symbol.text, "Cmaj7");
    EXPECT_EQ(hs[1].tick, 32);
    EXPECT_EQ(hs[1].symbol.text, "Dm7");
}

// Each note of a chord is written as the chord's tone it is, from the root as the symbol
// spells it: an A7's third is C#, not Db; a double sharp or flat gives way to a plain name.
TEST(MusicXml, ChordNotesAreSpelledAsTheTonesOfTheirChord) {
    struct Row {
        const char* symbol;  // nullptr: no chord symbol
        std::vector<int> pitches;
        const char* written;
    };
    const Row rows[] = {
        {"A7alt", {69, 79, 84, 85, 89}, "A4 G5 B#5 C#6 E#6"},
        {"D7", {62, 66, 69, 72}, "D4 F#4 A4 C5"},
        {"F#m7b5", {66, 69, 72, 76}, "F#4 A4 C5 E5"},
        {"Em6", {64, 67, 71, 73}, "E4 G4 B4 C#5"},
        {"Bb7#11", {70, 74, 76, 80}, "Bb4 D5 E5 Ab5"},
        {"Gb13", {66, 70, 75, 76, 80}, "Gb4 Bb4 Eb5 Fb5 Ab5"},
        {"Abm(maj7)", {68, 71, 75, 79}, "Ab4 Cb5 Eb5 G5"},
        {"Bdim7", {71, 74, 77, 80}, "B4 D5 F5 Ab5"},
        {"Cdim7", {60, 63, 66, 69}, "C4 Eb4 Gb4 A4"},      // not Bbb
        {"Cmaj7#5", {60, 64, 68, 71}, "C4 E4 G#4 B4"},
        {"C+", {60, 68, 72, 76, 79}, "C4 Ab4 C5 E5 G5"},   // with the fifth, the raised one reads as b13
        {"E7#9", {64, 68, 72, 74, 79}, "E4 G#4 B#4 D5 G5"},  // F##: G
        {"C#m7", {61, 64, 68, 71}, "C#4 E4 G#4 B4"},
        {"Dbm7", {61, 64, 68, 71}, "Db4 Fb4 Ab4 Cb5"},
        {"Csus", {60, 65, 70, 74}, "C4 F4 Bb4 D5"},
        {nullptr, {61, 63, 66, 70}, "Db4 Eb4 Gb4 Bb4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.symbol ? r.symbol : "no symbol");
        Piece p;
        for (int pitch : r.pitches) p.notes.push_back({0, 64, pitch});
        if (r.symbol) {
            const SymbolParse s = parseChordSymbol(r.symbol);
            ASSERT_TRUE(s.symbol);
            p.harmonies.push_back({0, *s.symbol});
        }
        const std::string doc = writeMusicXml(p);
        EXPECT_EQ(withoutAccidentals(joined(writtenNotes(doc))), r.written);
        const auto back = readMusicXml(doc);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->notes, sorted(p.notes));
    }
}

// An accidental is printed where the alteration differs from the one in force on that line in
// the bar, a natural where it is taken back, and again in the next bar; a note tied over the
// bar line shows none, and its alteration holds for it alone.
TEST(MusicXml, AccidentalsHoldForTheirBarAsAReaderExpects) {
    auto chord = [](const char* s) { return *parseChordSymbol(s).symbol; };
    Piece p;
    p.notes = {{0, 16, 60},  {0, 16, 63},  {0, 16, 67},  {16, 16, 60}, {16, 16, 64}, {16, 16, 67},
               {32, 16, 63}, {48, 32, 62}, {48, 32, 66}, {48, 32, 69}, {80, 16, 66}, {96, 16, 65},
               {128, 16, 63}};
    p.harmonies = {{0, chord("Cm")}, {16, chord("C")}, {32, chord("Cm")}, {48, chord("D")}, {96, chord("Dm")},
                   {128, chord("Cm")}};
    EXPECT_EQ(joined(writtenNotes(writeMusicXml(p))),
              "C4 Eb4(flat) G4 C4 E4(natural) G4 Eb4(flat) D4 F#4(sharp) A4 "
              "~D4 ~F#4 ~A4 F#4(sharp) F4(natural) "
              "Eb4(flat)");
}

// A take's symbol is written where the chord changes: striking the same chord again adds none.
TEST(MusicXml, ATakeNamesAChordOnceUntilItChanges) {
    const std::vector<PieceNote> take = {
        {0, 16, 62},  {0, 16, 65},  {0, 16, 69},  {0, 16, 72},    // Dm7 "Chord 1"
        {24, 8, 62},  {24, 8, 65},  {24, 8, 69},  {24, 8, 72},    // again
        {32, 16, 62}, {32, 16, 69}, {32, 16, 72}, {32, 16, 74}, {32, 16, 77},  // Dm7 "Chord 4"
        {64, 16, 67}, {64, 16, 71}, {64, 16, 74}, {64, 16, 77},   // G7
        {96, 16, 62}, {96, 16, 65}, {96, 16, 69}, {96, 16, 72},   // Dm7 once more
    };
    std::vector<std::pair<int64_t, std::string>> named;
    for (const PieceHarmony& h : harmoniesOfTake(take)) named.push_back({h.tick, h.symbol.text});
    EXPECT_EQ(named, (std::vector<std::pair<int64_t, std::string>>{{0, "Dm7"}, {64, "G7"}, {96, "Dm7"}}));
}

}  // namespace
}  // namespace hm::charts
