#pragma once
// A headless script run recorded as a video (`--video-out FILE.mp4`): after every other frame
// of the app (30 a second) the screen becomes a frame of the video, drawn only when something
// on it changed; at the end the sound the offline engine played is put with the pictures.
#include <memory>
#include <string>

namespace hm {

class Application;
class AudioEngine;
class VideoEncoder;
struct PixelFrame;

// Why a file of a headless run (its video, its sound) could not be written where it is asked
// for, told before the run: "the folder ... does not exist"; empty when the folder is there.
std::string outputFolderProblem(const std::string& target);

class ScriptRecording {
public:
    static constexpr int kFps = 30;  // every other frame of the app's 60

    // Starts recording the screen as it is now (its first frame). nullptr with a reason when
    // the video cannot be made (no ffmpeg, no screen).
    static std::unique_ptr<ScriptRecording> start(Application& app, const std::string& target, std::string* why);
    ~ScriptRecording();  // without finish(): nothing is written

    // After each frame of the app.
    bool frameDone(std::string* why);
    // Writes the target with what the engine played since the start.
    bool finish(AudioEngine& engine, std::string* why);

    int framesDrawn() const { return drawn_; }
    int framesRepeated() const { return repeated_; }

private:
    explicit ScriptRecording(Application& app);
    bool capture(std::string* why);

    Application& app_;
    std::unique_ptr<VideoEncoder> encoder_;
    std::unique_ptr<PixelFrame> frame_;
    uint64_t appFrames_ = 0;
    uint64_t shown_ = 0;  // the stage's change number when the last frame was drawn
    bool any_ = false;
    int drawn_ = 0, repeated_ = 0;
};

}  // namespace hm
