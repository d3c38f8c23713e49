#pragma once
// A take in the documents folder written as MusicXML beside it, for a notation program: its
// notes as recorded, its chords named from the chord map, its tempo and its signature.
#include <string>

#include "core/folders.h"
#include "state/myapp.h"

namespace hm {

struct TakeNotation {
    bool written = false;
    std::string fileName;  // "<name without .mid>.musicxml", when one was written
    std::string status;    // for the status line, in the run's language
};

// Reads the MIDI file of that name and writes "<its name without .mid>.musicxml" next to it,
// replacing one of that name. The signature is the Beat Box pattern's that goes with a demo
// file, else the one set now (a MIDI file of the Sequencer does not say). Nothing is written
// for a file that cannot be read, has no notes or is too long for a score.
TakeNotation writeTakeAsMusicXml(const AppState& app, const Folders& folders, const std::string& midiName);

}  // namespace hm
