#pragma once
// Judging a card. What a strike's notes are worth against the card (the rule), and the card's
// timeline over the clock's beats: the find beats, then the strike beats, whose window opens a
// sixteenth before the first of them and closes a sixteenth after the last; a strike in the
// rest of the card's last beat is late; no strike at all is missed. The first strike in the
// window (or, failing one, after it) gives the card its verdict, at once; strikes during the
// find beats are the player's tries and count for nothing. In wait mode there is no clock: a
// card waits for the right chord (its first strike gives the verdict kept), and moves on a
// moment after the right one.
//
// Every time here is on one line: the beats' due times, and each strike's own time less the
// app's latency (the engine's lookahead and the device's output latency), so a strike on a beat
// the player heard meets that beat's due time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "practice/cards.h"
#include "practice/choice.h"

namespace hm::practice {

enum class Verdict { Right, OtherVoicing, Wrong, Late, Missed };
const char* verdictName(Verdict v);  // "right", "other voicing", "wrong", "late", "missed"

// A strike's notes against a card: right, the right chord in another voicing (rule Exact),
// or wrong with the notes that differ from the nearest right voicing.
struct NotesJudged {
    Verdict verdict = Verdict::Wrong;  // Right, OtherVoicing or Wrong
    std::vector<int> extra;    // struck and not wanted (MIDI)
    std::vector<int> missing;  // wanted and not struck
};
// Only the keyboard's notes (53..89) count; repeats are one note.
NotesJudged judgeNotes(const Card& card, Rule rule, const std::vector<int>& notes);

// The chord type's third and seventh as semitones above the root: for a chord with no seventh,
// its sixth, else its fifth; a suspended chord's fourth stands for its third.
struct GuideTones {
    int third = 4, seventh = 10;
};
GuideTones guideTones(TypeRef type);

struct DrillTiming {
    int findBeats = 2, strikeBeats = 2;
    double beatMs = 500;
    bool wait = false;
    // Wait mode: how long a card stays after its right chord.
    double holdMs = 1000;
    // A card's verdict is final this long after the card ended: a strike that was in time but
    // reaches the app late (a microphone names its onsets afterwards) is still its own.
    double settleMs = 250;
};

// A card as it goes: when it began, what was struck, its verdict.
struct CardState {
    Card card;
    double startMs = 0;  // its first beat's due time (wait mode: when it was shown)
    // The verdict shown: from the strike that decides, or Missed once the window closed with no
    // strike (a late strike may still replace that).
    std::optional<Verdict> verdict;
    NotesJudged judged;               // of the deciding strike
    bool struck = false;              // a strike decided the verdict
    double strikeMs = 0;              // that strike's time: the same strike again (a controller's,
                                      // growing note by note) is judged again as a whole
    std::vector<int> played;          // the deciding strike's notes
    std::optional<double> reactionMs;  // from the first strike beat (wait mode: from the card's showing)
    // Wait mode: the last strike's worth (shown until the right chord comes), and when it came.
    std::optional<NotesJudged> lastTry;
    std::optional<double> solvedMs;
    bool final = false;
};

class Drill {
public:
    Drill(std::vector<Card> cards, Rule rule, DrillTiming timing);

    // Timed: a beat of the clock at its due time. The first beat shows the first card; a card
    // gives way to the next at the beat after its last.
    void beat(double dueMs);
    // Wait mode: shows the first card.
    void begin(double nowMs);
    // A strike at its time, with its MIDI notes. True when it counted for a card. A strike
    // told again with more notes (same time) replaces itself.
    bool strike(double timeMs, const std::vector<int>& notes);
    // Time passes: windows close, cards become final, a solved card in wait mode moves on.
    void advance(double nowMs);
    // Wait mode: gives the shown card up (missed) and shows the next.
    void skip(double nowMs);
    // The pass is stopped: every card that has ended by now is final at once.
    void close(double nowMs);

    // The window of card i: opens, closes, and the card's end (the next card's first beat).
    double windowOpens(int i) const;
    double windowCloses(int i) const;
    double cardEnds(int i) const;

    const std::vector<CardState>& cards() const { return cards_; }
    const CardState& card(int i) const { return cards_.at(static_cast<size_t>(i)); }
    // The card shown, -1 before the first beat, cards().size() after the last card.
    int current() const { return current_; }
    // The beat of the shown card, 1.. (0 before the first beat; wait mode: 0).
    int beatInCard() const { return beatInCard_; }
    // Every card is final.
    bool over() const;
    // The cards that became final since the last call, in order.
    std::vector<int> takeFinal();
    const DrillTiming& timing() const { return timing_; }
    Rule rule() const { return rule_; }

private:
    int cardAt(double timeMs) const;
    void judgeTimed(CardState& c, int i, double timeMs, const std::vector<int>& notes);
    void makeFinal(int i);
    void startCard(int i, double startMs);

    std::vector<CardState> cards_;
    Rule rule_;
    DrillTiming timing_;
    int current_ = -1;
    int beatInCard_ = 0;
    std::vector<int> newlyFinal_;
};

// The tempo of the pass after one: raised by `step` when every card of the pass was right, up
// to `top` (never lowered by it).
int nextTempo(int bpm, bool allRight, int step, int top);

}  // namespace hm::practice
