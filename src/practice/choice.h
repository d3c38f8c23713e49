#pragma once
// What the chord drill drills and how: the chord types and keys, the order of the keys, what
// counts as right, the input, the pace and the ramp. Kept in the settings table (the keys
// "drill..."), read with their defaults and ranges, and written when the settings close.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/store.h"

namespace hm::practice {

// A chord type of the chord map's families 3 to 8 (the chords; single notes and the Rotator
// are not drilled).
struct TypeRef {
    int family = 0, type = 0;
    bool operator==(const TypeRef&) const = default;
    auto operator<=>(const TypeRef&) const = default;
};

// Every type that can be drilled, in the chord map's order: bit i of the stored set is the
// i-th of them.
const std::vector<TypeRef>& drillableTypes();
// The position of a type in that list, or -1.
int typeIndex(TypeRef t);

enum class KeyOrder { Fifths = 1, Chromatic = 2, Random = 3, TwoFiveOne = 4 };
// What counts as right: the card's disposition exactly; any disposition of its chord type; any
// voicing that holds the chord's third and seventh.
enum class Rule { Exact = 1, AnyVoicing = 2, GuideTones = 3 };
enum class DrillInput { Touch = 1, Midi = 2, Microphone = 3 };

// Names as the record and its CSV write them.
const char* ruleName(Rule r);         // "exact", "any voicing", "guide tones"
const char* inputName(DrillInput i);  // "touch", "MIDI", "microphone"

inline constexpr int kKeys = 12;
inline constexpr int kAllKeys = (1 << kKeys) - 1;

struct DrillChoice {
    std::vector<TypeRef> types;  // at least one, in the map's order
    int keys = kAllKeys;         // bit k: the key k semitones above C
    KeyOrder order = KeyOrder::Fifths;
    Rule rule = Rule::Exact;
    DrillInput input = DrillInput::Touch;
    int bpm = 60;          // 30..200
    int findBeats = 2;     // 1..4
    int strikeBeats = 2;   // 1..3
    bool click = true;
    int pattern = 0;       // a factory Beat Box pattern under the click, 0 none
    bool wait = false;     // no clock: each card waits for the right chord
    int rampStep = 0;      // after a pass with every card right, the tempo rises by this (0..10)
    int rampTop = 120;     // up to this
    bool hintNotes = false;    // the card shows the voicing's notes
    bool hintMallets = false;  // and its mallets on the keyboard

    bool hasKey(int k) const { return (keys >> k) & 1; }
    int beatsPerCard() const { return findBeats + strikeBeats; }
    bool operator==(const DrillChoice&) const = default;
};

int64_t typeBits(const std::vector<TypeRef>& types);
std::vector<TypeRef> typesOfBits(int64_t bits);

// Reads every drill key (a missing or damaged one takes its default and is stored).
DrillChoice loadDrillChoice(PreferenceStore& store);
// Writes every drill key; an empty type or key set is stored as the defaults' (the overlay
// never leaves one empty).
void saveDrillChoice(PreferenceStore& store, const DrillChoice& choice);

}  // namespace hm::practice
