#pragma once
// Chord symbols as players write them ("Dm7", "Bb7#11", "F#ø", "C6/9", "G7/B") mapped onto the
// chord map's families and types. One table holds every spelling the parser knows; lookups
// ignore parentheses, commas and blanks inside the quality, so "7(b9)" and "7b9" are one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm::charts {

// One spelling of a quality and the chord map type it stands for.
struct Spelling {
    std::string quality;  // what follows the root: "", "m7", "maj7", "ø", "7alt"
    int family = 0;       // 3..8, as in the chord map
    int type = 0;         // 1-based within the family
};

// Every spelling the parser knows, grouped by type. No two spellings normalise alike.
const std::vector<Spelling>& spellingTable();

// A quality as the lookup compares it: the accidentals and signs players type in other ways
// ("♭", "♯", "−", "△", "Ø", "°", "º") brought to one form, and "(", ")", ",", blanks dropped.
std::string normaliseQuality(std::string_view quality);

struct ChordSymbol {
    std::string text;      // the whole symbol as written
    std::string rootName;  // as written: "Bb", "F#"
    int root = 0;          // pitch class, C = 0
    std::string quality;   // as written
    int family = 0, type = 0;
    int bass = -1;         // a slash bass's pitch class, -1 without one
    std::string bassName;
    // A top note the voicing must keep ("Cmaj7@E", "Cmaj7@E5"): its pitch class, and its MIDI
    // number when an octave is written (C4 = 60); -1 when absent.
    int melodyClass = -1, melodyMidi = -1;
    std::string melodyName;  // as written, without the octave
    bool noChord = false;  // "N.C.": nothing sounds, the hands stay where they are

    bool operator==(const ChordSymbol&) const = default;
};

enum class SymbolError {
    None,
    Empty,           // nothing to read
    NoRoot,          // it does not begin with a note name A to G
    UnknownQuality,  // the root is fine, what follows is not in the table
    BadBass,         // after "/" comes no note name
    BadMelody,       // after "@" comes no note name (with an optional octave)
};

struct SymbolParse {
    std::optional<ChordSymbol> symbol;
    SymbolError error = SymbolError::None;
};

// Reads one symbol: ROOT QUALITY [/BASS] [@TOP]. "N.C." and "NC" are a bar without a chord.
SymbolParse parseChordSymbol(std::string_view text);

// The spelling a chart writes for a type ("" for major, "m7", "7#5b9"); nullopt for the types
// no symbol names (the quartal and the slides voicings).
std::optional<std::string> canonicalQuality(int family, int type);

// Pitch class of a note name ("C", "Db", "F#", "E♭"); nullopt when it is not one. Double
// accidentals are refused.
std::optional<int> pitchClass(std::string_view name);
// The name a chart writes for a pitch class: flats ("Db", "Eb", "Gb", "Ab", "Bb") unless sharps.
std::string pitchName(int pitchClass, bool sharps = false);

// The symbol moved by semitones: root, bass and top note; names written with flats, or with
// sharps when the symbol's root was written with one (or as `sharps` says, when given).
ChordSymbol transpose(const ChordSymbol& s, int semitones, std::optional<bool> sharps = std::nullopt);
// The symbol written out from its parts (root name, quality as written, bass, top note).
std::string writeSymbol(const ChordSymbol& s);
// A symbol for a type on a root, spelled canonically; nullopt for the types without one.
std::optional<ChordSymbol> symbolFor(int root, int family, int type, bool sharps = false);

}  // namespace hm::charts
