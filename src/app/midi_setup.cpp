/*
 * Settles which MIDI ports the app uses and tells the echo which note each sound sample stands
 * for. Each port goes through one helper that either stores a given value or reads back the stored
 * one. The sample part walks the instruments and drum kits and registers a note under each
 * sample's path or name. The two parts share no state.
 */
#include "app/midi_setup.h"

#include "state/myapp.h"
#include "state/settings.h"
#include "harmony/notes.h"
#include "instrument/instruments.h"
#include "midi/midi_echo.h"
#include "sequencer/transport.h"

namespace hm {

namespace {

// A given value wins even when there is no store; it is then just not remembered. With neither a
// value nor a store the result is "".
std::string remembered(PreferenceStore* store, const char* key, const std::optional<std::string>& given,
                       const char* nothing) {
    if (given) {
        const std::string v = *given == nothing ? "" : *given;
        if (store) writeText(*store, key, v);
        return v;
    }
    return store ? readText(*store, key) : "";
}

}  // namespace

MidiChoice resolveMidiChoice(PreferenceStore* store, const std::optional<std::string>& in,
                             const std::optional<std::string>& out, std::optional<bool> drums) {
    MidiChoice c;
    c.in = remembered(store, "midiIn", in, "all");
    c.out = remembered(store, "midiOut", out, "none");
    if (drums) {
        c.drums = *drums;
        if (store) writeFlagSetting(*store, "midiDrums", c.drums);
    } else {
        c.drums = store && readFlagSetting(*store, "midiDrums");
    }
    return c;
}

// The 0 for an unknown file doubles as "no note": addEchoSamples tests it and skips such a sample.
int percussionNoteFor(const std::string& drumFile) {
    static const struct {
        const char* file;
        int note;
    } kNotes[] = {
        {"hh1.wav", 42},     // closed hi-hat
        {"hh2.wav", 46},     // open hi-hat
        {"rim1.wav", 37},    // side stick
        {"sticks1.wav", 75}, // claves
        {"tom2.wav", 45},    // low tom
        {"tom1.wav", 48},    // hi-mid tom
        {"snare1.wav", 38},  // acoustic snare
        {"kick1.wav", 36},   // bass drum
    };
    for (const auto& n : kNotes)
        if (drumFile == n.file) return n.note;
    return 0;
}

void addEchoSamples(MidiEcho& echo, const AppState& app) {
    for (int kbdType = 1; kbdType <= 3; ++kbdType) {
        const Instrument& inst = instrumentFor(kbdType);
        // Bars map to consecutive semitones: bar 1 becomes note 53, bar 8 note 60.
        for (int bar = 1; bar <= kBars; ++bar)
            echo.addSample(sampleName(inst, bar), {EchoNote::Kind::Bar, 52 + bar});
    }
    // With the start-up folder, kick1.wav of the Roland_CR78 kit registers as
    // audio/beatbox/Roland_CR78/kick1.wav with note 36.
    for (const std::string& kit : app.drumSets)
        for (const std::string& drum : app.drumSources)
            if (const int note = percussionNoteFor(drum))
                echo.addSample(app.bbPath + kit + "/" + drum, {EchoNote::Kind::Percussion, note});
    echo.addSample(kClickDownbeat, {EchoNote::Kind::Percussion, 76});  // hi wood block
    echo.addSample(kClickBeat, {EchoNote::Kind::Percussion, 77});      // low wood block
}

}  // namespace hm
