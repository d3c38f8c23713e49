#pragma once
// Charts as text: bars between "|", the chords of a bar separated by blanks, "%" for the bar
// before again, lines starting with "#" for notes. For example
//   | Dm7 G7 | Cmaj7 | % | A7alt |
// The chords of a bar share its beats evenly, the first ones taking what does not divide
// (three chords in 4/4: 2, 1, 1); in 6/8, 9/8 and 12/8 they share its dotted quarters while
// they are no more than them (three chords in 12/8: 6, 3, 3 eighths). A symbol the parser does not know stays in the chart as it was
// written, unvoiced, and is reported with its place; nothing else is lost.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charts/symbols.h"

namespace hm::charts {

// The bar signature a chart is laid out in.
struct Meter {
    int beats = 4;          // beats in a bar
    int beatUnit = 4;       // 4: quarter-note beats, 8: eighth-note beats
    int ticksPerBeat = 16;  // at 16 ticks to the quarter note
    int64_t ticksPerBar() const { return static_cast<int64_t>(beats) * ticksPerBeat; }
};
// The Sequencer's signatures: beats and subdivisions (1 quarters, 2 eighths).
Meter meterOf(int beats, int subdivisions);

struct Place {
    int line = 0, column = 0;  // 1-based; the column counts characters, not bytes
};

struct ChartChord {
    std::string text;          // as written
    bool known = false;        // the symbol was read; otherwise `symbol` holds only its text
    ChordSymbol symbol;
    SymbolError error = SymbolError::None;
    Place place;
    int bar = 0;        // 0-based bar of the chart
    int beat = 0;       // first beat in the bar, 0-based
    int beats = 0;      // how many beats it lasts
};

struct ChartBar {
    std::vector<ChartChord> chords;
    bool repeat = false;  // written as "%"
    Place place;
};

enum class IssueKind {
    UnknownSymbol,   // `text` is not a chord symbol (see `error`)
    TooManyChords,   // the bar holds more chords than beats (`count` chords, `beats` beats)
    RepeatFirst,     // "%" with no bar before it
    RepeatNotAlone,  // "%" shares its bar with chords
    Empty,           // no chord at all
};

struct ChartIssue {
    IssueKind kind = IssueKind::Empty;
    std::string text;
    SymbolError error = SymbolError::None;
    int bar = 0;  // 1-based, as the player counts; 0 for the whole chart
    Place place;
    int count = 0, beats = 0;
};

struct Chart {
    std::vector<ChartBar> bars;
    std::vector<ChartIssue> issues;
    Meter meter;

    // Every chord in order, the repeated bars' included.
    std::vector<const ChartChord*> chords() const;
    int64_t startTick(const ChartChord& c) const;
    int64_t durationTicks(const ChartChord& c) const;
    int64_t endTick() const { return static_cast<int64_t>(bars.size()) * meter.ticksPerBar(); }
    bool hasChords() const;
};

Chart parseChart(std::string_view text, Meter meter = {});

// The chart with every chord moved by semitones (unknown chords stay as written), its roots
// in the names of the key it lands in.
Chart transposeChart(const Chart& chart, int semitones);

// Writes bars of symbols as chart text, four bars a line, a bar repeated as "%".
std::string writeChart(const std::vector<std::vector<std::string>>& bars);

}  // namespace hm::charts
