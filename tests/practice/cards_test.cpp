// The cards of a pass: the key orders (every key once a pass), ii-V-I's three chords in each
// key, the disposition of each pass and the bar every voicing is placed on.
#include "practice/cards.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "harmony/notes.h"

namespace hm::practice {
namespace {

std::set<int> pitchClasses(const std::vector<int>& notes) {
    std::set<int> out;
    for (int n : notes) out.insert(n % 12);
    return out;
}

TEST(DrillCards, TheKeyOrdersOfEveryKeyAndOfAChosenSet) {
    std::mt19937 rng(1);
    const int cEG = (1 << 0) | (1 << 4) | (1 << 7);
    const int flats = (1 << 10) | (1 << 3) | (1 << 8) | (1 << 1);  // Bb Eb Ab Db
    struct Case {
        int keys;
        KeyOrder order;
        std::vector<int> want;
    } cases[] = {
        {kAllKeys, KeyOrder::Fifths, {0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7}},
        {kAllKeys, KeyOrder::Chromatic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {kAllKeys, KeyOrder::TwoFiveOne, {0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7}},
        {cEG, KeyOrder::Fifths, {0, 4, 7}},
        {cEG, KeyOrder::Chromatic, {0, 4, 7}},
        {flats, KeyOrder::Fifths, {10, 3, 8, 1}},
        {flats, KeyOrder::Chromatic, {1, 3, 8, 10}},
        {1 << 6, KeyOrder::Random, {6}},
    };
    for (const Case& c : cases) EXPECT_EQ(keyOrder(c.keys, c.order, rng), c.want) << c.keys;
    const std::vector<int> names = keyOrder(kAllKeys, KeyOrder::Fifths, rng);
    std::string line;
    for (int k : names) line += keyName(k, "en") + " ";
    EXPECT_EQ(line, "C F Bb Eb Ab Db Gb B E A D G ");
    EXPECT_EQ(keyName(8, "it"), "Lab");
}

TEST(DrillCards, RandomOrderHasEveryKeyOnceAndNoKeyTwiceInARowAcrossPasses) {
    for (int keys : {kAllKeys, 0b11, 0b10010001, 0b111}) {
        std::mt19937 rng(static_cast<unsigned>(keys));
        int last = -1;
        std::set<std::vector<int>> orders;
        for (int pass = 0; pass < 300; ++pass) {
            const std::vector<int> order = keyOrder(keys, KeyOrder::Random, rng, last);
            std::set<int> seen(order.begin(), order.end());
            ASSERT_EQ(seen.size(), order.size()) << "a key twice in one pass";
            ASSERT_EQ(static_cast<int>(order.size()), __builtin_popcount(static_cast<unsigned>(keys)));
            for (int k : order) ASSERT_TRUE((keys >> k) & 1);
            ASSERT_NE(order.front(), last) << "the pass began on the key the one before ended on";
            last = order.back();
            orders.insert(order);
        }
        // Shuffled indeed: more than one order comes up. Two keys can only take turns.
        if (keys == 0b11)
            EXPECT_EQ(orders.size(), 1u);
        else
            EXPECT_GT(orders.size(), 1u) << keys;
    }
}

TEST(DrillCards, TwoFiveOneGivesMinorSeventhDominantAndMajorSeventhInEachKey) {
    DrillChoice choice;
    choice.order = KeyOrder::TwoFiveOne;
    std::mt19937 rng(3);
    const std::vector<Card> cards = passCards(choice, 0, rng);
    ASSERT_EQ(cards.size(), 36u);
    const std::vector<int> keys = keyOrder(kAllKeys, KeyOrder::Fifths, rng);
    for (size_t i = 0; i < keys.size(); ++i) {
        const int k = keys[i];
        const Card& ii = cards[3 * i];
        const Card& v = cards[3 * i + 1];
        const Card& one = cards[3 * i + 2];
        SCOPED_TRACE(keyName(k, "en"));
        EXPECT_EQ(ii.type, kMinor7);
        EXPECT_EQ(v.type, kDominant7);
        EXPECT_EQ(one.type, kMajor7);
        EXPECT_EQ(ii.key, (k + 2) % 12);
        EXPECT_EQ(v.key, (k + 7) % 12);
        EXPECT_EQ(one.key, k);
        // The chords' notes: ii = 2 5 9 0, V = 7 11 2 5, I = 0 4 7 11 above the key.
        auto above = [&](std::initializer_list<int> iv) {
            std::set<int> out;
            for (int x : iv) out.insert((k + x) % 12);
            return out;
        };
        EXPECT_EQ(pitchClasses(cardNotes(ii)), above({2, 5, 9, 0}));
        EXPECT_EQ(pitchClasses(cardNotes(v)), above({7, 11, 2, 5}));
        EXPECT_EQ(pitchClasses(cardNotes(one)), above({0, 4, 7, 11}));
    }
    EXPECT_EQ(chordName(cards[0], "en"), "D  Minor 7");
    EXPECT_EQ(chordName(cards[1], "it"), "Sol  7th");
    EXPECT_EQ(chordName(cards[2], "it"), "Do  Maggiore 7");
}

TEST(DrillCards, APassHasEveryChosenTypeInEveryKeyOnceInItsDisposition) {
    DrillChoice choice;
    choice.types = {{5, 1}, {3, 3}, {7, 1}};
    choice.order = KeyOrder::Chromatic;
    for (int pass : {0, 1, 5, 8}) {
        std::mt19937 rng(7);
        const std::vector<Card> cards = passCards(choice, pass, rng);
        ASSERT_EQ(cards.size(), 36u);
        std::map<TypeRef, std::set<int>> keys;
        for (size_t i = 0; i < cards.size(); ++i) {
            const Card& c = cards[i];
            EXPECT_EQ(c.key, static_cast<int>(i / 3));
            // The map's order within a key: Major 7, 7th, Minor 7b5.
            EXPECT_EQ(c.type, (std::vector<TypeRef>{{3, 3}, {5, 1}, {7, 1}})[i % 3]);
            EXPECT_TRUE(keys[c.type].insert(c.key).second);
            EXPECT_EQ(c.disposition, dispositionFor(c.type, pass));
        }
    }
    // Major 7 has six dispositions: the passes go through them and round again.
    EXPECT_EQ(dispositionFor({3, 3}, 0), 1);
    EXPECT_EQ(dispositionFor({3, 3}, 5), 6);
    EXPECT_EQ(dispositionFor({3, 3}, 6), 1);
    EXPECT_EQ(dispositionFor({5, 1}, 3), 1);  // 7th has one
}

TEST(DrillCards, EveryCardsVoicingSitsWholeOnTheKeyboardNearItsMiddle) {
    const ChordMap& map = chordsmap("en");
    int placed = 0, nowhere = 0;
    for (TypeRef t : drillableTypes()) {
        const int n = static_cast<int>(map.type(t.family, t.type)->dispositions.size());
        for (int d = 1; d <= n; ++d) {
            const auto& iv = map.disposition(t.family, t.type, d)->intervals;
            for (int key = 0; key < 12; ++key) {
                const int bar = rootBarFor(key, t, d);
                if (bar == 0) {
                    ++nowhere;
                    continue;
                }
                ++placed;
                EXPECT_EQ((kMidiBase + bar) % 12, key);
                for (int v : iv) ASSERT_TRUE(isBar(bar + v)) << "cut at the keyboard's edge";
                EXPECT_EQ(cardNotes({key, t, d, bar}).size(), iv.size() + 1);
            }
        }
    }
    EXPECT_GT(placed, 2000);
    // A few voicings span more than the keyboard has above some roots: Minor 11 Chord 5 (10, 15,
    // 17, 26) has no E low enough.
    EXPECT_GT(nowhere, 0);
    EXPECT_EQ(rootBarFor(4, {4, 7}, 6), 0);
    // A pass then plays the next disposition that fits there, so every key still has its card.
    DrillChoice choice;
    choice.types = {{4, 7}};
    std::mt19937 rng(1);
    const std::vector<Card> cards = passCards(choice, 5, rng);
    ASSERT_EQ(cards.size(), 12u);
    for (const Card& c : cards) {
        EXPECT_EQ(c.disposition, c.key == 4 ? 1 : 6) << c.key;
        EXPECT_NE(c.bar, 0);
    }
    // C Major 7 Chord 1 (4, 7, 11) on the middle C: C4 E4 G4 B4, not an octave up.
    EXPECT_EQ(rootBarFor(0, {3, 3}, 1), 8);
    EXPECT_EQ(voicingNotes(8, {3, 3}, 1), (std::vector<int>{60, 64, 67, 71}));
    EXPECT_EQ(rootBarFor(0, {3, 3}, 99), 0);
}

}  // namespace
}  // namespace hm::practice
