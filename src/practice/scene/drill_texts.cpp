/*
 * Turns the drill's choices, verdicts and pass figures into words for the screen. The text
 * functions choose a key from the value they are given and look it up in the player's language.
 * Where a text holds numbered marks, fill puts the figures or names into them, so that each
 * language can place them as its grammar needs. The colour of a verdict is fixed and needs no
 * language. Nothing is kept between calls, so they can come in any order.
 */
#include "practice/scene/drill_texts.h"

#include <cmath>

#include "harmony/chordsmap.h"
#include "text/translations.h"

namespace hm::practice {

std::string fill(std::string pattern, const std::vector<std::string>& values) {
    // The test comes before the decrement, so the unsigned index runs from the last value down to
    // 0 and an empty list skips the loop. A mark that has no value stays in the text as it is.
    for (size_t i = values.size(); i-- > 0;) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        // The search goes on behind the inserted value. A value that contains its own mark is thus
        // not replaced again without end, and a mark used twice is filled twice.
        for (size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at + values[i].size()))
            pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}

std::string planText(const DrillChoice& c, int cards, const std::string& lang) {
    const char* order = c.order == KeyOrder::Chromatic ? "DrillOrderChromatic"
                        : c.order == KeyOrder::Random  ? "DrillOrderRandom"
                        : c.order == KeyOrder::TwoFiveOne ? "DrillOrderTwoFive"
                                                          : "DrillOrderFifths";
    std::string types;
    // In this order the chosen types are not listed; a fixed text stands in their place.
    if (c.order == KeyOrder::TwoFiveOne) {
        types = text("DrillTwoFiveTypes", lang);
    } else if (c.types.size() > 4) {
        // Up to four types are named one by one; from five on only their number is given, which
        // keeps the line short.
        types = fill(text("DrillTypesMany", lang), {std::to_string(c.types.size())});
    } else {
        const ChordMap& map = chordsmap(lang);
        // A type the map does not know is left out. The comma depends on the text gathered so far,
        // not on the position, so a skipped first type leaves no stray comma.
        for (TypeRef t : c.types)
            if (const ChordType* ct = map.type(t.family, t.type)) types += (types.empty() ? "" : ", ") + ct->name;
    }
    return fill(text("DrillPlan", lang), {std::to_string(cards), types, text(order, lang)});
}

std::string inputText(const DrillChoice& c, const std::string& lang) {
    const char* input = c.input == DrillInput::Midi         ? "DrillInputMidi"
                        : c.input == DrillInput::Microphone ? "DrillInputMic"
                                                            : "DrillInputTouch";
    return text(input, lang);
}

std::string paceText(const DrillChoice& c, const std::string& lang) {
    const char* rule = c.rule == Rule::AnyVoicing ? "DrillRuleAny" : c.rule == Rule::GuideTones ? "DrillRuleGuide"
                                                                                                : "DrillRuleExact";
    // Wait mode has a text without figures. Otherwise {1} is the tempo, {2} the beats to find and
    // {3} the beats to strike.
    const std::string pace = c.wait ? text("DrillWaitPace", lang)
                                    : fill(text("DrillPace", lang), {std::to_string(c.bpm), std::to_string(c.findBeats),
                                                                     std::to_string(c.strikeBeats)});
    return text("DrillRightIs", lang) + " " + text(rule, lang) + "  ·  " + pace;
}

std::string verdictWord(std::optional<Verdict> v, const std::string& lang) {
    if (!v) return "";
    switch (*v) {
        case Verdict::Right: return text("DrillRight", lang);
        case Verdict::OtherVoicing: return text("DrillOther", lang);
        case Verdict::Wrong: return text("DrillWrong", lang);
        case Verdict::Late: return text("DrillLate", lang);
        case Verdict::Missed: return text("DrillMissed", lang);
    }
    return "";
}

Color verdictColor(Verdict v) {
    switch (v) {
        case Verdict::Right: return {0.3f, 1, 0.3f, 1};
        case Verdict::OtherVoicing: return {0.45f, 0.8f, 1, 1};
        case Verdict::Wrong: return {1, 0.3f, 0.25f, 1};
        case Verdict::Late: return {1, 0.65f, 0.15f, 1};
        case Verdict::Missed: return {0.8f, 0.5f, 0.5f, 1};
    }
    return {1, 1, 1, 1};
}

std::vector<std::string> summaryLines(const PassSummary& s, int pass, bool whole, int nextTempo,
                                      const std::string& lang) {
    auto n = [](int v) { return std::to_string(v); };
    std::vector<std::string> out;
    // Passes count from 0 inside the program, so pass 0 is shown as 1.
    out.push_back(fill(text(whole ? "DrillSummaryTitle" : "DrillSummaryStopped", lang), {n(pass + 1)}));
    out.push_back(fill(text("DrillSumRight", lang), {n(s.right), n(s.cards)}));
    out.push_back(fill(text("DrillSumOther", lang), {n(s.otherVoicing)}));
    out.push_back(fill(text("DrillSumLate", lang), {n(s.late)}));
    out.push_back(fill(text("DrillSumWrong", lang), {n(s.wrong)}));
    out.push_back(fill(text("DrillSumMissed", lang), {n(s.missed)}));
    // Without a median there is a sentence of its own rather than a time of 0. A median of 812.5
    // is shown as 813.
    out.push_back(s.medianReactionMs
                      ? fill(text("DrillSumTime", lang), {n(static_cast<int>(std::lround(*s.medianReactionMs)))})
                      : text("DrillSumNoTime", lang));
    // A tempo of 0 stands for wait mode, as DrillSession::summary sets it.
    out.push_back(s.tempo > 0 ? fill(text("DrillSumTempo", lang), {n(s.tempo)}) : text("DrillSumWait", lang));
    // Shown only when the tempo changes: 80 followed by 80 adds no line, 80 followed by 84 does.
    // In wait mode there is no tempo to go on from.
    if (s.tempo > 0 && nextTempo != s.tempo) out.push_back(fill(text("DrillSumNext", lang), {n(nextTempo)}));
    return out;
}

}  // namespace hm::practice
