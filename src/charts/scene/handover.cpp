/*
 * Checks tick and pitch bounds; a score without notes passes, as does a note ending on endTick.
 */
#include "charts/scene/handover.h"

namespace hm::progression {

bool wellFormed(const ChartScore& s) {
    if (s.endTick <= 0) return false;
    for (const ChartScore::Note& n : s.notes)
        if (n.start < 0 || n.duration < 1 || n.start + n.duration > s.endTick || n.pitch < 0 || n.pitch > 127) return false;
    return true;
}

}  // namespace hm::progression
