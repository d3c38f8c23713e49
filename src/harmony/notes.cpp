/*
 * Turns a MIDI number into one of twelve pitch-class names and builds the table of keyboard bars
 * from them. The bars are made once, on the first call of bars(), and later calls hand out
 * references into that same table. Bar 1 takes MIDI 53 and so the name Fa; bar 37 takes 89, which
 * is Fa again.
 */
#include "harmony/notes.h"

namespace hm {

namespace {
const std::array<NoteNames, 12> kNames = {{
    {"Do", "C", "Do", "C"},
    {"Do#", "C#", "Reb", "Db"},
    {"Re", "D", "Re", "D"},
    {"Re#", "D#", "Mib", "Eb"},
    {"Mi", "E", "Mi", "E"},
    {"Fa", "F", "Fa", "F"},
    {"Fa#", "F#", "Solb", "Gb"},
    {"Sol", "G", "Sol", "G"},
    {"Sol#", "G#", "Lab", "Ab"},
    {"La", "A", "La", "A"},
    {"La#", "A#", "Sib", "Bb"},
    {"Si", "B", "Si", "B"},
}};

std::array<Bar, kBars> makeBars() {
    std::array<Bar, kBars> out;
    for (int i = 1; i <= kBars; ++i) {
        Bar& b = out[static_cast<size_t>(i - 1)];
        const NoteNames& n = noteNames(kMidiBase + i);
        b.id = i;
        b.midi = kMidiBase + i;
        b.nota = n.nota;
        b.note = n.note;
        b.notab = n.notab;
        b.noteb = n.noteb;
        b.isSharp = n.note.find('#') != std::string::npos;
    }
    return out;
}
}  // namespace

// Adding 12 and taking the remainder again keeps a negative number inside the table: -1 gives 11,
// Si, where a single % would give index -1.
const NoteNames& noteNames(int midi) { return kNames[static_cast<size_t>(((midi % 12) + 12) % 12)]; }

const std::string& noteName(int midi, const std::string& lang, bool flats) {
    const NoteNames& n = noteNames(midi);
    if (lang == "it") return flats ? n.notab : n.nota;
    return flats ? n.noteb : n.note;
}

const std::string& Bar::name(const std::string& lang, bool flats) const {
    if (lang == "it") return flats ? notab : nota;
    return flats ? noteb : note;
}

const std::array<Bar, kBars>& bars() {
    static const std::array<Bar, kBars> all = makeBars();
    return all;
}

const Bar& bar(int position) { return bars()[static_cast<size_t>(position - 1)]; }

}  // namespace hm
