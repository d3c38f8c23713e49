/*
 * Judges struck notes against a card and runs the cards of a pass along a timeline. judgeNotes
 * compares notes alone; Drill decides which card a strike belongs to and whether its time counts.
 * In timed mode beat() starts the cards and advance() closes and settles them, while in wait mode
 * begin() shows the first and a right chord or skip() leads on. Cards pass through makeFinal once,
 * which queues their indexes for takeFinal.
 */
#include "practice/judging.h"

#include <algorithm>
#include <set>

#include "harmony/notes.h"

namespace hm::practice {

namespace {

// Gives the same sorted, repeat-free form as voicingNotes, so the two can be compared with ==.
std::vector<int> keyboardNotes(const std::vector<int>& notes) {
    std::vector<int> out;
    for (int n : notes)
        if (n >= kMidiBase + 1 && n <= kMidiBase + kBars) out.push_back(n);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Every voicing of the card's chord that fits the keyboard whole: of its disposition only, or of
// every disposition of its type; the card's own voicing first.
std::vector<std::vector<int>> rightVoicings(const Card& card, bool everyDisposition) {
    // The loop below adds this voicing again when it fits. The repeat changes no result, but
    // having it first lets it win ties in judgeNotes.
    std::vector<std::vector<int>> out{cardNotes(card)};
    const ChordType* t = chordsmap("en").type(card.type.family, card.type.type);
    if (!t) return out;
    for (int d = 1; d <= static_cast<int>(t->dispositions.size()); ++d) {
        if (!everyDisposition && d != card.disposition) continue;
        const std::vector<int>& iv = t->dispositions[static_cast<size_t>(d - 1)].intervals;
        if (iv.empty()) continue;
        const int lo = std::min(0, *std::min_element(iv.begin(), iv.end()));
        const int hi = std::max(0, *std::max_element(iv.begin(), iv.end()));
        // The same fit test as rootBarFor, but keeping each bar that passes: the card's
        // disposition in another octave counts as exact too.
        for (int bar = 1; bar <= kBars; ++bar)
            if ((kMidiBase + bar) % 12 == card.key && bar + lo >= 1 && bar + hi <= kBars)
                out.push_back(voicingNotes(bar, card.type, d));
    }
    return out;
}

// Both lists must be sorted, as set_difference requires; keyboardNotes and voicingNotes see to
// that.
std::vector<int> without(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

bool holds(const std::vector<int>& notes, int pitchClass) {
    return std::any_of(notes.begin(), notes.end(), [&](int n) { return n % 12 == pitchClass; });
}

}  // namespace

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Right: return "right";
        case Verdict::OtherVoicing: return "other voicing";
        case Verdict::Wrong: return "wrong";
        case Verdict::Late: return "late";
        case Verdict::Missed: return "missed";
    }
    return "missed";
}

// Pools the intervals of all the type's dispositions as pitch classes, then takes the first one
// present from a preference list. For family 4 with 0, 3, 7 and 10, the third is 3 and, as 11 is
// absent, the seventh is 10.
GuideTones guideTones(TypeRef type) {
    std::set<int> pcs{0};
    if (const ChordType* t = chordsmap("en").type(type.family, type.type))
        for (const Disposition& d : t->dispositions)
            for (int v : d.intervals) pcs.insert((v % 12 + 12) % 12);
    auto first = [&](std::initializer_list<int> order, int fallback) {
        for (int pc : order)
            if (pcs.count(pc)) return pc;
        return fallback;
    };
    GuideTones g;
    const bool minorThird = type.family == 4 || type.family == 6 || type.family == 7;
    g.third = type.family == 8 ? first({5, 4, 3, 2}, 5) : minorThird ? first({3, 4, 5, 2}, 3) : first({4, 3, 5, 2}, 4);
    // Family 6 looks for 9 before 10 and 11; the others go down from 11. With just 0, 4 and 7 the
    // result is 7.
    g.seventh = type.family == 6 ? first({9, 10, 11, 7, 8, 6}, 9) : first({11, 10, 9, 7, 8, 6}, 7);
    return g;
}

NotesJudged judgeNotes(const Card& card, Rule rule, const std::vector<int>& notes) {
    const std::vector<int> played = keyboardNotes(notes);
    NotesJudged j;
    const auto exact = rightVoicings(card, false);
    const auto ofType = rightVoicings(card, true);
    // The whole set has to match, so one additional keyboard note is enough to fail here.
    if (std::find(exact.begin(), exact.end(), played) != exact.end()) {
        j.verdict = Verdict::Right;
        return j;
    }
    if (std::find(ofType.begin(), ofType.end(), played) != ofType.end()) {
        j.verdict = rule == Rule::Exact ? Verdict::OtherVoicing : Verdict::Right;
        return j;
    }
    if (rule == Rule::GuideTones) {
        const GuideTones g = guideTones(card.type);
        const int third = (card.key + g.third) % 12, seventh = (card.key + g.seventh) % 12;
        // Octaves and further notes don't matter under this rule, which is why a failure below
        // reports missing notes and no extra ones.
        if (holds(played, third) && holds(played, seventh)) {
            j.verdict = Verdict::Right;
            return j;
        }
        // What is missing: the guide tones, where the card's voicing has its notes.
        const int root = kMidiBase + card.bar;
        if (!holds(played, third)) j.missing.push_back(root + g.third);
        if (!holds(played, seventh)) j.missing.push_back(root + g.seventh);
        j.verdict = Verdict::Wrong;
        return j;
    }
    // The nearest right voicing: the fewest notes differing, the card's own first.
    const auto& pool = rule == Rule::Exact ? exact : ofType;
    size_t best = 0, bestDiff = SIZE_MAX;
    for (size_t i = 0; i < pool.size(); ++i) {
        // Counts differences both ways: 60 64 68 against 60 64 67 scores 1 + 1 = 2. The pool holds
        // at least the card's own entry, so best is a valid index.
        const size_t diff = without(played, pool[i]).size() + without(pool[i], played).size();
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    j.verdict = Verdict::Wrong;
    j.extra = without(played, pool[best]);
    j.missing = without(pool[best], played);
    return j;
}

// ---- the timeline ----

Drill::Drill(std::vector<Card> cards, Rule rule, DrillTiming timing) : rule_(rule), timing_(timing) {
    for (Card& c : cards) {
        CardState s;
        s.card = c;
        cards_.push_back(std::move(s));
    }
}

// With 2 find beats, 2 strike beats, 500 ms beats and a start at 0, the window opens at 1000 - 125
// = 875. Like the two below, it needs a card that has been started, since startMs is 0 until then.
double Drill::windowOpens(int i) const {
    return card(i).startMs + timing_.findBeats * timing_.beatMs - timing_.beatMs / 4;
}
// In the same example 3 * 500 + 125 = 1625. A strike exactly then is still in time.
double Drill::windowCloses(int i) const {
    return card(i).startMs + (timing_.findBeats + timing_.strikeBeats - 1) * timing_.beatMs + timing_.beatMs / 4;
}
// Here 2000, and exclusive: a strike at that moment belongs to the next card, or to none after the
// last.
double Drill::cardEnds(int i) const {
    return card(i).startMs + (timing_.findBeats + timing_.strikeBeats) * timing_.beatMs;
}

// An index one past the last card is allowed and marks the end of the pass.
void Drill::startCard(int i, double startMs) {
    current_ = i;
    if (i < static_cast<int>(cards_.size())) cards_[static_cast<size_t>(i)].startMs = startMs;
}

void Drill::beat(double dueMs) {
    if (timing_.wait) return;
    // Comes before the end check so that beats after the last card still settle it.
    advance(dueMs);
    const int n = static_cast<int>(cards_.size());
    if (current_ >= n) return;
    if (current_ < 0) {
        if (n == 0) return;
        startCard(0, dueMs);
        beatInCard_ = 1;
        return;
    }
    // With 4 beats per card, the beats count 1 to 4 and the fifth starts the next card as its beat
    // 1.
    if (++beatInCard_ <= timing_.findBeats + timing_.strikeBeats) return;
    startCard(current_ + 1, dueMs);
    beatInCard_ = current_ < n ? 1 : 0;
}

void Drill::begin(double nowMs) {
    if (!timing_.wait || current_ >= 0) return;
    startCard(0, nowMs);
}

int Drill::cardAt(double timeMs) const {
    const int last = std::min(current_, static_cast<int>(cards_.size()) - 1);
    // Searches backwards by start time, so a strike reported after the next card began still finds
    // the card it was played on.
    for (int i = last; i >= 0; --i)
        if (timeMs >= card(i).startMs) return i;
    return -1;
}

void Drill::judgeTimed(CardState& c, int i, double timeMs, const std::vector<int>& notes) {
    const NotesJudged j = judgeNotes(c.card, rule_, notes);
    // Wrong notes stay Wrong after the window closes; a right chord or another voicing becomes
    // Late.
    c.verdict = timeMs <= windowCloses(i) || j.verdict == Verdict::Wrong ? j.verdict : Verdict::Late;
    c.judged = j;
    c.struck = true;
    c.strikeMs = timeMs;
    c.played = notes;
    // Negative for a strike just ahead of the beat: at 900 with the first strike beat at 1000 it
    // is -100.
    c.reactionMs = timeMs - (c.startMs + timing_.findBeats * timing_.beatMs);
}

bool Drill::strike(double timeMs, const std::vector<int>& notes) {
    if (current_ < 0 || current_ >= static_cast<int>(cards_.size())) {
        // A timed pass goes on past its last card, because a strike on that card may be reported
        // after current_ has moved beyond it.
        if (timing_.wait || current_ < 0) return false;
    }
    if (timing_.wait) {
        CardState& c = cards_[static_cast<size_t>(current_)];
        if (c.solvedMs || c.final) return false;
        const NotesJudged j = judgeNotes(c.card, rule_, notes);
        // An equal time is what identifies the same strike grown by more notes, so the caller must
        // repeat the time exactly.
        if (!c.struck || timeMs == c.strikeMs) {
            c.struck = true;
            c.strikeMs = timeMs;
            c.verdict = j.verdict;
            c.judged = j;
            c.played = notes;
            c.reactionMs = timeMs - c.startMs;
        }
        c.lastTry = j;
        // Another voicing under rule Exact doesn't solve the card, which goes on waiting.
        if (j.verdict == Verdict::Right) c.solvedMs = timeMs;
        return true;
    }
    const int i = cardAt(timeMs);
    if (i < 0) return false;
    CardState& c = cards_[static_cast<size_t>(i)];
    // A try during the find beats, a card already decided or final, or past the card's end
    // (the last card's; any other's end is the next card's start).
    if (c.final || (c.struck && timeMs != c.strikeMs) || timeMs < windowOpens(i) || timeMs >= cardEnds(i)) return false;
    // Replaces a Missed that advance() has already set, as long as the card isn't final.
    judgeTimed(c, i, timeMs, notes);
    return true;
}

void Drill::makeFinal(int i) {
    CardState& c = cards_[static_cast<size_t>(i)];
    // Keeps an index from being queued twice.
    if (c.final) return;
    // A card struck wrongly and then skipped keeps its first verdict; Missed is for cards without
    // one.
    if (!c.verdict) c.verdict = Verdict::Missed;
    c.final = true;
    newlyFinal_.push_back(i);
}

void Drill::advance(double nowMs) {
    const int n = static_cast<int>(cards_.size());
    if (timing_.wait) {
        if (current_ < 0 || current_ >= n) return;
        const CardState& c = cards_[static_cast<size_t>(current_)];
        // Solved at 3000 with a hold of 1000, the card leaves at the first call from 4000 on, and
        // the next one starts at that call's time.
        if (c.solvedMs && nowMs >= *c.solvedMs + timing_.holdMs) {
            makeFinal(current_);
            startCard(current_ + 1, nowMs);
        }
        return;
    }
    const int last = std::min(current_, n - 1);
    // Looks at all started cards, since one can still be settling while its successor is shown.
    for (int i = 0; i <= last; ++i) {
        CardState& c = cards_[static_cast<size_t>(i)];
        if (c.final) continue;
        if (!c.verdict && nowMs > windowCloses(i)) c.verdict = Verdict::Missed;
        // A card ending at 2000 with 250 ms to settle is final from 2250; Missed may show before
        // that, once 1625 has passed.
        if (nowMs >= cardEnds(i) + timing_.settleMs) makeFinal(i);
    }
}

void Drill::skip(double nowMs) {
    if (!timing_.wait || current_ < 0 || current_ >= static_cast<int>(cards_.size())) return;
    makeFinal(current_);
    startCard(current_ + 1, nowMs);
}

void Drill::close(double nowMs) {
    const int last = std::min(current_, static_cast<int>(cards_.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        if (cards_[static_cast<size_t>(i)].final) continue;
        // Skips the settling time. A card still running stays unfinal and isn't queued, so over()
        // remains false after such a stop.
        const bool ended = timing_.wait ? cards_[static_cast<size_t>(i)].solvedMs.has_value() : nowMs >= cardEnds(i);
        if (ended) makeFinal(i);
    }
}

bool Drill::over() const {
    return std::all_of(cards_.begin(), cards_.end(), [](const CardState& c) { return c.final; });
}

std::vector<int> Drill::takeFinal() {
    std::vector<int> out;
    // The swap empties the queue, so an index is handed out once.
    out.swap(newlyFinal_);
    return out;
}

int nextTempo(int bpm, bool allRight, int step, int top) {
    // Returning early at or above the top keeps 130 at 130 when the top is 120; min alone would
    // lower it. From 118 with a step of 5 the result is 120.
    if (!allRight || step <= 0 || bpm >= top) return bpm;
    return std::min(bpm + step, top);
}

}  // namespace hm::practice
