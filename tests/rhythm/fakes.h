#pragma once
// Test doubles behind the step-lamp interface (and the shared recording audio).
#include <map>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "fakes/recording_audio.h"

namespace hm::testing {

using test::RecordingAudio;
using PlayCall = test::RecordingAudio::PlayCall;

class FakeLamp : public StepLamp {
public:
    Color color{0, 0, 0, 0};
    bool visible = false;
    void setColor(Color c) override { color = c; }
    void setVisible(bool v) override { visible = v; }
};

inline bool isRed(const Color& c) { return c.r == 1 && c.g == 0 && c.b == 0; }

}  // namespace hm::testing
