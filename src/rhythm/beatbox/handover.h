#pragma once
// What the Sequencer hands the Beat Box when it opens it, in the order the transport documents:
// the identity of the control that opened it (the Sequencer's button has none), its tempo
// readout, its record and play operations, and whether it is playing. The Beat Box keeps the
// readout up to date and drives the transport through onStartPlay("BeatBox"); isPlaying answers
// the transport's state at any time, so the Play/Stop label follows it.
#include <functional>
#include <string>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm::beatbox {

struct BeatBoxHandover {
    std::string opener;                                 // empty from the Sequencer's button
    std::function<void(const std::string&)> bpmText;    // writes the Sequencer's tempo readout
    std::function<bool()> onStartRec;                   // answers true
    std::function<bool(const std::string& source)> onStartPlay;  // answers true
    bool wasPlaying = false;                            // the transport played at opening
    std::function<bool()> isPlaying;
};

inline constexpr SceneKey<BeatBoxHandover> kBeatBoxScene{scene::kBeatBox};
inline constexpr const char* kPlaySource = "BeatBox";  // the source the Beat Box's Play/Stop gives

}  // namespace hm::beatbox
