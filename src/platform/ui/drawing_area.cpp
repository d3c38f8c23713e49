#include "platform/ui/drawing_area.h"

#include <algorithm>
#include <cmath>

namespace hm {

LogicalSize drawingArea(int pixelsW, int pixelsH) {
    double longSide = std::max(pixelsW, pixelsH);
    double shortSide = std::min(pixelsW, pixelsH);
    if (shortSide <= 0) return {1200, 800};
    double r = longSide / shortSide;
    // Compare in integers so that an exact 3:2 screen takes the middle column.
    long lhs = static_cast<long>(longSide) * 2, rhs = static_cast<long>(shortSide) * 3;
    if (lhs == rhs) return {1200, 800};
    if (lhs < rhs) return {1200, static_cast<int>(std::ceil(1200.0 / r - 1e-9))};
    return {static_cast<int>(std::ceil(800.0 * r - 1e-9)), 800};
}

}  // namespace hm
