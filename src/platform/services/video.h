#pragma once
// Video playback inside the app's own window: a video service opens a file and hands back a
// session that decodes it, plays its sound and delivers its pictures as pixel frames, which a
// display object (PixelImage) shows. The desktop implementation is libmpv's software
// renderer in platform/sdl; a session does its work on threads of its own and reports on the
// UI thread, through the poster it was made with, so no call here blocks the UI thread.
#include <functional>
#include <memory>
#include <string>

#include "core/pixel_frame.h"

namespace hm {

// What a session tells its owner, always on the UI thread. None is called after the session
// is destroyed.
struct VideoEvents {
    // The file opened: its length in seconds (0 when unknown).
    std::function<void(double durationS)> opened;
    // A new picture (the session keeps no reference the owner must free).
    std::function<void(std::shared_ptr<const PixelFrame> frame)> frame;
    // Where playback stands, in seconds, and whether it is paused.
    std::function<void(double positionS, bool paused)> progress;
    // Played to its end.
    std::function<void()> ended;
    // Could not be played (missing, damaged, no picture): why, in plain words.
    std::function<void(const std::string& why)> failed;
    // The file has sound, but it goes nowhere (no sound output could be opened for it): why,
    // in plain words. The pictures play on.
    std::function<void(const std::string& why)> silent;
};

class VideoSession {
public:
    virtual ~VideoSession() = default;  // stops the video; its sound ends at once
    virtual void setPaused(bool paused) = 0;
    // Seconds from the start; clamped to the video by the player.
    virtual void seekTo(double seconds) = 0;
    virtual void seekBy(double seconds) = 0;
    // 0 (silent) to 100 (as recorded).
    virtual void setVolume(int volume) = 0;
};

class VideoOut {
public:
    virtual ~VideoOut() = default;
    // Starts playing path (an absolute file name) at once. What happens next arrives through
    // events; a file that cannot be played gives `failed` (never a crash). nullptr only when
    // this machine cannot play video at all, with `why` set.
    virtual std::unique_ptr<VideoSession> open(const std::string& path, VideoEvents events, std::string* why) = 0;
};

}  // namespace hm
