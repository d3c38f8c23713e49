#pragma once
// Input events, each stamped with its own time on the app's clock. Touches are in logical
// drawing-area units; mouse and finger both feed them.
#include <string>

namespace hm {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* phaseName(TouchPhase p);  // "began", "moved", "ended", "cancelled"

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;            // current point
    float xStart = 0, yStart = 0;  // where the touch began
    double timeMs = 0;             // clock time of the event
};

// Key modifiers.
enum KeyMod : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4, kModGui = 8 };

struct KeyEvent {
    bool down = true;
    bool repeat = false;  // held down: the system repeats it
    std::string key;      // the key's name as SDL spells it: "Return", "Escape", "Space", "A", "Left"
    // Where the key sits, named as on a US keyboard whatever the layout ("A" is the key right
    // of Caps Lock); empty when not known. Keys laid out by place (playing the bars) use it.
    std::string position;
    unsigned mods = 0;
    double timeMs = 0;
};
// Key names compare without regard to case ("space" is "Space").
bool keyIs(const KeyEvent& e, const char* name);

// Text typed into the focused text field: committed text, or the composition an input method
// is building (shown, not yet part of the text).
struct TextEvent {
    enum class Kind { Commit, Composition } kind = Kind::Commit;
    std::string text;  // UTF-8
    int cursor = 0;    // composition: caret position inside it, in characters
    double timeMs = 0;
};

// Mouse wheel, in lines (positive y = away from the user, i.e. scroll up), at a logical point.
struct WheelEvent {
    float dx = 0, dy = 0;
    float x = 0, y = 0;
    double timeMs = 0;
};

}  // namespace hm
