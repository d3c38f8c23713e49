#pragma once
// The headless test harness: boots the real application (offscreen video, virtual clock,
// offline audio engine, a temporary documents folder removed at the end, the build's
// resource folder), steps frames, touches logical coordinates and reads back what the screen
// shows, what sounded and what was stored.
//
//   Harness h;                      // opens "splash"; HarnessOptions picks another scene
//   h.step(30);
//   h.tap(600, 400);
//   EXPECT_EQ(h.textOf("pageText"), "...");
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "platform/services/recording_services.h"
#include "app/application.h"
#include "platform/audio/audio_engine.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"

namespace hm {

struct HarnessOptions {
    std::string firstScene = "splash";  // empty: open nothing
    bool registerAppScenes = true;      // registerAllScenes before the test's own
    std::function<void(SceneManager&)> registerScenes;
    bool runStartUp = true;
    std::string language = "en";        // what the fake services report as the locale
    std::string device = "PC";
    int windowWidth = 1280, windowHeight = 800;  // pixels
    std::string resourceDir;            // empty: the build's resource folder
    // A MIDI file the app is started with, as "harmolin FILE.mid" (with the Sequencer as the
    // first scene, it opens the file).
    std::string openFile;
    // The documents folder, the test's own (kept at the end); empty: a fresh temporary one.
    std::string documentsDir;
    // MIDI through the app's own setup: off, or on with these ports (the real ones unless a
    // service is given).
    bool midi = false;
    std::optional<std::string> midiIn, midiOut;
    MidiService* midiService = nullptr;
    // After every frame, myapp's relations are checked and a broken one fails the test.
    bool checkInvariants = true;
    // Applied to the build settings before start-up uses them (addresses of a fake service,
    // credentials of a made-up build).
    std::function<void(BuildSettings&)> settings;
    SocialTimeouts socialTimeouts;
    // A real window on the desktop (the benchmarks run one under Xvfb) with the renderer the
    // app picks for a window, instead of the offscreen one. Clock and audio stay as they are.
    bool window = false;
};

class Harness {
public:
    static constexpr double kFrameMs = 1000.0 / 60;

    explicit Harness(HarnessOptions opts = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Frames: each advances the virtual clock by 1000/60 ms, renders the matching audio
    // offline, then runs one frame of the app.
    void step(int frames = 1);
    void stepMs(double ms);  // as many frames as cover ms
    // Steps until pred is true or maxFrames pass; returns pred's last answer.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames = 600);

    // Touches in logical units. touch() dispatches at once; tap and drag step a frame
    // between their events.
    void touch(float x, float y, TouchPhase phase);
    void tap(float x, float y);
    void drag(const std::vector<Point>& path);
    // Taps the centre of a named object (false when there is none or it is not visible).
    bool tapObject(const std::string& name);
    // A quick stroke from one point to another over `ms` (a frame per step), then the lift.
    void swipe(float x0, float y0, float x1, float y1, double ms = 100);
    // The mouse wheel at a point: lines up (dy > 0) or down, then a frame.
    void scroll(float x, float y, float dy, float dx = 0);

    // Keys and text go where the app's input goes: the key focus first. pressKey sends the
    // key down and up (names as SDL spells them: "Return", "Left", "A"; mods from KeyMod),
    // then steps a frame. typeText commits the text one character at a time, as typing
    // does; compose shows an input method's composition (not yet part of the text).
    void pressKey(const std::string& key, unsigned mods = 0);
    void keyDown(const std::string& key, unsigned mods = 0, bool repeat = false);
    void keyUp(const std::string& key, unsigned mods = 0);
    void typeText(const std::string& text);
    void compose(const std::string& text, int cursor = -1);
    // The clipboard the app sees: the harness's own, never the system's.
    std::string clipboard() const { return clipboard_; }
    void setClipboard(const std::string& text) { clipboard_ = text; }

    // The display tree.
    DisplayObject* find(const std::string& name);
    bool exists(const std::string& name) { return find(name) != nullptr; }
    std::string textOf(const std::string& name);          // "" when not a text
    std::optional<Color> colorOf(const std::string& name);  // text colour or shape fill
    float opacityOf(const std::string& name);              // effective opacity; -1 when missing
    bool isVisible(const std::string& name);               // visible all the way up

    // What sounded since the start (or the last clearSounds): sample, channel, start frame.
    std::vector<AudioEngine::Start> sounded() const;
    void clearSounds();
    // What the preference store holds under a key.
    std::optional<Value> stored(const std::string& key) const;

    bool screenshot(const std::string& path);

    Application& app() { return *app_; }
    AppContext& ctx() { return app_->context(); }
    AppState& myapp() { return *app_->context().myapp; }
    SceneManager& scenes() { return app_->scenes(); }
    Display& display() { return app_->display(); }
    VirtualClock& clock() { return clock_; }
    AudioEngine& audio() { return *audio_; }
    RecordingServices& services() { return services_; }
    const std::string& documentsDir() const { return documents_; }
    // The temporary config folder (stored authorisations), removed at the end.
    const std::string& configDir() const { return config_; }
    double nowMs() const { return clock_.nowMs(); }

private:
    void sendKey(bool down, const std::string& key, unsigned mods, bool repeat);
    HarnessOptions opts_;
    std::string documents_, config_;
    VirtualClock clock_{0};
    std::unique_ptr<AudioEngine> audio_;
    RecordingServices services_;
    std::unique_ptr<Application> app_;
    bool ok_ = false;
    std::string error_;
    size_t soundsFrom_ = 0;
    std::string lastBroken_;
    void checkState();
    std::string clipboard_;
};

}  // namespace hm
