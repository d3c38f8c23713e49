#pragma once
// The chord map: 8 families, 46 chord types and their dispositions (voicings for four
// mallets), plus the voicing rule and the chord name, notes and single-note lines.
// Indices are 1-based everywhere, as the player sees them.
#include <array>
#include <string>
#include <vector>

namespace hm {

struct Disposition {
    std::string name;            // "Chord 1", "Chord 4 B", ...
    std::vector<int> intervals;  // 3 or 4 semitone offsets in mallet order; empty in families 1, 2
};
struct ChordType {
    std::string name;  // in the map's language
    std::vector<Disposition> dispositions;
};
struct Family {
    std::string name;
    std::vector<ChordType> types;
};

constexpr int kFamilySingleNote = 1;
constexpr int kFamilyRotator = 2;
constexpr int kFamilies = 8;

struct ChordMap {
    std::string language;
    std::vector<Family> families;  // families[f - 1]

    // nullptr when an index is outside its list (e.g. a damaged stored selection).
    const Family* family(int f) const;
    const ChordType* type(int f, int t) const;
    const Disposition* disposition(int f, int t, int d) const;
    bool valid(int f, int t, int d) const { return disposition(f, t, d) != nullptr; }

    // Column contents of the picker (empty when the index is out of range).
    std::vector<std::string> familyNames() const;
    std::vector<std::string> typeNames(int f) const;
    std::vector<std::string> dispositionNames(int f, int t) const;

    // The selection text of a chord family: "Major  Major 7  Chord 1" (family, type and
    // disposition names joined by two blanks); "" when the selection is out of range.
    std::string selectionText(int f, int t, int d) const;
};

// Builds the map with family and type names in lang; a pure function of lang.
ChordMap buildChordMap(const std::string& lang);
// The map for lang, built on first use and kept for the rest of the run.
const ChordMap& chordsmap(const std::string& lang);

// The chord notes of a voicing: slot k (1..4) holds the bar of interval k, or 0 when that
// interval falls outside the keyboard.
struct Voicing {
    int touched = 0;            // bar 1..37
    int intervalCount = 0;      // n = the disposition's number of intervals (3 or 4)
    std::array<int, 4> slots{};  // slots[k - 1]; 0 = empty

    // Every bar that sounds, touched bar first, then chord notes in interval order.
    std::vector<int> sounded() const;
};

// The voicing rule: the touched bar always sounds; bar touched + v sounds for each interval v
// with 1 <= touched + v <= 37. An invalid touched bar gives an empty voicing (nothing sounds).
Voicing voice(int touched, const std::vector<int>& intervals);

// "C  Major 7  Chord 1": the touched bar's name, two blanks, type name, two blanks, disposition.
std::string chordNameLine(int touched, const std::string& typeName, const std::string& dispName,
                          const std::string& lang, bool flats);
// "C - E - G - B": the sounded bars' names joined by " - ".
std::string notesLine(const Voicing& v, const std::string& lang, bool flats);
// "Single Note: F#" / "Nota Singola: Solb".
std::string singleNoteLine(int touched, const std::string& lang, bool flats);

}  // namespace hm
