#include "charts/musicxml.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hm::charts
