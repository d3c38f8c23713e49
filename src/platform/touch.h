#pragma once
// Touch phases and events, in logical drawing-area units. Mouse and finger both feed them.
namespace hm {
enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* phaseName(TouchPhase p);  // "began", "moved", "ended", "cancelled"

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;            // current point
    float xStart = 0, yStart = 0;  // where the touch began
    double timeMs = 0;             // clock time of the event
};
}  // namespace hm
