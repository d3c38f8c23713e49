#pragma once
// Note names and the 37 bars of the keyboard (F to F, MIDI 53..89), as data.
#include <array>
#include <string>

namespace hm {

constexpr int kBars = 37;      // bar positions 1..37
constexpr int kMidiBase = 52;  // bar i sounds MIDI 52 + i

// Names of a pitch class (MIDI % 12), no octave: Italian/English with sharps, then with flats.
struct NoteNames {
    std::string nota;   // Italian, sharps ("Do#")
    std::string note;   // English, sharps ("C#")
    std::string notab;  // Italian, flats ("Reb")
    std::string noteb;  // English, flats ("Db")
};
const NoteNames& noteNames(int midi);

// The name shown for a note: Italian when lang is "it", else English; flats or sharps.
const std::string& noteName(int midi, const std::string& lang, bool flats);

// One bar of the keyboard.
struct Bar {
    int id = 0;    // 1..37
    int midi = 0;  // 52 + id
    std::string nota, note, notab, noteb;
    bool isSharp = false;  // one of the five accidentals of the octave
    const std::string& name(const std::string& lang, bool flats) const;
};

inline bool isBar(int position) { return position >= 1 && position <= kBars; }

// The 37 bars in index order: bars()[i - 1] is bar i.
const std::array<Bar, kBars>& bars();
// Bar at position 1..37 (precondition: isBar(position)).
const Bar& bar(int position);

}  // namespace hm
