// harmolin-midi-ports: the MIDI system ($HARMOLIN_MIDI_API picks one) and its ports, one a
// line, names made safe. harmolin-cli runs it for `midi ports`, so that only this small program
// links the MIDI libraries.
#include <iostream>

#include "platform/midi/rtmidi_service.h"
#include "platform/services/midi.h"

int main(int argc, char**) {
    using namespace hm;
    if (argc > 1) {
        std::cerr << "harmolin-midi-ports: takes no arguments; run harmolin-cli midi ports\n";
        return 2;
    }
    const MidiApi api = midiApiFromEnvironment();
    if (api == MidiApi::None) {
        std::cerr << "harmolin-cli: MIDI is turned off (HARMOLIN_MIDI_API is none)\n";
        return 1;
    }
    const MidiSystemReport r = probeMidiSystem(api);
    if (r.system.empty()) {
        // Only what was looked for.
        std::cerr << "harmolin-cli: no MIDI system was found ("
                  << (api == MidiApi::Alsa   ? "no ALSA sequencer; HARMOLIN_MIDI_API is alsa"
                      : api == MidiApi::Jack ? "no JACK server; HARMOLIN_MIDI_API is jack"
                                             : "no ALSA sequencer, no JACK server")
                  << ")\n";
        return 1;
    }
    std::cout << "system " << r.system << '\n';
    for (const std::string& n : r.ports.inputs) std::cout << "in " << printablePortName(n) << '\n';
    for (const std::string& n : r.ports.outputs) std::cout << "out " << printablePortName(n) << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
}
