#pragma once
// The record of the drill: one row per card answered (a missed card too), kept in the practice
// store, and what a pass adds up to.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "practice/choice.h"
#include "practice/judging.h"

namespace hm::practice {

struct CardResult {
    int64_t atMs = 0;          // when, milliseconds since 1970 (UTC)
    std::string day;           // the player's local date then, "2024-05-17"
    int instrument = 2;        // 1 silver vibraphone, 2 gold vibraphone, 3 marimba
    int key = 0;               // the chord's root, semitones above C
    TypeRef type;
    int disposition = 1;
    int bar = 0;               // the root bar of the card's voicing
    DrillInput input = DrillInput::Touch;
    int tempo = 0;             // bpm; 0 in wait mode
    Rule rule = Rule::Exact;
    Verdict verdict = Verdict::Missed;
    std::optional<int> reactionMs;  // from the first strike beat (wait mode: from the card's showing)
    std::vector<int> played;        // the deciding strike's notes (MIDI), ascending
    bool operator==(const CardResult&) const = default;
};

// The row of a final card.
CardResult resultOf(const CardState& c, int64_t atMs, const std::string& day, int instrument, DrillInput input,
                    int tempo, Rule rule);

// Now on the system's clock, milliseconds since 1970.
int64_t systemMs();
// The local date of a moment, "YYYY-MM-DD"; the local time in a strftime format.
std::string localDay(int64_t atMs);
std::string localTimeText(int64_t atMs, const char* format);
// Days from 1970-01-01 of a "YYYY-MM-DD" date; nullopt for anything else.
std::optional<int> dayNumber(const std::string& day);

// A row is whole: its fields inside their ranges (a damaged store's rows are left out).
bool plausible(const CardResult& r);

// The median of some numbers (the mean of the middle two for an even count); nullopt for none.
std::optional<double> median(std::vector<double> values);

struct PassSummary {
    int cards = 0, right = 0, otherVoicing = 0, wrong = 0, late = 0, missed = 0;
    std::optional<double> medianReactionMs;  // of the right cards
    int tempo = 0;                           // the pass's tempo (0: wait mode)
    bool allRight() const { return cards > 0 && right == cards; }
};
PassSummary summarise(const std::vector<CardResult>& pass);

}  // namespace hm::practice
