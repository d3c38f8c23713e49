// The whole chord map against a table of its own, written out by hand from the musical
// definition (not from the map's source): every family, chord type, disposition and interval,
// in order, in both languages. A voicing changed by one semitone, a disposition renamed,
// added or lost, or a type out of its place fails here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harmony/chordsmap.h"

namespace hm {
namespace {

// Intervals are semitones above the root, negative ones below it, and the root itself is not
// listed: {4, 7, 11} on C is E, G, B, and a -1 is the B just under that C. They are compared as
// whole vectors, so the order and number of notes count too.
struct GoldenDisposition {
    const char* name;
    std::vector<int> intervals;
};

// A chord type's name is prefix + the stem's text in the map's language + suffix; a type
// without a stem (nullptr) reads the suffix in both languages.
struct GoldenType {
    // Both numbers count from 1 and are the key by which the row is looked up in the map. Moving a
    // row within the table therefore changes nothing, while changing its numbers does.
    int family, type;
    const char* prefix;
    // A key for stemText, not text to show: "Maj" becomes "Major" or "Maggiore" depending on the
    // language.
    const char* stem;
    // The pieces are joined with nothing between them, so a suffix after a stem carries its own
    // leading space: "Maj" and " 7" give "Major 7".
    const char* suffix;
    // Matched by position, so these must stand in the map's order.
    std::vector<GoldenDisposition> dispositions;
};

// One table serves both languages, as only the stems are translated. In many A and B pairs, B is A
// an octave lower without the note that lands on the root: {11, 12, 16, 19} becomes {-1, 4, 7}. In
// family 7 the pairs differ by one note instead, as {6, 10, 15} and {6, 10, 17} do. Two
// dispositions may share a voicing: "Chord 3 B" and "Chord 5 B" of type 4, 5 are both {-2, 3, 7},
// and neither row is a slip to be merged.
const std::vector<GoldenType>& golden() {
    static const std::vector<GoldenType> types = {
    {3, 1, "", "Maj", "",
     {{"Chord 1", {7, 12, 16}},
      {"Chord 2", {7, 16, 24}}}},
    {3, 2, "", "Maj", " 6/9",
     {{"Chord 1", {2, 4, 7, 9}},
      {"Chord 2", {4, 7, 9, 14}},
      {"Chord 3", {4, 9, 14, 19}}}},
    {3, 3, "", "Maj", " 7",
     {{"Chord 1", {4, 7, 11}},
      {"Chord 2", {7, 11, 16}},
      {"Chord 3", {7, 11, 12, 16}},
      {"Chord 4 A", {11, 12, 16, 19}},
      {"Chord 4 B", {-1, 4, 7}},
      {"Chord 5", {4, 11, 12, 19}}}},
    {3, 4, "", "Maj", " 7#5",
     {{"Chord 1", {4, 8, 11}},
      {"Chord 2", {8, 11, 16}},
      {"Chord 3", {8, 11, 12, 16}},
      {"Chord 4 A", {11, 12, 16, 20}},
      {"Chord 4 B", {-1, 4, 8}},
      {"Chord 5", {8, 11, 16, 19}}}},
    {3, 5, "", "Maj", " 7/9",
     {{"Chord 1", {7, 11, 14}},
      {"Chord 2", {11, 14, 19}},
      {"Chord 3", {11, 14, 16, 19}},
      {"Chord 4", {2, 4, 7, 11}}}},
    {3, 6, "", "Maj", " 9",
     {{"Chord 1", {4, 12, 14, 19}},
      {"Chord 2", {4, 14, 19, 24}}}},
    {3, 7, "", "Maj", " 9#5",
     {{"Chord 1", {8, 14, 16, 19}}}},
    {3, 8, "", "Maj", " #5",
     {{"Chord 1", {8, 12, 16, 19}}}},
    {3, 9, "", "Maj", " 7#11",
     {{"Chord 1", {6, 11, 16}},
      {"Chord 2", {6, 11, 12, 16}},
      {"Chord 3 A", {11, 12, 16, 18}},
      {"Chord 3 B", {-1, 4, 6}},
      {"Chord 4", {4, 6, 11}},
      {"Chord 5", {4, 6, 11, 12}}}},
    {3, 10, "", "Maj", " 7/9#11",
     {{"Chord 1", {4, 9, 14, 18}},
      {"Chord 2", {4, 6, 11, 14}},
      {"Chord 3", {6, 7, 14}},
      {"Chord 4", {2, 4, 6}},
      {"Chord 5", {2, 4, 6, 7}}}},
    {4, 1, "", "Min", "",
     {{"Chord 1", {7, 12, 15}},
      {"Chord 2", {7, 15, 24}}}},
    {4, 2, "", "Min", " 6",
     {{"Chord 1", {7, 9, 15}},
      {"Chord 2", {7, 15, 21}}}},
    {4, 3, "", "Min", " 9",
     {{"Chord 1", {2, 3, 7}},
      {"Chord 2", {7, 14, 15}},
      {"Chord 3 A", {7, 14, 15, 19}},
      {"Chord 3 B", {-5, 2, 3, 7}},
      {"Chord 4", {3, 12, 14, 19}},
      {"Chord 5", {3, 14, 19, 24}}}},
    {4, 4, "", "Min", " 6/9",
     {{"Chord 1", {3, 9, 14, 19}},
      {"Chord 2", {3, 7, 9, 14}},
      {"Chord 3 A", {9, 14, 15, 19}},
      {"Chord 3 B", {-3, 2, 3, 7}},
      {"Chord 4 A", {7, 14, 15, 21}},
      {"Chord 4 B", {-5, 2, 3, 9}}}},
    {4, 5, "", "Min", " 7",
     {{"Chord 1", {3, 7, 10}},
      {"Chord 2", {7, 10, 15}},
      {"Chord 3 A", {10, 15, 19}},
      {"Chord 3 B", {-2, 3, 7}},
      {"Chord 4", {7, 10, 12, 15}},
      {"Chord 5 A", {10, 12, 15, 19}},
      {"Chord 5 B", {-2, 3, 7}},
      {"Chord 6", {3, 10, 12, 19}}}},
    {4, 6, "", "Min", " 7/9",
     {{"Chord 1 A", {7, 14, 15, 22}},
      {"Chord 1 B", {-5, 2, 3, 10}},
      {"Chord 2 A", {10, 14, 15, 19}},
      {"Chord 2 B", {-2, 2, 3, 7}},
      {"Chord 3", {3, 7, 10, 14}},
      {"Chord 4", {3, 10, 14, 19}}}},
    {4, 7, "", "Min", " 11",
     {{"Chord 1", {3, 5, 10, 14}},
      {"Chord 2", {2, 3, 5}},
      {"Chord 3", {2, 3, 5, 7}},
      {"Chord 4 A", {10, 14, 15, 17}},
      {"Chord 4 B", {-2, 2, 3, 5}},
      {"Chord 5", {10, 15, 17, 26}}}},
    {4, 8, "", "Min", " b6",
     {{"Chord 1", {7, 8, 15}}}},
    {4, 9, "", "Min", " maj7",
     {{"Chord 1", {3, 7, 11}},
      {"Chord 2", {7, 11, 15}},
      {"Chord 3 A", {11, 12, 15, 19}},
      {"Chord 3 B", {-1, 3, 7}},
      {"Chord 4", {3, 11, 12, 19}}}},
    {4, 10, "", "Min", " maj7/9",
     {{"Chord 1", {3, 7, 11, 14}},
      {"Chord 2 A", {11, 14, 15, 19}},
      {"Chord 2 B", {-1, 2, 3, 7}},
      {"Chord 3", {2, 3, 7, 11}}}},
    {4, 11, "", "Min", " quartal",
     {{"Chord 1", {5, 10, 15}},
      {"Chord 2", {5, 10, 15, 19}},
      {"Chord 3", {5, 10, 15, 17}},
      {"Chord 4 A", {10, 15, 17, 22}},
      {"Chord 4 B", {-2, 3, 5, 10}},
      {"Chord 5 A", {10, 15, 19, 24}},
      {"Chord 5 B", {-2, 3, 7, 12}}}},
    {4, 12, "", "Min", " quartal sus",
     {{"Chord 1 A", {7, 12, 17, 22}},
      {"Chord 1 B", {-5, 5, 10}},
      {"Chord 2 A", {7, 12, 14, 19}},
      {"Chord 2 B", {-5, 2, 7}},
      {"Chord 3", {5, 7, 12}},
      {"Chord 4", {5, 10, 12, 17}}}},
    {5, 1, "", nullptr, "7th",
     {{"Chord 1", {4, 7, 10}}}},
    {5, 2, "", nullptr, "7th #5",
     {{"Chord 1", {4, 8, 10}},
      {"Chord 2 A", {10, 16, 20, 24}},
      {"Chord 2 B", {-2, 4, 8, 12}},
      {"Chord 3 A", {10, 14, 16, 20}},
      {"Chord 3 B", {-2, 2, 4, 8}},
      {"Chord 4", {4, 8, 10, 14}},
      {"Chord 5", {4, 10, 14, 20}}}},
    {5, 3, "", nullptr, "7/9",
     {{"Chord 1", {4, 10, 14, 19}}}},
    {5, 4, "", nullptr, "7th #5#9",
     {{"Chord 1", {4, 8, 10, 15}},
      {"Chord 2", {4, 10, 15, 20}},
      {"Chord 3 A", {10, 15, 16, 20}},
      {"Chord 3 B", {-2, 3, 4, 8}},
      {"Chord 4 A", {10, 16, 20, 27}},
      {"Chord 4 B", {-2, 4, 8, 15}}}},
    {5, 5, "", nullptr, "7th #5b9",
     {{"Chord 1", {4, 8, 10, 13}},
      {"Chord 2", {4, 10, 13, 20}},
      {"Chord 3 A", {10, 13, 16, 20}},
      {"Chord 3 B", {-2, 1, 4, 8}},
      {"Chord 4 A", {10, 16, 20, 25}},
      {"Chord 4 B", {-2, 4, 8, 13}}}},
    {5, 6, "", nullptr, "7/9/#11",
     {{"Chord 1", {4, 10, 14, 18}}}},
    {5, 7, "", nullptr, "7/13",
     {{"Chord 1 A", {10, 16, 21, 24}},
      {"Chord 1 B", {-2, 4, 9, 12}},
      {"Chord 2", {4, 9, 10, 12}}}},
    {5, 8, "", nullptr, "7/9/13",
     {{"Chord 1 A", {10, 14, 16, 21}},
      {"Chord 1 B", {-2, 2, 4, 9}},
      {"Chord 2", {4, 9, 10, 14}},
      {"Chord 3", {9, 10, 14, 16}},
      {"Chord 4 A", {10, 16, 21, 26}},
      {"Chord 4 B", {-2, 4, 9, 14}}}},
    {5, 9, "", nullptr, "7#11",
     {{"Chord 1", {4, 6, 10}},
      {"Chord 2 A", {10, 16, 18, 24}},
      {"Chord 2 B", {-2, 4, 6, 12}}}},
    {5, 10, "", nullptr, "7/9/#11/13",
     {{"Chord 1 A", {10, 14, 18, 21}},
      {"Chord 1 B", {-2, 2, 6, 9}},
      {"Chord 2", {6, 9, 10, 14}},
      {"Chord 3", {6, 9, 10, 12}},
      {"Chord 4 A", {9, 10, 14, 18}}}},
    {5, 11, "", nullptr, "Open Slides A",
     {{"Chord 1", {1, 7, 12, 16}},
      {"Chord 2", {4, 10, 15, 19}},
      {"Chord 3", {7, 13, 18, 22}},
      {"Chord 4", {10, 16, 21, 25}}}},
    {5, 12, "", nullptr, "Open Slides B",
     {{"Chord 1", {1, 7, 12, 15}},
      {"Chord 2", {4, 10, 15, 18}},
      {"Chord 3", {7, 13, 18, 21}},
      {"Chord 4", {10, 16, 21, 24}}}},
    {5, 13, "", nullptr, "Slides A",
     {{"Chord 1", {1, 4, 7, 12}},
      {"Chord 2", {4, 7, 10, 15}},
      {"Chord 3", {7, 10, 13, 18}},
      {"Chord 4", {10, 13, 16, 21}}}},
    {5, 14, "", nullptr, "Slides B",
     {{"Chord 1", {1, 4, 9, 12}},
      {"Chord 2", {4, 7, 12, 15}},
      {"Chord 3", {7, 10, 15, 18}},
      {"Chord 4", {10, 13, 18, 21}}}},
    {5, 15, "", nullptr, "Slides C",
     {{"Chord 1", {1, 7, 9, 12}},
      {"Chord 2", {4, 10, 12, 15}},
      {"Chord 3", {7, 13, 15, 18}},
      {"Chord 4", {10, 16, 18, 21}}}},
    {5, 16, "", nullptr, "Slides D",
     {{"Chord 1", {1, 6, 9, 12}},
      {"Chord 2", {4, 9, 12, 15}},
      {"Chord 3", {7, 12, 15, 18}},
      {"Chord 4", {10, 15, 18, 21}}}},
    {6, 1, "Slides ", "Dim", "",
     {{"Chord 1", {6, 9, 15}},
      {"Chord 2", {3, 9, 12, 18}},
      {"Chord 3", {6, 12, 15, 21}},
      {"Chord 4 A", {9, 15, 18, 24}},
      {"Chord 4 B", {-3, 3, 6, 12}}}},
    {6, 2, "", "Dimalt", "",
     {{"Chord 1", {6, 11, 15}},
      {"Chord 2", {3, 9, 14, 18}},
      {"Chord 3", {6, 12, 17, 21}},
      {"Chord 4 A", {9, 15, 20, 24}},
      {"Chord 4 B", {-3, 3, 8, 12}}}},
    {7, 1, "", "Min", " 7b5",
     {{"Chord 1", {3, 6, 10}},
      {"Chord 2", {5, 6, 10}},
      {"Chord 3 A", {6, 10, 15}},
      {"Chord 3 B", {6, 10, 17}},
      {"Chord 4 A", {6, 12, 15, 22}},
      {"Chord 4 B", {6, 12, 17, 22}},
      {"Chord 5 A", {6, 10, 12, 15}},
      {"Chord 5 B", {6, 10, 12, 17}}}},
    {7, 2, "", "Min", " 7/9b5",
     {{"Chord 1", {6, 10, 14}},
      {"Chord 2", {6, 10, 14, 17}},
      {"Chord 3", {2, 5, 6, 10}},
      {"Chord 4", {5, 6, 10, 14}}}},
    {8, 1, "", "Sus", "",
     {{"Chord 1", {5, 10, 14}},
      {"Chord 2", {2, 5, 10, 12}},
      {"Chord 3", {5, 10, 16}},
      {"Chord 4", {9, 10, 17}},
      {"Chord 5", {5, 9, 10, 14}},
      {"Chord 6", {5, 9, 10, 12}},
      {"Chord 7", {4, 5, 10, 12}}}},
    {8, 2, "", "Sus", " b9",
     {{"Chord 1", {1, 5, 7, 12}},
      {"Chord 2", {1, 7, 12, 17}},
      {"Chord 3 A", {7, 12, 13, 17}},
      {"Chord 3 B", {-5, 1, 5}},
      {"Chord 4 A", {7, 13, 17, 24}},
      {"Chord 4 B", {-5, 1, 5, 12}}}},
    };
    return types;
}

// The texts of the stems; the diminished ones are whatever the text table calls the
// diminished family and its second type (the map's family 6 name stands for the first).
const std::map<std::string, std::map<std::string, std::string>> kStems = {
    {"Maj", {{"en", "Major"}, {"it", "Maggiore"}}},
    {"Min", {{"en", "Minor"}, {"it", "Minore"}}},
    {"Sus", {{"en", "Suspended"}, {"it", "Sospesa"}}},
};

// Takes the map under test because the two diminished stems are read from it, while the others
// come from the fixed table. The map must already hold family 6 and its second type when those
// stems are asked for, as the pointers are used without a check.
std::string stemText(const ChordMap& m, const std::string& stem, const std::string& lang) {
    // Ties the first diminished type to its family: the expected name is "Slides " followed by
    // whatever family 6 is called in this language.
    if (stem == "Dim") return m.family(6)->name;
    if (stem == "Dimalt") return m.type(6, 2)->name;  // no fixed text: only its place is pinned
    // at() throws on a key that is not there, so a mistyped stem in the table fails the test
    // instead of passing as an empty text.
    return kStems.at(stem).at(lang);
}

// For each language the map is built anew and checked from the outside in: family names, the two
// families without voicings, the rows of the table, then the totals. ASSERT guards what later
// lines dereference or index, and a failed one ends the whole test, so a break in English leaves
// Italian unchecked in that run.
TEST(ChordMapGolden, EveryFamilyTypeDispositionAndInterval) {
    // One row per language, in the order of the languages array below, with family f at index f -
    // 1. An empty text marks a family whose name is not fixed here, which are 6 and 7.
    const std::vector<std::string> families[] = {
        {"Single Note", "ROTATOR", "Major", "Minor", "Dominant", "", "", "Suspended"},
        {"Nota Singola", "ROTATOR", "Maggiore", "Minore", "Dominante", "", "", "Sospesa"},
    };
    const char* languages[] = {"en", "it"};
    for (int l = 0; l < 2; ++l) {
        const std::string lang = languages[l];
        SCOPED_TRACE(lang);
        // The language goes in when the map is built, so the names cannot be switched afterwards
        // in this test and each pass needs its own map.
        const ChordMap m = buildChordMap(lang);
        // Has to hold before the loop below dereferences families 1 to 8.
        ASSERT_EQ(m.families.size(), 8u);
        for (int f = 1; f <= 8; ++f) {
            if (families[l][f - 1].empty()) {
                EXPECT_FALSE(m.family(f)->name.empty()) << f;
            } else {
                EXPECT_EQ(m.family(f)->name, families[l][f - 1]) << f;
            }
        }
        // Neither name is pinned to a text, so this is what would notice the two families being
        // given the same one.
        EXPECT_NE(m.family(6)->name, m.family(7)->name);

        // Families 1 and 2: one type with one disposition and no voicing.
        ASSERT_EQ(m.family(1)->types.size(), 1u);
        // The single type repeats its family's translated name, while its disposition below reads
        // "Single Note" in Italian too.
        EXPECT_EQ(m.type(1, 1)->name, families[l][0]);
        ASSERT_EQ(m.type(1, 1)->dispositions.size(), 1u);
        EXPECT_EQ(m.disposition(1, 1, 1)->name, "Single Note");
        EXPECT_TRUE(m.disposition(1, 1, 1)->intervals.empty());
        ASSERT_EQ(m.family(2)->types.size(), 1u);
        // The same in both languages, and not the family's name, which is "ROTATOR".
        EXPECT_EQ(m.type(2, 1)->name, "Rotator Settings R");
        ASSERT_EQ(m.type(2, 1)->dispositions.size(), 1u);
        EXPECT_EQ(m.disposition(2, 1, 1)->name, "Rotator");
        EXPECT_TRUE(m.disposition(2, 1, 1)->intervals.empty());

        // Families 3 to 8, type by type, and nothing more than the table holds.
        std::map<int, size_t> typesOf;
        for (const GoldenType& g : golden()) {
            SCOPED_TRACE("family " + std::to_string(g.family) + " type " + std::to_string(g.type));
            // A new key starts at zero, so after the loop this holds the number of rows per
            // family, to be compared with the map's own totals.
            ++typesOf[g.family];
            const ChordType* t = m.type(g.family, g.type);
            // Stops here if the map lacks the type, since the name and dispositions are read
            // through this pointer and stemText relies on it for row 6, 2.
            ASSERT_NE(t, nullptr);
            // A null stem must not reach std::string, so it is replaced by an empty one. Row 3, 2
            // gives "Major 6/9" or "Maggiore 6/9"; row 5, 2 has no stem and gives "7th #5" in both
            // languages.
            const std::string name =
                std::string(g.prefix) + (g.stem ? stemText(m, g.stem, lang) : std::string()) + g.suffix;
            EXPECT_EQ(t->name, name);
            // Equal sizes are required before the loop, which indexes both lists with the same d;
            // this is also where a disposition added or lost shows up.
            ASSERT_EQ(t->dispositions.size(), g.dispositions.size()) << t->name;
            for (size_t d = 0; d < g.dispositions.size(); ++d) {
                EXPECT_EQ(t->dispositions[d].name, g.dispositions[d].name) << t->name;
                EXPECT_EQ(t->dispositions[d].intervals, g.dispositions[d].intervals)
                    << t->name << " " << g.dispositions[d].name;
            }
        }
        // The loop above proves that each row has its type, but would not see one the table lacks.
        // The totals do: family 4 has 12 rows, so a thirteenth type in the map fails here.
        for (int f = 3; f <= 8; ++f) EXPECT_EQ(m.family(f)->types.size(), typesOf[f]) << "family " << f;
        // The expected name of this type is read from the map itself, so these two checks supply
        // what the comparison in the loop cannot: that the name is not empty and differs from that
        // of the first type.
        EXPECT_FALSE(m.type(6, 2)->name.empty());
        EXPECT_NE(m.type(6, 2)->name, m.type(6, 1)->name);
    }
}

}  // namespace
}  // namespace hm
