#pragma once
// Recognition: which chord-map entries a strike's notes sound. An entry is a touched bar and a
// disposition of a chord family (families 3 to 8: single notes and the Rotator are not
// chords); it counts only on bars where its whole voicing fits on the keyboard, since a voicing
// cut at the keyboard's edge is not the chord its name says.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harmony/chordsmap.h"

namespace hm {

struct ChordEntry {
    int bar = 0;  // the touched bar, 1..37
    int family = 0, type = 0, disposition = 0;
    bool operator==(const ChordEntry&) const = default;
};

// A note that differs between a strike and an entry: played instead of wanted, played and not
// wanted (wanted = 0), or wanted and not played (played = 0).
struct NoteChange {
    int played = 0;  // MIDI note, 0 = none
    int wanted = 0;
    bool operator==(const NoteChange&) const = default;
};

struct Recognition {
    std::vector<int> notes;          // the strike's keyboard notes, ascending
    std::vector<ChordEntry> exact;   // every entry that sounds exactly these notes, best first
    // With no exact entry: the one with the fewest notes added or missing, and how it differs.
    std::optional<ChordEntry> nearest;
    std::vector<NoteChange> changes;
    const ChordEntry* best() const { return exact.empty() ? nullptr : &exact.front(); }
};

// Best first: the entry whose touched bar is its lowest note, then by family, chord type and
// disposition. The nearest: fewest notes differing; then the entry built on the strike's
// lowest note, then the same order. Notes off the keyboard are left out; an empty strike has
// neither exact nor nearest entries.
Recognition recognise(const std::vector<int>& midiNotes);

// The entry's notes (MIDI, ascending) and its voicing as the keyboard plays it.
std::vector<int> entryNotes(const ChordEntry& e);
Voicing entryVoicing(const ChordEntry& e);
// "D  Minor 7  Chord 1", as the chord map writes the chord name line.
std::string entryNameLine(const ChordEntry& e, const ChordMap& map, bool flats);
// Every entry of the map on every bar where its voicing fits, in the best-first order of
// families, types and dispositions, bar by bar.
const std::vector<ChordEntry>& allEntries();

}  // namespace hm
