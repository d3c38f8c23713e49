#pragma once
// The app's MIDI, as the composition root sets it up: which ports (the command line's choice,
// remembered in the store, or the stored one) and which samples the echo sends as notes.
#include <optional>
#include <string>

namespace hm {

struct AppState;
class MidiEcho;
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

// The bars of the three instruments, the drums of every kit and the two clicks.
void addEchoSamples(MidiEcho& echo, const AppState& app);

// General MIDI's percussion note for a drum sample of a kit ("kick1.wav" -> 36), or 0.
int percussionNoteFor(const std::string& drumFile);

}  // namespace hm
