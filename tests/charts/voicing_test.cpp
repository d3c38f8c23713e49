#include "charts/voicing.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include "charts/arrangement.h"
#include "charts/chart.h"
#include "harmony/notes.h"

namespace hm::charts {
namespace {

ChordSymbol sym(const std::string& s) {
    const SymbolParse p = parseChordSymbol(s);
    EXPECT_TRUE(p.symbol) << s;
    return p.symbol.value_or(ChordSymbol{});
}

TEST(Candidates, EveryBarOfTheRootWhoseNotesFitInTieOrder) {
    // C 7th has one disposition (4, 7, 10): on the C of bar 8 and of bar 20; bar 32 would run
    // off the top.
    const auto c7 = candidatesFor(0, 5, 1);
    ASSERT_EQ(c7.size(), 2u);
    EXPECT_EQ(c7[0].bar, 8);
    EXPECT_EQ(c7[1].bar, 20);
    EXPECT_EQ(c7[0].notes, (std::vector<int>{60, 64, 67, 70}));
    EXPECT_EQ(c7[0].malletBars, (std::array<int, 4>{8, 12, 15, 18}));
    // Four intervals: the four chord notes take the mallets, the root sounds without one.
    const auto six9 = candidatesFor(0, 3, 2);
    ASSERT_FALSE(six9.empty());
    EXPECT_EQ(six9[0].bar, 8);
    EXPECT_EQ(six9[0].disposition, 1);
    EXPECT_EQ(six9[0].malletBars, (std::array<int, 4>{10, 12, 15, 17}));
    EXPECT_EQ(six9[0].registerSum, 62 + 64 + 67 + 69);
    for (size_t i = 1; i < six9.size(); ++i) EXPECT_LE(six9[i - 1].registerSum, six9[i].registerSum);
    // "Chord 4 B" of Major 7 (-1, 4, 7) needs a bar below the root: not on the lowest C... but
    // every candidate of every type lies wholly on the keyboard.
    for (int f = 3; f <= 8; ++f)
        for (int t = 1; t <= 16; ++t)
            for (const Candidate& c : candidatesFor(7, f, t))
                for (int n : c.notes) EXPECT_TRUE(n >= 53 && n <= 89) << f << "/" << t;
    EXPECT_FALSE(candidateAt(32, 5, 1, 1));  // C7 on the top C runs off the keyboard
    EXPECT_FALSE(candidateAt(8, 5, 1, 2));   // no second disposition
}

TEST(Travel, CountedInNaturalBarsFromTheMalletPlacement) {
    const Candidate low = *candidateAt(8, 5, 1, 1), high = *candidateAt(20, 5, 1, 1);
    EXPECT_EQ(travel(low, low), 0);
    // An octave up: each of the four mallets moves seven natural bars along its row.
    EXPECT_EQ(travel(low, high), 28 * kTravelUnit);
    EXPECT_EQ(travel(high, low), travel(low, high));
    // C7 to F7 a fourth up: three natural bars for each mallet (F A C Eb over C E G Bb).
    EXPECT_EQ(travel(low, *candidateAt(13, 5, 1, 1)), 12 * kTravelUnit);
    // A natural to an accidental also crosses between the rows: more than half a bar.
    const Candidate d7 = *candidateAt(10, 5, 1, 1);  // D F# A C
    EXPECT_GT(travel(low, d7), 4 * kTravelUnit);
    EXPECT_EQ(travelText(12345), "12.35");
    EXPECT_EQ(travelText(0), "0.00");
    EXPECT_EQ(travelText(1004), "1.00");
}

// Small charts whose best voicing is known by hand.
TEST(VoiceLeading, KnownBestVoicings) {
    struct Row {
        const char* chart;
        VoiceOptions options;
        std::vector<int> bars;         // the touched bar of each chord
        std::vector<int> dispositions;  // and its disposition
        int64_t total;                  // in natural bars, -1: not checked
    };
    const Row rows[] = {
        // One chord: the lowest register.
        {"| C7 |", {}, {8}, {1}, 0},
        {"| C6/9 |", {}, {8}, {1}, 0},
        // The same chord again does not move.
        {"| C7 | % |", {}, {8, 8}, {1, 1}, 0},
        // A semitone up is the nearest.
        {"| C7 | Db7 |", {}, {8, 9}, {1, 1}, -1},
        // F7 to C7: down a fourth for every mallet beats up a fifth; F7 on bar 13 and on bar 25
        // tie, and the lower register wins.
        {"| F7 | C7 |", {}, {13, 8}, {1, 1}, 12},
        // The top note kept: only Chord 1 (4, 7, 11) has B on top; with an octave, the higher one.
        {"| Cmaj7@B |", {false ? std::optional<Candidate>{} : std::nullopt, true, false}, {8}, {1}, 0},
        {"| Cmaj7@B5 |", {std::nullopt, true, false}, {20}, {1}, 0},
        // The start voicing is taken, and the next chord follows it.
        {"| C7 | C7 |", {candidateAt(20, 5, 1, 1), false, false}, {20, 20}, {1, 1}, 0},
        // In a loop the way back counts: C7 F7 with the same total either way round, the lower
        // first chord.
        {"| C7 | F7 |", {std::nullopt, false, true}, {8, 13}, {1, 1}, 24},
    };
    for (const Row& r : rows) {
        const Arranged a = arrange(parseChart(r.chart), r.options);
        ASSERT_EQ(a.voiced.chords.size(), r.bars.size()) << r.chart;
        for (size_t i = 0; i < r.bars.size(); ++i) {
            ASSERT_TRUE(a.voiced.chords[i]) << r.chart;
            EXPECT_EQ(a.voiced.chords[i]->candidate.bar, r.bars[i]) << r.chart << " chord " << i + 1;
            EXPECT_EQ(a.voiced.chords[i]->candidate.disposition, r.dispositions[i]) << r.chart << " chord " << i + 1;
        }
        if (r.total >= 0) EXPECT_EQ(a.voiced.total, r.total * kTravelUnit) << r.chart;
        EXPECT_TRUE(a.voiced.issues.empty()) << r.chart;
    }
}

TEST(VoiceLeading, ChordsWithoutVoicingArePassedOver) {
    // N.C. and an unknown symbol keep the hands where they were.
    const Arranged a = arrange(parseChart("| C7 | N.C. | Xq | C7 |"), {});
    EXPECT_TRUE(a.voiced.chords[0]);
    EXPECT_FALSE(a.voiced.chords[1]);
    EXPECT_FALSE(a.voiced.chords[2]);
    ASSERT_TRUE(a.voiced.chords[3]);
    EXPECT_EQ(a.voiced.chords[3]->travelIn, 0);
    // A top note no voicing has is told, with the chord.
    const Arranged m = arrange(parseChart("| C7 | Cmaj7@C#5 |"), {std::nullopt, true, false});
    ASSERT_EQ(m.voiced.issues.size(), 1u);
    EXPECT_EQ(m.voiced.issues[0].kind, VoiceIssueKind::NoCandidate);
    EXPECT_EQ(m.voiced.issues[0].chord, 1u);
    // Without the option the top note is not a constraint.
    EXPECT_TRUE(arrange(parseChart("| Cmaj7@C#5 |"), {}).voiced.issues.empty());
    // A start voicing of another root is told and the chord is voiced freely.
    const Arranged s = arrange(parseChart("| Dm7 | G7 |"), {candidateAt(8, 5, 1, 1), false, false});
    ASSERT_EQ(s.voiced.issues.size(), 1u);
    EXPECT_EQ(s.voiced.issues[0].kind, VoiceIssueKind::StartNotOfChord);
    EXPECT_TRUE(s.voiced.chords[0]);
}

// Every sequence of candidates, the least total and, on a tie, the first in tie order chord by
// chord: what the dynamic programme must find.
Path bruteForce(const std::vector<std::vector<Candidate>>& lists, bool loop) {
    Path best;
    best.total = std::numeric_limits<int64_t>::max();
    std::vector<size_t> pick(lists.size());
    std::function<void(size_t, int64_t)> walk = [&](size_t i, int64_t sum) {
        if (i == lists.size()) {
            if (loop && lists.size() > 1) sum += travel(lists.back()[pick.back()], lists[0][pick[0]]);
            // Sequences are walked in tie order, so the first of equal totals is kept.
            if (sum < best.total) {
                best.total = sum;
                best.choice = pick;
            }
            return;
        }
        for (size_t k = 0; k < lists[i].size(); ++k) {
            pick[i] = k;
            walk(i + 1, sum + (i > 0 ? travel(lists[i - 1][pick[i - 1]], lists[i][k]) : 0));
        }
    };
    walk(0, 0);
    return best;
}

TEST(VoiceLeading, EqualsBruteForceOnRandomCharts) {
    std::mt19937 rng(20270103);
    // Every type with a symbol, on every root.
    std::vector<std::pair<int, int>> types;
    for (const Spelling& s : spellingTable())
        if (types.empty() || types.back() != std::pair{s.family, s.type}) types.push_back({s.family, s.type});
    int checked = 0, eight = 0;
    while (checked < 150) {
        const size_t n = 1 + rng() % 8;
        std::vector<std::vector<Candidate>> lists;
        double product = 1;
        for (size_t i = 0; i < n; ++i) {
            const auto [f, t] = types[rng() % types.size()];
            lists.push_back(candidatesFor(static_cast<int>(rng() % 12), f, t));
            product *= static_cast<double>(lists.back().size());
        }
        // Keeps the exhaustive walk within a few million sequences.
        if (product > 3e6) continue;
        const bool loop = rng() % 3 == 0;
        const Path dp = leastTravel(lists, loop);
        const Path bf = bruteForce(lists, loop);
        ASSERT_EQ(dp.total, bf.total) << "chart of " << n << " chords, loop " << loop;
        ASSERT_EQ(dp.choice, bf.choice) << "chart of " << n << " chords, loop " << loop;
        // The total is the sum of the steps taken.
        int64_t sum = 0;
        for (size_t i = 1; i < n; ++i) sum += travel(lists[i - 1][dp.choice[i - 1]], lists[i][dp.choice[i]]);
        if (loop && n > 1) sum += travel(lists[n - 1][dp.choice[n - 1]], lists[0][dp.choice[0]]);
        EXPECT_EQ(sum, dp.total);
        ++checked;
        eight += n == 8;
    }
    EXPECT_GT(eight, 0);
}

TEST(VoiceLeading, TopNotesFollowTheMelody) {
    const Arranged a = arrange(parseChart("| Dm7@F5 | G7@F5 | Cmaj7@E5 | Cmaj7@G5 |"), {std::nullopt, true, false});
    ASSERT_TRUE(a.voiced.issues.empty());
    const int want[] = {77, 77, 76, 79};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a.voiced.chords[i]->candidate.topNote(), want[i]) << i;
}

}  // namespace
}  // namespace hm::charts
