#pragma once
// The drill's texts, from the text table in the player's language: a pass's plan, the input and
// pace, the verdicts and their colours, and the pass summary.
#include <optional>
#include <string>
#include <vector>

#include "core/color.h"
#include "practice/choice.h"
#include "practice/judging.h"
#include "practice/record.h"

namespace hm::practice {

// The pattern with "{1}", "{2}", ... replaced by the values.
std::string fill(std::string pattern, const std::vector<std::string>& values);

// "36 cards: Major 7, Minor 7, 7th, cycle of fifths".
std::string planText(const DrillChoice& c, int cards, const std::string& lang);
// The input; what counts as right and the pace.
std::string inputText(const DrillChoice& c, const std::string& lang);
std::string paceText(const DrillChoice& c, const std::string& lang);
// The word of a verdict ("" for none yet) and its colour.
std::string verdictWord(std::optional<Verdict> v, const std::string& lang);
Color verdictColor(Verdict v);
// The summary: its title, then a line each for the cards right, in another voicing, late,
// wrong and missed, the median time, the tempo and, when the ramp raises it, the next tempo.
std::vector<std::string> summaryLines(const PassSummary& s, int pass, bool whole, int nextTempo,
                                      const std::string& lang);

}  // namespace hm::practice
