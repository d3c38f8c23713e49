#pragma once
// The command line every screenshot writer takes, and the headless set-up they share.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace shots {

struct Args {
    std::string resources;
    std::string out;
};

// Parses [--resources DIR] [--out DIR], picks SDL's offscreen video and dummy audio and makes
// the output folder. False (after printing the usage) on an unknown argument.
inline bool setUp(int argc, char** argv, const std::string& defaultOut, Args& a) {
    a.out = defaultOut;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--resources") a.resources = argv[i + 1];
        else if (arg == "--out") a.out = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--resources DIR] [--out DIR]\n", argv[0]);
            return false;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::error_code ec;
    std::filesystem::create_directories(a.out, ec);
    return true;
}

}  // namespace shots
