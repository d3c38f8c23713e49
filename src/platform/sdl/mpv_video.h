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

class MpvVideo : public VideoOut {
public:
    struct Config {
        // The sound goes to the system's audio output; off, it is decoded and dropped (at the
        // pace of the video), as a machine without an audio device needs.
        bool audio = true;
        // Pictures larger than this are scaled down while they are converted.
        int maxWidth = 1920, maxHeight = 1200;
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
