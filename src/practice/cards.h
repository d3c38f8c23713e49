#pragma once
// The cards of a pass: every chosen key in the chosen order, each with every chosen chord type
// (or, for ii-V-I, the minor 7, dominant 7 and major 7 of each key as three cards), each card a
// disposition placed on the bar where its voicing sits best on the keyboard.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "harmony/chordsmap.h"
#include "practice/choice.h"

namespace hm::practice {

// The chord types of ii-V-I: Minor 7, 7th and Major 7.
inline constexpr TypeRef kMinor7{4, 5};
inline constexpr TypeRef kDominant7{5, 1};
inline constexpr TypeRef kMajor7{3, 3};

struct Card {
    int key = 0;  // the chord's root, semitones above C (0..11)
    TypeRef type;
    int disposition = 1;
    int bar = 0;  // the root's bar, where the whole voicing fits on the keyboard
    bool operator==(const Card&) const = default;
};

// The keys of a pass in the order asked for, from the set `keys` (bit k = k semitones above C).
// Fifths: C, F, Bb, Eb, ... (each a fifth below the one before, as ii-V-Is resolve); chromatic:
// C, Db, D, ... up. Random: each key once, shuffled, and never the key of `lastKey` (the last
// key of the pass before, -1 none) first, so no key comes twice in a row across passes.
// TwoFiveOne: the keys in the order of fifths.
std::vector<int> keyOrder(int keys, KeyOrder order, std::mt19937& rng, int lastKey = -1);

// The cards of pass `pass` (0 = the first): per key, the chosen types in the map's order (the
// ii-V-I's three chords for TwoFiveOne). A pass plays the same disposition of each type in
// every key (or, in a key where it reaches off the keyboard, the next one that fits), the next
// disposition in the next pass.
std::vector<Card> passCards(const DrillChoice& choice, int pass, std::mt19937& rng, int lastKey = -1);

// The disposition of a chord type a pass plays.
int dispositionFor(TypeRef type, int pass);
// The bar of `key` where the disposition's whole voicing fits on the keyboard and lies nearest
// the middle of it; 0 when it fits nowhere.
int rootBarFor(int key, TypeRef type, int disposition);

// The MIDI notes of a card's voicing on a root bar, ascending.
std::vector<int> voicingNotes(int bar, TypeRef type, int disposition);
std::vector<int> cardNotes(const Card& c);
Voicing cardVoicing(const Card& c);

// The key's name as a card shows it (flats: C, Db, D, Eb, ...; Do, Reb, ... in Italian).
std::string keyName(int key, const std::string& lang);
// "D  Minor 7" / "Re  Minore 7": the card's chord.
std::string chordName(const Card& c, const std::string& lang);
// The disposition's name, "Chord 3 A".
std::string dispositionName(const Card& c, const std::string& lang);

}  // namespace hm::practice
