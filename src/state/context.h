#pragma once
// Everything a scene or controller is handed: the shared state and the platform services.
// The application owns each of these; a test builds its own set.
namespace hm {

struct AppState;
struct Folders;
struct BuildSettings;
class PreferenceStore;
class AudioOut;
class Clock;
class SceneManager;
class FrameLoop;
class Services;
class VideoOut;
class TwitterClient;
class FacebookClient;
class MidiService;
class MidiInputHub;
class MidiEcho;

struct AppContext {
    AppState* myapp = nullptr;
    PreferenceStore* store = nullptr;
    AudioOut* audio = nullptr;
    Folders* folders = nullptr;
    Clock* clock = nullptr;
    BuildSettings* settings = nullptr;
    SceneManager* scenes = nullptr;
    FrameLoop* frames = nullptr;
    Services* services = nullptr;
    VideoOut* video = nullptr;  // video playback in the app's window
    // MIDI: the ports, the controllers' messages for the screen that plays, and what sounds
    // sent on as notes (audio is then this echo in front of the engine). Null without MIDI.
    MidiService* midi = nullptr;
    MidiInputHub* midiIn = nullptr;
    MidiEcho* midiEcho = nullptr;
    // The social clients. `twitter` is myapp.twitter: the Twitter client start-up initialises
    // with the build's credentials. It lives here with the other services rather than in a
    // slice of myapp, which holds plain data only.
    TwitterClient* twitter = nullptr;
    FacebookClient* facebook = nullptr;
};

}  // namespace hm
