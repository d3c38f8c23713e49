#include "listening/recognition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "harmony/notes.h"

namespace hm {
namespace {

std::vector<int> notesOfVoicing(int bar, const std::vector<int>& intervals) {
    std::vector<int> out{kMidiBase + bar};
    for (int v : intervals) out.push_back(kMidiBase + bar + v);
    std::sort(out.begin(), out.end());
    return out;
}

// Every disposition of every chord family, on every bar where the whole voicing fits, is
// recognised back: its notes give a list that holds it, every entry of that list sounds
// exactly those notes, and the list is in the best-first order.
TEST(Recognition, EveryEntryOfTheMapIsRecognisedBack) {
    const ChordMap& m = chordsmap("en");
    int checked = 0;
    for (int f = 3; f <= kFamilies; ++f)
        for (int t = 1; t <= static_cast<int>(m.family(f)->types.size()); ++t)
            for (int d = 1; d <= static_cast<int>(m.type(f, t)->dispositions.size()); ++d) {
                const std::vector<int>& L = m.disposition(f, t, d)->intervals;
                for (int bar = 1; bar <= kBars; ++bar) {
                    const bool fits = std::all_of(L.begin(), L.end(), [bar](int v) { return isBar(bar + v); });
                    const ChordEntry entry{bar, f, t, d};
                    const std::vector<int> notes = notesOfVoicing(bar, L);
                    if (!fits) continue;
                    ++checked;
                    const Recognition r = recognise(notes);
                    SCOPED_TRACE(entryNameLine(entry, m, false));
                    EXPECT_EQ(r.notes, notes);
                    EXPECT_NE(std::find(r.exact.begin(), r.exact.end(), entry), r.exact.end());
                    EXPECT_FALSE(r.nearest);
                    auto key = [](const ChordEntry& e) {
                        const std::vector<int> n = entryNotes(e);
                        return std::make_tuple(n.front() == kMidiBase + e.bar ? 0 : 1, e.family, e.type, e.disposition);
                    };
                    for (size_t k = 0; k < r.exact.size(); ++k) {
                        EXPECT_EQ(entryNotes(r.exact[k]), notes);
                        EXPECT_GE(r.exact[k].family, 3);
                        if (k > 0) EXPECT_LT(key(r.exact[k - 1]), key(r.exact[k]));
                    }
                }
            }
    EXPECT_EQ(checked, static_cast<int>(allEntries().size()));
}

TEST(Recognition, BestEntriesAsThePlayerReadsThem) {
    struct Case {
        std::vector<int> notes;
        std::vector<std::string> names;  // every exact entry, best first
    };
    const Case cases[] = {
        // D, F, A, C over the D above middle C.
        {{62, 65, 69, 72}, {"D  Minor 7  Chord 1"}},
        {{60, 64, 67, 71}, {"C  Major 7  Chord 1"}},
        {{62, 65, 69, 73}, {"D  Minor maj7  Chord 1"}},
        // The entry on the lowest note first, though its family comes later.
        {{53, 55, 58, 59, 63}, {"F  Minor 7/9b5  Chord 3", "G  7th #5#9  Chord 3 B"}},
        // Notes off the keyboard are not the player's bars.
        {{50, 62, 65, 69, 72, 95}, {"D  Minor 7  Chord 1"}},
    };
    const ChordMap& m = chordsmap("en");
    for (const Case& c : cases) {
        const Recognition r = recognise(c.notes);
        std::vector<std::string> names;
        for (const ChordEntry& e : r.exact) names.push_back(entryNameLine(e, m, false));
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(entryNameLine(*recognise({62, 65, 69, 72}).best(), chordsmap("it"), false), "Re  Minore 7  Chord 1");
    EXPECT_EQ(entryNameLine(*recognise({61, 65, 68, 72}).best(), chordsmap("en"), true), "Db  Major 7  Chord 1");
}

// A voicing cut at the keyboard's edge is not the chord its name says: F, A, C on the low F is
// not "Major 7 Chord 4 B" (its B below the keyboard is missing).
TEST(Recognition, VoicingsThatDoNotFitAreNoCandidates) {
    const Recognition r = recognise({53, 57, 60});
    for (const ChordEntry& e : r.exact) EXPECT_FALSE(e.bar == 1 && e.family == 3 && e.type == 3 && e.disposition == 5);
    std::set<int> families;
    for (const ChordEntry& e : allEntries()) {
        families.insert(e.family);
        const std::vector<int> notes = entryNotes(e);
        EXPECT_EQ(notes.size(), chordsmap("en").disposition(e.family, e.type, e.disposition)->intervals.size() + 1);
    }
    // Single notes and the Rotator are no chords.
    EXPECT_EQ(families, (std::set<int>{3, 4, 5, 6, 7, 8}));
}

TEST(Recognition, NearestEntryWithTheNotesThatDiffer) {
    struct Case {
        std::vector<int> notes;
        std::string nearest;
        std::vector<NoteChange> changes;
    };
    const Case cases[] = {
        // One note a semitone off: played D# where the chord has D.
        {{62, 69, 75, 78}, "D  Major  Chord 1", {{75, 74}}},
        {{62, 65, 66, 69, 71}, "D  Major 6/9  Chord 1", {{65, 64}}},
        // A note too many.
        {{62, 65, 69, 73, 74}, "D  Minor maj7  Chord 1", {{74, 0}}},
        // A note missing; a nearer entry on another root wins over one on the lowest note.
        {{62, 65, 70, 72}, "C  Suspended  Chord 2", {{0, 60}}},
        // A single note is no chord: the nearest is a chord built on it.
        {{60}, "C  Major  Chord 1", {{0, 67}, {0, 72}, {0, 76}}},
    };
    const ChordMap& m = chordsmap("en");
    for (const Case& c : cases) {
        const Recognition r = recognise(c.notes);
        EXPECT_TRUE(r.exact.empty());
        ASSERT_TRUE(r.nearest);
        EXPECT_EQ(entryNameLine(*r.nearest, m, false), c.nearest);
        EXPECT_EQ(r.changes, c.changes);
    }
    const Recognition none = recognise({});
    EXPECT_TRUE(none.exact.empty());
    EXPECT_FALSE(none.nearest);
    EXPECT_FALSE(recognise({40, 100}).nearest);
}

TEST(Recognition, EntryVoicingIsWhatTheKeyboardPlays) {
    const ChordEntry e{10, 4, 5, 1};  // D minor 7, chord 1
    const Voicing v = entryVoicing(e);
    EXPECT_EQ(v.touched, 10);
    EXPECT_EQ(v.intervalCount, 3);
    EXPECT_EQ(v.sounded(), (std::vector<int>{10, 13, 17, 20}));
    EXPECT_EQ(entryNotes(e), (std::vector<int>{62, 65, 69, 72}));
    EXPECT_EQ(entryNameLine(ChordEntry{10, 9, 1, 1}, chordsmap("en"), false), "");
}

}  // namespace
}  // namespace hm
