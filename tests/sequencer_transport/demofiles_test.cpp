// The demo pieces: each fits its drum pattern, stays on the keyboard and teaches what its
// name says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/myapp.h"
#include "app/utils.h"
#include "demo_pieces.h"
#include "rhythm/patterns.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

// Chords of a score: the notes of each start tick, the touched bar first.
std::vector<std::vector<int>> chords(const Score& s) {
    std::map<int64_t, std::vector<int>> byTick;
    for (const auto& e : s.events)
        if (e.kind == EventKind::Note) byTick[e.tick].push_back(e.pitch);
    std::vector<std::vector<int>> out;
    for (auto& [t, v] : byTick) out.push_back(v);
    return out;
}
// The root of each chord change (a repeated chord is one change): the harmonic rhythm.
std::vector<int> rootChanges(const Score& s) {
    std::vector<int> out;
    std::vector<int> last;
    for (const auto& c : chords(s)) {
        if (c != last) out.push_back(c.front());
        last = c;
    }
    return out;
}
int pc(int midi) { return ((midi % 12) + 12) % 12; }
bool hasInterval(const std::vector<int>& chord, int semis) {
    for (int p : chord)
        if (pc(p - chord.front()) == semis) return true;
    return false;
}

TEST(DemoPieces, TwelveInTheOrderOfTheMapEachInItsPatternsSignature) {
    AppState a;
    auto pieces = composeDemoPieces();
    ASSERT_EQ(pieces.size(), a.midiHLFnames.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& p = pieces[i];
        SCOPED_TRACE(p.fileName);
        EXPECT_EQ(p.fileName, a.midiHLFnames[i].first);
        EXPECT_EQ(p.pattern, a.midiHLFnames[i].second);
        const auto& pattern = factoryPatterns()[static_cast<size_t>(p.pattern - 1)];
        EXPECT_EQ(p.timeSign, pattern.timeSign);
        a.timeSign = p.timeSign;
        EXPECT_EQ(p.score.endTick(), int64_t{p.bars} * a.ticksPerBar());
        const double seconds = p.bars * a.ticksPerBar() * tempoMsFor(p.bpm) / 1000;
        EXPECT_GE(seconds, 15) << "long enough to play along";
        EXPECT_LE(seconds, 90);
        // Reads back as the Sequencer will see it.
        auto r = readSmf(writeSmf(p.score));
        ASSERT_TRUE(r.score) << r.error;
        EXPECT_EQ(r.score->tempo(), beatLenFor(p.bpm));
        EXPECT_EQ(r.score->endTick(), p.score.endTick());
        std::map<int64_t, int> perTick;
        for (const auto& e : r.score->events) {
            if (e.kind != EventKind::Note) continue;
            EXPECT_GE(e.pitch, 53);
            EXPECT_LE(e.pitch, 89);
            EXPECT_LE(e.end(), r.score->endTick());
            ++perTick[e.tick];
        }
        for (auto [t, n] : perTick) EXPECT_LE(n, 5) << "one chord of up to five notes at tick " << t;
    }
}

TEST(DemoPieces, CycleOfFifthsFallsAFifthAtEveryChange) {
    auto pieces = composeDemoPieces();
    auto roots = rootChanges(pieces[1].score);
    ASSERT_EQ(roots.size(), 13u);
    for (size_t i = 1; i < 12; ++i) EXPECT_EQ(pc(roots[i] - roots[i - 1]), 5) << i;
    EXPECT_EQ(pc(roots.back()), pc(roots.front())) << "home again";
}

TEST(DemoPieces, ThreeProgressionsHoldThreeTwoFiveOnes) {
    auto pieces = composeDemoPieces();
    const Score& s = pieces[0].score;
    auto roots = rootChanges(s);
    ASSERT_EQ(roots.size(), 9u);
    std::vector<std::vector<int>> changes;
    for (const auto& c : chords(s))
        if (changes.empty() || changes.back() != c) changes.push_back(c);
    ASSERT_EQ(changes.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        auto chordOf = [&](int i) { return changes[static_cast<size_t>(3 * k + i)]; };
        const int ii = roots[static_cast<size_t>(3 * k)], v = roots[static_cast<size_t>(3 * k + 1)],
                  one = roots[static_cast<size_t>(3 * k + 2)];
        EXPECT_EQ(pc(v - ii), 5) << "ii to V is a fourth up";
        EXPECT_EQ(pc(one - v), 5) << "V to I is a fourth up";
        EXPECT_TRUE(hasInterval(chordOf(0), 3)) << "ii is minor";
        EXPECT_TRUE(hasInterval(chordOf(1), 4) && hasInterval(chordOf(1), 10)) << "V is dominant";
        EXPECT_TRUE(hasInterval(chordOf(2), 4) && hasInterval(chordOf(2), 11)) << "I is major 7";
    }
}

TEST(DemoPieces, ChromaticProgressionMovesBySemitones) {
    auto pieces = composeDemoPieces();
    auto roots = rootChanges(pieces[2].score);
    ASSERT_GE(roots.size(), 12u);
    for (size_t i = 1; i < roots.size(); ++i) EXPECT_EQ(roots[i - 1] - roots[i], 1) << i;
}

TEST(DemoPieces, BluesIsTwelveBarsInSixEight) {
    AppState a;
    auto pieces = composeDemoPieces();
    const auto& b = pieces[3];
    EXPECT_EQ(a.bar[static_cast<size_t>(b.timeSign - 1)].id, "6/ 8");
    EXPECT_EQ(b.pattern, 2);
    EXPECT_EQ(b.bars, 12);
    // The root on the downbeat of each bar, as a degree of the key.
    std::map<int64_t, int> barRoot;
    for (const auto& e : b.score.events)
        if (e.kind == EventKind::Note && e.tick % 48 == 0) barRoot.emplace(e.tick / 48, e.pitch);
    std::vector<int> degrees;
    for (auto [bar, r] : barRoot) degrees.push_back(pc(r - barRoot[0]));
    // I IV I I, IV IV I I, V IV I V: the quick change and the turnaround.
    EXPECT_EQ(degrees, (std::vector<int>{0, 5, 0, 0, 5, 5, 0, 0, 7, 5, 0, 7}));
}

TEST(DemoPieces, InstalledByTheBuild) {
    const std::string dir = std::string(HARMOLIN_RESOURCES) + "/midi/";
    for (const auto& p : composeDemoPieces()) {
        auto bytes = readWholeFile(dir + p.fileName);
        ASSERT_TRUE(bytes) << dir + p.fileName;
        EXPECT_EQ(*bytes, writeSmf(p.score)) << p.fileName;
    }
}

}  // namespace
}  // namespace hm
