// harmolin-audio-devices: the capture devices (microphones) SDL finds, one a line. harmolin-cli
// runs it for `audio devices`, so that only this small program links SDL.
#include <iostream>

#include "platform/sdl/sdl_capture.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::cerr << "harmolin-audio-devices: takes no arguments; run harmolin-cli audio devices\n";
        return 2;
    }
    std::string why;
    const std::vector<std::string> devices = hm::sdlCaptureDevices(&why);
    if (!why.empty()) {
        std::cerr << "harmolin-cli: the audio system cannot be reached (" << why << ")\n";
        return 1;
    }
    if (devices.empty()) {
        std::cerr << "harmolin-cli: no capture device was found\n";
        return 1;
    }
    for (const std::string& d : devices) {
        std::string safe;
        for (char c : d) safe += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
        std::cout << "in " << safe << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
