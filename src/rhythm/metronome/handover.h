#pragma once
// What the Sequencer hands the metronome and record settings overlay: the identity of the
// control that opened it (not used by the overlay), the tempo readout it rewrites on every
// tempo or signature change, and the status line (not used).
#include <functional>
#include <string>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"
#include "state/status_message.h"

namespace hm::metronome {

struct MetronomeHandover {
    int opener = 0;  // 1: the settings button, 2: its pressed face, 0: the tempo readout
    std::function<void(const std::string&)> bpmText;
    std::function<void(const StatusMessage&)> statusLine;
};

inline constexpr SceneKey<MetronomeHandover> kMetronomeScene{scene::kMetronome};

}  // namespace hm::metronome
