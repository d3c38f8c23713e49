/*
 * Lays a chart out as voiced chords in time and derives notes, notation pieces and problem
 * messages from it. arrange() comes first; notesOf(), pieceOf() and problems() read its result, in
 * which a chord and its voicing share one index. Recorded takes go the other way:
 * harmoniesOfTake() groups notes by start and typeOfChord() looks each group up in the chord map
 * to name it. Two small functions at the end give the key and tempo of each practice pass.
 */
#include "charts/arrangement.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "harmony/chordsmap.h"
#include "harmony/notes.h"

namespace hm::charts {

// The scan does not stop at the first match, so among chords sharing a start tick the last one
// wins: five chords in a 4/4 bar put the fourth and fifth both on the last beat. A tick past the
// end still gives the last chord.
int Arranged::chordAt(int64_t tick) const {
    int found = -1;
    for (size_t i = 0; i < chords.size(); ++i)
        if (chart.startTick(chords[i]) <= tick) found = static_cast<int>(i);
    return found;
}

int Arranged::nextVoiced(int i, bool loop) const {
    const int n = static_cast<int>(chords.size());
    // k reaches n so that in a loop chord i itself is tried last: a lone voiced chord follows
    // itself. With n = 3 and i = 2 the order is 0, 1, 2. Passing i = -1 searches from the first
    // chord.
    for (int k = 1; k <= n; ++k) {
        const int j = i + k;
        if (j >= n && !loop) return -1;
        if (voiced.chords[static_cast<size_t>(j % n)]) return j % n;
    }
    return -1;
}

Arranged arrange(const Chart& chart, const VoiceOptions& options) {
    Arranged a;
    a.chart = chart;
    // The chords are copied by value, so an Arranged can be copied or moved without pointers into
    // another one's chart.
    for (const ChartChord* c : a.chart.chords()) a.chords.push_back(*c);
    std::vector<const ChordSymbol*> symbols;
    // These pointers are taken only once a.chords is complete, since growth would move its
    // elements. An unreadable chord becomes nullptr rather than being left out, which keeps the
    // indexes aligned.
    for (const ChartChord& c : a.chords) symbols.push_back(c.known ? &c.symbol : nullptr);
    a.voiced = voiceChords(symbols, options);
    return a;
}

std::vector<PieceNote> notesOf(const Arranged& a) {
    std::vector<PieceNote> out;
    for (size_t i = 0; i < a.chords.size(); ++i) {
        const auto& v = a.voiced.chords[i];
        // A chord without a voicing adds no notes, and its time stays silent because the later
        // chords keep their own start ticks.
        if (!v) continue;
        const int64_t start = a.chart.startTick(a.chords[i]), dur = a.chart.durationTicks(a.chords[i]);
        for (int b : v->candidate.voicing.sounded()) out.push_back({start, dur, kMidiBase + b});
    }
    return out;
}

Piece pieceOf(const Arranged& a, int bpm, const std::string& title) {
    Piece p;
    p.title = title;
    p.bpm = bpm;
    p.meter = a.chart.meter;
    p.notes = notesOf(a);
    // The end comes from the chart and not from the last note, so closing bars without a voicing
    // still count.
    p.endTick = a.chart.endTick();
    for (const ChartChord& c : a.chords)
        if (c.known && !c.symbol.noChord) p.harmonies.push_back({a.chart.startTick(c), c.symbol});
    return p;
}

// Matches by intervals from the touched note, in the order given: 60 with 64, 67, 71 becomes 4, 7,
// 11 and must equal a disposition's list exactly, so the same notes in another order do not match.
// The first hit in family, type and disposition order wins, and type and disposition count from 1.
std::optional<TypeMatch> typeOfChord(int touchedMidi, const std::vector<int>& others) {
    if (others.size() < 3 || others.size() > 4) return std::nullopt;
    std::vector<int> want;
    for (int m : others) want.push_back(m - touchedMidi);
    const ChordMap& map = chordsmap("en");
    for (int f = 3; f <= kFamilies; ++f) {
        const Family* fam = map.family(f);
        for (size_t t = 0; fam && t < fam->types.size(); ++t) {
            const ChordType& ct = fam->types[t];
            for (size_t d = 0; d < ct.dispositions.size(); ++d) {
                if (ct.dispositions[d].intervals == want)
                    return TypeMatch{f, static_cast<int>(t + 1), static_cast<int>(d + 1)};
            }
        }
    }
    return std::nullopt;
}

// Expects the notes in recorded order: each group's first note is taken as the touched bar and
// gives the root, so sorting by pitch could change or lose the chord. Notes starting together must
// be adjacent.
std::vector<PieceHarmony> harmoniesOfTake(const std::vector<PieceNote>& notes) {
    std::vector<PieceHarmony> out;
    for (size_t i = 0; i < notes.size();) {
        size_t j = i + 1;
        while (j < notes.size() && notes[j].start == notes[i].start) ++j;
        std::vector<int> others;
        for (size_t k = i + 1; k < j; ++k) others.push_back(notes[k].pitch);
        if (const auto m = typeOfChord(notes[i].pitch, others)) {
            auto s = symbolFor(notes[i].pitch % 12, m->family, m->type);
            // A lead sheet names a chord where it changes, not at every strike of it.
            const bool same = s && !out.empty() && out.back().symbol.root == s->root &&
                              out.back().symbol.family == s->family && out.back().symbol.type == s->type;
            // The comparison is with the last chord named, so an unmatched group in between does
            // not make the same chord be written again.
            if (s && !same) out.push_back({notes[i].start, *s});
        }
        i = j;
    }
    return out;
}

// 500000 microseconds gives 120. The floor of 1 matters for extremely slow tempos: 200000000 would
// round to 0.
int bpmOfTempo(int64_t us) {
    if (us <= 0) return 120;
    return static_cast<int>(std::max<int64_t>(1, std::llround(60000000.0 / static_cast<double>(us))));
}

Piece pieceOfTake(std::vector<PieceNote> notes, int64_t endTick, int bpm, const Meter& meter, const std::string& title) {
    Piece p;
    p.title = title;
    p.bpm = bpm;
    p.meter = meter;
    // The harmonies must be worked out before the next line moves the notes away.
    p.harmonies = harmoniesOfTake(notes);
    p.notes = std::move(notes);
    p.endTick = endTick;
    return p;
}

std::string fillText(std::string pattern, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        // The search resumes behind the inserted value; otherwise a value containing its own mark
        // would be replaced forever.
        for (size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at + values[i].size()))
            pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}

// The order of the values is a contract with the text table: in "ChartUnknown", {1} is the symbol,
// {2} the bar, {3} the line and {4} the column.
std::string describe(const ChartIssue& is, const TextLookup& text) {
    const std::string bar = std::to_string(is.bar), line = std::to_string(is.place.line),
                      col = std::to_string(is.place.column);
    switch (is.kind) {
        case IssueKind::UnknownSymbol: return fillText(text("ChartUnknown"), {is.text, bar, line, col});
        case IssueKind::TooManyChords:
            return fillText(text("ChartTooMany"), {bar, std::to_string(is.count), std::to_string(is.beats)});
        case IssueKind::RepeatFirst: return fillText(text("ChartRepeatFirst"), {bar, line, col});
        case IssueKind::RepeatNotAlone: return fillText(text("ChartRepeatAlone"), {bar, line, col});
        case IssueKind::Empty: return text("ChartEmpty");
    }
    return "";
}

std::string describe(const VoiceIssue& is, const Arranged& a, const TextLookup& text) {
    // The issue must belong to this arrangement, as its chord number indexes a.chords; at() throws
    // when it is out of range.
    const ChartChord& c = a.chords.at(is.chord);
    switch (is.kind) {
        case VoiceIssueKind::NoCandidate:
            // A chord's bar counts from 0, so it needs the + 1; a ChartIssue already carries its
            // bar counted from 1.
            return fillText(text("ChartNoVoicing"), {c.text, std::to_string(c.bar + 1)});
        case VoiceIssueKind::StartNotOfChord: return fillText(text("ChartStartOther"), {c.text});
    }
    return "";
}

std::vector<std::string> problems(const Arranged& a, const TextLookup& text) {
    std::vector<std::string> out;
    for (const ChartIssue& is : a.chart.issues) out.push_back(describe(is, text));
    for (const VoiceIssue& is : a.voiced.issues) out.push_back(describe(is, a, text));
    return out;
}

}  // namespace hm::charts

namespace hm::charts {

// By fourths, passes 0 to 3 give 0, 5, 10 and 3 (15 folded), and twelve passes visit all twelve
// keys.
int transpositionAt(PassTranspose t, int pass) {
    const int per = t == PassTranspose::Fourth ? 5 : t == PassTranspose::Semitone ? 1 : 0;
    return (per * pass) % 12;
}

int tempoAt(int base, int step, int top, int pass) {
    if (base >= top || step <= 0) return base;
    // The sum is taken in 64 bits so that many passes cannot overflow before the cap applies. Base
    // 100, step 5, top 112: pass 2 gives 110, pass 3 gives 112.
    const int64_t raised = static_cast<int64_t>(base) + static_cast<int64_t>(step) * pass;
    return static_cast<int>(std::min<int64_t>(raised, top));
}

}  // namespace hm::charts
