#include "platform/sdl/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/folders.h"

extern char** environ;

namespace hm {

namespace fs = std::filesystem;

void convertToYuv420(const PixelFrame& f, int w, int h, std::vector<uint8_t>& out) {
    const size_t luma = static_cast<size_t>(w) * static_cast<size_t>(h);
    out.resize(luma + luma / 2);
    uint8_t* Y = out.data();
    uint8_t* U = Y + luma;
    uint8_t* V = U + luma / 4;
    const int cw = w / 2;
    for (int y = 0; y < h; y += 2) {
        const uint8_t* r0 = f.row(y);
        const uint8_t* r1 = f.row(y + 1);
        uint8_t* y0 = Y + static_cast<size_t>(y) * static_cast<size_t>(w);
        uint8_t* y1 = y0 + w;
        uint8_t* u = U + static_cast<size_t>(y / 2) * static_cast<size_t>(cw);
        uint8_t* v = V + static_cast<size_t>(y / 2) * static_cast<size_t>(cw);
        for (int x = 0; x < w; x += 2) {
            int sb = 0, sg = 0, sr = 0;
            auto luma1 = [&](const uint8_t* p, uint8_t* out1) {
                const int b = p[0], g = p[1], r = p[2];
                sb += b;
                sg += g;
                sr += r;
                // Studio range, 16 (black) to 235 (white): the coefficients hold its 219/255.
                *out1 = static_cast<uint8_t>(16 + ((47 * r + 157 * g + 16 * b + 128) >> 8));
            };
            luma1(r0 + x * 4, y0 + x);
            luma1(r0 + x * 4 + 4, y0 + x + 1);
            luma1(r1 + x * 4, y1 + x);
            luma1(r1 + x * 4 + 4, y1 + x + 1);
            // From the sum of the four: 16 to 240 around 128.
            const int cb = -26 * sr - 86 * sg + 112 * sb;
            const int cr = 112 * sr - 102 * sg - 10 * sb;
            u[x / 2] = static_cast<uint8_t>(std::clamp(128 + ((cb + 512) >> 10), 16, 240));
            v[x / 2] = static_cast<uint8_t>(std::clamp(128 + ((cr + 512) >> 10), 16, 240));
        }
    }
}

namespace {

// Starts args (program first, looked up on $PATH) with stdin from `in` (-1: nothing),
// stdout to nowhere and stderr into `log`. The pid, or -1 with why set.
int spawnProgram(const std::vector<std::string>& args, int in, const std::string& log, std::string* why) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&fa, in, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        *why = args[0] + " could not be started (" + std::strerror(rc) + "): is it installed?";
        return -1;
    }
    return pid;
}

std::string number(int v) { return std::to_string(v); }

}  // namespace

std::vector<std::string> VideoEncoder::pictureCommand(const VideoEncoderOptions& o, int w, int h,
                                                      const std::string& out) {
    return {o.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            // The frames, as they come down the pipe.
            "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", number(w) + "x" + number(h), "-r", number(o.fps),
            "-i", "pipe:0",
            // Most frames repeat the one before: only frames that differ are encoded, each
            // lasting until the next, at least two a second (a player that seeks into a still
            // waits for the picture after it). The filter does not look at the leftmost 8
            // columns; no change of our screens is that narrow.
            "-vf", "mpdecimate=hi=0:lo=0:frac=0:max=" + number(std::max(1, o.fps / 2)), "-fps_mode", "vfr",
            // Flat drawn pictures: quick to encode, small and sharp.
            "-c:v", "libx264", "-preset", "veryfast", "-tune", "animation", "-crf", "20",
            "-g", number(2 * o.fps), "-pix_fmt", "yuv420p",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-an", "-f", "mp4", out};
}

std::vector<std::string> VideoEncoder::muxCommand(const VideoEncoderOptions& o, const std::string& picture,
                                                  const std::string& wav, const std::string& out) {
    std::vector<std::string> a{o.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", picture};
    if (!wav.empty()) a.insert(a.end(), {"-i", wav});
    a.insert(a.end(), {"-map", "0:v:0"});
    if (!wav.empty()) a.insert(a.end(), {"-map", "1:a:0", "-c:a", "aac", "-b:a", "160k"});
    a.insert(a.end(), {"-c:v", "copy", "-movflags", "+faststart", "-f", "mp4", out});
    return a;
}

std::unique_ptr<VideoEncoder> VideoEncoder::start(const VideoEncoderOptions& o, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    const int w = o.width & ~1, h = o.height & ~1;
    if (w < 2 || h < 2) {
        *why = "the video would have no picture (" + number(o.width) + " x " + number(o.height) + ")";
        return nullptr;
    }
    if (o.fps < 1 || o.fps > 120) {
        *why = "the video's frame rate must be from 1 to 120";
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> e(new VideoEncoder());
    e->opts_ = o;
    e->w_ = w;
    e->h_ = h;
    e->work_ = makeTemporaryFolder("harmolin-video-");
    if (e->work_.empty()) {
        *why = "no temporary folder for the video could be made";
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("no pipe to ffmpeg: ") + std::strerror(errno);
        return nullptr;
    }
    // Whole frames at a time, where the system allows it.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // A writer to an ffmpeg that stopped gets an error, not the end of the process.
    e->oldPipeHandler_ = signal(SIGPIPE, SIG_IGN);
    e->pid_ = spawnProgram(pictureCommand(o, w, h, e->work_ + "/picture.mp4"), fds[0], e->work_ + "/ffmpeg.log", why);
    close(fds[0]);
    e->pipe_ = fds[1];
    if (e->pid_ < 0) return nullptr;
    // Black until the first frame.
    const size_t luma = static_cast<size_t>(w) * static_cast<size_t>(h);
    e->yuv_.assign(luma + luma / 2, 128);
    std::fill(e->yuv_.begin(), e->yuv_.begin() + static_cast<std::ptrdiff_t>(luma), uint8_t{16});
    return e;
}

VideoEncoder::~VideoEncoder() {
    if (pipe_ >= 0) close(pipe_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (oldPipeHandler_ != SIG_ERR) signal(SIGPIPE, oldPipeHandler_);
    if (!work_.empty()) {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
}

std::string VideoEncoder::ffmpegSays() const {
    // The first line says what went wrong; the later ones what followed from it.
    std::string log = readWholeFile(work_ + "/ffmpeg.log").value_or("");
    size_t start = log.find_first_not_of("\r\n");
    if (start == std::string::npos) return "";
    size_t end = log.find_first_of("\r\n", start);
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool VideoEncoder::write(std::string* why) {
    const uint8_t* p = yuv_.data();
    size_t left = yuv_.size();
    while (left > 0) {
        ssize_t n = ::write(pipe_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string said = ffmpegSays();
            *why = "ffmpeg stopped taking frames" + (said.empty() ? std::string() : ": " + said);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ++frames_;
    return true;
}

bool VideoEncoder::add(const PixelFrame& frame, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    if (pipe_ < 0) {
        *why = "the video is already finished";
        return false;
    }
    if (frame.width < w_ || frame.height < h_ || frame.empty()) {
        *why = "a frame of " + number(frame.width) + " x " + number(frame.height) + " does not fill the video's " +
               number(w_) + " x " + number(h_);
        return false;
    }
    convertToYuv420(frame, w_, h_, yuv_);
    return write(why);
}

bool VideoEncoder::repeat(std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    if (pipe_ < 0) {
        *why = "the video is already finished";
        return false;
    }
    return write(why);
}

bool VideoEncoder::wait(int pid, const std::string& what, std::string* why) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string said = ffmpegSays();
    *why = "ffmpeg could not " + what + (said.empty() ? std::string() : ": " + said);
    return false;
}

bool VideoEncoder::finish(const std::string& wav, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    if (pipe_ < 0) {
        *why = "the video is already finished";
        return false;
    }
    // A last frame a shade apart from the one before (the middle pixel by one step), so that
    // the repeat filter keeps it and the pictures last as long as the sound.
    if (frames_ > 0) {
        yuv_[static_cast<size_t>(h_ / 2) * static_cast<size_t>(w_) + static_cast<size_t>(w_ / 2)] ^= 1;
        if (!write(why)) return false;
    }
    close(pipe_);
    pipe_ = -1;
    int pid = pid_;
    pid_ = -1;
    if (!wait(pid, "encode the pictures", why)) return false;
    if (frames_ == 0) {
        *why = "the video has no frames";
        return false;
    }
    AtomicFile out(opts_.target);
    int mux = spawnProgram(muxCommand(opts_, work_ + "/picture.mp4", wav, out.tempPath()), -1,
                           work_ + "/ffmpeg.log", why);
    if (mux < 0) return false;
    if (!wait(mux, "put the pictures and the sound together", why)) return false;
    std::string reason;
    if (!out.commit(&reason)) {
        *why = opts_.target + " could not be written: " + reason;
        return false;
    }
    return true;
}

}  // namespace hm
