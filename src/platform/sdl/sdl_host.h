#pragma once
// The desktop backend's window: SDL video, the renderer, and input. Each input event is
// handed on the moment it is read, stamped with its own time on the app's clock. No SDL type
// appears here, so the composition root builds the app without SDL on its include path.
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/folders.h"
#include "core/input.h"

namespace hm {

class Renderer;

struct HostOptions {
    bool headless = false;  // the offscreen video driver
    bool windowed = false;  // a window that fits the screen, instead of full screen
    int windowWidth = 1280, windowHeight = 800;  // headless: the pixel size; windowed: the wish
};

// The size of a window asked for at wishW x wishH on a screen whose usable area (less panels
// and docks) is usableW x usableH: the wish when it fits, else scaled down to fit with room for
// the window's frame, keeping its shape, never below the smallest size every screen fits in.
struct WindowSize {
    int w, h;
};
WindowSize fitWindow(int wishW, int wishH, int usableW, int usableH);
constexpr int kMinWindowW = 800, kMinWindowH = 500;

// Where input goes. All calls are on the UI thread.
class InputHandler {
public:
    virtual ~InputHandler() = default;
    // Pointer positions are in logical drawing-area units.
    virtual void pointer(TouchPhase phase, float x, float y, double timeMs) = 0;
    virtual void key(const KeyEvent& e) = 0;
    virtual void text(const TextEvent& e) = 0;
    virtual void wheel(const WheelEvent& e) = 0;
    // The window's close button or the platform's quit keys.
    virtual void quitRequested() = 0;
    // Work was posted from another thread (see SdlHost::wakeUp).
    virtual void woken() = 0;
};

class SdlHost {
public:
    // Starts SDL video, opens the window and its renderer. nullptr with a reason on failure.
    static std::unique_ptr<SdlHost> create(const HostOptions& opts, std::string* error);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // The drawable's size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    // Builds the renderer for the logical drawing area (once).
    Renderer& makeRenderer(const Folders& folders, int logicalW, int logicalH);
    Renderer* renderer() const;
    // Pixels per logical unit, for "@2x" images.
    float pixelsPerUnit() const;
    // The window's icon (a PNG); missing is not an error.
    void setIcon(const std::string& pngPath);

    // Hands on every queued event, then waits for more until `deadlineMs` on `clock` (a
    // deadline in the past only drains the queue).
    void handleEvents(double deadlineMs, const Clock& clock, InputHandler& handler);
    // Thread-safe: makes a waiting handleEvents call handler.woken() at once.
    void wakeUp();
    // Turns text input (and the input method) on while a text field has the focus.
    void setTextInput(bool on);

    // The system clipboard.
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

private:
    SdlHost();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
