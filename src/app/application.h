#pragma once
// The application: command line, window and renderer, the frame loop, the preference store,
// the audio engine, the scene manager and the native services, wired into one AppContext.
// main() parses the command line and runs it; the headless test harness builds one with a
// virtual clock and the offline audio engine and steps its frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "state/context.h"
#include "core/input.h"
#include "core/result.h"
#include "platform/services/social.h"
#include "state/scene_ids.h"

namespace hm {

class Display;
class Renderer;
class SceneManager;
class FrameLoop;
class Clock;
class AudioOut;
class Services;
class PreferenceStore;
class VideoOut;
class MidiService;
class AudioInput;

struct AppOptions {
    bool headless = false;   // offscreen video driver, offline audio engine
    bool windowed = false;   // a window that fits the screen instead of full-screen desktop mode
    bool showVersion = false;
    bool showHelp = false;
    bool debug = false;      // keep diagnostic console output on (start-up turns it off)
    std::string documentsDir;  // empty = defaultDocumentsDir()
    std::string resourceDir;   // empty = defaultResourceDir()
    std::string configDir;     // stored authorisations; empty = defaultConfigDir()
    // A MIDI file to open in the Sequencer ("harmolin FILE.mid"): the first scene is then the
    // Sequencer, which loads it (copying it into the documents folder first when it is elsewhere).
    std::string openFile;
    std::string firstScene = scene::kSplash;
    int64_t frames = -1;       // run this many frames then exit (< 0 = until quit)
    std::string screenshot;    // PNG of the last frame, written on exit
    int windowWidth = 1280, windowHeight = 800;  // pixel size when windowed or headless
    std::string script;        // a script of input to run (src/app/script.h)
    std::string audioOut;      // headless scripts: a WAV of what the engine played
    bool drawOnlyShots = false;  // headless scripts: draw the screen only for `shot`
    std::string videoOut;      // headless scripts: an MP4 of the screen and the sound
    std::string language;      // answer this instead of the locale's language ("en", "it")
    // MIDI. A port given here is remembered in the store; one not given comes from there.
    std::optional<std::string> midiIn;   // --midi-in NAME; "all" = every input port
    std::optional<std::string> midiOut;  // --midi-out NAME; "none" = send nowhere
    std::optional<bool> midiDrums;       // --midi-drums / --no-midi-drums
    // Whether to use MIDI at all. Unset: yes, except in --headless runs with no MIDI option
    // (scripts and screenshots stay alike on every machine). --no-midi: no.
    std::optional<bool> midi;
    // --audio-in NAME: the microphone the Coach listens to (a capture device's name or a part
    // of it, "default" the system's own, "none" no microphone), remembered; with --headless, a
    // sound file played in as that microphone on the virtual clock.
    std::optional<std::string> audioIn;

    // For tests: use these instead of building the real ones (not owned; may be null).
    Clock* clock = nullptr;
    AudioOut* audio = nullptr;
    Services* services = nullptr;
    PreferenceStore* store = nullptr;
    VideoOut* video = nullptr;
    MidiService* midiService = nullptr;  // with midi on: this instead of the real ports
    AudioInput* audioInput = nullptr;    // this instead of the capture device
    TwitterClient* twitter = nullptr;
    FacebookClient* facebook = nullptr;
    SocialTimeouts socialTimeouts;
    // Applied to the build settings once they are read, before start-up uses them.
    std::function<void(BuildSettings&)> adjustSettings;
    bool runStartUp = true;     // call hm::startUp before the first scene
    bool openFirstScene = true;
    // Registers the scenes (main passes registerAllScenes; a test adds its own after it).
    std::function<void(SceneManager&)> registerScenes;
};

// Parses argv. nullopt on a bad argument, with error set to a one-line reason.
std::optional<AppOptions> parseCommandLine(int argc, const char* const* argv, std::string* error);
std::string usageText();  // the whole manual, as --help prints it
std::string shortUsage();  // the synopsis, for a refused command line
std::string versionText();  // "Harmolin " and the project version

// Every module's scenes, by id (src/app/scenes_registry.cpp; each module adds its own line).
void registerAllScenes(SceneManager& scenes);

class Application {
public:
    explicit Application(AppOptions opts);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Brings everything up and opens the first scene with a fade. False with a reason when
    // the window cannot be made (a missing audio device is not a failure).
    bool start(std::string* error);
    // Runs frames until quit or the frame limit, then writes the screenshot if asked.
    // Returns the process exit code.
    int run();
    // One frame: events, timers and transitions, per-frame listeners, audio pump, drawing.
    void runFrame();
    void quit();
    // Whether a frame ends by drawing the screen (on by default). A recording draws the
    // frames it keeps itself.
    void setDrawsFrames(bool on);

    // Real-time input besides the window's (a script run in a window): between frames the loop
    // calls it with the clock's time; it feeds what is due and returns when it next wants to be
    // called (infinity: not before the next frame).
    void setInputSource(std::function<double(double nowMs)> source);

    // Feeds input as if from the window, in logical units (the harness and scripts use it).
    // A touch, key or text is handled at once, as real input is.
    void injectTouch(const TouchEvent& e);
    void injectKey(const KeyEvent& e);
    void injectText(const TextEvent& e);
    void injectWheel(const WheelEvent& e);
    ServiceResult saveScreenshot(const std::string& path);

    AppContext& context();
    Display& display();
    SceneManager& scenes();
    FrameLoop& frames();
    Renderer* renderer();
    const AppOptions& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
