/*
 * Runs the drill pass after pass. build deals the cards and sets up the judging with the current
 * tempo; the constructor calls it, so there is a pass from the start. collect takes over cards as
 * they become final, and summary and nextPass count only what it has gathered. It therefore has to
 * be called for the last cards before nextPass, or the pass counts as incomplete and its tempo is
 * not raised.
 */
#include "practice/session.h"

#include <algorithm>

namespace hm::practice {

// The tempo is held within 30 to 200, so a choice of 20 starts at 30. It is read from choice_,
// which is declared before tempo_ and so is already filled.
DrillSession::DrillSession(DrillChoice choice, int instrument, uint32_t seed)
    : choice_(std::move(choice)), instrument_(instrument), rng_(seed), tempo_(std::clamp(choice_.bpm, 30, 200)) {
    build();
}

void DrillSession::build() {
    std::vector<Card> cards = passCards(choice_, pass_, rng_, lastKey_);
    DrillTiming t;
    t.findBeats = choice_.findBeats;
    t.strikeBeats = choice_.strikeBeats;
    t.beatMs = beatMs();
    t.wait = choice_.wait;
    drill_ = std::make_unique<Drill>(std::move(cards), choice_.rule, t);
    results_.clear();
}

std::vector<CardResult> DrillSession::collect(int64_t atMs, const std::string& day) {
    std::vector<CardResult> out;
    // Wait mode is recorded as tempo 0.
    for (int i : drill_->takeFinal())
        out.push_back(
            resultOf(drill_->card(i), atMs, day, instrument_, choice_.input, choice_.wait ? 0 : tempo_, choice_.rule));
    results_.insert(results_.end(), out.begin(), out.end());
    return out;
}

PassSummary DrillSession::summary() const {
    PassSummary s = summarise(results_);
    s.tempo = choice_.wait ? 0 : tempo_;
    return s;
}

void DrillSession::nextPass() {
    // The number is compared too: ten right cards of a pass of 36 that was stopped early do not
    // raise the tempo.
    const bool allRight = summary().allRight() && static_cast<int>(results_.size()) == cards();
    if (!choice_.wait) tempo_ = nextTempo(tempo_, allRight, choice_.rampStep, choice_.rampTop);
    // Taken before build replaces the drill. A pass without cards leaves the earlier key in place.
    if (!drill_->cards().empty()) lastKey_ = drill_->cards().back().card.key;
    ++pass_;
    build();
}

}  // namespace hm::practice
