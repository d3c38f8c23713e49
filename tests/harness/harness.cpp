/*
 * Runs the application inside a test on a virtual clock instead of real time. The constructor
 * prepares the SDL environment, folders, audio engine and recording services and passes the app
 * pointers to the clock, engine and services, so these have to outlive it. Input helpers inject
 * events at once, and step() then moves clock, sound and app forward in that order. If start-up
 * fails, ok_ stays false: stepping and input do nothing, and lookups by name find nothing.
 */
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "state/myapp.h"
#include "platform/ui/renderer.h"
#include "core/store.h"

namespace hm {

namespace fs = std::filesystem;

namespace {
// mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
// template. An empty result means the folder could not be created; the constructor tests for that.
std::string makeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "harmolin-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}
}  // namespace

Harness::Harness(HarnessOptions opts) : opts_(std::move(opts)) {
    if (opts_.window)
        unsetenv("SDL_VIDEODRIVER");  // SDL picks the desktop's driver
    else
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Both drivers are chosen through the environment before the app starts, because SDL reads
    // these variables when it opens its video and audio subsystems.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    documents_ = opts_.documentsDir.empty() ? makeTempDir() : opts_.documentsDir;
    config_ = makeTempDir();
    if (documents_.empty() || config_.empty()) {
        error_ = "no temporary documents or config folder";
        return;
    }
    AudioEngine::Config cfg;
    cfg.offline = true;
    cfg.keepOutput = true;
    audio_ = std::make_unique<AudioEngine>(cfg);
    services_.language = opts_.language;
    services_.device = opts_.device;

    AppOptions ao;
    ao.headless = !opts_.window;
    ao.windowed = opts_.window;
    ao.documentsDir = documents_;
    ao.configDir = config_ + "/harmolin";
    ao.adjustSettings = opts_.settings;
    ao.socialTimeouts = opts_.socialTimeouts;
    ao.resourceDir = opts_.resourceDir.empty() ? std::string(HARMOLIN_HARNESS_RESOURCES) : opts_.resourceDir;
    ao.windowWidth = opts_.windowWidth;
    ao.windowHeight = opts_.windowHeight;
    ao.clock = &clock_;
    ao.audio = audio_.get();
    ao.services = &services_;
    ao.midi = opts_.midi;
    ao.midiIn = opts_.midiIn;
    ao.midiOut = opts_.midiOut;
    ao.midiService = opts_.midiService;
    ao.runStartUp = opts_.runStartUp;
    ao.openFirstScene = !opts_.firstScene.empty();
    ao.firstScene = opts_.firstScene;
    ao.openFile = opts_.openFile;
    // The lambda holds copies of both options, so it depends on neither opts_ nor this. The app's
    // scenes are registered before the test's own.
    bool appScenes = opts_.registerAppScenes;
    auto extra = opts_.registerScenes;
    ao.registerScenes = [appScenes, extra](SceneManager& s) {
        if (appScenes) registerAllScenes(s);
        if (extra) extra(s);
    };
    app_ = std::make_unique<Application>(ao);
    ok_ = app_->start(&error_);
    if (ok_)
        display().setClipboard({[this] { return clipboard_; }, [this](const std::string& t) { clipboard_ = t; }});
    services_.capture = [r = app_->renderer()](const std::string& path) { return r->saveJpeg(path); };
    services_.poster = &app_->frames();
}

Harness::~Harness() {
    // The app goes first because it was given a raw pointer to the audio engine.
    app_.reset();
    audio_.reset();
    for (const std::string& dir : {documents_, config_}) {
        // A folder supplied by the test is kept. When none was supplied, opts_.documentsDir is
        // empty and the temporary one is removed. The error code keeps a failed removal from
        // throwing out of the destructor.
        if (dir.empty() || dir == opts_.documentsDir) continue;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

void Harness::step(int frames) {
    if (!ok_) return;
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so the audio is rendered up to the time that the frame will see.
        // A sound started by the frame is therefore heard in the next step's audio.
        clock_.advance(kFrameMs);
        audio_->renderUntilMs(clock_.nowMs());
        app_->runFrame();
        checkState();
    }
}

void Harness::checkState() {
    // Only what startUp filled is meaningful; a test that skips it builds its own state.
    if (!opts_.runStartUp || !opts_.checkInvariants) return;
    std::vector<std::string> broken = checkInvariants(myapp());
    if (broken.empty()) return;
    // The faults are joined into one text so that the whole set can be compared with the last one
    // reported; a changed set counts as new.
    std::string all;
    for (const auto& b : broken) all += "\n  " + b;
    // Once per run of faults, so one bad frame does not flood the log.
    if (all != lastBroken_) ADD_FAILURE() << "myapp is inconsistent after frame " << app_->frames().frameCount() << ":" << all;
    lastBroken_ = all;
}

// The small subtraction keeps rounding noise from adding a frame: 100 ms is 6 frames even if the
// division lands just above 6. 20 ms gives 1.2 and so 2 frames; 0 ms gives none.
void Harness::stepMs(double ms) { step(static_cast<int>(std::ceil(ms / kFrameMs - 1e-9))); }

// The condition is tested before each step, so one that already holds costs no frame, and once
// more after the last.
bool Harness::stepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step(1);
    }
    return pred();
}

void Harness::touch(float x, float y, TouchPhase phase) {
    if (!ok_) return;
    TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    app_->injectTouch(e);
}

void Harness::tap(float x, float y) {
    touch(x, y, TouchPhase::Began);
    step(1);
    touch(x, y, TouchPhase::Ended);
    step(1);
}

// A path of n points takes n + 1 frames. The lift repeats the last point one frame after arriving
// there; a single point acts as a tap.
void Harness::drag(const std::vector<Point>& path) {
    if (path.empty()) return;
    touch(path.front().x, path.front().y, TouchPhase::Began);
    step(1);
    for (size_t i = 1; i < path.size(); ++i) {
        touch(path[i].x, path[i].y, TouchPhase::Moved);
        step(1);
    }
    touch(path.back().x, path.back().y, TouchPhase::Ended);
    step(1);
}

// True means that the tap was sent, not that the object received it: the touch is dispatched by
// position, and something lying above may take it.
bool Harness::tapObject(const std::string& name) {
    DisplayObject* o = find(name);
    if (!o || !o->effectivelyVisible()) return false;
    Bounds b = o->stageBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    return true;
}

void Harness::swipe(float x0, float y0, float x1, float y1, double ms) {
    // At least one move is sent, even for 0 ms. The default 100 ms gives 6 moves, at 1/6, 2/6 and
    // so on up to the end point.
    const int steps = std::max(1, static_cast<int>(std::ceil(ms / kFrameMs - 1e-9)));
    touch(x0, y0, TouchPhase::Began);
    step(1);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touch(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, TouchPhase::Moved);
        // No frame runs after the last move, so the lift comes at the same clock time and the
        // stroke ends in motion. drag() rests a frame there.
        if (i < steps) step(1);
    }
    touch(x1, y1, TouchPhase::Ended);
    step(1);
}

void Harness::scroll(float x, float y, float dy, float dx) {
    if (!ok_) return;
    WheelEvent w;
    w.x = x;
    w.y = y;
    w.dx = dx;
    w.dy = dy;
    w.timeMs = clock_.nowMs();
    app_->injectWheel(w);
    step(1);
}

void Harness::keyDown(const std::string& key, unsigned mods, bool repeat) { sendKey(true, key, mods, repeat); }
void Harness::keyUp(const std::string& key, unsigned mods) { sendKey(false, key, mods, false); }

void Harness::sendKey(bool down, const std::string& key, unsigned mods, bool repeat) {
    if (!ok_) return;
    KeyEvent k;
    k.down = down;
    k.repeat = repeat;
    k.key = key;
    k.mods = mods;
    k.timeMs = clock_.nowMs();
    app_->injectKey(k);
}

// Down and up carry the same time and reach the app before the frame runs. Use keyDown and keyUp
// with steps between them to hold a key.
void Harness::pressKey(const std::string& key, unsigned mods) {
    keyDown(key, mods);
    keyUp(key, mods);
    step(1);
}

void Harness::typeText(const std::string& text) {
    if (!ok_) return;
    for (size_t i = 0; i < text.size();) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and stay with its first byte: "é"
        // (C3 A9) goes out as one commit of two bytes.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        TextEvent t;
        t.kind = TextEvent::Kind::Commit;
        t.text = text.substr(i, n);
        t.timeMs = clock_.nowMs();
        app_->injectText(t);
        i += n;
    }
    step(1);
}

void Harness::compose(const std::string& text, int cursor) {
    if (!ok_) return;
    TextEvent t;
    t.kind = TextEvent::Kind::Composition;
    t.text = text;
    t.cursor = cursor;
    // A negative cursor means the end of the text, counted in characters and not bytes: "né" has
    // three bytes but puts the cursor at 2.
    if (cursor < 0) {
        t.cursor = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++t.cursor;
    }
    t.timeMs = clock_.nowMs();
    app_->injectText(t);
    step(1);
}

// Returns null before the display is touched if the app did not start, which lets the readers
// below treat that case as a missing object.
DisplayObject* Harness::find(const std::string& name) { return ok_ ? display().find(name) : nullptr; }

std::string Harness::textOf(const std::string& name) {
    DisplayObject* o = find(name);
    if (o && o->kind() == ObjectKind::Text) return static_cast<Text*>(o)->text();
    return "";
}

std::optional<Color> Harness::colorOf(const std::string& name) {
    DisplayObject* o = find(name);
    if (!o) return std::nullopt;
    switch (o->kind()) {
    case ObjectKind::Text: return static_cast<Text*>(o)->color();
    case ObjectKind::Rect:
    case ObjectKind::RoundedRect: return static_cast<Rect*>(o)->fill();
    case ObjectKind::Line: return static_cast<Line*>(o)->color();
    default: return std::nullopt;
    }
}

// -1 lies outside the opacity range, so a missing object differs from a fully transparent one.
float Harness::opacityOf(const std::string& name) {
    DisplayObject* o = find(name);
    return o ? o->effectiveOpacity() : -1.0f;
}

bool Harness::isVisible(const std::string& name) {
    DisplayObject* o = find(name);
    return o && o->effectivelyVisible();
}

// Copies the engine's list from the mark onwards, so the result stays valid while later steps add
// to the list. The min keeps the mark within the list.
std::vector<AudioEngine::Start> Harness::sounded() const {
    const auto& all = audio_->starts();
    return std::vector<AudioEngine::Start>(all.begin() + static_cast<long>(std::min(soundsFrom_, all.size())), all.end());
}

// Only moves the mark; the engine keeps its record. With 5 starts now and 7 later, sounded()
// returns the last 2.
void Harness::clearSounds() { soundsFrom_ = audio_->starts().size(); }

// Empty both when the app or its store is not there and when the read itself yields nothing.
std::optional<Value> Harness::stored(const std::string& key) const {
    if (!ok_ || !app_->context().store) return std::nullopt;
    return app_->context().store->read(key);
}

bool Harness::screenshot(const std::string& path) { return ok_ && static_cast<bool>(app_->saveScreenshot(path)); }

}  // namespace hm
