/*
 * Records a run of the application as a video: start() captures the opening picture and opens the
 * encoder, frameDone() is called after each application frame, and finish() adds the engine's
 * sound and closes the file. While a recording lives, the application's own frame drawing is off,
 * so pictures come from explicit captures. An unchanged stage costs no capture, as the encoder
 * repeats its last picture. Failures come back as null or false with the reason in `why`.
 */
#include "app/script_video.h"

#include <filesystem>

#include "app/application.h"
#include "core/log.h"
#include "core/pixel_frame.h"
#include "platform/audio/audio_engine.h"
#include "platform/sdl/video_encoder.h"
#include "platform/ui/display.h"
#include "platform/ui/renderer.h"

namespace hm {

namespace fs = std::filesystem;

// Empty when the folder exists. The path is made absolute first because a bare name such as
// "out.mp4" has an empty parent path.
std::string outputFolderProblem(const std::string& target) {
    std::error_code ec;
    const fs::path folder = fs::absolute(target, ec).parent_path();
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    return {};
}

std::unique_ptr<ScriptRecording> ScriptRecording::start(Application& app, const std::string& target,
                                                        std::string* why) {
    Renderer* r = app.renderer();
    if (!r) {
        *why = "there is no screen to record";
        return nullptr;
    }
    // Found out now, not after the whole run.
    if (std::string problem = outputFolderProblem(target); !problem.empty()) {
        *why = problem;
        return nullptr;
    }
    std::unique_ptr<ScriptRecording> rec(new ScriptRecording(app));
    rec->frame_ = std::make_unique<PixelFrame>();
    // The size of the drawn picture, as the first capture finds it.
    ServiceResult c = r->capture(app.display(), *rec->frame_);
    if (!c) {
        *why = c.reason;
        return nullptr;
    }
    VideoEncoderOptions o;
    o.target = target;
    o.width = rec->frame_->width;
    o.height = rec->frame_->height;
    o.fps = kFps;
    rec->encoder_ = VideoEncoder::start(o, why);
    if (!rec->encoder_) return nullptr;
    // The opening picture counts as shown, so a still stage at the next capture gives a repeat.
    rec->shown_ = app.display().changeNumber();
    rec->any_ = true;
    if (!rec->encoder_->add(*rec->frame_, why)) return nullptr;
    ++rec->drawn_;
    // The frames the video does not keep are not drawn at all.
    app.setDrawsFrames(false);
    return rec;
}

ScriptRecording::ScriptRecording(Application& app) : app_(app) {}
// Also runs when start() gives up after construction, where drawing was never turned off.
ScriptRecording::~ScriptRecording() { app_.setDrawsFrames(true); }

bool ScriptRecording::capture(std::string* why) {
    // As the renderer skips a frame: nothing on the stage changed, and nothing moves by itself.
    Display& d = app_.display();
    // Read before the capture, so a change made during it still counts as new next time.
    const uint64_t now = d.changeNumber();
    if (any_ && now == shown_ && !d.animating()) {
        ++repeated_;
        return encoder_->repeat(why);
    }
    ServiceResult c = app_.renderer()->capture(app_.display(), *frame_);
    if (!c) {
        *why = c.reason;
        return false;
    }
    shown_ = now;
    any_ = true;
    ++drawn_;
    return encoder_->add(*frame_, why);
}

bool ScriptRecording::frameDone(std::string* why) {
    ++appFrames_;
    // Keeps every second frame: 1 is skipped, 2 captured, 3 skipped, 4 captured.
    if (appFrames_ % 2 != 0) return true;
    return capture(why);
}

bool ScriptRecording::finish(AudioEngine& engine, std::string* why) {
    // The sound must be on disk before the encoder finishes, which is given its path.
    const std::string wav = encoder_->workFolder() + "/sound.wav";
    if (!engine.writeWav(wav)) {
        *why = "the sound could not be written";
        return false;
    }
    bool ok = encoder_->finish(wav, why);
    logLine("video: " + std::to_string(drawn_) + " frames drawn, " + std::to_string(repeated_) + " repeated");
    return ok;
}

}  // namespace hm
