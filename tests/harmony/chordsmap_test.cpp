/*
 * Checks the chord tables and the path from a touched bar to the notes that sound. The Bars tests
 * pin down the keyboard, 37 bars numbered from 1, and its Italian and English names. The ChordMap
 * tests build or fetch a map in which family, type and disposition numbers, also counted from 1,
 * pick a list of intervals in semitones. The Voicing tests hand such lists to voice() together
 * with a touched bar and compare the slots, sounded bars and text lines that result.
 */
#include "harmony/chordsmap.h"

#include <gtest/gtest.h>

#include <regex>

#include "harmony/notes.h"

namespace hm {
namespace {

// Bar numbers and MIDI notes differ by a fixed 52, so bar 1 is 53, bar 8 is middle C at 60 and bar
// 37 is 89.
TEST(Bars, KeyboardRunsFromFToF) {
    ASSERT_EQ(bars().size(), 37u);
    EXPECT_EQ(bar(1).midi, 53);
    EXPECT_EQ(bar(1).note, "F");
    EXPECT_EQ(bar(37).midi, 89);
    EXPECT_EQ(bar(37).nota, "Fa");
    EXPECT_EQ(bar(8).note, "C");
    EXPECT_EQ(bar(8).midi, 60);
    int sharps = 0;
    // isSharp counts as 0 or 1 here. Three octaves with five sharps each give 15, and the closing
    // F adds none.
    for (const Bar& b : bars()) sharps += b.isSharp;
    EXPECT_EQ(sharps, 15);
    EXPECT_TRUE(bar(2).isSharp);
    EXPECT_FALSE(bar(3).isSharp);
}

TEST(Bars, FourNamesPerPitchClass) {
    struct Row {
        int midi;
        const char *nota, *note, *notab, *noteb;
    };
    // One octave from middle C. The first two names spell the black keys as sharps and the last
    // two as flats; naturals read the same in both.
    const Row rows[] = {
        {60, "Do", "C", "Do", "C"},     {61, "Do#", "C#", "Reb", "Db"}, {62, "Re", "D", "Re", "D"},
        {63, "Re#", "D#", "Mib", "Eb"}, {64, "Mi", "E", "Mi", "E"},     {65, "Fa", "F", "Fa", "F"},
        {66, "Fa#", "F#", "Solb", "Gb"}, {67, "Sol", "G", "Sol", "G"},  {68, "Sol#", "G#", "Lab", "Ab"},
        {69, "La", "A", "La", "A"},     {70, "La#", "A#", "Sib", "Bb"}, {71, "Si", "B", "Si", "B"},
    };
    for (const auto& r : rows) {
        const Bar& b = bar(r.midi - 52);
        EXPECT_EQ(b.nota, r.nota);
        EXPECT_EQ(b.note, r.note);
        EXPECT_EQ(b.notab, r.notab);
        EXPECT_EQ(b.noteb, r.noteb);
        EXPECT_EQ(b.name("it", true), r.notab);
        EXPECT_EQ(b.name("en", false), r.note);
        // Two octaves up, the upper rows lie past the top bar: 71 + 24 = 95, while the keyboard
        // ends at 89. noteName() therefore has to work from the pitch class and not from a bar.
        EXPECT_EQ(noteName(r.midi + 24, "it", false), r.nota);
    }
}

TEST(ChordMap, FamiliesAndTypeCounts) {
    const ChordMap m = buildChordMap("en");
    ASSERT_EQ(m.families.size(), 8u);
    // Indexed by family number minus one. The counts add up to the 46 checked below, so a type
    // moved from one family to another fails its own row even though the total still fits.
    const size_t typeCounts[] = {1, 1, 10, 12, 16, 2, 2, 2};
    size_t total = 0;
    for (int f = 1; f <= 8; ++f) {
        EXPECT_EQ(m.family(f)->types.size(), typeCounts[f - 1]) << f;
        total += m.family(f)->types.size();
    }
    EXPECT_EQ(total, 46u);
}

TEST(ChordMap, EveryVoicingIsThreeOrFourAscendingIntervals) {
    const ChordMap m = buildChordMap("en");
    // regex_match must cover the whole name, so "Chord 4 B" passes while "Chord 8" or a name with
    // trailing text fails.
    const std::regex dispName("Chord [1-7]( [AB])?");
    size_t dispositions = 0;
    // Families 1 and 2, the single note and the rotator, are left out because their one
    // disposition has no intervals; they are checked after this loop.
    for (int f = 3; f <= 8; ++f)
        for (const ChordType& t : m.family(f)->types)
            for (const Disposition& d : t.dispositions) {
                ++dispositions;
                SCOPED_TRACE(t.name + " " + d.name);
                EXPECT_TRUE(std::regex_match(d.name, dispName));
                ASSERT_TRUE(d.intervals.size() == 3 || d.intervals.size() == 4);
                for (size_t i = 0; i < d.intervals.size(); ++i) {
                    // Interval 0 would be the touched bar itself, which voice() already sounds.
                    EXPECT_NE(d.intervals[i], 0);
                    EXPECT_GE(d.intervals[i], -5);
                    EXPECT_LE(d.intervals[i], 27);
                    if (i > 0) {
                        // Strictly ascending, so a repeated interval fails as well as one out of
                        // order.
                        EXPECT_LT(d.intervals[i - 1], d.intervals[i]);
                    }
                }
            }
    EXPECT_EQ(dispositions, 193u);
    for (int f : {1, 2}) {
        ASSERT_EQ(m.family(f)->types.size(), 1u);
        ASSERT_EQ(m.family(f)->types[0].dispositions.size(), 1u);
        EXPECT_TRUE(m.family(f)->types[0].dispositions[0].intervals.empty());
    }
    EXPECT_EQ(m.disposition(1, 1, 1)->name, "Single Note");
    EXPECT_EQ(m.disposition(2, 1, 1)->name, "Rotator");
}

TEST(ChordMap, SelectedVoicings) {
    struct Row {
        int f, t, d;
        const char* type;
        const char* disp;
        std::vector<int> intervals;
    };
    // The third number is a position in the type's list, not the number in the name: position 5 of
    // family 3, type 3 is "Chord 4 B", because A and B variants take a place each.
    const Row rows[] = {
        {3, 1, 2, "Major", "Chord 2", {7, 16, 24}},
        {3, 3, 5, "Major 7", "Chord 4 B", {-1, 4, 7}},
        {3, 10, 3, "Major 7/9#11", "Chord 3", {6, 7, 14}},
        {4, 6, 2, "Minor 7/9", "Chord 1 B", {-5, 2, 3, 10}},
        {4, 11, 7, "Minor quartal", "Chord 5 B", {-2, 3, 7, 12}},
        {4, 12, 1, "Minor quartal sus", "Chord 1 A", {7, 12, 17, 22}},
        {5, 4, 5, "7th #5#9", "Chord 4 A", {10, 16, 20, 27}},
        {5, 10, 5, "7/9/#11/13", "Chord 4 A", {9, 10, 14, 18}},
        {5, 16, 4, "Slides D", "Chord 4", {10, 15, 18, 21}},
        {6, 1, 5, "Slides Diminished", "Chord 4 B", {-3, 3, 6, 12}},
        {6, 2, 1, "Diminished alt", "Chord 1", {6, 11, 15}},
        {7, 1, 8, "Minor 7b5", "Chord 5 B", {6, 10, 12, 17}},
        {7, 2, 3, "Minor 7/9b5", "Chord 3", {2, 5, 6, 10}},
        {8, 1, 7, "Suspended", "Chord 7", {4, 5, 10, 12}},
        {8, 2, 6, "Suspended b9", "Chord 4 B", {-5, 1, 5, 12}},
    };
    const ChordMap& m = chordsmap("en");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        // Stops the test on a bad selection, since the lines below dereference the pointers that
        // type() and disposition() return.
        ASSERT_TRUE(m.valid(r.f, r.t, r.d));
        EXPECT_EQ(m.type(r.f, r.t)->name, r.type);
        EXPECT_EQ(m.disposition(r.f, r.t, r.d)->name, r.disp);
        EXPECT_EQ(m.disposition(r.f, r.t, r.d)->intervals, r.intervals);
    }
}

TEST(ChordMap, OutOfRangeSelectionsGiveNothing) {
    const ChordMap& m = chordsmap("en");
    EXPECT_FALSE(m.valid(99, 1, 1));
    EXPECT_FALSE(m.valid(0, 1, 1));
    // Just past the end on each level: family 3 has ten types, and its first type has two
    // dispositions.
    EXPECT_FALSE(m.valid(3, 11, 1));
    EXPECT_FALSE(m.valid(3, 1, 3));
    EXPECT_TRUE(m.typeNames(9).empty());
    // Family and type are valid here, yet a bad disposition alone empties the whole line instead
    // of leaving a partial one.
    EXPECT_EQ(m.selectionText(3, 3, 99), "");
    EXPECT_EQ(m.selectionText(3, 3, 1), "Major  Major 7  Chord 1");
}

TEST(ChordMap, ItalianNames) {
    const ChordMap it = buildChordMap("it");
    const std::vector<std::string> fams = {"Nota Singola", "ROTATOR",      "Maggiore",  "Minore",
                                           "Dominante",    "Diminuita",    "Semidiminuita", "Sospesa"};
    EXPECT_EQ(it.familyNames(), fams);
    EXPECT_EQ(it.type(1, 1)->name, "Nota Singola");
    EXPECT_EQ(it.type(2, 1)->name, "Rotator Settings R");
    EXPECT_EQ(it.type(3, 3)->name, "Maggiore 7");
    EXPECT_EQ(it.type(4, 9)->name, "Minore maj7");
    EXPECT_EQ(it.type(5, 2)->name, "7th #5");            // dominant names stay English
    EXPECT_EQ(it.disposition(5, 2, 2)->name, "Chord 2 A");  // and so do dispositions
    EXPECT_EQ(it.type(6, 1)->name, "Slides Diminuita");
    EXPECT_EQ(it.type(7, 2)->name, "Minore 7/9b5");
    EXPECT_EQ(it.type(8, 2)->name, "Sospesa b9");
    // The builder is pure: English is unaffected by having built Italian.
    EXPECT_EQ(buildChordMap("en").type(3, 3)->name, "Major 7");
    // Compares addresses: chordsmap() has to return the same object on each call for a language,
    // whereas buildChordMap() returns a new map by value.
    EXPECT_EQ(&chordsmap("it"), &chordsmap("it"));
}

// Touched bar, selection, language, flats -> chord name line and notes line.
TEST(Voicing, WorkedExamples) {
    struct Row {
        int bar, f, t, d;
        const char* lang;
        bool flats;
        const char* chordLine;
        const char* notes;
    };
    // Rows on bars 1 and 37 lose notes at the keyboard's ends. On bar 1 the intervals -1, 4, 7
    // leave F, A, C, and on bar 37 only the touched F is left. The chord name line still names the
    // full chord.
    const Row rows[] = {
        {8, 3, 2, 1, "en", false, "C  Major 6/9  Chord 1", "C - D - E - G - A"},
        {8, 3, 2, 1, "it", false, "Do  Maggiore 6/9  Chord 1", "Do - Re - Mi - Sol - La"},
        {1, 3, 3, 5, "en", false, "F  Major 7  Chord 4 B", "F - A - C"},
        {1, 4, 6, 2, "en", false, "F  Minor 7/9  Chord 1 B", "F - G - G# - D#"},
        {1, 4, 6, 2, "en", true, "F  Minor 7/9  Chord 1 B", "F - G - Ab - Eb"},
        {37, 3, 1, 1, "en", false, "F  Major  Chord 1", "F"},
        {8, 3, 3, 1, "en", false, "C  Major 7  Chord 1", "C - E - G - B"},
        {2, 5, 2, 2, "it", true, "Solb  7th #5  Chord 2 A", "Solb - Mi - Sib - Re - Solb"},
    };
    for (const auto& r : rows) {
        const ChordMap& m = chordsmap(r.lang);
        const Disposition* d = m.disposition(r.f, r.t, r.d);
        ASSERT_NE(d, nullptr);
        // voice() works on bar numbers alone; language and flats matter only when the two text
        // lines are made, so one voicing can be written in any of the spellings.
        const Voicing v = voice(r.bar, d->intervals);
        EXPECT_EQ(chordNameLine(r.bar, m.type(r.f, r.t)->name, d->name, r.lang, r.flats), r.chordLine);
        EXPECT_EQ(notesLine(v, r.lang, r.flats), r.notes);
    }
}

TEST(Voicing, NotesOffTheKeyboardLeaveTheirSlotEmpty) {
    const Voicing low = voice(1, {-1, 4, 7});
    EXPECT_EQ(low.intervalCount, 3);
    // A slot holds touched bar plus interval, or 0 when that falls off the keyboard: 1 - 1 = 0 is
    // off, 1 + 4 = 5 and 1 + 7 = 8. The later notes do not move up to fill the gap. The fourth
    // slot is 0 because there is no fourth interval, which is why intervalCount is checked
    // separately.
    EXPECT_EQ(low.slots, (std::array<int, 4>{0, 5, 8, 0}));
    EXPECT_EQ(low.sounded(), (std::vector<int>{1, 5, 8}));

    const Voicing top = voice(37, {7, 12, 16});
    // 37 + 7 is already 44, so the touched bar sounds alone.
    EXPECT_EQ(top.sounded(), std::vector<int>{37});

    const Voicing four = voice(8, {2, 4, 7, 9});
    EXPECT_EQ(four.slots, (std::array<int, 4>{10, 12, 15, 17}));
    // The touched bar sounds in addition to the four slots, hence five notes.
    EXPECT_EQ(four.sounded().size(), 5u);

    // A touched bar outside 1 to 37 silences the chord altogether, even though 0 + 4 would land on
    // bar 4.
    EXPECT_TRUE(voice(0, {4, 7}).sounded().empty());
    EXPECT_TRUE(voice(38, {4, 7}).sounded().empty());
}

TEST(Voicing, SingleNoteLine) {
    EXPECT_EQ(singleNoteLine(2, "en", false), "Single Note: F#");
    EXPECT_EQ(singleNoteLine(2, "it", true), "Nota Singola: Solb");
    EXPECT_EQ(singleNoteLine(6, "en", true), "Single Note: Bb");
    // Bar 40 does not exist, and the result is an empty line without the "Single Note: " label.
    EXPECT_EQ(singleNoteLine(40, "en", false), "");
}

}  // namespace
}  // namespace hm
