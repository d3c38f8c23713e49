/*
 * Boils a list of card results down to counts by chord type and key, points by day and a short
 * list of slow cards. progressOf groups the rows in maps and then empties the maps into vectors,
 * so rows and days come out in the order of the map's keys. cellHistory finds the rows behind one
 * cell with the same day test, inRange. Nothing is kept between calls.
 */
#include "practice/progress.h"

#include <algorithm>
#include <limits>
#include <map>

namespace hm::practice {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Both ends count: with today 100 and days 7, the days 94 to 100 pass. A date that cannot be read
// is out, which is why callers may dereference dayNumber(r.day) after this test.
bool inRange(const CardResult& r, int today, int days) {
    const std::optional<int> d = dayNumber(r.day);
    return d && *d <= today && *d > today - days;
}

}  // namespace

Progress progressOf(const std::vector<CardResult>& results, int today, int days) {
    Progress p;
    p.today = today;
    p.days = days;
    std::map<TypeRef, std::array<ProgressCell, 12>> cells;
    std::map<int, DayPoint> perDay;
    std::map<std::pair<TypeRef, int>, std::vector<double>> times;
    std::map<std::pair<TypeRef, int>, SlowCard> slow;
    for (const CardResult& r : results) {
        // The key indexes an array of twelve below, so a key outside 0 to 11 must be dropped
        // first.
        if (!inRange(r, today, days) || r.key < 0 || r.key > 11) continue;
        const bool right = r.verdict == Verdict::Right;
        ++p.cards;
        ProgressCell& c = cells[r.type][static_cast<size_t>(r.key)];
        ++c.cards;
        c.right += right;
        const int d = *dayNumber(r.day);
        DayPoint& point = perDay[d];
        point.day = d;
        point.date = r.day;
        ++point.cards;
        point.right += right;
        SlowCard& s = slow[{r.type, r.key}];
        s.key = r.key;
        s.type = r.type;
        ++s.cards;
        s.right += right;
        // The time to the right chord, in time or late; a card whose chord never came counts
        // as the slowest.
        const bool found = r.reactionMs && (r.verdict == Verdict::Right || r.verdict == Verdict::Late);
        times[{r.type, r.key}].push_back(found ? *r.reactionMs : kNever);
    }
    // The right cards' times, day by day.
    std::map<int, std::vector<double>> dayTimes;
    for (const CardResult& r : results)
        if (inRange(r, today, days) && r.verdict == Verdict::Right && r.reactionMs)
            dayTimes[*dayNumber(r.day)].push_back(*r.reactionMs);
    for (auto& [d, point] : perDay) {
        // A day without right cards gets an empty list here, so its median is nullopt and the day
        // still appears.
        point.medianReactionMs = median(dayTimes[d]);
        p.perDay.push_back(point);
    }
    for (auto& [type, row] : cells) {
        p.types.push_back(type);
        p.cells.push_back(row);
    }
    std::vector<SlowCard> all;
    for (auto& [where, s] : slow) {
        const std::optional<double> m = median(times[where]);
        // Times of 700, 900 and kNever give 900; 700 and two kNever give infinity, so the median
        // stays empty.
        if (m && *m != kNever) s.medianReactionMs = m;
        all.push_back(s);
    }
    // Slowest first: never struck in time before any time; then the longer time; then the
    // lower accuracy; then the map's order.
    std::stable_sort(all.begin(), all.end(), [](const SlowCard& a, const SlowCard& b) {
        const double ta = a.medianReactionMs.value_or(kNever), tb = b.medianReactionMs.value_or(kNever);
        // Two cards without a median both stand at infinity here, compare equal and go on to
        // accuracy.
        if (ta != tb) return ta > tb;
        const double aa = static_cast<double>(a.right) / a.cards, ab = static_cast<double>(b.right) / b.cards;
        return aa < ab;
    });
    if (all.size() > 5) all.resize(5);
    p.slowest = std::move(all);
    return p;
}

std::vector<CardResult> cellHistory(const std::vector<CardResult>& results, int today, int days, int key, TypeRef type) {
    std::vector<CardResult> out;
    for (const CardResult& r : results)
        if (inRange(r, today, days) && r.key == key && r.type == type) out.push_back(r);
    // Rows with the same atMs keep the order they had in the list.
    std::stable_sort(out.begin(), out.end(), [](const CardResult& a, const CardResult& b) { return a.atMs > b.atMs; });
    return out;
}

}  // namespace hm::practice
