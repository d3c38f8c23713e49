#pragma once
// MusicXML for notation programs: a piece (notes, chord symbols, tempo, signature) written as a
// partwise score on a grand staff (notes from middle C up on the treble staff, the rest on the
// bass staff, overlapping notes in voices of their own, values across bar lines tied), and the
// notes and chord symbols of a MusicXML file read back, at 16 ticks to the quarter note.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart.h"
#include "charts/symbols.h"

namespace hm::charts {

struct PieceNote {
    int64_t start = 0, duration = 0;  // ticks, 16 to the quarter note
    int pitch = 60;                   // MIDI
    bool operator==(const PieceNote&) const = default;
};

struct PieceHarmony {
    int64_t tick = 0;
    ChordSymbol symbol;
};

struct Piece {
    std::string title;
    int bpm = 120;
    Meter meter;
    std::vector<PieceNote> notes;
    std::vector<PieceHarmony> harmonies;
    int64_t endTick = 0;  // the piece lasts at least this long (whole bars are written)
};

// The most a score for a notation program holds: a longer piece is refused, as no notation
// program opens such a document in a useful time.
inline constexpr size_t kMaxScoreNotes = 20000;
inline constexpr int64_t kMaxScoreMeasures = 5000;
// The measures a piece is written in (whole bars, at least one).
int64_t measuresOf(const Piece& piece);

// The document, or "" with *error set.
std::string writeMusicXml(const Piece& piece, std::string* error = nullptr);

struct ReadHarmony {
    int64_t tick = 0;
    int measure = 0;     // 0-based
    std::string symbol;  // as the file names it, written the way a chart writes it
    bool known = false;  // the symbol maps onto a chord map type
    ChordSymbol parsed;
};

struct ReadPiece {
    std::string title;
    int bpm = 0;  // 0 when the file gives none
    Meter meter;
    int measures = 0;
    std::vector<PieceNote> notes;  // tied notes joined, sorted by start then pitch
    std::vector<ReadHarmony> harmonies;
};

// Reads the first part of a partwise MusicXML document; nullopt with *error when it is not one.
std::optional<ReadPiece> readMusicXml(std::string_view document, std::string* error = nullptr);

// A lead sheet's chord symbols as a chart: one bar per measure; a measure without a symbol
// keeps the chord before it; measures before the first symbol are "N.C.".
std::string chartFromMusicXml(const ReadPiece& piece);

// The MusicXML kind and degrees of a chord map type, and back: a <harmony>'s kind, degrees
// and text as a chord symbol's quality (the text first when it is one the table knows).
struct HarmonyDegree {
    int value = 0, alter = 0;
    std::string type;  // "add", "alter", "subtract"
};
struct HarmonyKind {
    std::string kind;
    std::vector<HarmonyDegree> degrees;
};
std::optional<HarmonyKind> harmonyKindOf(int family, int type);
std::string qualityFromKind(const std::string& kind, const std::string& text, const std::vector<HarmonyDegree>& degrees);

}  // namespace hm::charts
