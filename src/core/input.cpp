/*
 * Gives touch phases their printed names and compares key names without regard to case.
 */
#include "core/input.h"

#include <strings.h>

namespace hm {

const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

bool keyIs(const KeyEvent& e, const char* name) { return strcasecmp(e.key.c_str(), name) == 0; }

}  // namespace hm
