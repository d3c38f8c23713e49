#pragma once
// Writes an H.264 and AAC MP4 from frames and a WAV, with ffmpeg (started directly with an
// argument list, never through a shell). Frames go to ffmpeg's standard input as raw 4:2:0
// pictures, converted here, so a frame that repeats the one before costs only its bytes.
// The MP4 is written through AtomicFile: it appears complete or not at all.
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "core/pixel_frame.h"

namespace hm {

struct VideoEncoderOptions {
    std::string target;        // the .mp4 to write
    int width = 0, height = 0;  // of every frame; odd sizes lose their last row or column
    int fps = 30;
    std::string ffmpeg = "ffmpeg";  // the program, looked up on $PATH
};

class VideoEncoder {
public:
    // Starts ffmpeg. nullptr with a one-line reason when it cannot start.
    static std::unique_ptr<VideoEncoder> start(const VideoEncoderOptions& options, std::string* why);
    ~VideoEncoder();  // without finish(): ffmpeg is stopped, nothing is written
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The next frame (blue, green, red, unused bytes; at least the encoder's size).
    bool add(const PixelFrame& frame, std::string* why);
    // The next frame is the same as the one before (black before any frame).
    bool repeat(std::string* why);
    int frames() const { return frames_; }

    // Ends the picture stream and writes the target with the sound of `wav` (empty: none).
    bool finish(const std::string& wav, std::string* why);

    // A folder of this encoder's own, for the sound to be muxed.
    const std::string& workFolder() const { return work_; }

    // The argument lists given to ffmpeg (program first), for tests and messages.
    static std::vector<std::string> pictureCommand(const VideoEncoderOptions& o, int w, int h, const std::string& out);
    static std::vector<std::string> muxCommand(const VideoEncoderOptions& o, const std::string& picture,
                                               const std::string& wav, const std::string& out);

private:
    VideoEncoder() = default;
    bool write(std::string* why);
    bool wait(int pid, const std::string& what, std::string* why);
    std::string ffmpegSays() const;

    VideoEncoderOptions opts_;
    int w_ = 0, h_ = 0;
    std::string work_;
    int pid_ = -1;
    int pipe_ = -1;
    std::vector<uint8_t> yuv_;
    int frames_ = 0;
    void (*oldPipeHandler_)(int) = SIG_ERR;  // SIG_ERR: not changed
};

// BT.709, studio range, 4:2:0: w x h luma then (w/2) x (h/2) Cb and Cr (w and h even).
void convertToYuv420(const PixelFrame& frame, int w, int h, std::vector<uint8_t>& out);

}  // namespace hm
