// What playing a video costs per frame, on the path the player uses: libmpv decoding and
// converting each picture on its own threads, and the UI thread taking the picture, uploading
// it and drawing the whole screen on the offscreen software renderer, the app stepping 60
// frames a second in real time. Played: a 1280 x 800 video in which every one of its 30
// pictures a second is new (made here with ffmpeg), the hardest case, then the real Sticking
// Ideas tutorial, for the record.
// The goals, on the hard case: the UI thread's mean frame at most half a frame (8.3 ms), and
// the decoding threads' work per picture at most a picture's time (33.3 ms), so that playback
// keeps up on one core. Exit code 0 met, 1 missed, 2 could not measure.
//
//   bench_video_frame [--ui-goal-ms MS] [--picture-goal-ms MS] [--seconds S]
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/folders.h"
#include "harness/harness.h"
#include "platform/ui/video_player.h"

extern char** environ;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool makeMovingVideo(const std::string& path) {
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                                  "-i", "testsrc2=s=1280x800:r=30:d=12", "-f", "lavfi",
                                  "-i", "sine=frequency=440:sample_rate=48000:duration=12", "-c:v", "libx264",
                                  "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Result {
    bool ok = false;
    int frames = 0, pictures = 0, w = 0, h = 0;
    double uiMean = 0, uiMax = 0, perPicture = 0, cpu = 0, seconds = 0;
};

Result play(hm::Harness& h, const std::string& path, double seconds) {
    Result r;
    hm::VideoPlayerOptions po;
    po.path = path;
    po.title = "bench";
    bool closed = false;
    std::string failure;
    po.onClosed = [&](const std::string& f) {
        failure = f;
        closed = true;
    };
    hm::VideoPlayer* player = hm::VideoPlayer::open(h.display(), *h.ctx().video, po);
    const hm::PixelFrame* shown = nullptr;
    auto frame = [&] {
        auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
        double t0 = threadCpuMs();
        h.step(1);
        double t = threadCpuMs() - t0;
        if (!closed && player->picture() != shown) {
            shown = player->picture();
            ++r.pictures;
        }
        std::this_thread::sleep_until(next);
        return t;
    };
    // A second of playing first: decoder warm, textures made.
    for (int i = 0; i < 60 && !closed; ++i) frame();
    if (closed || !shown) {
        std::fprintf(stderr, "%s did not play: %s\n", path.c_str(), failure.c_str());
        return r;
    }
    r.pictures = 0;
    double ui = 0;
    const double cpu0 = processCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    while (!closed && std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() < seconds) {
        double t = frame();
        ui += t;
        r.uiMax = std::max(r.uiMax, t);
        ++r.frames;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    r.cpu = processCpuMs() - cpu0;
    if (closed || r.frames == 0 || r.pictures == 0) return r;
    r.w = shown->width;
    r.h = shown->height;
    r.uiMean = ui / r.frames;
    r.perPicture = (r.cpu - ui) / r.pictures;
    r.ok = true;
    player->close();
    h.step(2);
    return r;
}

void report(const char* what, const Result& r) {
    std::printf("%s: %d frames, %d new pictures of %dx%d in %.1f s\n", what, r.frames, r.pictures, r.w, r.h,
                r.seconds);
    std::printf("  UI thread per frame (taking, uploading, drawing): %.2f ms mean, %.2f ms max\n", r.uiMean, r.uiMax);
    std::printf("  decoding threads per new picture (decoding, converting, the sound): %.2f ms\n", r.perPicture);
    std::printf("  the whole process: %.0f%% of one core\n", r.cpu / (r.seconds * 10));
}

}  // namespace

int main(int argc, char** argv) {
    double uiGoal = 1000.0 / 60 / 2, pictureGoal = 1000.0 / 30, seconds = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ui-goal-ms") == 0) uiGoal = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--picture-goal-ms") == 0) pictureGoal = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    }
    const std::string dir = hm::makeTemporaryFolder("harmolin-bench-video-");
    const std::string moving = dir + "/moving.mp4";
    if (dir.empty() || !makeMovingVideo(moving)) {
        std::fprintf(stderr, "the test video could not be made (is ffmpeg installed?)\n");
        return 2;
    }
    hm::HarnessOptions o;
    o.firstScene = "";
    o.resourceDir = std::getenv("HARMOLIN_RESOURCES") ? std::getenv("HARMOLIN_RESOURCES") : HARMOLIN_BENCH_RESOURCES;
    int rc = 0;
    {
        hm::Harness h(o);
        if (!h.ok()) {
            std::fprintf(stderr, "%s\n", h.error().c_str());
            return 2;
        }
        Result hard = play(h, moving, seconds);
        if (!hard.ok) return 2;
        report("every picture new (1280x800, 30 a second)", hard);
        Result lesson = play(h, o.resourceDir + "/video/StickIdeas.mp4", seconds);
        if (lesson.ok) report("the Sticking Ideas tutorial", lesson);
        if (hard.uiMean > uiGoal) {
            std::printf("FAIL: the UI thread's mean frame is over %.1f ms\n", uiGoal);
            rc = 1;
        }
        if (hard.perPicture > pictureGoal) {
            std::printf("FAIL: a picture costs the decoding threads more than %.1f ms\n", pictureGoal);
            rc = 1;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (rc == 0) std::printf("goals met: UI frame at most %.1f ms, picture at most %.1f ms\n", uiGoal, pictureGoal);
    return rc;
}
