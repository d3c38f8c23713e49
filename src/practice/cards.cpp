/*
 * Builds the list of cards for one pass from a drill choice, then turns a card back into notes, a
 * voicing and names. In passCards, keyOrder gives the keys, dispositionFor the disposition to
 * start from, and rootBarFor the bar. The later functions look the chord up again by the card's
 * numbers, so a card holds no pointer into the chord map.
 */
#include "practice/cards.h"

#include <algorithm>
#include <cstdlib>

#include "harmony/notes.h"

namespace hm::practice {

namespace {
// Tied to the keyboard's size: 19 is the middle of bars 1 to 37.
constexpr int kMiddleBar = 19;  // the keyboard's middle
}

std::vector<int> keyOrder(int keys, KeyOrder order, std::mt19937& rng, int lastKey) {
    std::vector<int> out;
    const bool fifths = order == KeyOrder::Fifths || order == KeyOrder::TwoFiveOne;
    for (int i = 0; i < kKeys; ++i) {
        // Steps of 5 give 0, 5, 10, 3 and so on; 5 and 12 share no factor, so twelve steps meet
        // each key once.
        const int k = fifths ? (i * 5) % kKeys : i;
        if ((keys >> k) & 1) out.push_back(k);
    }
    // A lone key has to repeat, and the draw from 1 to size - 1 below needs a second entry.
    if (order != KeyOrder::Random || out.size() < 2) return out;
    std::shuffle(out.begin(), out.end(), rng);
    // The keys of a pass are each other's neighbours once only; the pass before ended on lastKey.
    if (out.front() == lastKey) {
        std::uniform_int_distribution<size_t> other(1, out.size() - 1);
        std::swap(out.front(), out[other(rng)]);
    }
    return out;
}

// With 3 dispositions, passes 0, 1, 2, 3 play 1, 2, 3, 1. The pass must not be negative, or the
// result could fall below 1.
int dispositionFor(TypeRef type, int pass) {
    const ChordType* t = chordsmap("en").type(type.family, type.type);
    const int n = t ? static_cast<int>(t->dispositions.size()) : 1;
    return n > 0 ? pass % n + 1 : 1;
}

int rootBarFor(int key, TypeRef type, int disposition) {
    const Disposition* d = chordsmap("en").disposition(type.family, type.type, disposition);
    if (!d || d->intervals.empty()) return 0;
    // Including 0 in the span keeps the root's own bar on the keyboard even when the voicing lies
    // wholly above or below it.
    const int lo = std::min(0, *std::min_element(d->intervals.begin(), d->intervals.end()));
    const int hi = std::max(0, *std::max_element(d->intervals.begin(), d->intervals.end()));
    int best = 0;
    for (int bar = 1; bar <= kBars; ++bar) {
        if ((kMidiBase + bar) % 12 != key || bar + lo < 1 || bar + hi > kBars) continue;
        // Twice the distance of the voicing's middle from the keyboard's, in whole numbers.
        const auto off = [&](int b) { return std::abs(2 * b + lo + hi - 2 * kMiddleBar); };
        // For key 0 and a span of 0 to 11, bar 8 scores |16 + 11 - 38| = 11 and bar 20 scores 13,
        // so bar 8 wins. A tie keeps the lower bar.
        if (best == 0 || off(bar) < off(best)) best = bar;
    }
    return best;
}

std::vector<Card> passCards(const DrillChoice& choice, int pass, std::mt19937& rng, int lastKey) {
    std::vector<Card> out;
    auto add = [&](int key, TypeRef type) {
        Card c;
        c.key = (key % kKeys + kKeys) % kKeys;
        c.type = type;
        // The pass's disposition; where it reaches off the keyboard in this key, the next that fits.
        const ChordType* t = chordsmap("en").type(type.family, type.type);
        const int n = t ? static_cast<int>(t->dispositions.size()) : 0;
        const int first = dispositionFor(type, pass);
        // Bar 0 means not placed yet. Starting from 3 of 4, the order tried is 3, 4, 1, 2.
        for (int i = 0; i < n && c.bar == 0; ++i) {
            c.disposition = (first - 1 + i) % n + 1;
            c.bar = rootBarFor(c.key, type, c.disposition);
        }
        // A chord that fits nowhere gets no card, so a pass can be shorter than keys times types.
        if (c.bar != 0) out.push_back(c);
    };
    for (int key : keyOrder(choice.keys, choice.order, rng, lastKey)) {
        if (choice.order == KeyOrder::TwoFiveOne) {
            add(key + 2, kMinor7);
            add(key + 7, kDominant7);
            add(key, kMajor7);
            continue;
        }
        std::vector<TypeRef> types = choice.types;
        std::sort(types.begin(), types.end());
        for (TypeRef t : types) add(key, t);
    }
    return out;
}

// Sorted and free of repeats because judging compares these lists whole and takes set differences
// of them.
std::vector<int> voicingNotes(int bar, TypeRef type, int disposition) {
    const Disposition* d = chordsmap("en").disposition(type.family, type.type, disposition);
    if (!d || !isBar(bar)) return {};
    std::vector<int> out;
    for (int b : voice(bar, d->intervals).sounded()) out.push_back(kMidiBase + b);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<int> cardNotes(const Card& c) { return voicingNotes(c.bar, c.type, c.disposition); }

Voicing cardVoicing(const Card& c) {
    const Disposition* d = chordsmap("en").disposition(c.type.family, c.type.type, c.disposition);
    return d ? voice(c.bar, d->intervals) : Voicing{};
}

std::string keyName(int key, const std::string& lang) { return noteName(60 + (key % kKeys + kKeys) % kKeys, lang, true); }

std::string chordName(const Card& c, const std::string& lang) {
    const ChordType* t = chordsmap(lang).type(c.type.family, c.type.type);
    return keyName(c.key, lang) + "  " + (t ? t->name : "?");
}

std::string dispositionName(const Card& c, const std::string& lang) {
    const Disposition* d = chordsmap(lang).disposition(c.type.family, c.type.type, c.disposition);
    return d ? d->name : "";
}

}  // namespace hm::practice
