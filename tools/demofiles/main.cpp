// Writes the demo MIDI files into the folder given as the only argument.
#include <iostream>

#include "demo_pieces.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: harmolin_demofiles_gen OUTPUT_DIR\n";
        return 2;
    }
    std::string err = hm::writeDemoFiles(argv[1]);
    if (!err.empty()) {
        std::cerr << err << "\n";
        return 1;
    }
    return 0;
}
