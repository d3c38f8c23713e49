#pragma once
// What the Sequencer and the progression screen hand each other. The Sequencer's "Chart"
// button opens the screen with the operation kToSequencer; "To Sequencer" calls it with the
// voiced chart as a new score, then goes back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "state/scene_ids.h"

namespace hm::progression {

constexpr const char* kSceneId = scene::kProgression;
constexpr const char* kReturnTo = scene::kSequencer;

// Operation (SceneParams::operation): (list [status text, end tick, [[start, duration, pitch], ...]])
// -> true when the score was taken.
constexpr const char* kToSequencer = "toSequencer";

struct ChartScore {
    std::string status;  // what the Sequencer's status line shows
    int64_t endTick = 0;
    struct Note {
        int64_t start = 0, duration = 0;
        int pitch = 0;
    };
    std::vector<Note> notes;  // chord by chord, each chord's touched bar first
};

Value toValue(const ChartScore& s);
// nullopt for a value of another shape, or notes outside MIDI's range or the end tick.
std::optional<ChartScore> chartScoreFrom(const Value& v);

}  // namespace hm::progression
