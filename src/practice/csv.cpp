/*
 * Writes card results as CSV text, one row per result under a header. csvOf resolves the numbers
 * in a result to English names and passes the header and the rows through the same quoting and
 * joining step.
 */
#include "practice/csv.h"

#include "harmony/chordsmap.h"
#include "harmony/notes.h"
#include "practice/cards.h"

namespace hm::practice {

namespace {

const char* instrumentName(int i) {
    switch (i) {
        case 1: return "silver vibraphone";
        case 3: return "marimba";
        default: return "gold vibraphone";
    }
}

// "C4 Eb4 G4 Bb4": note names with their octave, middle C being C4.
std::string notesText(const std::vector<int>& notes) {
    std::string out;
    for (int n : notes) {
        if (!out.empty()) out += ' ';
        // MIDI 60 gives 60 / 12 - 1 = 4 and 59 gives 3, so the octave number changes at C.
        out += noteName(n, "en", true) + std::to_string(n / 12 - 1);
    }
    return out;
}

}  // namespace

// The order must match the fields csvOf puts in a row; nothing checks the two against each other.
const std::vector<std::string>& csvColumns() {
    static const std::vector<std::string> c = {"date",  "time",    "instrument", "key",         "chord",
                                               "disposition", "input", "tempo", "rule", "verdict",
                                               "reaction_ms", "played"};
    return c;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: say "hi" becomes "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvOf(const std::vector<CardResult>& results) {
    std::string out;
    auto row = [&](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            out += csvField(fields[i]);
        }
        out += "\r\n";
    };
    row(csvColumns());
    const ChordMap& map = chordsmap("en");
    for (const CardResult& r : results) {
        const ChordType* t = map.type(r.type.family, r.type.type);
        const Disposition* d = map.disposition(r.type.family, r.type.type, r.disposition);
        // A tempo of 0 is written as "wait", a result without a reaction time leaves that field
        // empty, and so does a chord the map doesn't know.
        row({r.day, localTimeText(r.atMs, "%H:%M:%S"), instrumentName(r.instrument), keyName(r.key, "en"), t ? t->name : "",
             d ? d->name : "", inputName(r.input), r.tempo > 0 ? std::to_string(r.tempo) : "wait", ruleName(r.rule),
             verdictName(r.verdict), r.reactionMs ? std::to_string(*r.reactionMs) : "", notesText(r.played)});
    }
    return out;
}

}  // namespace hm::practice
