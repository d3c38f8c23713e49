/*
 * Writes a piece of notes and chord symbols as a partwise MusicXML score, and reads such a score
 * back into notes, symbols and chart text. On the way out the notes are divided between two
 * staves, then into voices that do not overlap, and each measure is written voice by voice, with
 * note names taken from the chord in force. On the way in one pass over the first part moves a
 * cursor in the score's own divisions and converts positions to ticks, 16 to the quarter note.
 * Chord qualities go out through harmonyKindOf and come back through qualityFromKind, so a change
 * to one usually needs a look at the other.
 */
#include "charts/musicxml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include <pugixml.hpp>

namespace hm::charts {

namespace {

// Written out as the score's divisions, so tick lengths go into the durations unscaled. Reading
// scales the other way: in a score with 4 divisions an eighth note lasts 2, which becomes 2 * 16 /
// 4 = 8 ticks.
constexpr int kDivisions = 16;  // per quarter note: the Sequencer's ticks
// The split goes note by note, so a chord that straddles this pitch is shared between the two
// staves.
constexpr int kTrebleFrom = 60;  // middle C and above on the upper staff

// Note values at 16 ticks to the quarter: ticks, type, dots. Longest first.
struct NoteValue {
    int64_t ticks;
    const char* type;
    int dots;
};
// The descending order matters because valuesOf takes the first entry that fits. The last entry,
// one tick long, is what lets any positive length be used up completely.
constexpr std::array<NoteValue, 13> kValues = {{
    {96, "whole", 1}, {64, "whole", 0}, {48, "half", 1}, {32, "half", 0}, {24, "quarter", 1},
    {16, "quarter", 0}, {12, "eighth", 1}, {8, "eighth", 0}, {6, "16th", 1}, {4, "16th", 0},
    {3, "32nd", 1}, {2, "32nd", 0}, {1, "64th", 0},
}};

// Splits a length into written note values by taking the longest that fits, again and again: 20
// ticks become a quarter and a 16th (16 + 4), 200 become two dotted wholes and an eighth (96 + 96
// + 8). Zero or a negative length gives an empty list.
std::vector<NoteValue> valuesOf(int64_t ticks) {
    std::vector<NoteValue> out;
    while (ticks > 0) {
        for (const NoteValue& v : kValues) {
            if (v.ticks <= ticks) {
                out.push_back(v);
                ticks -= v.ticks;
                break;
            }
        }
    }
    return out;
}

// A note as written: its letter, alteration and octave (the letter's: B#4 sounds as C5).
struct Spelled {
    char step;
    int alter;
    // Chord roots and basses are built without an octave and keep this default; writeHarmonies
    // uses just their step and alteration.
    int octave = 4;
};

constexpr std::array<char, 7> kLetters = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};
// Semitones of each natural letter above C, indexed by the same letter numbers as kLetters.
constexpr std::array<int, 7> kLetterClass = {0, 2, 4, 5, 7, 9, 11};

// The pitch on a given letter (0 = C .. 6 = B), with whatever alteration that takes.
Spelled onLetter(int pitch, int letter) {
    // Folds the distance from the natural letter into -6..5, so it goes the short way round the
    // octave. Pitch 60 on B gives (0 - 11 + 18) % 12 - 6 = 1, a B sharp.
    const int alter = ((pitch % 12) - kLetterClass[static_cast<size_t>(letter)] + 18) % 12 - 6;
    // The alteration is taken off before the octave is worked out, because the octave belongs to
    // the letter: pitch 60 as B sharp gives 59 / 12 - 1 = 3, while pitch 59 as C flat gives 60 /
    // 12 - 1 = 4.
    return {kLetters[static_cast<size_t>(letter)], alter, (pitch - alter) / 12 - 1};
}

// Without a chord to spell it in: flats, or sharps.
Spelled plainSpelling(int pitch, bool sharps = false) {
    // Both tables go from pitch class to letter number. Class 10 is letter 6 here, a B that
    // onLetter flattens, and letter 5 in kSharp, an A that it raises.
    static constexpr std::array<int, 12> kFlat = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    static constexpr std::array<int, 12> kSharp = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    // The second modulo keeps the index in 0..11 for a negative pitch too.
    const size_t pc = static_cast<size_t>(((pitch % 12) + 12) % 12);
    return onLetter(pitch, sharps ? kSharp[pc] : kFlat[pc]);
}

// The letter steps above the root a chord tone is written at, by its semitones above the root:
// thirds stacked from the root (3rd, 5th, 7th, 9th, 11th, 13th). In a chord with a major
// third, three semitones are the sharp ninth; in the diminished families six are the flat
// fifth, else the sharp eleventh; eight are the sharp fifth of a major or dominant chord with
// no fifth, else the flat thirteenth (or sixth); nine are the diminished seventh of a
// diminished seventh chord, else the sixth.
int degreeSteps(int family, int type, int semitones, bool hasFifth) {
    const bool majorThird = family == 3 || family == 5;
    const bool diminished = family == 6 || family == 7;
    switch (semitones) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    // Over C7 the pitch E flat goes one letter up and is written D sharp; over Cm7 it goes two up
    // and stays E flat.
    case 3: return majorThird ? 1 : 2;
    case 4: return 2;
    case 5: return 3;
    case 6: return diminished ? 4 : 3;
    case 7: return 4;
    // Over a C augmented chord without a G, the eighth semitone is written G sharp; once a G
    // sounds with it, it becomes A flat.
    case 8: return majorThird && !hasFifth ? 4 : 5;
    case 9: return family == 6 && type == 1 ? 6 : 5;
    // Ten and eleven semitones, the minor and the major seventh, land on the same letter and
    // differ in their alteration.
    default: return 6;
    }
}

// A note of a chord spelled as the chord's tone it is, from the symbol's root as written; a
// spelling that would need a double sharp or flat gives way to the plain one in the root's
// accidentals.
Spelled spellInChord(int pitch, const ChordSymbol& chord, bool hasFifth) {
    const bool sharps = chord.rootName.find('#') != std::string::npos;
    // Without a readable root letter there is nothing to count steps from, so the plain spelling
    // stands in.
    if (chord.rootName.empty() || chord.rootName[0] < 'A' || chord.rootName[0] > 'G') return plainSpelling(pitch, sharps);
    // The search string begins at C to match the order of kLetters, so the position found is a
    // letter number usable in onLetter.
    const int rootLetter = static_cast<int>(std::string_view("CDEFGAB").find(chord.rootName[0]));
    // Wrapped into 0..11, so a note below the root counts as the same chord tone as the one an
    // octave higher.
    const int semitones = ((pitch - chord.root) % 12 + 12) % 12;
    // The modulo carries the letters past B: the third of A is 5 + 2 = 7, which wraps to 0, the
    // letter C.
    const int letter = (rootLetter + degreeSteps(chord.family, chord.type, semitones, hasFifth)) % 7;
    const Spelled s = onLetter(pitch, letter);
    // The ninth semitone of C diminished seventh would be B with a double flat (alteration -2), so
    // it is written as a plain A. Over D diminished seventh the same tone is C flat and is kept.
    return std::abs(s.alter) <= 1 ? s : plainSpelling(pitch, sharps);
}

// The default also serves alteration 0, where a natural sign cancels an accidental shown earlier
// in the measure.
const char* accidentalName(int alter) {
    switch (alter) {
    case -2: return "flat-flat";
    case -1: return "flat";
    case 1: return "sharp";
    case 2: return "double-sharp";
    default: return "natural";
    }
}

// Notes that start and end together sound as one chord; groups that overlap go to lanes
// (voices) of their own.
struct Group {
    // The end is exclusive: a group ending at tick 16 and one starting there do not overlap.
    // Pitches hold no duplicates and run upwards once lanesOf is done.
    int64_t start = 0, end = 0;
    std::vector<int> pitches;
};
// Puts each group in the first lane that is free by its start. Groups 0-32, 0-16 and 16-32 give
// two lanes: the first holds 0-32, the second the two short ones in a row. Within a lane the
// groups are in time order and do not overlap, which writeLane relies on.
std::vector<std::vector<Group>> lanesOf(std::vector<PieceNote> notes) {
    // Notes with the same start and length must end up next to each other, since the grouping
    // below compares each note with the last group alone. Longer notes come first and so get the
    // lower voices.
    std::sort(notes.begin(), notes.end(), [](const PieceNote& a, const PieceNote& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.duration != b.duration) return a.duration > b.duration;
        return a.pitch < b.pitch;
    });
    std::vector<Group> groups;
    for (const PieceNote& n : notes) {
        // A note with no length has no written value and would give an empty group.
        if (n.duration <= 0) continue;
        if (!groups.empty() && groups.back().start == n.start && groups.back().end == n.start + n.duration) {
            // The same pitch given twice with the same start and end is written once.
            if (std::find(groups.back().pitches.begin(), groups.back().pitches.end(), n.pitch) ==
                groups.back().pitches.end())
                groups.back().pitches.push_back(n.pitch);
        } else {
            groups.push_back({n.start, n.start + n.duration, {n.pitch}});
        }
    }
    std::vector<std::vector<Group>> lanes;
    for (Group& g : groups) {
        std::sort(g.pitches.begin(), g.pitches.end());
        bool placed = false;
        for (auto& lane : lanes) {
            // A lane is created with a group in it, so its back() is there to read.
            if (lane.back().end <= g.start) {
                lane.push_back(g);
                placed = true;
                break;
            }
        }
        if (!placed) lanes.push_back({g});
    }
    return lanes;
}

// Children are stored in the order of the calls, and MusicXML prescribes the order of elements, so
// the sequence of these calls in the writer is part of the format.
void addText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}
void addInt(pugi::xml_node parent, const char* name, int64_t v) {
    parent.append_child(name).text().set(static_cast<long long>(v));
}

// Works on a reference to the piece, and chordFrom_ points at symbols inside it, so the piece has
// to stay alive and unchanged while the score is written. One object is meant for one call of run,
// which fills the maps and lanes first and then writes the measures from them.
class Writer {
public:
    Writer(const Piece& p) : p_(p), bar_(p.meter.ticksPerBar()) {}

    std::string run() {
        pugi::xml_document doc;
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        doc.append_child(pugi::node_doctype)
            .set_value("score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
                       "\"http://www.musicxml.org/dtds/partwise.dtd\"");
        auto score = doc.append_child("score-partwise");
        score.append_attribute("version") = "3.1";
        if (!p_.title.empty()) addText(score.append_child("work"), "work-title", p_.title);
        auto enc = score.append_child("identification").append_child("encoding");
        addText(enc, "software", "Harmolin");
        // One part with two staves. The id P1 must be the same here and on the part element, and
        // the instrument id is likewise repeated in midi-instrument to tie the two together.
        auto sp = score.append_child("part-list").append_child("score-part");
        sp.append_attribute("id") = "P1";
        addText(sp, "part-name", "Vibraphone");
        auto inst = sp.append_child("score-instrument");
        inst.append_attribute("id") = "P1-I1";
        addText(inst, "instrument-name", "Vibraphone");
        auto mi = sp.append_child("midi-instrument");
        mi.append_attribute("id") = "P1-I1";
        addInt(mi, "midi-channel", 2);
        addInt(mi, "midi-program", 12);  // General MIDI Vibraphone, counting from 1
        auto part = score.append_child("part");
        part.append_attribute("id") = "P1";

        std::vector<PieceNote> upper, lower;
        for (const PieceNote& n : p_.notes) {
            (n.pitch >= kTrebleFrom ? upper : lower).push_back(n);
            // One bit for each pitch class, gathered over both staves, so a fifth in the left hand
            // counts when the right hand is spelled. Pitches 48, 55 and 64 starting together set
            // bits 0, 7 and 4.
            startClasses_[n.start] |= 1 << (((n.pitch % 12) + 12) % 12);
        }
        for (const PieceHarmony& h : p_.harmonies) {
            harmonyTicks_.insert(h.tick);
            // A null entry ends the chord before it: from an "N.C." on, chordAt finds no chord and
            // notes get the plain spelling. A second symbol at the same tick replaces the first
            // here.
            chordFrom_[h.tick] = h.symbol.noChord || h.symbol.family == 0 ? nullptr : &h.symbol;
        }
        // The lanes have to be final before the first measure is written, as shown_ identifies
        // notes by the address of their group.
        upperLanes_ = lanesOf(upper);
        lowerLanes_ = lanesOf(lower);
        const int64_t measures = measuresOf(p_);
        // measuresOf gives at least 1, so even an empty piece gets the first measure, which
        // carries the signature and clefs.
        for (int64_t m = 0; m < measures; ++m) writeMeasure(part, m);

        std::ostringstream out;
        doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
        return out.str();
    }

private:
    void writeMeasure(pugi::xml_node part, int64_t m) {
        auto measure = part.append_child("measure");
        measure.append_attribute("number") = static_cast<long long>(m + 1);
        const int64_t ms = m * bar_, me = ms + bar_;
        // Divisions, signature, clefs and tempo hold until changed, so they are written once.
        if (m == 0) {
            auto at = measure.append_child("attributes");
            addInt(at, "divisions", kDivisions);
            // No sharps or flats in the key; accidentals() depends on this when it takes every
            // line as natural at the start of a measure.
            addInt(at.append_child("key"), "fifths", 0);
            auto time = at.append_child("time");
            addInt(time, "beats", p_.meter.beats);
            addInt(time, "beat-type", p_.meter.beatUnit);
            addInt(at, "staves", 2);
            auto clef1 = at.append_child("clef");
            clef1.append_attribute("number") = 1;
            addText(clef1, "sign", "G");
            addInt(clef1, "line", 2);
            auto clef2 = at.append_child("clef");
            clef2.append_attribute("number") = 2;
            addText(clef2, "sign", "F");
            addInt(clef2, "line", 4);
            auto dir = measure.append_child("direction");
            dir.append_attribute("placement") = "above";
            auto metro = dir.append_child("direction-type").append_child("metronome");
            addText(metro, "beat-unit", "quarter");
            addInt(metro, "per-minute", p_.bpm);
            addInt(dir, "staff", 1);
            // This is the value readMusicXml takes the tempo from; the metronome mark above is for
            // display.
            dir.append_child("sound").append_attribute("tempo") = p_.bpm;
        }
        // Replaced for each measure, because an accidental lasts no longer than its bar. The
        // staves are worked out apart, since an accidental on one says nothing about the other.
        shown_ = accidentals(upperLanes_, ms, me);
        shown_.merge(accidentals(lowerLanes_, ms, me));
        // Voices of the upper staff from 1, of the lower staff from 5 (or after the upper's).
        const int lowerFirst = std::max<int>(5, static_cast<int>(upperLanes_.size()) + 1);
        bool first = true;
        auto lane = [&](const std::vector<Group>* groups, int voice, int staff, bool rests, bool harmonies) {
            // Every voice fills the whole measure, with notes, rests or forwards, so going back
            // one full bar returns to its start. A voice that wrote less would shift the ones
            // after it.
            if (!first) addInt(measure.append_child("backup"), "duration", bar_);
            first = false;
            writeLane(measure, groups, voice, staff, ms, me, rests, harmonies);
        };
        // A staff without notes still gets its first voice, which then writes rests.
        static const std::vector<Group> kNone;
        // The first voice of each staff shows rests, the others skip silence unseen. The chord
        // symbols go with the very first voice alone, or they would be repeated.
        lane(upperLanes_.empty() ? &kNone : &upperLanes_[0], 1, 1, true, true);
        for (size_t i = 1; i < upperLanes_.size(); ++i) lane(&upperLanes_[i], static_cast<int>(i) + 1, 1, false, false);
        lane(lowerLanes_.empty() ? &kNone : &lowerLanes_[0], lowerFirst, 2, true, false);
        for (size_t i = 1; i < lowerLanes_.size(); ++i)
            lane(&lowerLanes_[i], lowerFirst + static_cast<int>(i), 2, false, false);
    }

    // One voice through one measure: its notes, and rests (or forwards) between them, each
    // split where a chord symbol stands when this voice carries the symbols.
    void writeLane(pugi::xml_node measure, const std::vector<Group>* groups, int voice, int staff, int64_t ms,
                   int64_t me, bool rests, bool harmonies) {
        // All ticks where something changes, sorted and without duplicates; each neighbouring pair
        // bounds one piece. In a 64-tick bar with a note from 16 to 48 and a symbol at 32, the
        // cuts are 0, 16, 32, 48 and 64.
        std::set<int64_t> cuts{ms, me};
        if (harmonies)
            for (auto it = harmonyTicks_.lower_bound(ms); it != harmonyTicks_.end() && *it < me; ++it) cuts.insert(*it);
        struct Piece {
            int64_t a, b;
            const Group* g;
        };
        std::vector<Piece> pieces;
        for (const Group& g : *groups) {
            if (g.end <= ms || g.start >= me) continue;
            cuts.insert(std::max(g.start, ms));
            cuts.insert(std::min(g.end, me));
        }
        // Asking at the first tick of a piece is enough: the bounds of every group in the measure
        // are cuts, so the answer cannot change inside a piece.
        auto groupAt = [&](int64_t t) -> const Group* {
            for (const Group& g : *groups)
                if (g.start <= t && t < g.end) return &g;
            return nullptr;
        };
        // The last cut is the measure's end and begins no piece, so the loop stops one short of
        // it.
        for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) pieces.push_back({*it, *std::next(it), groupAt(*it)});
        // A measure with nothing at all in this voice: one measure rest.
        const bool silent = std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.g; });
        // A chord symbol in mid-bar makes more than one piece, and then ordinary rests are written
        // so that the symbol has a place to stand.
        if (silent && rests && pieces.size() == 1) {
            writeHarmonies(measure, ms, harmonies);
            auto n = measure.append_child("note");
            // Carries no note type, since a bar's length need not be one written value.
            n.append_child("rest").append_attribute("measure") = "yes";
            addInt(n, "duration", me - ms);
            addInt(n, "voice", voice);
            addInt(n, "staff", staff);
            return;
        }
        for (const Piece& p : pieces) {
            // Comes before the note or rest of the same tick, because a harmony stands wherever
            // the measure's cursor is when it is written.
            writeHarmonies(measure, p.a, harmonies);
            if (!p.g) {
                if (!rests) {
                    addInt(measure.append_child("forward"), "duration", p.b - p.a);
                    continue;
                }
                for (const NoteValue& v : valuesOf(p.b - p.a)) {
                    auto n = measure.append_child("note");
                    n.append_child("rest");
                    addInt(n, "duration", v.ticks);
                    addInt(n, "voice", voice);
                    addText(n, "type", v.type);
                    for (int d = 0; d < v.dots; ++d) n.append_child("dot");
                    addInt(n, "staff", staff);
                }
                continue;
            }
            const std::vector<NoteValue> values = valuesOf(p.b - p.a);
            int64_t at = p.a;
            for (size_t vi = 0; vi < values.size(); ++vi) {
                const NoteValue& v = values[vi];
                // Ties follow the whole group, across values, cuts and bar lines. In 4/4 a group
                // from 48 to 80 is a quarter at 48 with a tie start (64 < 80) and a quarter at 64
                // with a tie stop (64 > 48).
                const bool tieStop = at > p.g->start;
                const bool tieStart = at + v.ticks < p.g->end;
                for (size_t k = 0; k < p.g->pitches.size(); ++k) {
                    const int pitch = p.g->pitches[k];
                    auto n = measure.append_child("note");
                    // The second and later pitches share the onset of the first and do not move
                    // the cursor; without this mark they would follow one after another.
                    if (k > 0) n.append_child("chord");
                    auto pn = n.append_child("pitch");
                    const Spelled s = spelled(*p.g, pitch);
                    addText(pn, "step", std::string(1, s.step));
                    if (s.alter != 0) addInt(pn, "alter", s.alter);
                    addInt(pn, "octave", s.octave);
                    addInt(n, "duration", v.ticks);
                    if (tieStop) n.append_child("tie").append_attribute("type") = "stop";
                    if (tieStart) n.append_child("tie").append_attribute("type") = "start";
                    addInt(n, "voice", voice);
                    addText(n, "type", v.type);
                    for (int d = 0; d < v.dots; ++d) n.append_child("dot");
                    // A note cut into several written pieces shows its accidental on the first one
                    // in the measure and not on its continuations.
                    if (vi == 0 && p.a == std::max(p.g->start, ms) && shown_.count({p.g, pitch}))
                        addText(n, "accidental", accidentalName(s.alter));
                    addInt(n, "staff", staff);
                    // The tie elements above concern the sound; the tied ones here are the curves
                    // drawn in the score.
                    if (tieStop || tieStart) {
                        auto no = n.append_child("notations");
                        if (tieStop) no.append_child("tied").append_attribute("type") = "stop";
                        if (tieStart) no.append_child("tied").append_attribute("type") = "start";
                    }
                }
                at += v.ticks;
            }
        }
    }

    void writeHarmonies(pugi::xml_node measure, int64_t tick, bool harmonies) {
        if (!harmonies) return;
        for (const PieceHarmony& h : p_.harmonies) {
            if (h.tick != tick || h.symbol.noChord || h.symbol.family == 0) continue;
            const auto kind = harmonyKindOf(h.symbol.family, h.symbol.type);
            // A family and type outside the table get no symbol in the score, though the notes are
            // still cut at that tick.
            if (!kind) continue;
            auto hx = measure.append_child("harmony");
            auto root = hx.append_child("root");
            const Spelled rs = rootSpelling(h.symbol.rootName, h.symbol.root);
            addText(root, "root-step", std::string(1, rs.step));
            if (rs.alter != 0) addInt(root, "root-alter", rs.alter);
            auto k = hx.append_child("kind");
            // The quality as the chart had it. qualityFromKind prefers this text when it can be
            // parsed, which lets the symbol come back in its own wording rather than rebuilt from
            // the kind.
            k.append_attribute("text") = h.symbol.quality.c_str();
            k.text().set(kind->kind.c_str());
            // A negative bass means the symbol has no slash bass.
            if (h.symbol.bass >= 0) {
                auto b = hx.append_child("bass");
                const Spelled bs = rootSpelling(h.symbol.bassName, h.symbol.bass);
                addText(b, "bass-step", std::string(1, bs.step));
                if (bs.alter != 0) addInt(b, "bass-alter", bs.alter);
            }
            for (const HarmonyDegree& d : kind->degrees) {
                auto dg = hx.append_child("degree");
                addInt(dg, "degree-value", d.value);
                addInt(dg, "degree-alter", d.alter);
                addText(dg, "degree-type", d.type);
            }
            addInt(hx, "staff", 1);
        }
    }

    // Takes the letter from the name but works the alteration out from the pitch class: "Bb" with
    // class 10 gives (10 - 11 + 18) % 12 - 6 = -1. A name without a usable letter falls back to
    // the flat spelling of the class.
    static Spelled rootSpelling(const std::string& name, int pc) {
        if (!name.empty() && name[0] >= 'A' && name[0] <= 'G') {
            const int letter = *pitchClass(name.substr(0, 1));
            const int alter = (pc - letter + 18) % 12 - 6;
            return {name[0], alter};
        }
        return plainSpelling(pc);
    }

    // The chord symbol in force at a tick (none before the first or after "N.C.").
    const ChordSymbol* chordAt(int64_t tick) const {
        // Finds the first entry after the tick and steps back one. With chords at 0 and 64, tick
        // 63 gets the first and tick 64 already the second.
        auto it = chordFrom_.upper_bound(tick);
        return it == chordFrom_.begin() ? nullptr : std::prev(it)->second;
    }

    // A note of a group, spelled in the chord in force where the group starts.
    Spelled spelled(const Group& g, int pitch) const {
        // The start of the group decides, not the tick being written, so a note held over a chord
        // change keeps one name in all its tied pieces.
        const ChordSymbol* chord = chordAt(g.start);
        if (!chord) return plainSpelling(pitch);
        auto classes = startClasses_.find(g.start);
        // Looks for the perfect fifth among the notes that start at this tick; over C that is bit
        // 7.
        const bool fifth = classes != startClasses_.end() && (classes->second >> ((chord->root + 7) % 12) & 1);
        return spellInChord(pitch, *chord, fifth);
    }

    // The notes of one staff that show an accidental in the measure [ms, me), as (group,
    // pitch): in time order, the first written piece of a note shows one where its alteration
    // differs from the one in force on its line and octave in the measure (none at the start:
    // there is no key signature), or where another note of that instant on the same line and
    // octave is altered otherwise. A note tied in from the measure before shows none, and its
    // alteration holds for it alone.
    std::set<std::pair<const Group*, int>> accidentals(const std::vector<std::vector<Group>>& lanes, int64_t ms,
                                                       int64_t me) const {
        struct At {
            int64_t t;
            bool tiedIn;
            const Group* g;
        };
        std::vector<At> notes;
        for (const auto& lane : lanes)
            for (const Group& g : lane)
                if (g.start < me && g.end > ms) notes.push_back({std::max(g.start, ms), g.start < ms, &g});
        std::stable_sort(notes.begin(), notes.end(), [](const At& a, const At& b) { return a.t < b.t; });
        std::set<std::pair<const Group*, int>> out;
        std::map<std::pair<char, int>, int> inForce;
        for (size_t i = 0; i < notes.size();) {
            size_t j = i;
            // All the notes of an instant are gathered before any is judged, since a clash on one
            // line concerns both notes. Notes tied in count towards a clash but not towards what
            // stays in force.
            std::map<std::pair<char, int>, std::set<int>> now, struck;
            for (; j < notes.size() && notes[j].t == notes[i].t; ++j)
                for (int pitch : notes[j].g->pitches) {
                    const Spelled s = spelled(*notes[j].g, pitch);
                    now[{s.step, s.octave}].insert(s.alter);
                    if (!notes[j].tiedIn) struck[{s.step, s.octave}].insert(s.alter);
                }
            for (size_t k = i; k < j; ++k)
                for (int pitch : notes[k].g->pitches) {
                    const Spelled s = spelled(*notes[k].g, pitch);
                    const std::pair<char, int> line{s.step, s.octave};
                    auto was = inForce.find(line);
                    const int before = was == inForce.end() ? 0 : was->second;
                    // In one measure a first F sharp shows its sign, a second at the same octave
                    // shows none, and an F natural after it shows a natural. F and F sharp struck
                    // together both show one.
                    if (!notes[k].tiedIn && (s.alter != before || now[line].size() > 1)) out.insert({notes[k].g, pitch});
                }
            // Runs after the whole instant has been judged. If a line was struck with two
            // alterations the higher one stays in force, so after F with F sharp a lone F sharp
            // needs no sign and a lone F does.
            for (const auto& [line, alters] : struck) inForce[line] = *alters.rbegin();
            i = j;
        }
        return out;
    }

    const Piece& p_;
    int64_t bar_;
    // Holds the ticks of "N.C." and of unwritten symbols as well, so the first voice is cut there
    // too.
    std::set<int64_t> harmonyTicks_;
    std::map<int64_t, const ChordSymbol*> chordFrom_;  // where each chord symbol (or N.C.) begins
    std::map<int64_t, int> startClasses_;              // the pitch classes of the notes starting at a tick
    std::set<std::pair<const Group*, int>> shown_;     // the notes of this measure showing an accidental
    std::vector<std::vector<Group>> upperLanes_, lowerLanes_;
};

// The default serves both a missing element and an empty one.
int childInt(pugi::xml_node n, const char* name, int def = 0) {
    pugi::xml_node c = n.child(name);
    return c ? c.text().as_int(def) : def;
}

}  // namespace

// Turns a family and type into a MusicXML kind plus the degrees that the kind does not contain: 3
// and 4 is a major seventh with its fifth raised by one. A pair outside the table gives nullopt.
// The table is built on the first call and kept.
std::optional<HarmonyKind> harmonyKindOf(int family, int type) {
    using D = std::vector<HarmonyDegree>;
    const HarmonyDegree add9{9, 0, "add"}, addSharp11{11, 1, "add"};
    static const std::map<std::pair<int, int>, HarmonyKind> kKinds = {
        {{3, 1}, {"major", {}}},
        {{3, 2}, {"major-sixth", D{add9}}},
        {{3, 3}, {"major-seventh", {}}},
        {{3, 4}, {"major-seventh", D{{5, 1, "alter"}}}},
        {{3, 5}, {"major-ninth", {}}},
        {{3, 6}, {"major", D{add9}}},
        {{3, 7}, {"augmented", D{add9}}},
        {{3, 8}, {"augmented", {}}},
        {{3, 9}, {"major-seventh", D{addSharp11}}},
        {{3, 10}, {"major-ninth", D{addSharp11}}},
        {{4, 1}, {"minor", {}}},
        {{4, 2}, {"minor-sixth", {}}},
        {{4, 3}, {"minor", D{add9}}},
        {{4, 4}, {"minor-sixth", D{add9}}},
        {{4, 5}, {"minor-seventh", {}}},
        {{4, 6}, {"minor-ninth", {}}},
        {{4, 7}, {"minor-11th", {}}},
        {{4, 8}, {"minor", D{{13, -1, "add"}}}},
        {{4, 9}, {"major-minor", {}}},
        {{4, 10}, {"major-minor", D{add9}}},
        {{5, 1}, {"dominant", {}}},
        {{5, 2}, {"augmented-seventh", {}}},
        {{5, 3}, {"dominant-ninth", {}}},
        {{5, 4}, {"augmented-seventh", D{{9, 1, "add"}}}},
        {{5, 5}, {"augmented-seventh", D{{9, -1, "add"}}}},
        {{5, 6}, {"dominant-ninth", D{addSharp11}}},
        {{5, 7}, {"dominant", D{{13, 0, "add"}}}},
        {{5, 8}, {"dominant-13th", {}}},
        {{5, 9}, {"dominant", D{addSharp11}}},
        {{5, 10}, {"dominant-13th", D{{11, 1, "alter"}}}},
        {{6, 1}, {"diminished-seventh", {}}},
        {{6, 2}, {"diminished", D{{7, 0, "add"}}}},
        {{7, 1}, {"half-diminished", {}}},
        {{7, 2}, {"half-diminished", D{add9}}},
        {{8, 1}, {"suspended-fourth", D{{7, -1, "add"}, add9}}},
        {{8, 2}, {"suspended-fourth", D{{7, -1, "add"}, {9, -1, "add"}}}},
    };
    auto it = kKinds.find({family, type});
    if (it == kKinds.end()) return std::nullopt;
    return it->second;
}

std::string qualityFromKind(const std::string& kind, const std::string& text, const std::vector<HarmonyDegree>& degrees) {
    // A text the table knows says it best (it is what the writer of the file showed).
    if (!text.empty()) {
        // The parser wants a whole symbol, so the text is tried on a root C: "m7" as "Cm7". A text
        // that brings its own slash bass is turned down, as the reader adds the bass itself.
        const SymbolParse p = parseChordSymbol("C" + text);
        if (p.symbol && !p.symbol->noChord && p.symbol->bass < 0) return text;
    }
    static const std::map<std::string, std::string> kBase = {
        {"major", ""}, {"minor", "m"}, {"augmented", "+"}, {"diminished", "o"}, {"dominant", "7"},
        {"major-seventh", "maj7"}, {"minor-seventh", "m7"}, {"diminished-seventh", "o7"},
        {"augmented-seventh", "7#5"}, {"half-diminished", "m7b5"}, {"major-minor", "m(maj7)"},
        {"major-sixth", "6"}, {"minor-sixth", "m6"}, {"dominant-ninth", "9"}, {"major-ninth", "maj9"},
        {"minor-ninth", "m9"}, {"dominant-11th", "11"}, {"major-11th", "maj11"}, {"minor-11th", "m11"},
        {"dominant-13th", "13"}, {"major-13th", "maj13"}, {"minor-13th", "m13"}, {"suspended-second", "sus2"},
        {"suspended-fourth", "sus"}, {"power", "5"},
    };
    auto it = kBase.find(kind);
    // A kind the table lacks is passed on as written, so the symbol still shows what the score
    // said.
    std::string q = it != kBase.end() ? it->second : kind;
    const bool triad = kind == "major" || kind == "minor" || kind == "augmented" || kind == "diminished" ||
                       kind == "suspended-fourth" || kind == "suspended-second";
    // A suspended chord with a minor seventh is the 7sus the table names.
    bool sevenSus = false;
    // The order of the degrees counts: those after the minor seventh of a suspended chord lose the
    // "add". A suspended fourth with a flat seventh and a flat ninth goes "sus", "susb9", and with
    // the 7 put in front "7susb9".
    for (const HarmonyDegree& d : degrees) {
        if (kind.rfind("suspended", 0) == 0 && d.value == 7 && d.alter == -1 && d.type == "add") {
            sevenSus = true;
            continue;
        }
        // On a triad an added degree is spelled out, giving "add9" for major with a ninth; on a
        // seventh chord it is just appended, as in "7#11". A seventh added to a triad goes without
        // "add" ("m" becomes "m7"), except on a diminished one.
        const std::string acc = d.alter > 0 ? "#" : d.alter < 0 ? "b" : "";
        if (d.type == "subtract") q += "no" + std::to_string(d.value);
        else if (d.type == "add" && triad && !sevenSus && (d.value != 7 || kind == "diminished"))
            q += "add" + acc + std::to_string(d.value);
        else q += acc + std::to_string(d.value);
    }
    if (sevenSus) q = "7" + q;
    return q;
}

// Rounds up to whole bars and gives at least one. In 4/4 an end at 64 gives (64 + 63) / 64 = 1
// bar.
int64_t measuresOf(const Piece& piece) {
    int64_t last = std::max<int64_t>(piece.endTick, 1);
    for (const PieceNote& n : piece.notes) last = std::max(last, n.start + n.duration);
    // A symbol counts as one tick long, so one standing exactly on the last bar line opens another
    // bar: at tick 64 the end becomes 65 and the count 2.
    for (const PieceHarmony& h : piece.harmonies) last = std::max(last, h.tick + 1);
    const int64_t bar = std::max<int64_t>(piece.meter.ticksPerBar(), 1);
    return (last + bar - 1) / bar;
}

// Returns an empty string when the piece is refused, with the reason in error if the caller passed
// one.
std::string writeMusicXml(const Piece& piece, std::string* error) {
    if (piece.meter.beats <= 0 || (piece.meter.beatUnit != 4 && piece.meter.beatUnit != 8)) {
        if (error) *error = "the signature is not one the Sequencer has";
        return "";
    }
    // Checked before any of the document is built, as its size grows with both the notes and the
    // bars.
    if (piece.notes.size() > kMaxScoreNotes || measuresOf(piece) > kMaxScoreMeasures) {
        if (error)
            *error = "too long for a score (" + std::to_string(piece.notes.size()) + " notes in " +
                     std::to_string(measuresOf(piece)) + " bars; at most " + std::to_string(kMaxScoreNotes) +
                     " notes in " + std::to_string(kMaxScoreMeasures) + " bars)";
        return "";
    }
    return Writer(piece).run();
}

// Returns nullopt, with the reason in error if given, for text that is not XML, for a score that
// is not partwise and for one without a part. Single elements it cannot use, such as a note with
// an unreadable step, are skipped and the rest is read on.
std::optional<ReadPiece> readMusicXml(std::string_view document, std::string* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(document.data(), document.size(), pugi::parse_default | pugi::parse_doctype);
    if (!res) {
        if (error) *error = std::string("not XML: ") + res.description() + " at byte " + std::to_string(res.offset);
        return std::nullopt;
    }
    pugi::xml_node score = doc.child("score-partwise");
    if (!score) {
        if (error) *error = doc.child("score-timewise") ? "a timewise score, not a partwise one" : "not a MusicXML score";
        return std::nullopt;
    }
    ReadPiece out;
    if (auto t = score.child("work").child("work-title")) out.title = t.text().as_string();
    if (out.title.empty()) out.title = score.child("movement-title").text().as_string();
    pugi::xml_node part = score.child("part");
    if (!part) {
        if (error) *error = "the score has no part";
        return std::nullopt;
    }
    int divisions = 1;
    // Kept in ticks, not divisions, because the divisions may change from one measure to the next.
    int64_t measureStart = 0;  // ticks
    // Holds indices rather than pointers, since the vector of notes moves as it grows.
    std::map<int, size_t> openTies;  // pitch -> note index whose tie goes on
    bool timeSeen = false;
    for (pugi::xml_node m : part.children("measure")) {
        // The cursor goes back for each further voice, while longest keeps the furthest point
        // reached and gives the measure its length.
        int64_t pos = 0, longest = 0;  // in divisions
        int64_t lastStart = 0;
        // Rounds down: with 3 divisions to the quarter, positions 1, 2 and 3 fall on ticks 5, 10
        // and 16.
        auto ticks = [&](int64_t d) { return d * kDivisions / std::max(divisions, 1); };
        for (pugi::xml_node e : m.children()) {
            const std::string name = e.name();
            if (name == "attributes") {
                if (auto d = e.child("divisions")) divisions = std::max(1, d.text().as_int(1));
                // The first signature holds for the whole piece; later changes are passed over,
                // though measures are still as long as their contents.
                if (auto t = e.child("time"); t && !timeSeen) {
                    const int beats = childInt(t, "beats", 4), unit = childInt(t, "beat-type", 4);
                    out.meter = meterOf(beats, unit == 8 ? 2 : 1);
                    timeSeen = true;
                }
            } else if (name == "direction" || name == "sound") {
                pugi::xml_node s = name == "sound" ? e : e.child("sound");
                // The first tempo found wins and is rounded to a whole number, 92.5 to 93.
                if (s && s.attribute("tempo") && out.bpm == 0) out.bpm = static_cast<int>(s.attribute("tempo").as_double() + 0.5);
            } else if (name == "harmony") {
                ReadHarmony h;
                // Counts the measures as they come, from 0, and not by their number attribute,
                // which need not be a plain count.
                h.measure = static_cast<int>(out.measures);
                const int64_t offset = e.child("offset") ? e.child("offset").text().as_llong() : 0;
                h.tick = measureStart + ticks(pos + offset);
                const std::string kind = e.child("kind").text().as_string();
                if (kind == "none") {
                    h.symbol = "N.C.";
                } else {
                    std::string root = e.child("root").child("root-step").text().as_string();
                    const int alter = childInt(e.child("root"), "root-alter");
                    // One sign for each semitone: B with -1 becomes "Bb", F with 2 becomes "F##".
                    root += alter > 0 ? std::string(static_cast<size_t>(alter), '#') : std::string(static_cast<size_t>(-alter), 'b');
                    std::vector<HarmonyDegree> degrees;
                    for (pugi::xml_node d : e.children("degree"))
                        degrees.push_back({childInt(d, "degree-value"), childInt(d, "degree-alter"),
                                           d.child("degree-type").text().as_string()});
                    h.symbol = root + qualityFromKind(kind, e.child("kind").attribute("text").as_string(), degrees);
                    if (auto b = e.child("bass")) {
                        std::string bass = b.child("bass-step").text().as_string();
                        const int ba = childInt(b, "bass-alter");
                        bass += ba > 0 ? std::string(static_cast<size_t>(ba), '#') : std::string(static_cast<size_t>(-ba), 'b');
                        h.symbol += "/" + bass;
                    }
                }
                const SymbolParse p = parseChordSymbol(h.symbol);
                // A symbol that does not parse is kept with its text and marked unknown, so it
                // still reaches the chart.
                h.known = p.symbol.has_value();
                if (p.symbol) h.parsed = *p.symbol;
                out.harmonies.push_back(std::move(h));
            } else if (name == "backup") {
                pos -= e.child("duration").text().as_llong();
                // A backup longer than what came before stops at the start of the measure instead
                // of running into the one before.
                pos = std::max<int64_t>(pos, 0);
            } else if (name == "forward") {
                pos += e.child("duration").text().as_llong();
                longest = std::max(longest, pos);
            } else if (name == "note") {
                if (e.child("grace")) continue;
                const int64_t dur = e.child("duration").text().as_llong();
                const bool chord = static_cast<bool>(e.child("chord"));
                // A chord note starts with the note before it and leaves the cursor alone, so the
                // whole chord advances time once.
                const int64_t start = chord ? lastStart : pos;
                if (!chord) {
                    lastStart = pos;
                    pos += dur;
                    longest = std::max(longest, pos);
                }
                // Comes after the cursor has moved, since rests and unpitched notes take up time
                // even though they give no note.
                if (e.child("rest") || !e.child("pitch")) continue;
                pugi::xml_node p = e.child("pitch");
                const std::string step = p.child("step").text().as_string();
                const auto pc = pitchClass(step);
                if (!pc) continue;
                const int letter = *pc;
                const int octave = childInt(p, "octave", 4);
                // MusicXML allows fractions here for microtones; they are rounded to the nearest
                // semitone.
                const int alter = static_cast<int>(std::lround(p.child("alter").text().as_double(0)));
                // Middle C, octave 4, is 12 * 5 + 0 = 60.
                const int pitch = 12 * (octave + 1) + letter + alter;
                bool tieStop = false, tieStart = false;
                for (pugi::xml_node t : e.children("tie")) {
                    const std::string ty = t.attribute("type").as_string();
                    tieStop |= ty == "stop";
                    tieStart |= ty == "start";
                }
                const int64_t startTick = measureStart + ticks(start);
                // The difference of two converted ends, not a converted length, so neighbours meet
                // exactly. Three triplet notes at 3 divisions get 5, 5 and 6 ticks; converting
                // each length alone would give 5 three times and leave a gap that also stops ties
                // from joining.
                const int64_t durTicks = ticks(start + dur) - ticks(start);
                auto open = openTies.find(pitch);
                // A tie is joined when the open note of that pitch ends exactly here. A stop
                // without such a note becomes a note of its own.
                if (tieStop && open != openTies.end() && out.notes[open->second].start + out.notes[open->second].duration == startTick) {
                    out.notes[open->second].duration += durTicks;
                    // When the tie goes on, the entry stays and the next note lengthens the same
                    // one.
                    if (!tieStart) openTies.erase(open);
                    continue;
                }
                out.notes.push_back({startTick, durTicks, pitch});
                if (tieStart) openTies[pitch] = out.notes.size() - 1;
            }
        }
        const int64_t sigLength = out.meter.ticksPerBar();
        // A measure is as long as what it holds, so a pickup of one quarter takes 16 ticks and not
        // a full bar; one without any length takes the signature's.
        const int64_t length = longest > 0 ? ticks(longest) : sigLength;
        measureStart += length;
        ++out.measures;
    }
    // Has to wait until the last measure, since sorting makes the indices in openTies meaningless.
    // Voices are read one after another, so the notes are not in time order before this.
    std::sort(out.notes.begin(), out.notes.end(), [](const PieceNote& a, const PieceNote& b) {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    });
    return out;
}

// Keeps the bar and the order of each symbol but not its beat, as the chart shares out the beats
// of a bar by itself.
std::string chartFromMusicXml(const ReadPiece& piece) {
    std::vector<std::vector<std::string>> bars(static_cast<size_t>(piece.measures));
    for (const ReadHarmony& h : piece.harmonies)
        if (h.measure >= 0 && h.measure < piece.measures) bars[static_cast<size_t>(h.measure)].push_back(h.symbol);
    std::string last = "N.C.";
    for (auto& b : bars) {
        // A bar without symbols goes on with the last chord sounding: after "Dm7 G7" an empty bar
        // becomes "G7". Bars before the first symbol get "N.C.".
        if (b.empty()) b.push_back(last);
        last = b.back();
    }
    return writeChart(bars);
}

}  // namespace hm::charts
