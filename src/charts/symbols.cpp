/*
 * Turns written chord symbols into pitch classes plus a family and type, and back into text. One
 * table of spellings serves both directions: parsing looks up the normalised quality in a map
 * built from it, while writing takes the first row for a family and type. The parser cuts the text
 * from the outside in: top note, root, slash bass, then whatever remains as the quality.
 * Transposing works on the parsed fields and rebuilds the text from them at the end. Pitch classes
 * run from 0 for C to 11 for B.
 */
#include "charts/symbols.h"

#include <array>
#include <map>

namespace hm::charts {

namespace {

// Family numbers, as stored in a symbol's family field. Each table row below holds a spelling, its
// family and its type within that family.
constexpr int kMaj = 3, kMin = 4, kDom = 5, kDim = 6, kHalfDim = 7, kSus = 8;

// The first spelling of each type is the one charts write. No spelling starts with "#" or "b":
// after a root it would read as the root's accidental. Where the map has no type of
// exactly the written chord, the spelling goes to the type that holds its notes with the
// fewest additions: C6 is voiced as 6/9, 7b9 and 7#9 as the altered dominants with #5, and
// 7b5 as 7#11 (the same notes).
const std::vector<Spelling> kTable = {
    // Major
    {"", kMaj, 1}, {"maj", kMaj, 1}, {"M", kMaj, 1}, {"Maj", kMaj, 1},
    {"6/9", kMaj, 2}, {"69", kMaj, 2}, {"6add9", kMaj, 2}, {"maj6/9", kMaj, 2}, {"M6/9", kMaj, 2}, {"6", kMaj, 2},
    {"maj6", kMaj, 2}, {"M6", kMaj, 2},
    {"maj7", kMaj, 3}, {"M7", kMaj, 3}, {"Maj7", kMaj, 3}, {"ma7", kMaj, 3}, {"Ma7", kMaj, 3}, {"j7", kMaj, 3},
    {"Δ", kMaj, 3}, {"Δ7", kMaj, 3}, {"^", kMaj, 3}, {"^7", kMaj, 3},
    {"maj7#5", kMaj, 4}, {"M7#5", kMaj, 4}, {"Maj7#5", kMaj, 4}, {"maj7+5", kMaj, 4}, {"Δ#5", kMaj, 4},
    {"Δ7#5", kMaj, 4}, {"^7#5", kMaj, 4}, {"+maj7", kMaj, 4}, {"+M7", kMaj, 4}, {"augmaj7", kMaj, 4},
    {"maj9", kMaj, 5}, {"M9", kMaj, 5}, {"Maj9", kMaj, 5}, {"maj7/9", kMaj, 5}, {"maj7(9)", kMaj, 5},
    {"Δ9", kMaj, 5}, {"^9", kMaj, 5}, {"ma9", kMaj, 5},
    {"add9", kMaj, 6}, {"add2", kMaj, 6}, {"2", kMaj, 6}, {"Madd9", kMaj, 6},
    {"+add9", kMaj, 7}, {"augadd9", kMaj, 7},
    {"+", kMaj, 8}, {"aug", kMaj, 8}, {"+5", kMaj, 8},
    {"maj7#11", kMaj, 9}, {"M7#11", kMaj, 9}, {"Maj7#11", kMaj, 9}, {"maj7+11", kMaj, 9}, {"Δ#11", kMaj, 9},
    {"Δ7#11", kMaj, 9}, {"^7#11", kMaj, 9}, {"maj7b5", kMaj, 9}, {"lyd", kMaj, 9},
    {"maj9#11", kMaj, 10}, {"M9#11", kMaj, 10}, {"Maj9#11", kMaj, 10}, {"maj7/9#11", kMaj, 10}, {"Δ9#11", kMaj, 10},
    {"^9#11", kMaj, 10}, {"maj9+11", kMaj, 10},
    // Minor
    {"m", kMin, 1}, {"-", kMin, 1}, {"min", kMin, 1}, {"mi", kMin, 1},
    {"m6", kMin, 2}, {"-6", kMin, 2}, {"min6", kMin, 2}, {"mi6", kMin, 2},
    {"madd9", kMin, 3}, {"-add9", kMin, 3}, {"minadd9", kMin, 3}, {"m2", kMin, 3},
    {"m6/9", kMin, 4}, {"m69", kMin, 4}, {"-6/9", kMin, 4}, {"-69", kMin, 4}, {"min6/9", kMin, 4},
    {"m6add9", kMin, 4},
    {"m7", kMin, 5}, {"-7", kMin, 5}, {"min7", kMin, 5}, {"mi7", kMin, 5},
    {"m9", kMin, 6}, {"-9", kMin, 6}, {"min9", kMin, 6}, {"mi9", kMin, 6}, {"m7/9", kMin, 6}, {"m7(9)", kMin, 6},
    {"m11", kMin, 7}, {"-11", kMin, 7}, {"min11", kMin, 7}, {"mi11", kMin, 7}, {"m7/11", kMin, 7},
    {"m7(11)", kMin, 7}, {"-7(11)", kMin, 7}, {"m7add11", kMin, 7},
    {"mb6", kMin, 8}, {"-b6", kMin, 8}, {"maddb6", kMin, 8}, {"mb13", kMin, 8}, {"maddb13", kMin, 8}, {"m#5", kMin, 8}, {"m+5", kMin, 8},
    {"m(maj7)", kMin, 9}, {"mM7", kMin, 9}, {"m/maj7", kMin, 9}, {"minmaj7", kMin, 9}, {"-maj7", kMin, 9},
    {"mΔ", kMin, 9}, {"mΔ7", kMin, 9}, {"-Δ", kMin, 9}, {"-Δ7", kMin, 9}, {"m^7", kMin, 9}, {"-^7", kMin, 9},
    {"m(maj9)", kMin, 10}, {"mM9", kMin, 10}, {"minmaj9", kMin, 10}, {"-maj9", kMin, 10}, {"mΔ9", kMin, 10},
    {"-Δ9", kMin, 10}, {"m(maj7)9", kMin, 10}, {"mmaj7/9", kMin, 10}, {"m^9", kMin, 10},
    // Dominant
    {"7", kDom, 1}, {"dom7", kDom, 1}, {"dom", kDom, 1},
    {"7#5", kDom, 2}, {"7+5", kDom, 2}, {"7+", kDom, 2}, {"+7", kDom, 2}, {"aug7", kDom, 2}, {"7aug", kDom, 2},
    {"7b13", kDom, 2}, {"7-13", kDom, 2},
    {"9", kDom, 3}, {"7/9", kDom, 3}, {"7(9)", kDom, 3}, {"dom9", kDom, 3},
    {"7#5#9", kDom, 4}, {"7#9#5", kDom, 4}, {"7+#9", kDom, 4}, {"+7#9", kDom, 4}, {"7alt", kDom, 4},
    {"alt", kDom, 4}, {"7#9", kDom, 4}, {"7+9", kDom, 4}, {"7#9b13", kDom, 4}, {"7b13#9", kDom, 4}, {"7+5#9", kDom, 4},
    {"7#5b9", kDom, 5}, {"7b9#5", kDom, 5}, {"7+b9", kDom, 5}, {"+7b9", kDom, 5}, {"7b9", kDom, 5}, {"7-9", kDom, 5},
    {"7b9b13", kDom, 5}, {"7b13b9", kDom, 5}, {"7+5b9", kDom, 5},
    {"9#11", kDom, 6}, {"7/9/#11", kDom, 6}, {"7(9,#11)", kDom, 6}, {"9+11", kDom, 6}, {"7#11/9", kDom, 6},
    {"7(13)", kDom, 7}, {"7/13", kDom, 7}, {"7add13", kDom, 7},
    {"13", kDom, 8}, {"7/9/13", kDom, 8}, {"9/13", kDom, 8}, {"7(9,13)", kDom, 8}, {"dom13", kDom, 8},
    {"7#11", kDom, 9}, {"7+11", kDom, 9}, {"7b5", kDom, 9}, {"7-5", kDom, 9},
    {"13#11", kDom, 10}, {"7/9/#11/13", kDom, 10}, {"13+11", kDom, 10}, {"9#11/13", kDom, 10},
    {"7(9,#11,13)", kDom, 10},
    // Diminished
    {"o7", kDim, 1}, {"o", kDim, 1}, {"dim", kDim, 1}, {"dim7", kDim, 1},
    {"o(maj7)", kDim, 2}, {"oM7", kDim, 2}, {"dim(maj7)", kDim, 2}, 
    {"oΔ7", kDim, 2}, {"oΔ", kDim, 2}, {"oadd7", kDim, 2},
    // Half-diminished
    {"m7b5", kHalfDim, 1}, {"ø", kHalfDim, 1}, {"ø7", kHalfDim, 1}, {"-7b5", kHalfDim, 1}, {"min7b5", kHalfDim, 1},
    {"mi7b5", kHalfDim, 1}, {"m7-5", kHalfDim, 1}, {"-7-5", kHalfDim, 1}, {"h", kHalfDim, 1}, {"h7", kHalfDim, 1},
    {"m9b5", kHalfDim, 2}, {"ø9", kHalfDim, 2}, {"m7/9b5", kHalfDim, 2}, {"m7b5/9", kHalfDim, 2}, {"-9b5", kHalfDim, 2},
    {"m7b5add9", kHalfDim, 2}, {"m7b5(9)", kHalfDim, 2},
    // Suspended
    {"7sus", kSus, 1}, {"sus", kSus, 1}, {"sus4", kSus, 1}, {"7sus4", kSus, 1}, {"9sus", kSus, 1},
    {"9sus4", kSus, 1}, {"7sus9", kSus, 1}, {"11", kSus, 1},
    {"7susb9", kSus, 2}, {"7sus4b9", kSus, 2}, {"susb9", kSus, 2}, {"7b9sus", kSus, 2},
    {"7b9sus4", kSus, 2}, {"phryg", kSus, 2},
};

// Maps each normalised spelling to its row. Keys go through the same normalising as the input, so
// "Cmmaj7" finds the row "m(maj7)" though the table has no "mmaj7". The pointers stay valid
// because the table is constant and never grows.
const std::map<std::string, const Spelling*>& lookup() {
    static const std::map<std::string, const Spelling*> m = [] {
        std::map<std::string, const Spelling*> out;
        // emplace keeps the entry already there, so if two rows normalise to the same key, the
        // earlier one wins.
        for (const Spelling& s : kTable) out.emplace(normaliseQuality(s.quality), &s);
        return out;
    }();
    return m;
}

// substr stops at the end of s, so a text shorter than p is simply unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Reads a note name at the start of s: a letter A..G and at most one accidental. Returns the
// pitch class and how many bytes it took.
std::optional<std::pair<int, size_t>> readNote(std::string_view s) {
    static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s[0] < 'A' || s[0] > 'G') return std::nullopt;
    int pc = kLetters[static_cast<size_t>(s[0] - 'A')];
    size_t used = 1;
    std::string_view rest = s.substr(1);
    // Used counts bytes, not characters: the Unicode signs take three in UTF-8. A "b" straight
    // after the letter is read as a flat, so "Bb7" is the root Bb with the quality "7".
    if (startsWith(rest, "#")) pc += 1, used += 1;
    else if (startsWith(rest, "♯")) pc += 1, used += 3;
    else if (startsWith(rest, "b")) pc -= 1, used += 1;
    else if (startsWith(rest, "♭")) pc -= 1, used += 3;
    // Adding 12 before the remainder wraps both ends: Cb is 0 - 1, giving 11, and B# is 11 + 1,
    // giving 0.
    return std::pair<int, size_t>{(pc + 12) % 12, used};
}

// A name without an accidental counts as not sharp, so a plain root such as G leads to flat names.
bool sharpSpelled(std::string_view name) {
    return name.find('#') != std::string_view::npos || name.find("♯") != std::string_view::npos;
}

}  // namespace

const std::vector<Spelling>& spellingTable() { return kTable; }

// Brings different ways of typing a quality to one form: look-alike signs become one sign, and
// brackets, commas and blanks vanish. "7(9,13)" becomes "7913". Slashes stay, so "7/9/13" needs
// its own row in the table.
std::string normaliseQuality(std::string_view q) {
    static const std::vector<std::pair<std::string_view, std::string_view>> kSame = {
        {"♭", "b"}, {"♯", "#"}, {"−", "-"}, {"△", "Δ"}, {"Ø", "ø"}, {"°", "o"}, {"º", "o"},
    };
    std::string out;
    for (size_t i = 0; i < q.size();) {
        bool replaced = false;
        for (const auto& [from, to] : kSame) {
            if (q.substr(i, from.size()) == from) {
                out += to;
                i += from.size();
                replaced = true;
                break;
            }
        }
        // The position has already moved past the whole sign; going on would also swallow the byte
        // after it.
        if (replaced) continue;
        const char c = q[i++];
        if (c == '(' || c == ')' || c == ',' || c == ' ' || c == '\t') continue;
        // Bytes of signs not listed above, such as those of "Δ" and "ø", are copied one at a time
        // and so come through whole.
        out += c;
    }
    return out;
}

// Unlike readNote, this must use up the whole text: "Bbm" and "Cbb" give nothing, where readNote
// would take "Bb" or "Cb" and leave the rest.
std::optional<int> pitchClass(std::string_view name) {
    // A name alone: the accidental may be any of the forms, "b" included.
    static const std::map<std::string_view, int> kAcc = {{"", 0}, {"#", 1}, {"♯", 1}, {"b", -1}, {"♭", -1}};
    static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    auto it = kAcc.find(name.substr(1));
    if (it == kAcc.end()) return std::nullopt;
    return (kLetters[static_cast<size_t>(name[0] - 'A')] + it->second + 12) % 12;
}

std::string pitchName(int pc, bool sharps) {
    static const std::array<const char*, 12> kFlats = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    static const std::array<const char*, 12> kSharps = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Takes any integer: the remainder of a negative number is negative, so -1 becomes 11, a B.
    const size_t i = static_cast<size_t>(((pc % 12) + 12) % 12);
    return sharps ? kSharps[i] : kFlats[i];
}

// On failure only the error is set and the symbol stays empty. For example "Dm7/G@F5" loses "F5"
// first (class 5, MIDI 77), then the root D (2), then the bass G (7), and "m7" is looked up as
// minor, type 5. The top note has to go first, since the bass is expected at the very end of what
// remains.
SymbolParse parseChordSymbol(std::string_view text) {
    SymbolParse r;
    // Blanks around the symbol are not part of it.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) {
        r.error = SymbolError::Empty;
        return r;
    }
    ChordSymbol s;
    s.text = std::string(text);
    // These must be caught before the root is read: "NC" has no root letter and would end as
    // NoRoot. The root, bass and top note are not filled in, so callers have to test noChord
    // first.
    if (text == "N.C." || text == "NC" || text == "N.C" || text == "n.c.") {
        s.noChord = true;
        r.symbol = s;
        return r;
    }
    std::string_view body = text;
    // The top note, after "@".
    if (const size_t at = body.find('@'); at != std::string_view::npos) {
        std::string_view top = body.substr(at + 1);
        body = body.substr(0, at);
        size_t digits = top.size();
        while (digits > 0 && top[digits - 1] >= '0' && top[digits - 1] <= '9') --digits;
        // What follows the note name is the octave, a single digit or nothing. "F10" is refused
        // for its two digits, and a bare "@" because it has no note.
        const std::string_view octave = top.substr(digits);
        const auto pc = pitchClass(top.substr(0, digits));
        if (!pc || octave.size() > 1) {
            r.error = SymbolError::BadMelody;
            return r;
        }
        s.melodyClass = *pc;
        s.melodyName = std::string(top.substr(0, digits));
        if (!octave.empty()) {
            // The octave is the letter's: Cb4 is the B below C4, B#3 is C4.
            const int letterPc = *pitchClass(top.substr(0, 1));
            // Recovers the accidental as -1, 0 or +1 even where the pitch class wrapped. For Cb,
            // (11 - 0 + 18) % 12 - 6 = -1, so Cb4 is 60 - 1 = 59. For B#, (0 - 11 + 18) % 12 - 6 =
            // 1, so B#3 is 59 + 1 = 60.
            const int accidental = (*pc - letterPc + 18) % 12 - 6;
            s.melodyMidi = 12 * (octave[0] - '0' + 1) + letterPc + accidental;
        }
    }
    const auto root = readNote(body);
    if (!root) {
        r.error = SymbolError::NoRoot;
        return r;
    }
    s.root = root->first;
    s.rootName = std::string(body.substr(0, root->second));
    std::string_view quality = body.substr(root->second);
    // A slash bass: "/" and a note name at the end ("6/9" and "7/9" keep their slash).
    if (const size_t slash = quality.rfind('/'); slash != std::string_view::npos) {
        const std::string_view after = quality.substr(slash + 1);
        // Only a capital A to G opens a bass. The "9" of "6/9" and the "maj7" of "m/maj7"
        // therefore stay in the quality for the table to judge.
        if (!after.empty() && after[0] >= 'A' && after[0] <= 'G') {
            const auto bass = pitchClass(after);
            if (!bass) {
                r.error = SymbolError::BadBass;
                return r;
            }
            s.bass = *bass;
            s.bassName = std::string(after);
            quality = quality.substr(0, slash);
        } else if (after.empty()) {
            r.error = SymbolError::BadBass;
            return r;
        }
    }
    // Kept as typed, not normalised, so that writing the symbol again gives the player's own
    // spelling. An empty quality is valid and finds the first row, the plain major chord.
    s.quality = std::string(quality);
    const auto it = lookup().find(normaliseQuality(quality));
    if (it == lookup().end()) {
        r.error = SymbolError::UnknownQuality;
        return r;
    }
    s.family = it->second->family;
    s.type = it->second->type;
    r.symbol = s;
    return r;
}

// Relies on the order of the table: the first matching row is the answer, so moving rows changes
// what is written. A pair without a row gives nothing.
std::optional<std::string> canonicalQuality(int family, int type) {
    for (const Spelling& s : kTable)
        if (s.family == family && s.type == type) return s.quality;
    return std::nullopt;
}

// Moves root, bass and top note together and leaves quality, family and type alone. Names come
// from the caller's choice of sharps or flats, or else follow the root: F# up two becomes G#,
// while G up one becomes Ab.
ChordSymbol transpose(const ChordSymbol& s, int semitones, std::optional<bool> names) {
    ChordSymbol t = s;
    // Whole octaves leave the pitch classes and names as they are, so a Cb is not renamed B; only
    // the exact pitch of the top note moves.
    if (s.noChord || semitones % 12 == 0) {
        if (!s.noChord && s.melodyMidi >= 0) t.melodyMidi = s.melodyMidi + semitones;
        return t;
    }
    const bool sharps = names.value_or(sharpSpelled(s.rootName));
    // The remainder lies between -11 and 11, so adding 12 keeps the sum from going negative: D (2)
    // down three is 2 - 3 + 12 = 11, a B.
    t.root = (s.root + semitones % 12 + 12) % 12;
    t.rootName = pitchName(t.root, sharps);
    if (s.bass >= 0) {
        t.bass = (s.bass + semitones % 12 + 12) % 12;
        t.bassName = pitchName(t.bass, sharps);
    }
    if (s.melodyClass >= 0) {
        t.melodyClass = (s.melodyClass + semitones % 12 + 12) % 12;
        t.melodyName = pitchName(t.melodyClass, sharps);
    }
    // The exact pitch moves by the full distance, not the remainder, so an upward move of 14 also
    // carries it over the octave.
    if (s.melodyMidi >= 0) t.melodyMidi = s.melodyMidi + semitones;
    // Has to come last, as the text is put together from the names set above.
    t.text = writeSymbol(t);
    return t;
}

// Puts the parts in the order the parser expects: root, quality, slash bass, then "@" and the top
// note.
std::string writeSymbol(const ChordSymbol& s) {
    if (s.noChord) return "N.C.";
    std::string out = s.rootName + s.quality;
    if (s.bass >= 0) out += "/" + s.bassName;
    if (s.melodyClass >= 0) {
        // A top note known only by its class is named with sharps or flats after the root.
        out += "@" + (s.melodyName.empty() ? pitchName(s.melodyClass, sharpSpelled(s.rootName)) : s.melodyName);
        // MIDI 60 gives 60 / 12 - 1 = 4, the octave of middle C.
        if (s.melodyMidi >= 0) out += std::to_string(s.melodyMidi / 12 - 1);
    }
    return out;
}

// Builds a symbol from numbers instead of text, without bass or top note. Root 10, family 5, type
// 1 with flats gives "Bb7". The root may be any integer, but a family and type without a spelling
// give nothing.
std::optional<ChordSymbol> symbolFor(int root, int family, int type, bool sharps) {
    const auto q = canonicalQuality(family, type);
    if (!q) return std::nullopt;
    ChordSymbol s;
    s.root = ((root % 12) + 12) % 12;
    s.rootName = pitchName(s.root, sharps);
    s.quality = *q;
    s.family = family;
    s.type = type;
    // Written only now, because it reads the root name and quality filled in above.
    s.text = writeSymbol(s);
    return s;
}

}  // namespace hm::charts
