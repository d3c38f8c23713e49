#pragma once
// A practice session of the chord drill, pass after pass: each pass's cards and tempo, its
// judging, the results of its cards as they become final, the summary, and the ramp to the
// next pass's tempo. The screen drives it with the clock's beats and the player's strikes.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "practice/cards.h"
#include "practice/choice.h"
#include "practice/judging.h"
#include "practice/record.h"

namespace hm::practice {

class DrillSession {
public:
    DrillSession(DrillChoice choice, int instrument, uint32_t seed);

    const DrillChoice& choice() const { return choice_; }
    // The pass shown (0 = the first) and its tempo (bpm; the choice's at first).
    int pass() const { return pass_; }
    int tempo() const { return tempo_; }
    double beatMs() const { return 60000.0 / tempo_; }
    Drill& drill() { return *drill_; }
    const Drill& drill() const { return *drill_; }

    // The cards that became final since the last call, as results of this moment; the pass's
    // summary counts them.
    std::vector<CardResult> collect(int64_t atMs, const std::string& day);
    const std::vector<CardResult>& passResults() const { return results_; }
    PassSummary summary() const;
    bool passOver() const { return drill_->over(); }
    // The next pass: its key order goes on from this one's last key, its tempo raised when every
    // card of this one was right (up to the ramp's top).
    void nextPass();
    // The number of cards of the pass.
    int cards() const { return static_cast<int>(drill_->cards().size()); }

private:
    void build();

    DrillChoice choice_;
    int instrument_;
    std::mt19937 rng_;
    int pass_ = 0;
    int tempo_;
    int lastKey_ = -1;
    std::unique_ptr<Drill> drill_;
    std::vector<CardResult> results_;
};

}  // namespace hm::practice
