/*
 * Sets up SDL and the parts the app runs on, drives the frame loop and takes everything down
 * again. The command line gives the options; start() builds window, renderer, display, clock,
 * audio, store, services and scenes in the order in which they depend on each other, then hooks
 * the frame loop's steps to them. In the frame loop SDL's events become touches for the display,
 * scenes and display are brought up to date, and the display is drawn. start() has to succeed
 * before run(). Clock, audio, store and services can be handed in through the options; otherwise
 * they are made here.
 */
#include "platform/application.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/log.h"
#include "app/myapp.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/audio_engine.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"
#include "platform/sdl/desktop_services.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sqlite_store.h"

namespace hm {

namespace fs = std::filesystem;

std::string versionText() { return "Harmolin 1.2.0"; }

std::string usageText() {
    return "usage: harmolin [options]\n"
           "  --windowed          a 1280 x 800 window instead of full screen\n"
           "  --headless          no window on screen (offscreen video, offline audio)\n"
           "  --documents DIR     the documents folder (also $HARMOLIN_DOCUMENTS)\n"
           "  --resources DIR     the resource folder (also $HARMOLIN_RESOURCES)\n"
           "  --scene ID          open this scene after start-up instead of \"splash\"\n"
           "  --frames N          run N frames, then exit\n"
           "  --screenshot FILE   write a PNG of the last frame on exit\n"
           "  --debug             print diagnostic output on the console\n"
           "  --version           print the version\n"
           "  --help              print this text\n";
}

// Stops at the first argument it cannot use and returns nothing, with the reason in error if the
// caller passed one. argv[0], the program's name, is skipped.
std::optional<AppOptions> parseCommandLine(int argc, const char* const* argv, std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // Takes the next argument as the option's value and moves i past it, so "--scene menu"
        // uses up both. A missing or empty value gives false and leaves i alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--windowed") o.windowed = true;
        else if (a == "--version") o.showVersion = true;
        else if (a == "--debug") o.debug = true;
        else if (a == "--help" || a == "-h") o.showHelp = true;
        else if (a == "--documents") {
            if (!value(o.documentsDir)) return fail("--documents needs a folder");
        } else if (a == "--resources") {
            if (!value(o.resourceDir)) return fail("--resources needs a folder");
        } else if (a == "--scene") {
            if (!value(o.firstScene)) return fail("--scene needs a scene id");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file name");
        } else if (a == "--frames") {
            std::string n;
            if (!value(n)) return fail("--frames needs a number");
            char* end = nullptr;
            long long v = std::strtoll(n.c_str(), &end, 10);
            // strtoll stops at the first character it cannot use, so "12x" leaves end at "x" and
            // is refused; "-3" parses but fails the sign test. An empty text does not get this
            // far, as value() turns it down.
            if (!end || *end || v < 0) return fail("--frames needs a whole number of 0 or more, not \"" + n + "\"");
            o.frames = v;
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    return o;
}

// Everything the application holds. The destructor takes the parts down by hand, because the order
// matters and SDL's own handles do not free themselves.
struct Application::Impl {
    AppOptions opts;
    bool sdlUp = false, started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Folders folders;
    SteadyClock steady;
    Clock* clock = nullptr;
    // The own... pointers hold what start() made itself; the plain pointer next to each is the one
    // to use, and points either there or to the object from the options, which is not deleted
    // here.
    std::unique_ptr<AudioEngine> ownAudio;
    AudioOut* audio = nullptr;
    std::unique_ptr<SqliteStore> ownStore;
    PreferenceStore* store = nullptr;
    std::unique_ptr<DesktopServices> ownServices;
    Services* services = nullptr;
    AppState myapp;
    BuildSettings settings;
    std::unique_ptr<Display> display;
    std::unique_ptr<FrameLoop> frames;
    std::unique_ptr<SceneManager> scenes;
    AppContext ctx;
    TouchEvent touch;  // the one touch, for its start point
    // True from a press until its release or the loss of focus; moves and releases outside that
    // span are ignored.
    bool mouseDown = false;

    void pollEvents();
    void feed(TouchPhase phase, float x, float y);
};

Application::Application(AppOptions opts) : impl_(std::make_unique<Impl>()) { impl_->opts = std::move(opts); }

// Also has to work after start() failed halfway, so each SDL handle is tested first and parts that
// were not made are simply empty.
Application::~Application() {
    Impl& m = *impl_;
    // Scenes first: they may still hold sounds and stored values.
    m.scenes.reset();
    m.frames.reset();
    m.display.reset();
    m.ownServices.reset();
    m.ownAudio.reset();
    m.ownStore.reset();
    // The media info is shared by the whole program, so it is cleared only while it still points
    // to this renderer, and before that renderer goes.
    if (mediaInfo() == m.renderer.get()) setMediaInfo(nullptr);
    // Goes before the SDL renderer it was built on, which in turn goes before its window.
    m.renderer.reset();
    if (m.sdlRenderer) SDL_DestroyRenderer(m.sdlRenderer);
    if (m.window) SDL_DestroyWindow(m.window);
    // SDL is shut down only if it came up here. Text drawing is asked for separately, since
    // start() goes on without it.
    if (m.sdlUp) {
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

// A failure returns at once and leaves what was already made to the destructor.
bool Application::start(std::string* error) {
    Impl& m = *impl_;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m.started) return fail("already started");
    const AppOptions& o = m.opts;

    // SDL chooses its video driver inside SDL_Init, so the hint has to be set before that call.
    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return fail(std::string("SDL could not start: ") + SDL_GetError());
    m.sdlUp = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Not fatal: the program runs on without text, and the notice says why.
    if (TTF_Init() != 0) notice(std::string("text drawing unavailable: ") + TTF_GetError());

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = o.windowWidth, h = o.windowHeight;
    if (!o.headless) {
        if (o.windowed) {
            flags |= SDL_WINDOW_RESIZABLE;
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            // Full screen takes the size of the first display's desktop; if that cannot be read,
            // the size from the options stays.
            SDL_DisplayMode dm;
            if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
                w = dm.w;
                h = dm.h;
            }
        }
    }
    m.window = SDL_CreateWindow("Harmolin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m.window) return fail(std::string("no window: ") + SDL_GetError());
    if (!o.headless)
        m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Headless runs come straight here; a window on screen gets the software renderer only when
    // the accelerated one could not be made.
    if (!m.sdlRenderer) m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.sdlRenderer) return fail(std::string("no renderer: ") + SDL_GetError());

    // On a high-density screen the output has more pixels than the window has units: a 1280 x 800
    // window may have 2560 x 1600. The drawing area is worked out from the pixels; the window's
    // size is only the fallback if the query fails.
    int pw = w, ph = h;
    SDL_GetRendererOutputSize(m.sdlRenderer, &pw, &ph);
    LogicalSize area = drawingArea(pw, ph);

    m.folders.resourceDir = o.resourceDir.empty() ? defaultResourceDir() : o.resourceDir;
    m.folders.documentsDir = o.documentsDir.empty() ? defaultDocumentsDir() : o.documentsDir;
    {
        std::error_code ec;
        // Has to come before the store below, which opens its file in this folder. A folder that
        // already exists is no error, and a failure is only reported.
        fs::create_directories(m.folders.documentsDir, ec);
        if (ec) notice("the documents folder " + m.folders.documentsDir + " cannot be made: " + ec.message());
    }

    m.renderer = std::make_unique<SdlRenderer>(m.sdlRenderer, m.folders, area.width, area.height);
    setMediaInfo(m.renderer.get());
    m.display = std::make_unique<Display>(area.width, area.height);
    m.display->setPixelsPerUnit(m.renderer->pixelsPerUnit());

    // Chosen before audio and frame loop are made, so that both run on the same clock.
    m.clock = o.clock ? o.clock : &m.steady;
    if (o.audio) {
        m.audio = o.audio;
    } else {
        AudioEngine::Config cfg;
        // Offline, the engine is moved on by the event step below instead of by a sound device.
        cfg.offline = o.headless;
        cfg.keepOutput = false;
        cfg.clock = m.clock;
        m.ownAudio = std::make_unique<AudioEngine>(cfg);
        m.audio = m.ownAudio.get();
    }
    if (o.store) {
        m.store = o.store;
    } else {
        m.ownStore = std::make_unique<SqliteStore>(m.folders.document(SqliteStore::kFileName));
        m.store = m.ownStore.get();
    }
    if (o.services) {
        m.services = o.services;
    } else {
        m.ownServices = std::make_unique<DesktopServices>(m.renderer.get());
        m.services = m.ownServices.get();
    }

    m.frames = std::make_unique<FrameLoop>(*m.clock);
    m.ctx.myapp = &m.myapp;
    m.ctx.store = m.store;
    m.ctx.audio = m.audio;
    m.ctx.folders = &m.folders;
    m.ctx.clock = m.clock;
    m.ctx.settings = &m.settings;
    m.ctx.frames = m.frames.get();
    m.ctx.services = m.services;
    m.scenes = std::make_unique<SceneManager>(*m.display, m.ctx);
    // The manager is built from the context, so its own entry can only be filled in afterwards.
    m.ctx.scenes = m.scenes.get();

    m.frames->setEventStep([this] {
        Impl& i = *impl_;
        // Input comes first in this step, before the sound is rendered up to the present time. An
        // engine handed in through the options is not rendered here; that is left to whoever
        // passed it.
        i.pollEvents();
        // The offline engine renders the sound the frame's time covers.
        if (i.ownAudio && i.opts.headless) i.ownAudio->renderUntilMs(i.clock->nowMs());
    });
    m.frames->setAnimationStep([this](double now) {
        // Scenes go first and the display second, both with the same time.
        impl_->scenes->update(now);
        impl_->display->update(now);
    });
    m.frames->setAudio(m.audio);
    m.frames->setDrawStep([this] { impl_->renderer->draw(*impl_->display); });

    // Runs once the context is complete and before scenes are registered or opened. The services
    // supply the language and the device's names.
    if (o.runStartUp) {
        StartupInfo info;
        info.localeCode = m.services->localeLanguage();
        info.deviceModel = m.services->deviceModel();
        info.platformName = m.services->platformName();
        info.keepDebugOutput = o.debug;
        startUp(m.ctx, info);
    }

    // Must come before the check below, which refuses a first scene that nobody has registered.
    if (o.registerScenes) o.registerScenes(*m.scenes);
    m.started = true;
    if (o.openFirstScene) {
        if (!m.scenes->isRegistered(o.firstScene)) return fail("unknown scene \"" + o.firstScene + "\"");
        m.scenes->gotoScene(o.firstScene, Transition::Fade, 400);
    }
    return true;
}

// Keeps the start point from the press through all later phases: pressed at (10, 20) and moved to
// (15, 20), the touch has xStart 10 and x 15. The time is taken from the app's clock, not from the
// event.
void Application::Impl::feed(TouchPhase phase, float x, float y) {
    if (phase == TouchPhase::Began) {
        touch.xStart = x;
        touch.yStart = y;
    }
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    touch.timeMs = clock->nowMs();
    display->dispatchTouch(touch);
}

void Application::Impl::pollEvents() {
    SDL_Event e;
    // Empties the queue in each call, so several moves can reach the display within one frame. A
    // quit does not break off the loop; the remaining events are still handled.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            frames->quit();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) frames->quit();
            break;
        // One touch: the mouse, or the first finger (SDL turns it into mouse events; other
        // fingers make none).
        case SDL_MOUSEBUTTONDOWN:
            // A second press without a release in between is dropped, so each touch has one Began.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                mouseDown = true;
                feed(TouchPhase::Began, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves with no button held are dropped, as a finger has nothing like hovering.
            if (mouseDown) feed(TouchPhase::Moved, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                mouseDown = false;
                feed(TouchPhase::Ended, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            }
            break;
        case SDL_WINDOWEVENT:
            // The release may go to another window and not be seen here, so the touch is cancelled
            // now, at its last known place because this event carries none. A release that still
            // arrives finds mouseDown false and does nothing.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown) {
                mouseDown = false;
                feed(TouchPhase::Cancelled, touch.x, touch.y);
            }
            break;
        default:
            break;
        }
    }
}

// The result is the program's exit code: 1 if start() did not succeed or the screenshot could not
// be written, otherwise 0.
int Application::run() {
    Impl& m = *impl_;
    if (!m.started) return 1;
    // The loop leaves the waiting to this function. SDL_Delay takes whole milliseconds, so 5.7
    // waits 5, and less than 1 does not wait at all.
    m.frames->run(m.opts.frames, [](double ms) {
        if (ms >= 1) SDL_Delay(static_cast<Uint32>(ms));
    });
    int rc = 0;
    if (!m.opts.screenshot.empty()) {
        // Taken after the loop has ended, so it shows the last frame drawn.
        ServiceResult r = saveScreenshot(m.opts.screenshot);
        if (!r) {
            notice("screenshot not written: " + r.reason);
            rc = 1;
        }
    }
    return rc;
}

void Application::runFrame() { impl_->frames->runFrame(); }
void Application::quit() { impl_->frames->quit(); }

// Uses only phase and position of e; feed() fills in start point and time, so a Began has to come
// first. mouseDown stays as it is, so losing the focus does not cancel an injected touch.
void Application::injectTouch(const TouchEvent& e) {
    Impl& m = *impl_;
    m.feed(e.phase, e.x, e.y);
}

ServiceResult Application::saveScreenshot(const std::string& path) {
    // Before start() has made the renderer this is an ordinary failure with a reason, not a crash.
    if (!impl_->renderer) return ServiceResult::failure("no renderer");
    return impl_->renderer->savePng(path);
}

AppContext& Application::context() { return impl_->ctx; }
// display(), scenes() and frames() refer to objects that start() makes, so they may be called only
// after it has succeeded; renderer() gives null before that.
Display& Application::display() { return *impl_->display; }
SceneManager& Application::scenes() { return *impl_->scenes; }
FrameLoop& Application::frames() { return *impl_->frames; }
Renderer* Application::renderer() { return impl_->renderer.get(); }
const AppOptions& Application::options() const { return impl_->opts; }

}  // namespace hm
