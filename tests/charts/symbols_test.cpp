/*
 * Checks the reading, writing and transposing of chord symbols against the chord map. The spelling
 * table is tested first for itself: each entry must parse to its own family and type, and no two
 * may become the same text once normalised. Fixed rows then pin common symbols and the error for
 * each kind of bad text. The last tests go the other way, from a type or a transposed symbol back
 * to text, so parser and writer are held to the same spellings.
 */
#include "charts/symbols.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "harmony/chordsmap.h"

namespace hm::charts {
namespace {

TEST(SpellingTable, EverySpellingReadsAsItsTypeOnEveryRoot) {
    // Plain and Unicode accidentals are mixed on purpose. Entry by entry these go with the pitch
    // classes below, C = 0, so a root added here needs its class there.
    const char* roots[] = {"C", "F#", "Bb", "E♭", "G♯", "B"};
    const int classes[] = {0, 6, 10, 3, 8, 11};
    for (const Spelling& s : spellingTable()) {
        for (size_t r = 0; r < std::size(roots); ++r) {
            const std::string text = std::string(roots[r]) + s.quality;
            const SymbolParse p = parseChordSymbol(text);
            ASSERT_TRUE(p.symbol) << text;
            EXPECT_EQ(p.symbol->family, s.family) << text;
            EXPECT_EQ(p.symbol->type, s.type) << text;
            EXPECT_EQ(p.symbol->root, classes[r]) << text;
            // Root and quality come back exactly as typed: "E♭" is not turned into "Eb", nor is
            // the quality replaced by its normalised form.
            EXPECT_EQ(p.symbol->rootName, roots[r]) << text;
            EXPECT_EQ(p.symbol->quality, s.quality) << text;
        }
    }
}

TEST(SpellingTable, NoTwoSpellingsLookAlikeAndEveryTypeIsAMapType) {
    std::map<std::string, std::string> seen;
    const ChordMap& m = chordsmap("en");
    for (const Spelling& s : spellingTable()) {
        // A failed emplace hands back the entry already there, so the message can name both
        // spellings that clash.
        const auto [it, fresh] = seen.emplace(normaliseQuality(s.quality), s.quality);
        EXPECT_TRUE(fresh) << "\"" << s.quality << "\" reads like \"" << it->second << "\"";
        EXPECT_NE(m.type(s.family, s.type), nullptr) << s.quality;
        EXPECT_GE(s.family, 3) << s.quality;
    }
}

// The spellings players write most, and the chord map type each one is voiced with.
TEST(SpellingTable, CommonSymbolsLandOnTheRightTypes) {
    struct Row {
        const char* symbol;
        int family, type;
    };
    // Several symbols share a type where the map has no finer one: C6 is voiced as C6/9, C7alt as
    // C7#9, and C7(b9,#5) as C7b9. The place of a dash decides its meaning: C-9 is a minor ninth
    // chord, C7-9 a seventh with a flat nine, and C-7-5 uses both readings.
    const Row rows[] = {
        {"C", 3, 1},        {"Cmaj7", 3, 3},      {"CΔ", 3, 3},          {"C△7", 3, 3},        {"C6/9", 3, 2},
        {"C69", 3, 2},      {"C6", 3, 2},         {"Cmaj9", 3, 5},       {"Cadd9", 3, 6},      {"C+", 3, 8},
        {"Cmaj7#11", 3, 9}, {"Cmaj7(#11)", 3, 9}, {"Cmaj9#11", 3, 10},   {"Cmaj7#5", 3, 4},    {"Cm", 4, 1},
        {"C-", 4, 1},       {"Cm6", 4, 2},        {"Cm9", 4, 6},         {"C-9", 4, 6},        {"Cm7", 4, 5},
        {"C−7", 4, 5},      {"Cm11", 4, 7},       {"Cm(maj7)", 4, 9},    {"CmM7", 4, 9},       {"C-Δ7", 4, 9},
        {"Cm6/9", 4, 4},    {"Cmadd9", 4, 3},     {"C7", 5, 1},          {"C7#5", 5, 2},       {"C7+", 5, 2},
        {"C7b9", 5, 5},     {"C7♭9", 5, 5},       {"C7(b9)", 5, 5},      {"C7#9", 5, 4},       {"C7alt", 5, 4},
        {"C7#11", 5, 9},    {"C7b5", 5, 9},       {"C9", 5, 3},          {"C13", 5, 8},        {"C7(13)", 5, 7},
        {"C9#11", 5, 6},    {"C13#11", 5, 10},    {"C7(b9,#5)", 5, 5},   {"Cm7b5", 7, 1},      {"Cø", 7, 1},
        {"CØ7", 7, 1},      {"Cm9b5", 7, 2},      {"Cdim", 6, 1},        {"Co", 6, 1},         {"C°7", 6, 1},
        {"Cdim7", 6, 1},    {"Co(maj7)", 6, 2},   {"Csus", 8, 1},        {"C7sus", 8, 1},      {"C9sus4", 8, 1},
        {"C7susb9", 8, 2},  {"C7sus4(b9)", 8, 2},
        // As European charts write them, "+" and "-" for sharp and flat.
        {"C7-9", 5, 5},     {"C7(-9)", 5, 5},     {"C7+9", 5, 4},        {"C7-13", 5, 2},      {"C-7-5", 7, 1},
        {"Cm7(11)", 4, 7},  {"C-7(11)", 4, 7},    {"Cm7add11", 4, 7},
    };
    for (const Row& r : rows) {
        const SymbolParse p = parseChordSymbol(r.symbol);
        ASSERT_TRUE(p.symbol) << r.symbol;
        EXPECT_EQ(p.symbol->family, r.family) << r.symbol;
        EXPECT_EQ(p.symbol->type, r.type) << r.symbol;
    }
}

TEST(SymbolParser, RefusesWhatIsNoChordAndSaysWhy) {
    struct Row {
        const char* text;
        SymbolError error;
    };
    // The error tells how far the reading got. A root takes one accidental, so in Cbb7 the second
    // "b" falls to the quality. In C7/H the text after the slash is no note and counts as quality
    // too, while C7/ and C7/Ebb are faults of the bass.
    const Row rows[] = {
        {"", SymbolError::Empty},          {"   ", SymbolError::Empty},        {"H7", SymbolError::NoRoot},
        {"c7", SymbolError::NoRoot},       {"7", SymbolError::NoRoot},         {"Cxyz", SymbolError::UnknownQuality},
        {"Cmaj13", SymbolError::UnknownQuality}, {"C7b9x", SymbolError::UnknownQuality},
        {"Cbb7", SymbolError::UnknownQuality},   {"C7/", SymbolError::BadBass},
        {"C7/H", SymbolError::UnknownQuality},   {"C7/Ebb", SymbolError::BadBass},
        {"Cmaj7@", SymbolError::BadMelody},       {"Cmaj7@X4", SymbolError::BadMelody},
        {"Cmaj7@E45", SymbolError::BadMelody},
    };
    for (const Row& r : rows) {
        const SymbolParse p = parseChordSymbol(r.text);
        EXPECT_FALSE(p.symbol) << r.text;
        EXPECT_EQ(p.error, r.error) << r.text;
    }
}

TEST(SymbolParser, ReadsBassTopNoteAndNoChord) {
    SymbolParse p = parseChordSymbol("G7/B");
    ASSERT_TRUE(p.symbol);
    EXPECT_EQ(p.symbol->root, 7);
    EXPECT_EQ(p.symbol->bass, 11);
    EXPECT_EQ(p.symbol->bassName, "B");
    EXPECT_EQ(p.symbol->family, 5);

    p = parseChordSymbol("Bb6/9/D");  // the slash of 6/9 stays with the quality
    ASSERT_TRUE(p.symbol);
    EXPECT_EQ(p.symbol->quality, "6/9");
    EXPECT_EQ(p.symbol->bass, 2);

    p = parseChordSymbol("Cmaj7@B");
    ASSERT_TRUE(p.symbol);
    EXPECT_EQ(p.symbol->melodyClass, 11);
    // Without an octave the top note is only a pitch class, and -1 marks that no exact note was
    // asked for.
    EXPECT_EQ(p.symbol->melodyMidi, -1);

    struct Top {
        const char* text;
        int midi;
    };
    // C4 is 60, and the octave belongs to the letter, before the accidental: Cb5 is 72 - 1 = 71,
    // below C5, and B#4 is 71 + 1 = 72, the same key as C5.
    for (const Top& t : {Top{"Cmaj7@E5", 76}, Top{"Dm7@C4", 60}, Top{"F7@Eb5", 75}, Top{"E7@Cb5", 71},
                         Top{"Am7@B#4", 72}}) {
        p = parseChordSymbol(t.text);
        ASSERT_TRUE(p.symbol) << t.text;
        EXPECT_EQ(p.symbol->melodyMidi, t.midi) << t.text;
    }

    for (const char* nc : {"N.C.", "NC"}) {
        p = parseChordSymbol(nc);
        ASSERT_TRUE(p.symbol) << nc;
        // "No chord" is a successful reading with a symbol of its own, unlike empty text, which
        // gives an error.
        EXPECT_TRUE(p.symbol->noChord);
    }
}

TEST(SymbolParser, EveryTypeWithASpellingIsWrittenAndReadBack) {
    const ChordMap& m = chordsmap("en");
    // Counts the types that have a symbol, 36 in the end. Without the count, a type that lost its
    // spelling would pass through the branch for types without one unnoticed.
    int written = 0;
    for (int f = 3; f <= 8; ++f) {
        for (int t = 1; t <= static_cast<int>(m.family(f)->types.size()); ++t) {
            const auto s = symbolFor(9, f, t);
            if (!s) {
                EXPECT_FALSE(canonicalQuality(f, t));
                continue;
            }
            ++written;
            const SymbolParse p = parseChordSymbol(s->text);
            ASSERT_TRUE(p.symbol) << s->text;
            EXPECT_EQ(p.symbol->family, f) << s->text;
            EXPECT_EQ(p.symbol->type, t) << s->text;
        }
    }
    // Only the quartal and the slides voicings have no symbol.
    EXPECT_EQ(written, 46 - 2 - 2 - 6);
}

TEST(SymbolTranspose, MovesRootBassAndTopNote) {
    struct Row {
        const char* from;
        int semitones;
        const char* to;
    };
    // Names are compared as whole text, so root, bass and top note must all move while the quality
    // stays: G7/B up 5 takes the bass from 11 to 16, which is 4, E. Twelve semitones give the same
    // symbol again, and a negative step goes down. From a natural root, a black key gets its flat
    // name, as in Dbmaj7.
    const Row rows[] = {
        {"Dm7", 5, "Gm7"},         {"G7", 5, "C7"},          {"Cmaj7", 1, "Dbmaj7"}, {"Bb7#11", 2, "C7#11"},
        {"F#m7b5", 5, "Bm7b5"},    {"F#7", 1, "G7"},         {"C#m7", 1, "Dm7"},     {"G7/B", 5, "C7/E"},
        {"Cmaj7@E5", 5, "Fmaj7@A5"}, {"Ebø", 12, "Ebø"},     {"A7alt", -2, "G7alt"},
    };
    for (const Row& r : rows) {
        const SymbolParse p = parseChordSymbol(r.from);
        ASSERT_TRUE(p.symbol) << r.from;
        EXPECT_EQ(writeSymbol(transpose(*p.symbol, r.semitones)), r.to) << r.from;
    }
    // A sharp root keeps sharp names.
    EXPECT_EQ(transpose(*parseChordSymbol("F#7").symbol, 2).rootName, "G#");
    // The class moves with the name: 6 + 2 = 8.
    EXPECT_EQ(transpose(*parseChordSymbol("F#7").symbol, 2).root, 8);
}

}  // namespace
}  // namespace hm::charts
