#pragma once
// The twelve demo pieces, composed from the chord map and the Rotator presets.
#include <string>
#include <vector>

#include "sequencer/score.h"

namespace hm {

struct DemoPiece {
    std::string fileName;  // as in AppState::midiHLFnames
    int pattern = 0;       // the factory drum pattern the file switches to
    int timeSign = 3;      // the pattern's signature, which the piece is written in
    int bpm = 120;
    int bars = 0;
    Score score;           // closed at bars x ticks per bar, track named after the file
};

// In the order of AppState::midiHLFnames.
std::vector<DemoPiece> composeDemoPieces();

// Writes every piece as a Standard MIDI File into dir (created if missing). Returns "" or a
// message naming the file that could not be written.
std::string writeDemoFiles(const std::string& dir);

}  // namespace hm
