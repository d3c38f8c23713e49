#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/log.h"
#include "platform/sdl/sdl_renderer.h"

namespace hm {

// One factor, capped at 1, scales both sides, so a window is never enlarged. A wish of 1280 x 800
// on a usable 1366 x 768 gives min(1, 1.01, 0.864), so 1105 x 691. Sizes of zero or less return
// the wish untouched, which also keeps zero out of the divisions.
WindowSize fitWindow(int wishW, int wishH, int usableW, int usableH) {
    if (usableW <= 0 || usableH <= 0 || wishW <= 0 || wishH <= 0) return {wishW, wishH};
    const double fit = std::min({1.0, usableW * 0.95 / wishW, usableH * 0.9 / wishH});
    // The minimum is applied last and to each side alone, so it can override the shape: 1600 x 600
    // on 1000 x 700 scales to 950 x 356 and comes out as 950 x 500.
    return {std::max(kMinWindowW, static_cast<int>(std::floor(wishW * fit))),
            std::max(kMinWindowH, static_cast<int>(std::floor(wishH * fit)))};
}

namespace {

// Whether a graphics device the system's OpenGL can drive is there. Without one, OpenGL is a
// software rasteriser (llvmpipe) that costs tens of milliseconds to start, draws a frame
// slower than SDL's own software renderer and spreads it over threads of its own.
bool haveGraphicsDevice() {
    if (const char* sw = std::getenv("LIBGL_ALWAYS_SOFTWARE"); sw && *sw && std::string(sw) != "0") return false;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("renderD", 0) == 0 || n.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace

struct SdlHost::Impl {
    // Each flag records a library that did start, so the destructor undoes just those, even after
    // `create` stopped halfway.
    bool sdlUp = false, imgUp = false, ttfUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Uint32 wakeEvent = 0;
    // True from the moment a wake event is pushed until `dispatch` takes it.
    std::atomic<bool> wakePending{false};
    bool textInput = false;
    bool mouseDown = false;
    // Last pointer position seen, kept for wheel and cancel events, which are sent on with it.
    float lastX = 0, lastY = 0;

    // SDL stamps events in whole milliseconds of its own tick counter; map that onto the app's
    // clock by the distance from now.
    double eventTime(Uint32 stamp, const Clock& clock) const {
        double now = clock.nowMs();
        Uint32 ticks = SDL_GetTicks();
        // With the clock at 5000 and ticks at 820, a stamp of 812 becomes 4992. A stamp ahead of
        // the ticks counts as age 0, since the unsigned subtraction would wrap to a huge number;
        // ages above a second are cut to one second.
        double age = ticks >= stamp ? static_cast<double>(ticks - stamp) : 0.0;
        return now - std::min(age, 1000.0);
    }
    void dispatch(const SDL_Event& e, const Clock& clock, InputHandler& h);
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() {
    Impl& m = *impl_;
    // The shared media pointer is cleared before the object it names is freed. Our renderer goes
    // next, while the SDL renderer owning its textures and the font library needed to close its
    // fonts are still up.
    if (mediaInfo() == m.renderer.get()) setMediaInfo(nullptr);
    m.renderer.reset();
    if (m.sdlRenderer) SDL_DestroyRenderer(m.sdlRenderer);
    if (m.window) SDL_DestroyWindow(m.window);
    if (m.ttfUp && TTF_WasInit()) TTF_Quit();
    if (m.imgUp) IMG_Quit();
    if (m.sdlUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

std::unique_ptr<SdlHost> SdlHost::create(const HostOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlHost> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<SdlHost> host(new SdlHost());
    Impl& m = *host->impl_;
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Nobody sees an offscreen window: the software renderer's picture stays in memory
        // instead of being handed to a GL texture every frame.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        // A window after an offscreen run in the same process.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    // In a window with no graphics device, SDL's software renderer, straight onto the window
    // (not through an OpenGL texture); a renderer the player names in SDL_RENDER_DRIVER wins.
    const bool software = !o.headless && !std::getenv("SDL_RENDER_DRIVER") && !haveGraphicsDevice();
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return fail(std::string("SDL could not start: ") + SDL_GetError());
    m.sdlUp = true;
    m.imgUp = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != 0;
    if (TTF_Init() != 0)
        notice(std::string("text drawing unavailable: ") + TTF_GetError());
    else
        m.ttfUp = true;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = o.windowWidth, h = o.windowHeight;
    if (!o.headless) {
        SDL_Rect usable{0, 0, 0, 0};
        bool haveUsable = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
        if (o.windowed) {
            flags |= SDL_WINDOW_RESIZABLE;
            if (haveUsable) {
                WindowSize fitted = fitWindow(w, h, usable.w, usable.h);
                w = fitted.w;
                h = fitted.h;
            }
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_DisplayMode dm;
            if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
                w = dm.w;
                h = dm.h;
            }
        }
    }
    m.window = SDL_CreateWindow("Harmolin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m.window) return fail(std::string("no window: ") + SDL_GetError());
    if (!o.headless && o.windowed) SDL_SetWindowMinimumSize(m.window, kMinWindowW, kMinWindowH);
    // Images are scaled with filtering, so small badges keep their letters.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!o.headless && !software)
        m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m.sdlRenderer) m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.sdlRenderer) return fail(std::string("no renderer: ") + SDL_GetError());
    m.wakeEvent = SDL_RegisterEvents(1);
    // SDL starts with text input on; it is turned on only while a text field has the focus.
    SDL_StopTextInput();
    return host;
}

int SdlHost::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdlRenderer, &w, &h);
    return w;
}

int SdlHost::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdlRenderer, &w, &h);
    return h;
}

// Only the first call's arguments count; later calls return the same renderer, which the host
// owns.
Renderer& SdlHost::makeRenderer(const Folders& folders, int logicalW, int logicalH) {
    if (!impl_->renderer) {
        impl_->renderer = std::make_unique<SdlRenderer>(impl_->sdlRenderer, folders, logicalW, logicalH);
        setMediaInfo(impl_->renderer.get());
    }
    return *impl_->renderer;
}

Renderer* SdlHost::renderer() const { return impl_->renderer.get(); }

float SdlHost::pixelsPerUnit() const { return impl_->renderer ? impl_->renderer->pixelsPerUnit() : 1.0f; }

void SdlHost::setIcon(const std::string& pngPath) {
    SDL_Surface* icon = IMG_Load(pngPath.c_str());
    if (!icon) return;
    SDL_SetWindowIcon(impl_->window, icon);
    SDL_FreeSurface(icon);
}

void SdlHost::wakeUp() {
    // A burst of calls queues a single event, so one `woken()` may stand for several posts.
    if (impl_->wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = impl_->wakeEvent;
    SDL_PushEvent(&e);
}

void SdlHost::setTextInput(bool on) {
    // Starts out false, matching the SDL_StopTextInput call in `create`.
    if (on == impl_->textInput) return;
    impl_->textInput = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

std::string SdlHost::clipboardText() const {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

void SdlHost::setClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void SdlHost::Impl::dispatch(const SDL_Event& e, const Clock& clock, InputHandler& h) {
    if (e.type == wakeEvent) {
        // Cleared before the handler runs, so work posted while `woken()` is busy queues a new
        // event instead of being missed.
        wakePending = false;
        h.woken();
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        h.quitRequested();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent k;
        k.down = e.type == SDL_KEYDOWN;
        k.repeat = e.key.repeat != 0;
        // `key` follows the keyboard layout and `position` the physical key: on a French layout
        // the key right of Tab gives "A" and "Q".
        k.key = SDL_GetKeyName(e.key.keysym.sym);
        k.position = SDL_GetScancodeName(e.key.keysym.scancode);
        Uint16 mod = e.key.keysym.mod;
        k.mods = ((mod & KMOD_SHIFT) ? kModShift : 0u) | ((mod & KMOD_CTRL) ? kModCtrl : 0u) |
                 ((mod & KMOD_ALT) ? kModAlt : 0u) | ((mod & KMOD_GUI) ? kModGui : 0u);
        k.timeMs = eventTime(e.key.timestamp, clock);
        h.key(k);
        break;
    }
    case SDL_TEXTINPUT: {
        TextEvent t;
        t.kind = TextEvent::Kind::Commit;
        t.text = e.text.text;
        t.timeMs = eventTime(e.text.timestamp, clock);
        h.text(t);
        break;
    }
    case SDL_TEXTEDITING: {
        TextEvent t;
        t.kind = TextEvent::Kind::Composition;
        t.text = e.edit.text;
        t.cursor = e.edit.start;
        t.timeMs = eventTime(e.edit.timestamp, clock);
        h.text(t);
        break;
    }
    case SDL_MOUSEWHEEL: {
        WheelEvent w;
        w.dx = e.wheel.preciseX;
        w.dy = e.wheel.preciseY;
        // Flipped scrolling is negated back, so the handler sees one sign convention.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            w.dx = -w.dx;
            w.dy = -w.dy;
        }
        w.x = lastX;
        w.y = lastY;
        w.timeMs = eventTime(e.wheel.timestamp, clock);
        h.wheel(w);
        break;
    }
    // One touch: the mouse, or the first finger (SDL turns it into mouse events; other
    // fingers make none). With a logical size set, SDL gives positions in logical units.
    case SDL_MOUSEBUTTONDOWN:
        lastX = static_cast<float>(e.button.x);
        lastY = static_cast<float>(e.button.y);
        // Other buttons only update the position; a touch begins with the left one alone.
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
            mouseDown = true;
            h.pointer(TouchPhase::Began, lastX, lastY, eventTime(e.button.timestamp, clock));
        }
        break;
    case SDL_MOUSEMOTION:
        lastX = static_cast<float>(e.motion.x);
        lastY = static_cast<float>(e.motion.y);
        if (mouseDown) h.pointer(TouchPhase::Moved, lastX, lastY, eventTime(e.motion.timestamp, clock));
        break;
    case SDL_MOUSEBUTTONUP:
        lastX = static_cast<float>(e.button.x);
        lastY = static_cast<float>(e.button.y);
        // A release after a cancelled touch is dropped, so a touch ends once, by Ended or by
        // Cancelled.
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            h.pointer(TouchPhase::Ended, lastX, lastY, eventTime(e.button.timestamp, clock));
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown) {
            mouseDown = false;
            h.pointer(TouchPhase::Cancelled, lastX, lastY, clock.nowMs());
        }
        // Frames are drawn only when something changed: what the window lost, or a new size,
        // is drawn again at once.
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (renderer) renderer->invalidate();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        if (renderer) renderer->invalidate();
        break;
    case SDL_RENDER_DEVICE_RESET:
        // All textures are gone with the device, so they are dropped and made again when next
        // drawn.
        if (renderer) renderer->deviceLost();
        break;
    default:
        break;
    }
}

void SdlHost::handleEvents(double deadlineMs, const Clock& clock, InputHandler& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->dispatch(e, clock, handler);
    for (;;) {
        double left = deadlineMs - clock.nowMs();
        if (left <= 0) return;
        if (left < 1.0) {
            // SDL waits in whole milliseconds; the rest is slept, so that a frame starts on
            // its time, not up to a millisecond early (the Sequencer's ticks are paced by it).
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
            while (SDL_PollEvent(&e)) impl_->dispatch(e, clock, handler);
            return;
        }
        // Wake at the deadline; an event that arrives sooner is handed on at once.
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(left))) continue;
        impl_->dispatch(e, clock, handler);
        while (SDL_PollEvent(&e)) impl_->dispatch(e, clock, handler);
    }
}

}  // namespace hm
