#pragma once
// The logical drawing area: the content size from the screen's pixels (landscape: the long
// side is the width).
namespace hm {
struct LogicalSize {
    int width;
    int height;
};
LogicalSize drawingArea(int pixelsW, int pixelsH);
}  // namespace hm
