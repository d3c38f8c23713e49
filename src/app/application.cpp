/*
 * Turns a command line into AppOptions, then builds, runs and takes down the program those options
 * describe. start() makes the parts in dependency order, keeps them in Impl and publishes pointers
 * to them through one AppContext. Each frame runs the steps start() installed: read input and feed
 * sound, update the scenes and the display, draw. Window input and injected input both end in the
 * Display's dispatch calls. start() has to succeed before run(), and the destructor takes the
 * parts down in an explicit order because they hold raw pointers to one another.
 */
#include "app/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/drawing_area.h"
#include "app/midi_setup.h"
#include "state/myapp.h"
#include "app/startup.h"
#include "core/atomic_file.h"
#include "core/build_settings.h"
#include "core/folders.h"
#include "core/log.h"
#include "manual/help_page.h"
#include "platform/net/auth_store.h"
#include "platform/net/facebook_client.h"
#include "platform/net/twitter_client.h"
#include "instrument/sounded.h"
#include "text/translations.h"
#include "midi/midi_out.h"
#include "midi/midi_hub.h"
#include "platform/midi/rtmidi_service.h"
#include "platform/audio/audio_engine.h"
#include "listening/audio/mic_listener.h"
#include "platform/samples/sound_file_input.h"
#include "platform/sdl/desktop_services.h"
#include "platform/sdl/sdl_capture.h"
#include "state/settings.h"
#include "text/translations.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/mpv_video.h"
#include "platform/sdl/sdl_host.h"
#include "platform/store/build_settings_file.h"
#include "platform/store/practice_sqlite.h"
#include "platform/store/sqlite_store.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/notice_banner.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scene.h"
#include "screens/sharing/auth_panel.h"
#include "sequencer/scene/sequencer_scene.h"
#include "core/version.h"

namespace hm {

namespace fs = std::filesystem;

std::string versionText() { return std::string("Harmolin ") + kVersion; }

std::string usageText() { return manual::formatText(manual::harmolinPage()); }
std::string shortUsage() { return manual::formatUsage(manual::harmolinPage()); }

namespace {
constexpr int kMinSize = 64, kMaxSize = 8192;

// "1280x800" -> 1280, 800.
bool parseWindowSize(const std::string& s, int* w, int* h) {
    // The split is at the first 'x', so "1280x800x2" leaves "800x2" for the height and fails the
    // digit test. A missing side, as in "x800" or "1280x", is refused here.
    size_t x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == s.size()) return false;
    auto number = [](const std::string& t, int* out) {
        // Five digits at most keep std::stoi within an int, so it cannot throw: the largest text
        // that reaches it is "99999", which the range test then refuses.
        if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        *out = std::stoi(t);
        return *out >= kMinSize && *out <= kMaxSize;
    };
    // The width is stored before the height is looked at, so a false result can leave one of the
    // outputs changed. The caller gives up the whole command line in that case.
    return number(s.substr(0, x), w) && number(s.substr(x + 1), h);
}
}  // namespace

// Walks the arguments once, left to right, then checks the combinations, so the order of options
// does not matter to the rules after the loop. A plain option given twice keeps its last value.
// Every refusal leaves through fail(), which drops the half-filled options.
std::optional<AppOptions> parseCommandLine(int argc, const char* const* argv, std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Pairs a switch with the bool it turns on through a pointer to member, so a plain switch
    // needs just a row in the table. Two names may share a field, as --help and -h do.
    struct Flag {
        const char* name;
        bool AppOptions::*field;
    };
    static const Flag kFlags[] = {{"--headless", &AppOptions::headless}, {"--windowed", &AppOptions::windowed},
                                  {"--version", &AppOptions::showVersion}, {"--debug", &AppOptions::debug},
                                  {"--help", &AppOptions::showHelp},       {"-h", &AppOptions::showHelp},
                                  {"--draw-only-shots", &AppOptions::drawOnlyShots}};
    // Options with a value: the raw text, checked below where it needs more than presence.
    struct Valued {
        const char* name;
        std::string AppOptions::*field;
        const char* what;
    };
    std::string size, frames;
    static const Valued kValued[] = {
        {"--documents", &AppOptions::documentsDir, "a folder"}, {"--resources", &AppOptions::resourceDir, "a folder"},
        {"--scene", &AppOptions::firstScene, "a scene id"},     {"--screenshot", &AppOptions::screenshot, "a file name"},
        {"--script", &AppOptions::script, "a file name"},       {"--audio-out", &AppOptions::audioOut, "a file name"},
        {"--video-out", &AppOptions::videoOut, "a file name"},
        {"--language", &AppOptions::language, "a language code"}};
    // firstScene has a default, so its value alone cannot tell whether the user asked for a scene.
    // sceneGiven records that for the check against a MIDI file at the end.
    bool sceneGiven = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // Anything else is the MIDI file to open; after "--", even a name that starts with "-".
        if (optionsEnded || (!a.empty() && a[0] != '-')) {
            // openFile doubles as the mark that a file was already given, so "a.mid b.mid" is
            // refused with both names in the message.
            if (!o.openFile.empty()) return fail("one MIDI file at a time, not \"" + o.openFile + "\" and \"" + a + "\"");
            o.openFile = a;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--scene") sceneGiven = true;
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. The text is not checked for a leading dash: "--script --headless"
        // makes "--headless" the script name. A missing or empty next argument gives false and
        // leaves i alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) return false;
            out = argv[++i];
            return true;
        };
        auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return a == f.name; });
        auto valued = std::find_if(std::begin(kValued), std::end(kValued), [&](const Valued& v) { return a == v.name; });
        if (flag != std::end(kFlags)) {
            o.*(flag->field) = true;
        } else if (valued != std::end(kValued)) {
            if (!value(o.*(valued->field))) return fail(a + " needs " + valued->what);
        } else if (a == "--midi-in" || a == "--midi-out") {
            std::string name;
            if (!value(name)) return fail(a + " needs a port name");
            // The cast matters where char is signed: bytes of 0x80 and up, as in a UTF-8 port
            // name, would be negative and count as control characters without it.
            if (name.size() > 200 || std::any_of(name.begin(), name.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                }))
                return fail(a + " needs a port name of at most 200 characters without control characters");
            (a == "--midi-in" ? o.midiIn : o.midiOut) = name;
            // Naming a port switches MIDI on, but just when nothing has decided yet. --no-midi
            // therefore wins in either order: before this option it has already set false, and
            // after it it overwrites the true.
            if (!o.midi) o.midi = true;
        } else if (a == "--audio-in") {
            std::string name;
            if (!value(name)) return fail("--audio-in needs a device name (or, with --headless, a sound file)");
            if (name.size() > 1000 || std::any_of(name.begin(), name.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                }))
                return fail("--audio-in needs a name of at most 1000 characters without control characters");
            o.audioIn = name;
        } else if (a == "--midi-drums" || a == "--no-midi-drums") {
            o.midiDrums = a == "--midi-drums";
            if (!o.midi) o.midi = true;
        } else if (a == "--no-midi") {
            o.midi = false;
        } else if (a == "--size") {
            if (!value(size)) return fail("--size needs WIDTHxHEIGHT");
            if (!parseWindowSize(size, &o.windowWidth, &o.windowHeight))
                return fail("--size needs WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinSize) + " to " +
                            std::to_string(kMaxSize) + ", not \"" + size + "\"");
        } else if (a == "--frames") {
            if (!value(frames)) return fail("--frames needs a number");
            char* end = nullptr;
            long long v = std::strtoll(frames.c_str(), &end, 10);
            // *end must be the closing zero, so "12abc" fails at the 'a' and "abc" fails at its
            // first letter. Negative numbers are refused because a value below 0 is how AppOptions
            // says that no limit was given.
            if (!end || *end || v < 0) return fail("--frames needs a whole number of 0 or more, not \"" + frames + "\"");
            o.frames = v;
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    if (!o.language.empty()) {
        // Only a bare code passes: "en" does, while "EN", "e" and "en-US" are refused.
        bool letters = o.language.size() >= 2 && o.language.size() <= 3 &&
                       std::all_of(o.language.begin(), o.language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (!letters) return fail("--language needs a code of two or three small letters, not \"" + o.language + "\"");
    }
    // The checks from here on compare options with each other, so they have to wait until the
    // whole line has been read.
    if (!o.audioOut.empty() && (!o.headless || o.script.empty()))
        return fail("--audio-out needs --headless and --script");
    if (o.drawOnlyShots && (!o.headless || o.script.empty()))
        return fail("--draw-only-shots needs --headless and --script");
    if (o.drawOnlyShots && !o.videoOut.empty())
        return fail("--draw-only-shots and --video-out do not go together: a video needs every frame");
    if (!o.videoOut.empty() && (!o.headless || o.script.empty()))
        return fail("--video-out needs --headless and --script");
    if (!o.videoOut.empty()) {
        // The extension is lowered before the comparison, so "clip.MP4" is accepted. A file named
        // just ".mp4" is refused, since std::filesystem treats a leading dot as part of the name
        // and reports no extension.
        std::string ext = fs::path(o.videoOut).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".mp4") return fail("--video-out needs a file name ending in .mp4, not \"" + o.videoOut + "\"");
    }
    if (!o.script.empty() && o.frames >= 0) return fail("--frames and --script do not go together");
    if (!o.openFile.empty()) {
        // Naming the Sequencer itself beside a MIDI file is allowed. Without --scene the default
        // first scene is simply replaced.
        if (sceneGiven && o.firstScene != SequencerScene::kId)
            return fail("a MIDI file opens in the Sequencer: --scene " + o.firstScene + " does not go with it");
        o.firstScene = SequencerScene::kId;
    }
    return o;
}

// Holds every part of the running program. Where an own... member stands beside a plain pointer,
// the plain pointer is the one to use: it points at the owned object or at a replacement handed in
// through AppOptions, and in the second case the owner stays null and nothing is deleted here.
struct Application::Impl : InputHandler {
    AppOptions opts;
    bool started = false;
    std::unique_ptr<SdlHost> host;
    Renderer* renderer = nullptr;
    Folders folders;
    SteadyClock steady;
    Clock* clock = nullptr;
    std::unique_ptr<audio::SdlDevice> ownDevice;  // outlives the engine that pulls from it
    std::unique_ptr<AudioEngine> ownAudio;
    AudioOut* audio = nullptr;
    std::unique_ptr<SqliteStore> ownStore;
    PreferenceStore* store = nullptr;
    // The chord drill's record, opened when the drill first needs it.
    std::unique_ptr<SqlitePracticeStore> practice;
    std::unique_ptr<DesktopServices> ownServices;
    Services* services = nullptr;
    std::unique_ptr<MpvVideo> ownVideo;
    VideoOut* video = nullptr;
    std::unique_ptr<net::AuthStore> authStore;
    std::unique_ptr<AuthPanel> authPanel;
    std::unique_ptr<net::DesktopTwitterClient> ownTwitter;
    std::unique_ptr<net::DesktopFacebookClient> ownFacebook;
    std::unique_ptr<RtMidiService> ownMidi;
    std::unique_ptr<AudioInput> ownInput;
    AudioInput* input = nullptr;
    std::string inputDevice;
    std::unique_ptr<MicListener> mic;
    MidiService* midi = nullptr;
    MidiInputHub midiHub;
    // What sounded; MIDI out reads it. Declared before the scenes, whose keyboards tell it.
    SoundStream sounded;
    std::unique_ptr<MidiOut> midiOut;
    AppState myapp;
    BuildSettings settings;
    std::unique_ptr<Display> display;
    std::unique_ptr<FrameLoop> frames;
    std::unique_ptr<SceneManager> scenes;
    AppContext ctx;
    TouchEvent touch;  // the one touch, for its start point
    bool drawFrames = true;
    std::function<double(double)> inputSource;

    // Both the window's pointer events and injectTouch() come through here, so the start point is
    // tracked in the same way for both.
    void feed(TouchPhase phase, float x, float y, double timeMs);

    // InputHandler: every event is handled the moment it is read.
    void pointer(TouchPhase phase, float x, float y, double timeMs) override { feed(phase, x, y, timeMs); }
    void key(const KeyEvent& e) override { display->dispatchKey(e); }
    void text(const TextEvent& e) override { display->dispatchText(e); }
    void wheel(const WheelEvent& e) override { display->dispatchWheel(e); }
    // The handler methods use display and frames without a test, so events may be handled only
    // after start() has made both.
    void quitRequested() override { frames->quit(); }
    void woken() override { frames->drainPosted(); }
};

// Stores the options and builds nothing else; the window, the sound and the stores come with
// start().
Application::Application(AppOptions opts) : impl_(std::make_unique<Impl>()) { impl_->opts = std::move(opts); }

Application::~Application() {
    // The order below is spelled out instead of being left to member order, and it must also work
    // after a start() that failed early. Resetting an empty pointer does nothing, and the objects
    // that are called into are tested first. authStore and practice are not reset here: they go
    // with Impl, after the clients.
    Impl& m = *impl_;
    // Scenes first: they may still hold sounds and stored values. Services before the frame
    // loop: their workers post onto it.
    m.scenes.reset();
    // The microphone's worker posts onto the frame loop.
    if (m.mic) m.sounded.remove(m.mic.get());
    // The listener was built on a reference to the input, so it goes before the input does.
    m.mic.reset();
    m.ownInput.reset();
    // The notes still sounding are let go; the ports' threads post onto the frame loop.
    if (m.midiOut) {
        m.sounded.remove(m.midiOut.get());
        // MidiOut holds a pointer to the MIDI service, so it is detached before ownMidi is
        // destroyed, while the MidiOut object itself lives on a little longer.
        m.midiOut->setMidi(nullptr);
    }
    m.ownMidi.reset();
    // The clients before what they use: the panel, the services and the frame loop.
    m.ownTwitter.reset();
    m.ownFacebook.reset();
    m.authPanel.reset();
    m.ownServices.reset();
    m.ownVideo.reset();
    // The wake-up function holds a raw pointer to the host, as do the display's clipboard
    // functions. That is why it is cleared here, and why the host is the last part to go.
    if (m.frames) m.frames->setWakeUp(nullptr);
    m.frames.reset();
    m.display.reset();
    m.midiOut.reset();
    // The engine was given a raw pointer to the device, so the engine ends first.
    m.ownAudio.reset();
    m.ownDevice.reset();
    m.ownStore.reset();
    m.host.reset();
}

bool Application::start(std::string* error) {
    // Each part is built after the ones it takes by pointer or reference. When moving a block,
    // check what it reads from m and where the destructor drops it.
    Impl& m = *impl_;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m.started) return fail("already started");
    const AppOptions& o = m.opts;
    // What goes wrong before the language is chosen is told in English; the banners are shown
    // in the language chosen.
    setPlayerTexts(textsIn("en"));

    HostOptions ho;
    ho.headless = o.headless;
    ho.windowed = o.windowed;
    ho.windowWidth = o.windowWidth;
    ho.windowHeight = o.windowHeight;
    std::string why;
    m.host = SdlHost::create(ho, &why);
    if (!m.host) return fail(why);
    LogicalSize area = drawingArea(m.host->pixelWidth(), m.host->pixelHeight());

    // The folders are settled before anything reads them: the renderer, the stores and the build
    // settings below take their paths from here.
    m.folders.resourceDir = o.resourceDir.empty() ? defaultResourceDir() : o.resourceDir;
    m.folders.documentsDir = o.documentsDir.empty() ? defaultDocumentsDir() : o.documentsDir;
    {
        std::error_code ec;
        // A folder that already exists is not an error for create_directories. A failure is told
        // to the player and start-up goes on.
        fs::create_directories(m.folders.documentsDir, ec);
        if (ec)
            tellPlayer("DocumentsNotMade", {m.folders.documentsDir, ec.message()});
        removeStaleTempFiles(m.folders.documentsDir);
    }

    if (std::error_code rec; !fs::is_directory(m.folders.resourceDir, rec))
        tellPlayer("ResourcesMissing", {m.folders.resourceDir});
    m.renderer = &m.host->makeRenderer(m.folders, area.width, area.height);
    m.host->setIcon(m.folders.resource("images/HLIcon.png"));
    m.display = std::make_unique<Display>(area.width, area.height);
    m.display->setPixelsPerUnit(m.host->pixelsPerUnit());

    // One clock serves the frame loop, the audio engine, MIDI and the microphone, so their times
    // can be compared. A test that passes its own clock thereby controls all of them.
    m.clock = o.clock ? o.clock : &m.steady;
    m.frames = std::make_unique<FrameLoop>(*m.clock);
    SdlHost* host = m.host.get();
    m.frames->setWakeUp([host] { host->wakeUp(); });
    m.display->setClipboard({[host] { return host->clipboardText(); },
                             [host](const std::string& t) { host->setClipboardText(t); }});
    if (o.audio) {
        m.audio = o.audio;
    } else {
        AudioEngine::Config cfg;
        cfg.offline = o.headless;
        cfg.keepOutput = false;
        cfg.clock = m.clock;
        // Headless, the engine gets no device; the event step below makes it render up to the
        // clock's time instead.
        if (!o.headless) {
            m.ownDevice = std::make_unique<audio::SdlDevice>();
            cfg.device = m.ownDevice.get();
        }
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
        m.ownServices = std::make_unique<DesktopServices>(m.renderer, *m.frames);
        m.services = m.ownServices.get();
    }

    if (o.video) {
        m.video = o.video;
    } else {
        MpvVideo::Config vc;
        // The videos' sound goes to the sound system the app's own sound goes to. Headless,
        // without a device, or on an SDL driver libmpv has no output for, there is none: the
        // sound is dropped, and a video with sound says so.
        const std::string driver = currentSdlAudioDriver();
        vc.audioOutput = mpvAudioOutputFor(driver);
        // These two statements have to agree: whenever sound is off, one of the branches below
        // gives the reason, with the missing device named before the unusable driver.
        vc.audio = !o.headless && m.audio && m.audio->hasDevice() && !vc.audioOutput.empty();
        if (o.headless || !m.audio || !m.audio->hasDevice())
            vc.noAudioReason = "Harmolin has no sound output";
        else if (vc.audioOutput.empty())
            vc.noAudioReason = "videos cannot play through the sound output Harmolin uses (" + driver + ")";
        m.ownVideo = std::make_unique<MpvVideo>(*m.frames, vc);
        m.video = m.ownVideo.get();
    }

    std::string settingsError;
    // The error is kept, not told at once: it is reported just before startUp(), and only when
    // start-up is to run.
    m.settings = loadBuildSettings(buildSettingsPath(m.folders.resourceDir), &settingsError);
    if (o.adjustSettings) o.adjustSettings(m.settings);

    // The social clients; start-up gives the Twitter client its credentials.
    m.authStore = std::make_unique<net::AuthStore>(o.configDir.empty() ? defaultConfigDir() : o.configDir);
    m.authPanel = std::make_unique<AuthPanel>(*m.display, m.myapp.language);
    // The clients share this set of raw pointers, so the settings, services, frame loop, panel and
    // store named here must outlive them.
    net::SocialEnv env;
    env.settings = &m.settings;
    env.services = m.services;
    env.ui = m.frames.get();
    env.prompt = m.authPanel.get();
    env.store = m.authStore.get();
    env.resourceDir = m.folders.resourceDir;
    env.timeouts = o.socialTimeouts;
    if (o.twitter) {
        m.ctx.twitter = o.twitter;
    } else {
        m.ownTwitter = std::make_unique<net::DesktopTwitterClient>(env);
        m.ctx.twitter = m.ownTwitter.get();
    }
    if (o.facebook) {
        m.ctx.facebook = o.facebook;
    } else {
        m.ownFacebook = std::make_unique<net::DesktopFacebookClient>(env);
        m.ctx.facebook = m.ownFacebook.get();
    }

    // MIDI: the controllers' notes for the screen that plays, and what sounds sent on as
    // notes by a reader of the stream of what sounded.
    const bool midiOn = o.midi.value_or(!o.headless);
    if (midiOn) {
        const MidiChoice choice = resolveMidiChoice(m.store, o.midiIn, o.midiOut, o.midiDrums);
        if (o.midiService) {
            m.midi = o.midiService;
        } else {
            RtMidiService::Config mc;
            mc.api = midiApiFromEnvironment();
            mc.clock = m.clock;
            mc.poster = m.frames.get();
            m.ownMidi = std::make_unique<RtMidiService>(mc);
            m.midi = m.ownMidi.get();
        }
        MidiInputHub* hub = &m.midiHub;
        m.midi->listen(
            choice.in, [hub](const MidiMessage& msg) { hub->deliver(msg); },
            [hub](int port, double timeMs) { hub->deliverGone(port, timeMs); });
        m.midi->setOutput(choice.out);
        // Built even when no output port is chosen, so the context has a MidiOut whenever MIDI is
        // on. Without a port it is just not given the service.
        m.midiOut = std::make_unique<MidiOut>(*m.clock, AudioEngine::kLookaheadMs);
        m.midiOut->setPercussion(choice.drums);
        if (!choice.out.empty()) m.midiOut->setMidi(m.midi);
        m.sounded.add(m.midiOut.get());
        m.ctx.midi = m.midi;
        m.ctx.midiIn = &m.midiHub;
        m.ctx.midiOut = m.midiOut.get();
    }

    bool micMissing = false;
    // The microphone: a recording played in on the virtual clock (headless), or the capture
    // device named now or before ("default": the system's own; "none": no microphone). With
    // none chosen the Coach listens to MIDI controllers only.
    if (o.audioInput) {
        m.input = o.audioInput;
        m.inputDevice = o.audioIn.value_or("");
    } else if (o.headless) {
        // A headless run neither reads nor changes the remembered microphone; the name is the path
        // of a sound file.
        if (o.audioIn && *o.audioIn != "none") {
            m.ownInput = std::make_unique<SoundFileInput>(*o.audioIn);
            m.input = m.ownInput.get();
        }
    } else {
        std::string device;
        if (o.audioIn) {
            // "none" is stored as an empty text, so the next run without --audio-in has no
            // microphone either. "default" is stored as it stands and turned into an empty device
            // name further down.
            device = *o.audioIn == "none" ? "" : *o.audioIn;
            if (m.store) writeText(*m.store, "audioIn", device);
        } else if (m.store) {
            device = readText(*m.store, "audioIn");
        }
        if (!device.empty()) {
            auto capture = std::make_unique<SdlCapture>(*m.clock);
            const std::string wanted = device == "default" ? "" : device;
            const std::vector<std::string> there = capture->devices();
            const bool found = wanted.empty() ? !there.empty()
                                              : std::any_of(there.begin(), there.end(), [&](const std::string& d) {
                                                    // Part of a name is enough: "USB" matches a device
                                                    // listed as "USB Audio". For the default device,
                                                    // having at least one device in the list counts as
                                                    // found.
                                                    return d.find(wanted) != std::string::npos;
                                                });
            // Told here, where the microphone is chosen: the Coach then listens to MIDI only.
            micMissing = !found;
            // The capture is kept even when no device matched, so the listener is still built and
            // the context still has a microphone object; micMissing only leads to the message.
            m.ownInput = std::move(capture);
            m.input = m.ownInput.get();
            m.inputDevice = wanted;
        }
    }
    if (m.input) {
        m.mic = std::make_unique<MicListener>(m.frames.get(), *m.input, m.inputDevice, *m.clock, m.audio);
        // What the app sounds reaches the microphone too: the listener reads it from the stream.
        m.sounded.add(m.mic.get());
        m.ctx.mic = m.mic.get();
    }

    m.practice = std::make_unique<SqlitePracticeStore>(m.folders.document(SqlitePracticeStore::kFileName));
    m.ctx.practice = m.practice.get();
    m.ctx.myapp = &m.myapp;
    m.ctx.sounded = &m.sounded;
    m.ctx.store = m.store;
    m.ctx.audio = m.audio;
    m.ctx.folders = &m.folders;
    m.ctx.clock = m.clock;
    m.ctx.settings = &m.settings;
    m.ctx.frames = m.frames.get();
    m.ctx.services = m.services;
    m.ctx.video = m.video;
    // The context is filled in before the manager is built from it. Its own scenes pointer can
    // follow only once the manager exists.
    m.scenes = std::make_unique<SceneManager>(*m.display, m.ctx);
    m.ctx.scenes = m.scenes.get();

    // The order inside the step counts: input first, then the recorded microphone, then the
    // offline sound, so notes started by this frame's input are already known when its sound is
    // rendered. An engine passed in through the options is not rendered here.
    m.frames->setEventStep([this] {
        Impl& i = *impl_;
        i.host->handleEvents(0, *i.clock, i);
        // A recording played in as the microphone hands over what the frame's time covers.
        if (i.input) i.input->pump(i.clock->nowMs());
        // The offline engine renders the sound the frame's time covers.
        if (i.ownAudio && i.opts.headless) i.ownAudio->renderUntilMs(i.clock->nowMs());
    });
    m.frames->setAnimationStep([this](double now) {
        // Scenes are updated before the messages are collected, so a problem met during that
        // update gets its banner in the same frame. Messages from start() wait until the first
        // frame.
        impl_->scenes->update(now);
        // What went wrong and was worked around is told on the screen, not only on stderr.
        for (const std::string& text : takePlayerMessages()) showNoticeBanner(*impl_->display, text, now);
        impl_->display->update(now);
    });
    m.frames->setAudio(m.audio);
    m.frames->setDrawStep([this] {
        Impl& i = *impl_;
        // Text input follows the display's wish even while drawing is switched off.
        i.host->setTextInput(i.display->textInputWanted());
        if (i.drawFrames) i.renderer->draw(*i.display);
    });

    if (o.runStartUp) {
        StartupInfo info;
        info.localeCode = o.language.empty() ? m.services->localeLanguage() : o.language;
        info.deviceModel = m.services->deviceModel();
        info.platformName = m.services->platformName();
        info.keepDebugOutput = o.debug;
        if (!settingsError.empty()) tellPlayer("BuildSettingsUnread", {settingsError});
        startUp(m.ctx, info);
        setPlayerTexts(textsIn(m.myapp.language));
    }
    // Told once, here where the microphone is chosen: the Coach then listens to the
    // controllers alone.
    if (micMissing) {
        m.myapp.toldNoMicrophone = true;
        tellPlayer("NoMicrophone");
    }

    // Scenes must be registered before the first one is looked up below, or every id would be
    // unknown.
    if (o.registerScenes) o.registerScenes(*m.scenes);
    m.started = true;
    if (o.openFirstScene) {
        if (!m.scenes->isRegistered(o.firstScene)) return fail("unknown scene \"" + o.firstScene + "\"");
        if (!o.openFile.empty())
            m.scenes->gotoScene(SequencerScene::kKey, SequencerHandover{o.openFile}, Transition::Fade, 400);
        else
            m.scenes->gotoScene(o.firstScene, Transition::Fade, 400);
    }
    return true;
}

void Application::Impl::feed(TouchPhase phase, float x, float y, double timeMs) {
    // The start point changes only when a touch begins. Began at (10, 20) followed by a move to
    // (15, 20) dispatches x 15 with xStart still 10.
    if (phase == TouchPhase::Began) {
        touch.xStart = x;
        touch.yStart = y;
    }
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    touch.timeMs = timeMs;
    display->dispatchTouch(touch);
}

int Application::run() {
    Impl& m = *impl_;
    if (!m.started) return 1;
    // The function passed here fills the time between frames. Say it is 100, the deadline is 116
    // and the input source answers 108: events are handled until 108, the source is asked again,
    // and if it now answers infinity the wait runs to 116 and returns. Without a source, due
    // equals the deadline and one pass is enough.
    m.frames->run(m.opts.frames, [this](double deadline) {
        Impl& i = *impl_;
        for (;;) {
            double due = i.inputSource ? i.inputSource(i.clock->nowMs()) : deadline;
            // Tested after the source has run, since what it feeds may itself ask to quit.
            if (i.frames->quitRequested()) return;
            i.host->handleEvents(std::min(deadline, due), *i.clock, i);
            if (due >= deadline || i.clock->nowMs() >= deadline) return;
        }
    });
    int rc = 0;
    if (!m.opts.screenshot.empty()) {
        // Written after the loop has ended, so it shows the last drawn frame. A failed write is
        // the one thing that turns a finished run's exit code into 1.
        ServiceResult r = saveScreenshot(m.opts.screenshot);
        if (!r) {
            commandLineError("screenshot not written: " + r.reason);
            rc = 1;
        }
    }
    return rc;
}

void Application::runFrame() { impl_->frames->runFrame(); }
// This and setDrawsFrames() only store a value in Impl, so they may be called before start().
// runFrame() and quit() need the frame loop that start() makes.
void Application::setInputSource(std::function<double(double)> source) { impl_->inputSource = std::move(source); }
void Application::quit() { impl_->frames->quit(); }
void Application::setDrawsFrames(bool on) { impl_->drawFrames = on; }

void Application::injectTouch(const TouchEvent& e) {
    Impl& m = *impl_;
    // A time of 0 or less means now. Only phase, position and time are taken from the event; its
    // start point is ignored, because feed() keeps its own.
    m.feed(e.phase, e.x, e.y, e.timeMs > 0 ? e.timeMs : m.clock->nowMs());
}
void Application::injectKey(const KeyEvent& e) { impl_->display->dispatchKey(e); }
void Application::injectText(const TextEvent& e) { impl_->display->dispatchText(e); }
void Application::injectWheel(const WheelEvent& e) { impl_->display->dispatchWheel(e); }

ServiceResult Application::saveScreenshot(const std::string& path) {
    if (!impl_->renderer) return ServiceResult::failure("no renderer");
    return impl_->renderer->savePng(path);
}

AppContext& Application::context() { return impl_->ctx; }
// This and the next two return references to parts made by start(), so they may be called only
// after it. renderer() gives a pointer that is null until then.
Display& Application::display() { return *impl_->display; }
SceneManager& Application::scenes() { return *impl_->scenes; }
FrameLoop& Application::frames() { return *impl_->frames; }
Renderer* Application::renderer() { return impl_->renderer; }
const AppOptions& Application::options() const { return impl_->opts; }

}  // namespace hm
