#pragma once
// myapp's slice for the MIDI library's hand-over to the Sequencer.
#include <string>
#include <utility>
#include <vector>

namespace hm {

struct LibraryState {
    std::string midiFile2Play;
    std::string midiFile2Share;
    bool isShared = false;
    std::vector<std::pair<std::string, int>> midiHLFnames;  // demo file -> drum pattern, in order

    LibraryState();  // the demo files

    // A demo file's drum pattern, or 0 when the name is not a demo file.
    int demoPatternFor(const std::string& fileName) const;
};

}  // namespace hm
