#pragma once
// myapp's slice for the drum kits, the pattern and the Beat Box's step lamps.
#include <optional>
#include <string>
#include <vector>

#include "state/drum_grid.h"
#include "state/step_lamp.h"
#include "platform/audio/audio.h"

namespace hm {

struct RhythmState {
    std::string bbPath = "audio/beatbox/";
    std::vector<std::string> drumSources;
    std::vector<std::string> drumSets;
    std::vector<std::vector<SampleId>> drumSetSounds;  // [kit - 1][drum - 1]
    int drumSetIdx = 1;
    int drumPattIdx = 1;
    std::optional<DrumGrid> beat;
    int beatCnt = 0;
    bool playBB = false;
    bool isBBOn = false;
    // The Beat Box's lamps: filled by that screen while it lives, emptied when it goes.
    std::vector<std::vector<StepLampPtr>> ledsGrid;  // [step - 1][drum - 1]
    std::vector<StepLampPtr> runLeds;                // [step - 1]
    std::vector<StepLampPtr> ledsOn;

    RhythmState();  // the kit and drum names
};

}  // namespace hm
