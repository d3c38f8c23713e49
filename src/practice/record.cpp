/*
 * Makes the stored row of a finished card, checks rows, and sums up a pass. resultOf freezes a
 * card's state into a CardResult; plausible tests such a row field by field; summarise counts the
 * verdicts of many rows and takes the median time of the right ones. The date helpers turn a
 * moment into local text and that text into a day number, so days can be compared as integers.
 */
#include "practice/record.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "harmony/chordsmap.h"
#include "harmony/notes.h"

namespace hm::practice {

CardResult resultOf(const CardState& c, int64_t atMs, const std::string& day, int instrument, DrillInput input,
                    int tempo, Rule rule) {
    CardResult r;
    r.atMs = atMs;
    r.day = day;
    r.instrument = instrument;
    r.key = c.card.key;
    r.type = c.card.type;
    r.disposition = c.card.disposition;
    r.bar = c.card.bar;
    r.input = input;
    r.tempo = tempo;
    r.rule = rule;
    // A card without a verdict counts as missed, and a missed card carries neither a time nor
    // notes.
    r.verdict = c.verdict.value_or(Verdict::Missed);
    if (r.verdict != Verdict::Missed && c.reactionMs) r.reactionMs = static_cast<int>(std::lround(*c.reactionMs));
    if (r.verdict != Verdict::Missed) {
        r.played = c.played;
        std::sort(r.played.begin(), r.played.end());
        // unique drops only neighbours that are equal, so the sort has to come first.
        r.played.erase(std::unique(r.played.begin(), r.played.end()), r.played.end());
    }
    return r;
}

int64_t systemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string localTimeText(int64_t atMs, const char* format) {
    const std::time_t t = static_cast<std::time_t>(atMs / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // strftime gives 0 when the text does not fit in buf, whose content is then undefined; the
    // answer is an empty string.
    return std::strftime(buf, sizeof buf, format, &tm) > 0 ? buf : "";
}

std::string localDay(int64_t atMs) { return localTimeText(atMs, "%Y-%m-%d"); }

std::optional<int> dayNumber(const std::string& day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The fourth field catches trailing characters: a good date fills three fields and stops at
    // the end of the string.
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    if (day[4] != '-' || day[7] != '-' || y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // Days from the civil date (proleptic Gregorian), as the calendar algorithms have it.
    y -= m <= 2;
    // The year starts in March here, so 1970-01-01 has y 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 584388 + 135080 - 719468 gives 0.
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool plausible(const CardResult& r) {
    const ChordMap& map = chordsmap("en");
    if (r.instrument < 1 || r.instrument > 3 || r.key < 0 || r.key > 11) return false;
    if (typeIndex(r.type) < 0 || !map.valid(r.type.family, r.type.type, r.disposition)) return false;
    if (!isBar(r.bar) || r.tempo < 0 || r.tempo > 1000 || !dayNumber(r.day)) return false;
    if (r.reactionMs && (*r.reactionMs < -60000 || *r.reactionMs > 86400000)) return false;
    return std::all_of(r.played.begin(), r.played.end(), [](int n) { return n >= 0 && n <= 127; });
}

std::optional<double> median(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // The values 3, 5, 9 give 5; the values 3, 5, 9, 11 give 7.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

PassSummary summarise(const std::vector<CardResult>& pass) {
    PassSummary s;
    std::vector<double> times;
    for (const CardResult& r : pass) {
        ++s.cards;
        // The last row's tempo stands for the pass.
        s.tempo = r.tempo;
        switch (r.verdict) {
            case Verdict::Right:
                ++s.right;
                if (r.reactionMs) times.push_back(*r.reactionMs);
                break;
            case Verdict::OtherVoicing: ++s.otherVoicing; break;
            case Verdict::Wrong: ++s.wrong; break;
            case Verdict::Late: ++s.late; break;
            case Verdict::Missed: ++s.missed; break;
        }
    }
    s.medianReactionMs = median(std::move(times));
    return s;
}

}  // namespace hm::practice
