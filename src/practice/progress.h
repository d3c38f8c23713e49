#pragma once
// Progress drawn from the record: keys by chord types, each cell the accuracy of its cards over
// the last days; accuracy and the median reaction time day by day; the slowest five cards to
// practise next.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "practice/record.h"

namespace hm::practice {

struct ProgressCell {
    int cards = 0, right = 0;
    std::optional<double> accuracy() const {
        return cards > 0 ? std::optional<double>(static_cast<double>(right) / cards) : std::nullopt;
    }
};

struct DayPoint {
    int day = 0;       // days from 1970-01-01
    std::string date;  // "YYYY-MM-DD"
    int cards = 0, right = 0;
    std::optional<double> medianReactionMs;  // of its right cards
    double accuracy() const { return cards > 0 ? static_cast<double>(right) / cards : 0; }
};

struct SlowCard {
    int key = 0;
    TypeRef type;
    int cards = 0, right = 0;
    // The median time to the right chord (in time or late), a card whose right chord never came
    // counting as the slowest; nullopt when that is most of its cards.
    std::optional<double> medianReactionMs;
};

struct Progress {
    int today = 0, days = 7;
    std::vector<TypeRef> types;                           // the rows: the types in the range, map order
    std::vector<std::array<ProgressCell, 12>> cells;      // cells[row][key]
    std::vector<DayPoint> perDay;                         // the days with cards, oldest first
    std::vector<SlowCard> slowest;                        // up to five, slowest first
    int cards = 0;
    const ProgressCell& cell(int row, int key) const { return cells.at(static_cast<size_t>(row))[static_cast<size_t>(key)]; }
};

// The progress of the `days` days up to and including `today` (a day number).
Progress progressOf(const std::vector<CardResult>& results, int today, int days);
// The cards of one cell within the range, newest first.
std::vector<CardResult> cellHistory(const std::vector<CardResult>& results, int today, int days, int key, TypeRef type);

}  // namespace hm::practice
