#pragma once
// A fingerprint of everything a renderer draws of a display tree: two trees with the same
// fingerprint look the same on the screen. A recording uses it to encode a frame that did not
// change as a repeat of the one before, without drawing it.
#include <cstdint>

#include "platform/ui/display.h"

namespace hm {

uint64_t appearanceFingerprint(Display& display);

}  // namespace hm
