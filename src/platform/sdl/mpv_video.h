#pragma once
// Video playback with libmpv, drawn by its software renderer into pixel frames (no OpenGL, so
// it works on any window, the offscreen one of the tests included). Each session runs one
// thread of its own that makes every libmpv call: it opens the file, carries out the owner's
// commands, renders each new picture and posts what happened onto the UI thread.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/post.h"
#include "platform/services/video.h"

namespace hm {

// libmpv's audio output for the sound system an SDL audio driver plays to ("pulseaudio" ->
// "pulse", "alsa" -> "alsa", ...), so that a video sounds where the app does; "" for a driver
// libmpv has no output for ("dummy", "disk"). (libmpv's own SDL output refuses to start in a
// program that already plays through SDL.)
std::string mpvAudioOutputFor(const std::string& sdlDriver);
// The audio driver SDL plays through now ("" when its audio is not started).
std::string currentSdlAudioDriver();

class MpvVideo : public VideoOut {
public:
    struct Config {
        // The sound goes out through libmpv's audio output `audioOutput`; off, it is decoded
        // and dropped (at the pace of the video), as a machine without an audio device needs,
        // and a file with sound says so (`silent`).
        bool audio = true;
        // Pictures larger than this are scaled down while they are converted.
        int maxWidth = 1920, maxHeight = 1200;
        // libmpv's audio output ("pulse", "pipewire", "alsa", "jack"): the sound system the app's
        // own sound goes to (mpvAudioOutputFor); empty, libmpv's own choice.
        std::string audioOutput;
        // Told when `audio` is off and a file has sound.
        std::string noAudioReason = "Harmolin has no sound output";
    };

    // Outcomes come back through ui, which must outlive this object.
    MpvVideo(UiPoster& ui, Config config);
    ~MpvVideo() override;  // waits for every session's thread to end
    MpvVideo(const MpvVideo&) = delete;
    MpvVideo& operator=(const MpvVideo&) = delete;

    std::unique_ptr<VideoSession> open(const std::string& path, VideoEvents events, std::string* why) override;

    // Threads of closed sessions that have not ended yet (tests check that closing ends them).
    size_t runningThreads();

    struct Core;  // one session's state, shared by the session and its thread

private:
    void joinFinished(bool all);

    UiPoster& ui_;
    Config config_;
    std::mutex mutex_;
    struct Thread {
        std::thread thread;
        std::shared_ptr<Core> core;
    };
    std::vector<Thread> threads_;
};

}  // namespace hm
