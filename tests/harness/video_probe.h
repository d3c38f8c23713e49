#pragma once
// Reading videos back in tests with ffmpeg (started directly, never through a shell): one
// picture at a time, as raw bytes.
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <string>
#include <vector>

#include "core/atomic_file.h"

extern char** environ;

namespace hm {

// Runs ffmpeg quietly in folder `cwd`; its exit code (-1 when it cannot start).
inline int runFfmpeg(const std::string& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "ffmpeg", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The picture of `video` (in cwd) at `seconds`, as blue, green, red, alpha bytes row by row;
// empty when it cannot be read.
inline std::string pictureAt(const std::string& cwd, const std::string& video, double seconds) {
    const std::string raw = "picture-" + std::to_string(static_cast<int>(seconds * 1000)) + ".bgra";
    // Frames last until the next one (a still screen is one frame), so the picture at a time is
    // found on the video made steady at 30 frames a second.
    if (runFfmpeg(cwd, {"-i", video, "-vf", "fps=30", "-ss", std::to_string(seconds), "-frames:v", "1", "-f",
                        "rawvideo", "-pix_fmt", "bgra", raw}) != 0)
        return "";
    return readWholeFile(cwd + "/" + raw).value_or("");
}

// Red, green and blue of pixel (x, y) of a picture `width` wide.
inline std::array<int, 3> pixelOf(const std::string& picture, int width, int x, int y) {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (at + 3 >= picture.size()) return {-1, -1, -1};
    const auto* p = reinterpret_cast<const unsigned char*>(picture.data()) + at;
    return {p[2], p[1], p[0]};
}

}  // namespace hm
