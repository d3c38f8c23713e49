#pragma once
// What the Sequencer and the progression screen hand each other. The Sequencer's "Chart"
// button opens the screen with toSequencer; "To Sequencer" calls it with the voiced chart as a
// new score, then goes back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm::progression {

struct ChartScore {
    std::string status;  // what the Sequencer's status line shows
    int64_t endTick = 0;
    struct Note {
        int64_t start = 0, duration = 0;
        int pitch = 0;
    };
    std::vector<Note> notes;  // chord by chord, each chord's touched bar first
};

// False for an end tick below 1, or a note outside MIDI's range or past the end tick: such a
// score is not taken.
bool wellFormed(const ChartScore& s);

struct ProgressionHandover {
    // Makes the chart the Sequencer's score; true when it was taken.
    std::function<bool(const ChartScore&)> toSequencer;
};

inline constexpr SceneKey<ProgressionHandover> kProgressionScene{scene::kProgression};
constexpr const char* kReturnTo = scene::kSequencer;

}  // namespace hm::progression
