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
};

}  // namespace hm
