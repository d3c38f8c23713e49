#pragma once
// Everything a scene or controller is handed: the shared state and the platform services.
// The application owns each of these; a test builds its own set.
namespace hm::practice {
class PracticeStore;
}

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
class HeardStrikes;
class MidiOut;
class SoundStream;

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
    // The stream of what sounded: the keyboards' notes, the drums and the click. MIDI out and
    // the recorder read it.
    SoundStream* sounded = nullptr;
    // MIDI: the ports, the controllers' messages for the screen that plays, and what sounds
    // sent on as notes (MIDI out, a reader of `sounded`). Null without MIDI.
    MidiService* midi = nullptr;
    MidiInputHub* midiIn = nullptr;
    MidiOut* midiOut = nullptr;
    // The microphone the Coach listens to with Listen on (the capture device, or a recording in
    // headless runs). Null when there is no microphone to listen to.
    HeardStrikes* mic = nullptr;
    // The social clients. `twitter` is myapp.twitter: the Twitter client start-up initialises
    // with the build's credentials. It lives here with the other services rather than in a
    // slice of myapp, which holds plain data only.
    TwitterClient* twitter = nullptr;
    FacebookClient* facebook = nullptr;
    // The chord drill's record of every card answered, in the documents folder. Null: the drill
    // keeps nothing.
    practice::PracticeStore* practice = nullptr;
};

}  // namespace hm
