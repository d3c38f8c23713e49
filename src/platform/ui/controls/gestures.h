#pragma once
// Gesture code shared by the controls: the finger's velocity, kinetic scrolling along one
// axis (drag, throw, slow-down, rubber band at the ends, snapping), and telling a tap from a
// swipe or a drag. Plain value types driven by positions and clock times, so a test drives
// them without a display.
#include <deque>

namespace hm {

// The pointer's velocity from its recent samples (units per ms). A finger that rested before
// lifting has no velocity: samples older than the window count for nothing.
class VelocityTracker {
public:
    static constexpr double kWindowMs = 100;

    void reset();
    void add(float position, double timeMs);
    // Velocity over the samples of the window ending at nowMs; 0 with fewer than two.
    float velocity(double nowMs) const;

private:
    struct Sample {
        float p;
        double t;
    };
    std::deque<Sample> samples_;
};

struct KineticOptions {
    double decelerationMs = 325;  // time constant of the slow-down after a throw
    float restVelocity = 0.02f;   // units per ms below which a throw stops
    float overscroll = 0;         // how far a drag may pull past either end (with resistance)
    bool bounce = true;           // a throw past an end is braked and springs back; else it stops there
    float snap = 0;               // come to rest on lo + k * snap (0 = anywhere)
    double settleMs = 90;         // time constant of settling onto the rest point
};

// One axis of kinetic scrolling. The position is how far the content is scrolled: it grows
// as the pointer moves towards smaller coordinates (a finger pushing the page up).
class Kinetic {
public:
    enum class State { Idle, Held, Coasting, Settling };
    struct Step {
        bool moved = false;    // the position changed
        bool stopped = false;  // motion came to rest in this step
    };

    explicit Kinetic(KineticOptions opts = {});

    const KineticOptions& options() const { return opts_; }
    void setOptions(const KineticOptions& o) { opts_ = o; }
    // The allowed range of rest positions (hi below lo counts as lo).
    void setRange(float lo, float hi);
    float lo() const { return lo_; }
    float hi() const { return hi_; }

    float position() const { return pos_; }
    float velocity() const { return v_; }
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    bool moving() const { return state_ == State::Coasting || state_ == State::Settling; }
    // Where the motion will come to rest (the position itself when idle or held).
    float restTarget() const;

    // Jumps (clamped to the range), stopping any motion.
    void setPosition(float p);
    // Glides to p (clamped), or by delta from where the current glide was going.
    void animateTo(float p);
    void scrollBy(float delta);
    // Stops any motion where it is, settling onto the rest point.
    void stop();

    // The finger: press grabs the content (stopping a throw), drag moves it, release throws
    // it with the finger's velocity (no throw when the finger rested or throwing is off).
    void press(float pointer, double timeMs);
    void drag(float pointer, double timeMs);
    void release(double timeMs, bool allowThrow = true);

    // Advances the motion to nowMs (called once a frame).
    Step advance(double nowMs);

    // The nearest rest point to p: snapped and inside the range.
    float restPointNear(float p) const;

private:
    float resist(float raw) const;
    void settleTo(float target);
    KineticOptions opts_;
    float lo_ = 0, hi_ = 0;
    float pos_ = 0, v_ = 0, target_ = 0;
    State state_ = State::Idle;
    float grabPos_ = 0, grabPointer_ = 0;
    double lastMs_ = -1;
    VelocityTracker tracker_;
};

enum class Gesture { Tap, SwipeLeft, SwipeRight, SwipeUp, SwipeDown, Drag };
enum class Axis { None, Horizontal, Vertical };
const char* gestureName(Gesture g);  // "tap", "swipeLeft", "swipeRight", "swipeUp", "swipeDown", "drag"

struct SwipeOptions {
    float slop = 8;          // a finger that stays this close to its start taps
    float minDistance = 40;  // a swipe covers at least this much along its axis
    float minVelocity = 0;   // and, when above 0, is this fast at the lift (units per ms)
};

// Tells, from one touch's path, a tap from a swipe or a drag. The axis is fixed by the
// direction in which the finger first leaves the slop circle.
class TapSwipe {
public:
    explicit TapSwipe(SwipeOptions opts = {}) : opts_(opts) {}

    void begin(float x, float y, double timeMs);
    void move(float x, float y, double timeMs);
    Gesture end(float x, float y, double timeMs);

    bool active() const { return active_; }
    bool beyondSlop() const { return beyond_; }
    Axis axis() const { return axis_; }
    float dx() const { return x_ - x0_; }
    float dy() const { return y_ - y0_; }
    double startMs() const { return t0_; }

private:
    SwipeOptions opts_;
    bool active_ = false, beyond_ = false;
    Axis axis_ = Axis::None;
    float x0_ = 0, y0_ = 0, x_ = 0, y_ = 0;
    double t0_ = 0;
    VelocityTracker vx_, vy_;
};

}  // namespace hm
