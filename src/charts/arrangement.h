#pragma once
// A chart voiced and laid out in time: what the progression screen shows and plays, what the
// Sequencer's score and the MusicXML export are made of, and the words for its problems.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart.h"
#include "charts/musicxml.h"
#include "charts/voicing.h"

namespace hm::charts {

struct Arranged {
    Chart chart;
    std::vector<ChartChord> chords;  // every chord in order (repeated bars included)
    VoiceResult voiced;              // voiced.chords[i] belongs to chords[i]

    // The chord sounding at tick t of a pass (the last one starting at or before t), or -1.
    int chordAt(int64_t tick) const;
    // The next chord after chord i that has a voicing (in a loop, round to the first), or -1.
    int nextVoiced(int i, bool loop) const;
};

Arranged arrange(const Chart& chart, const VoiceOptions& options);

// Every sounding note: per chord the touched bar first, then its chord notes in interval order
// (as the Sequencer records a touch), lasting the chord's beats.
std::vector<PieceNote> notesOf(const Arranged& a);
// The piece for a notation program: the notes, the chord symbols, the tempo and signature.
Piece pieceOf(const Arranged& a, int bpm, const std::string& title);

// The chord map type of a recorded chord: the touched note and the notes that sounded with it,
// matched against every disposition of families 3 to 8; nullopt when none matches.
struct TypeMatch {
    int family = 0, type = 0, disposition = 0;
};
std::optional<TypeMatch> typeOfChord(int touchedMidi, const std::vector<int>& otherMidis);
// Chord symbols for a take: where a group of notes starting together is a chord map voicing
// of another chord than the one named before it.
std::vector<PieceHarmony> harmoniesOfTake(const std::vector<PieceNote>& notesInRecordedOrder);
// A take for a notation program: its notes as recorded, their chord symbols, the tempo, and
// the signature it was played in (a MIDI file of the Sequencer does not say).
// A set tempo (microseconds per quarter note) in quarter notes a minute, rounded, as a score
// writes it: a file's own, outside the sliders' range too; 120 for none.
int bpmOfTempo(int64_t usPerQuarter);
Piece pieceOfTake(std::vector<PieceNote> notesInRecordedOrder, int64_t endTick, int bpm, const Meter& meter,
                  const std::string& title);

// Problems told to the player; `text` looks a key up in the text table ({1}, {2}... are filled).
using TextLookup = std::function<std::string(const std::string& key)>;
std::string fillText(std::string pattern, const std::vector<std::string>& values);
std::string describe(const ChartIssue& issue, const TextLookup& text);
std::string describe(const VoiceIssue& issue, const Arranged& a, const TextLookup& text);
// Every problem of an arrangement, one a line.
std::vector<std::string> problems(const Arranged& a, const TextLookup& text);

}  // namespace hm::charts

namespace hm::charts {

// Practising a chart round and round: each pass may move the key and raise the tempo.
enum class PassTranspose { None, Fourth, Semitone };
// Semitones from the written key at pass p (0 = the first pass): up a fourth or a semitone
// more at each pass, folded into the octave (the voicing finds its own register).
int transpositionAt(PassTranspose t, int pass);
// The tempo at pass p: base raised by step at each pass, never past top (a base already above
// top stays where it is).
int tempoAt(int base, int step, int top, int pass);

}  // namespace hm::charts
