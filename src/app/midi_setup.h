#pragma once
// The app's MIDI, as the composition root sets it up: which ports (the command line's choice,
// remembered in the store, or the stored one).
#include <optional>
#include <string>

namespace hm {

class PreferenceStore;

struct MidiChoice {
    std::string in;    // "" = every input port
    std::string out;   // "" = send nowhere
    bool drums = false;  // the click and the drums on channel 10
};

// What was given wins and is stored; what was not comes from the store (or its default).
// A name given as "all" (inputs) or "none" (outputs) is stored as "".
MidiChoice resolveMidiChoice(PreferenceStore* store, const std::optional<std::string>& in,
                             const std::optional<std::string>& out, std::optional<bool> drums);

}  // namespace hm
