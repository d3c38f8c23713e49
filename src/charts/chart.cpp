#include "charts/chart.h"

namespace hm::charts {

namespace {

// Characters (not bytes) before byte offset `at` of s: a UTF-8 continuation byte adds none.
int columnOf(std::string_view s, size_t lineStart, size_t at) {
    int col = 1;
    for (size_t i = lineStart; i < at; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++col;
    return col;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void layBeats(ChartBar& bar, int index, const Meter& meter, std::vector<ChartIssue>& issues) {
    const int n = static_cast<int>(bar.chords.size());
    if (n == 0) return;
    if (n > meter.beats) {
        ChartIssue is;
        is.kind = IssueKind::TooManyChords;
        is.bar = index + 1;
        is.place = bar.place;
        is.count = n;
        is.beats = meter.beats;
        issues.push_back(is);
    }
    // In 6/8, 9/8 and 12/8 a player counts dotted quarters: the chords share those while
    // they are no more than them, else the eighths.
    const int group = meter.beatUnit == 8 && meter.beats % 3 == 0 && n <= meter.beats / 3 ? 3 : 1;
    const int units = meter.beats / group;
    // More chords than beats: each still gets a beat, the bar's last ones run past it no
    // further than its end (they share its last beat).
    const int each = std::max(1, units / n);
    int extra = n <= units ? units - each * n : 0;
    int beat = 0;
    for (ChartChord& c : bar.chords) {
        c.bar = index;
        c.beat = std::min(beat, units - 1) * group;
        c.beats = (each + (extra > 0 ? 1 : 0)) * group;
        if (extra > 0) --extra;
        if (c.beat + c.beats > meter.beats) c.beats = meter.beats - c.beat;
        beat += c.beats / group;
    }
    // The last chord holds to the bar's end.
    ChartChord& last = bar.chords.back();
    last.beats = meter.beats - last.beat;
}

}  // namespace

Meter meterOf(int beats, int subdivisions) {
    Meter m;
    m.beats = beats;
    m.beatUnit = subdivisions == 2 ? 8 : 4;
    m.ticksPerBeat = 16 / (subdivisions == 2 ? 2 : 1);
    return m;
}

std::vector<const ChartChord*> Chart::chords() const {
    std::vector<const ChartChord*> out;
    for (const ChartBar& b : bars)
        for (const ChartChord& c : b.chords) out.push_back(&c);
    return out;
}

int64_t Chart::startTick(const ChartChord& c) const {
    return static_cast<int64_t>(c.bar) * meter.ticksPerBar() + static_cast<int64_t>(c.beat) * meter.ticksPerBeat;
}

int64_t Chart::durationTicks(const ChartChord& c) const { return static_cast<int64_t>(c.beats) * meter.ticksPerBeat; }

bool Chart::hasChords() const {
    for (const ChartBar& b : bars)
        if (!b.chords.empty()) return true;
    return false;
}

Chart parseChart(std::string_view text, Meter meter) {
    Chart chart;
    chart.meter = meter;
    // Tokens of one bar, with their places, until the next "|" or the end.
    ChartBar current;
    bool open = false;  // a bar has begun (something was written since the last "|")
    bool percent = false;
    Place percentPlace;
    auto closeBar = [&] {
        if (!open) return;
        open = false;
        const int index = static_cast<int>(chart.bars.size());
        if (percent) {
            if (!current.chords.empty()) {
                ChartIssue is;
                is.kind = IssueKind::RepeatNotAlone;
                is.bar = index + 1;
                is.place = percentPlace;
                is.text = "%";
                chart.issues.push_back(is);
            } else if (chart.bars.empty()) {
                ChartIssue is;
                is.kind = IssueKind::RepeatFirst;
                is.bar = index + 1;
                is.place = percentPlace;
                is.text = "%";
                chart.issues.push_back(is);
                percent = false;
                return;
            } else {
                current.chords = chart.bars.back().chords;
                current.repeat = true;
            }
        }
        percent = false;
        layBeats(current, index, meter, chart.issues);
        chart.bars.push_back(std::move(current));
        current = ChartBar{};
    };

    size_t lineStart = 0;
    int line = 1;
    size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size()) break;
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = ++i;
            continue;
        }
        // A note to the player: the rest of the line.
        if (c == '#' && columnOf(text, lineStart, i) == 1) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == '|') {
            closeBar();
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && !isBlank(text[i]) && text[i] != '|' && text[i] != '\n') ++i;
        const std::string_view token = text.substr(start, i - start);
        const Place place{line, columnOf(text, lineStart, start)};
        if (!open) {
            open = true;
            current.place = place;
        }
        if (token == "%") {
            percent = true;
            percentPlace = place;
            continue;
        }
        ChartChord chord;
        chord.text = std::string(token);
        chord.place = place;
        const SymbolParse p = parseChordSymbol(token);
        if (p.symbol) {
            chord.known = true;
            chord.symbol = *p.symbol;
        } else {
            chord.error = p.error;
            chord.symbol.text = chord.text;
            ChartIssue is;
            is.kind = IssueKind::UnknownSymbol;
            is.text = chord.text;
            is.error = p.error;
            is.bar = static_cast<int>(chart.bars.size()) + 1;
            is.place = place;
            chart.issues.push_back(is);
        }
        current.chords.push_back(std::move(chord));
    }
    closeBar();
    if (!chart.hasChords()) {
        ChartIssue is;
        is.kind = IssueKind::Empty;
        chart.issues.push_back(is);
    }
    return chart;
}

namespace {

// The key a chart settles in, as a major key's pitch class: that of its last chord, a
// dominant's or suspended chord's resolution a fifth below, a minor chord's relative major,
// a diminished or half-diminished chord's a semitone above (the major key it is the seventh
// or second of). C without a chord.
int keyOf(const Chart& chart) {
    const ChordSymbol* last = nullptr;
    for (const ChartChord* c : chart.chords())
        if (c->known && !c->symbol.noChord) last = &c->symbol;
    if (!last) return 0;
    const int up = last->family == 5 || last->family == 8 ? 5 : last->family == 4 ? 3 : last->family >= 6 ? 1 : 0;
    return (last->root + up) % 12;
}

}  // namespace

Chart transposeChart(const Chart& chart, int semitones) {
    Chart t = chart;
    // Every chord in the names of the new key: sharps in G, D, A, E and B, flats in the others.
    const int key = ((keyOf(chart) + semitones) % 12 + 12) % 12;
    const bool sharps = key == 7 || key == 2 || key == 9 || key == 4 || key == 11;
    for (ChartBar& b : t.bars)
        for (ChartChord& c : b.chords) {
            if (!c.known) continue;
            c.symbol = transpose(c.symbol, semitones, sharps);
            c.text = c.symbol.text;
        }
    return t;
}

std::string writeChart(const std::vector<std::vector<std::string>>& bars) {
    std::string out;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i % 4 == 0) out += i == 0 ? "|" : "\n|";
        std::string bar;
        if (i > 0 && !bars[i].empty() && bars[i] == bars[i - 1]) {
            bar = "%";
        } else {
            for (const std::string& s : bars[i]) bar += (bar.empty() ? "" : " ") + s;
        }
        out += " " + (bar.empty() ? std::string("N.C.") : bar) + " |";
    }
    if (!out.empty()) out += "\n";
    return out;
}

}  // namespace hm::charts
