/*
 * Holds the chord table and turns it into names and notes. buildChordMap combines the fixed rows
 * with the text table's words for one language, and chordsmap keeps one finished map per language.
 * Selections are three numbers counted from 1 (family, type, disposition), which the ChordMap
 * lookups resolve step by step, giving null or empty results when a number is out of range.
 * Separately, voice adds a list of intervals to a touched bar, and the line functions at the end
 * write names for display.
 */
#include "harmony/chordsmap.h"

#include <map>
#include <mutex>

#include "text/translations.h"
#include "harmony/notes.h"

namespace hm {

namespace {

using D = Disposition;

// A chord type's name is given as a stem key of the text table (or none) plus a fixed text.
struct TypeRow {
    const char* stemKey;  // nullptr: the fixed text alone
    const char* suffix;
    std::vector<Disposition> dispositions;
};
// One of the two names is set in each row: nameKey for a translated name, fixedName for one that
// reads the same in every language.
struct FamilyRow {
    const char* nameKey;  // nullptr: fixed name
    // Must not be null when nameKey is null, because buildChordMap then makes the family's name
    // from it.
    const char* fixedName;
    std::vector<TypeRow> types;
};

// The order of rows is part of the data: families, types and dispositions are selected by
// position, so a row inserted in the middle shifts the number of each one after it. Append instead
// where numbers may have been kept elsewhere. The numbers in braces are intervals from the touched
// bar, negative ones lying below it: {-5, 2, 3, 7} on bar 20 means bars 15, 22, 23 and 27. The
// static is built on the first call, once even if several threads arrive together.
const std::vector<FamilyRow>& table() {
    static const std::vector<FamilyRow> rows = {
        {"Note", nullptr, {{"Note", "", {D{"Single Note", {}}}}}},
        {nullptr, "ROTATOR", {{nullptr, "Rotator Settings R", {D{"Rotator", {}}}}}},
        {"Maj", nullptr, {
            {"Maj", "", {{"Chord 1", {7, 12, 16}}, {"Chord 2", {7, 16, 24}}}},
            {"Maj", " 6/9", {{"Chord 1", {2, 4, 7, 9}}, {"Chord 2", {4, 7, 9, 14}}, {"Chord 3", {4, 9, 14, 19}}}},
            {"Maj", " 7", {{"Chord 1", {4, 7, 11}}, {"Chord 2", {7, 11, 16}}, {"Chord 3", {7, 11, 12, 16}},
                           {"Chord 4 A", {11, 12, 16, 19}}, {"Chord 4 B", {-1, 4, 7}}, {"Chord 5", {4, 11, 12, 19}}}},
            {"Maj", " 7#5", {{"Chord 1", {4, 8, 11}}, {"Chord 2", {8, 11, 16}}, {"Chord 3", {8, 11, 12, 16}},
                             {"Chord 4 A", {11, 12, 16, 20}}, {"Chord 4 B", {-1, 4, 8}}, {"Chord 5", {8, 11, 16, 19}}}},
            {"Maj", " 7/9", {{"Chord 1", {7, 11, 14}}, {"Chord 2", {11, 14, 19}}, {"Chord 3", {11, 14, 16, 19}},
                             {"Chord 4", {2, 4, 7, 11}}}},
            {"Maj", " 9", {{"Chord 1", {4, 12, 14, 19}}, {"Chord 2", {4, 14, 19, 24}}}},
            {"Maj", " 9#5", {{"Chord 1", {8, 14, 16, 19}}}},
            {"Maj", " #5", {{"Chord 1", {8, 12, 16, 19}}}},
            {"Maj", " 7#11", {{"Chord 1", {6, 11, 16}}, {"Chord 2", {6, 11, 12, 16}}, {"Chord 3 A", {11, 12, 16, 18}},
                              {"Chord 3 B", {-1, 4, 6}}, {"Chord 4", {4, 6, 11}}, {"Chord 5", {4, 6, 11, 12}}}},
            {"Maj", " 7/9#11", {{"Chord 1", {4, 9, 14, 18}}, {"Chord 2", {4, 6, 11, 14}}, {"Chord 3", {6, 7, 14}},
                                {"Chord 4", {2, 4, 6}}, {"Chord 5", {2, 4, 6, 7}}}},
        }},
        {"Min", nullptr, {
            {"Min", "", {{"Chord 1", {7, 12, 15}}, {"Chord 2", {7, 15, 24}}}},
            {"Min", " 6", {{"Chord 1", {7, 9, 15}}, {"Chord 2", {7, 15, 21}}}},
            {"Min", " 9", {{"Chord 1", {2, 3, 7}}, {"Chord 2", {7, 14, 15}}, {"Chord 3 A", {7, 14, 15, 19}},
                           {"Chord 3 B", {-5, 2, 3, 7}}, {"Chord 4", {3, 12, 14, 19}}, {"Chord 5", {3, 14, 19, 24}}}},
            {"Min", " 6/9", {{"Chord 1", {3, 9, 14, 19}}, {"Chord 2", {3, 7, 9, 14}}, {"Chord 3 A", {9, 14, 15, 19}},
                             {"Chord 3 B", {-3, 2, 3, 7}}, {"Chord 4 A", {7, 14, 15, 21}}, {"Chord 4 B", {-5, 2, 3, 9}}}},
            {"Min", " 7", {{"Chord 1", {3, 7, 10}}, {"Chord 2", {7, 10, 15}}, {"Chord 3 A", {10, 15, 19}},
                           {"Chord 3 B", {-2, 3, 7}}, {"Chord 4", {7, 10, 12, 15}}, {"Chord 5 A", {10, 12, 15, 19}},
                           {"Chord 5 B", {-2, 3, 7}}, {"Chord 6", {3, 10, 12, 19}}}},
            {"Min", " 7/9", {{"Chord 1 A", {7, 14, 15, 22}}, {"Chord 1 B", {-5, 2, 3, 10}}, {"Chord 2 A", {10, 14, 15, 19}},
                             {"Chord 2 B", {-2, 2, 3, 7}}, {"Chord 3", {3, 7, 10, 14}}, {"Chord 4", {3, 10, 14, 19}}}},
            {"Min", " 11", {{"Chord 1", {3, 5, 10, 14}}, {"Chord 2", {2, 3, 5}}, {"Chord 3", {2, 3, 5, 7}},
                            {"Chord 4 A", {10, 14, 15, 17}}, {"Chord 4 B", {-2, 2, 3, 5}}, {"Chord 5", {10, 15, 17, 26}}}},
            {"Min", " b6", {{"Chord 1", {7, 8, 15}}}},
            {"Min", " maj7", {{"Chord 1", {3, 7, 11}}, {"Chord 2", {7, 11, 15}}, {"Chord 3 A", {11, 12, 15, 19}},
                              {"Chord 3 B", {-1, 3, 7}}, {"Chord 4", {3, 11, 12, 19}}}},
            {"Min", " maj7/9", {{"Chord 1", {3, 7, 11, 14}}, {"Chord 2 A", {11, 14, 15, 19}}, {"Chord 2 B", {-1, 2, 3, 7}},
                                {"Chord 3", {2, 3, 7, 11}}}},
            {"Min", " quartal", {{"Chord 1", {5, 10, 15}}, {"Chord 2", {5, 10, 15, 19}}, {"Chord 3", {5, 10, 15, 17}},
                                 {"Chord 4 A", {10, 15, 17, 22}}, {"Chord 4 B", {-2, 3, 5, 10}},
                                 {"Chord 5 A", {10, 15, 19, 24}}, {"Chord 5 B", {-2, 3, 7, 12}}}},
            {"Min", " quartal sus", {{"Chord 1 A", {7, 12, 17, 22}}, {"Chord 1 B", {-5, 5, 10}}, {"Chord 2 A", {7, 12, 14, 19}},
                                     {"Chord 2 B", {-5, 2, 7}}, {"Chord 3", {5, 7, 12}}, {"Chord 4", {5, 10, 12, 17}}}},
        }},
        {"Dom", nullptr, {
            {nullptr, "7th", {{"Chord 1", {4, 7, 10}}}},
            {nullptr, "7th #5", {{"Chord 1", {4, 8, 10}}, {"Chord 2 A", {10, 16, 20, 24}}, {"Chord 2 B", {-2, 4, 8, 12}},
                                 {"Chord 3 A", {10, 14, 16, 20}}, {"Chord 3 B", {-2, 2, 4, 8}}, {"Chord 4", {4, 8, 10, 14}},
                                 {"Chord 5", {4, 10, 14, 20}}}},
            {nullptr, "7/9", {{"Chord 1", {4, 10, 14, 19}}}},
            {nullptr, "7th #5#9", {{"Chord 1", {4, 8, 10, 15}}, {"Chord 2", {4, 10, 15, 20}}, {"Chord 3 A", {10, 15, 16, 20}},
                                   {"Chord 3 B", {-2, 3, 4, 8}}, {"Chord 4 A", {10, 16, 20, 27}}, {"Chord 4 B", {-2, 4, 8, 15}}}},
            {nullptr, "7th #5b9", {{"Chord 1", {4, 8, 10, 13}}, {"Chord 2", {4, 10, 13, 20}}, {"Chord 3 A", {10, 13, 16, 20}},
                                   {"Chord 3 B", {-2, 1, 4, 8}}, {"Chord 4 A", {10, 16, 20, 25}}, {"Chord 4 B", {-2, 4, 8, 13}}}},
            {nullptr, "7/9/#11", {{"Chord 1", {4, 10, 14, 18}}}},
            {nullptr, "7/13", {{"Chord 1 A", {10, 16, 21, 24}}, {"Chord 1 B", {-2, 4, 9, 12}}, {"Chord 2", {4, 9, 10, 12}}}},
            {nullptr, "7/9/13", {{"Chord 1 A", {10, 14, 16, 21}}, {"Chord 1 B", {-2, 2, 4, 9}}, {"Chord 2", {4, 9, 10, 14}},
                                 {"Chord 3", {9, 10, 14, 16}}, {"Chord 4 A", {10, 16, 21, 26}}, {"Chord 4 B", {-2, 4, 9, 14}}}},
            {nullptr, "7#11", {{"Chord 1", {4, 6, 10}}, {"Chord 2 A", {10, 16, 18, 24}}, {"Chord 2 B", {-2, 4, 6, 12}}}},
            {nullptr, "7/9/#11/13", {{"Chord 1 A", {10, 14, 18, 21}}, {"Chord 1 B", {-2, 2, 6, 9}}, {"Chord 2", {6, 9, 10, 14}},
                                     {"Chord 3", {6, 9, 10, 12}}, {"Chord 4 A", {9, 10, 14, 18}}}},
            {nullptr, "Open Slides A", {{"Chord 1", {1, 7, 12, 16}}, {"Chord 2", {4, 10, 15, 19}}, {"Chord 3", {7, 13, 18, 22}},
                                        {"Chord 4", {10, 16, 21, 25}}}},
            {nullptr, "Open Slides B", {{"Chord 1", {1, 7, 12, 15}}, {"Chord 2", {4, 10, 15, 18}}, {"Chord 3", {7, 13, 18, 21}},
                                        {"Chord 4", {10, 16, 21, 24}}}},
            {nullptr, "Slides A", {{"Chord 1", {1, 4, 7, 12}}, {"Chord 2", {4, 7, 10, 15}}, {"Chord 3", {7, 10, 13, 18}},
                                   {"Chord 4", {10, 13, 16, 21}}}},
            {nullptr, "Slides B", {{"Chord 1", {1, 4, 9, 12}}, {"Chord 2", {4, 7, 12, 15}}, {"Chord 3", {7, 10, 15, 18}},
                                   {"Chord 4", {10, 13, 18, 21}}}},
            {nullptr, "Slides C", {{"Chord 1", {1, 7, 9, 12}}, {"Chord 2", {4, 10, 12, 15}}, {"Chord 3", {7, 13, 15, 18}},
                                   {"Chord 4", {10, 16, 18, 21}}}},
            {nullptr, "Slides D", {{"Chord 1", {1, 6, 9, 12}}, {"Chord 2", {4, 9, 12, 15}}, {"Chord 3", {7, 12, 15, 18}},
                                   {"Chord 4", {10, 15, 18, 21}}}},
        }},
        {"Dim", nullptr, {
            // "Slides " comes before the stem here, so the prefix is handled in buildChordMap.
            {"Dim", "", {{"Chord 1", {6, 9, 15}}, {"Chord 2", {3, 9, 12, 18}}, {"Chord 3", {6, 12, 15, 21}},
                         {"Chord 4 A", {9, 15, 18, 24}}, {"Chord 4 B", {-3, 3, 6, 12}}}},
            {"Dimalt", "", {{"Chord 1", {6, 11, 15}}, {"Chord 2", {3, 9, 14, 18}}, {"Chord 3", {6, 12, 17, 21}},
                            {"Chord 4 A", {9, 15, 20, 24}}, {"Chord 4 B", {-3, 3, 8, 12}}}},
        }},
        {"HalfDim", nullptr, {
            {"Min", " 7b5", {{"Chord 1", {3, 6, 10}}, {"Chord 2", {5, 6, 10}}, {"Chord 3 A", {6, 10, 15}},
                             {"Chord 3 B", {6, 10, 17}}, {"Chord 4 A", {6, 12, 15, 22}}, {"Chord 4 B", {6, 12, 17, 22}},
                             {"Chord 5 A", {6, 10, 12, 15}}, {"Chord 5 B", {6, 10, 12, 17}}}},
            {"Min", " 7/9b5", {{"Chord 1", {6, 10, 14}}, {"Chord 2", {6, 10, 14, 17}}, {"Chord 3", {2, 5, 6, 10}},
                               {"Chord 4", {5, 6, 10, 14}}}},
        }},
        {"Sus", nullptr, {
            {"Sus", "", {{"Chord 1", {5, 10, 14}}, {"Chord 2", {2, 5, 10, 12}}, {"Chord 3", {5, 10, 16}},
                         {"Chord 4", {9, 10, 17}}, {"Chord 5", {5, 9, 10, 14}}, {"Chord 6", {5, 9, 10, 12}},
                         {"Chord 7", {4, 5, 10, 12}}}},
            {"Sus", " b9", {{"Chord 1", {1, 5, 7, 12}}, {"Chord 2", {1, 7, 12, 17}}, {"Chord 3 A", {7, 12, 13, 17}},
                            {"Chord 3 B", {-5, 1, 5}}, {"Chord 4 A", {7, 13, 17, 24}}, {"Chord 4 B", {-5, 1, 5, 12}}}},
        }},
    };
    return rows;
}

// Looks up an item by its number from 1. With three items, 1 gives v[0], 3 gives v[2], and 0, 4 or
// a negative number gives null. The pointer refers into the vector, so it lasts only while that
// vector is alive and unchanged.
template <class T>
const T* at1(const std::vector<T>& v, int i) {
    // The range is tested before the cast, as i - 1 for i = 0 would become a huge unsigned index.
    return (i >= 1 && i <= static_cast<int>(v.size())) ? &v[static_cast<size_t>(i - 1)] : nullptr;
}

}  // namespace

ChordMap buildChordMap(const std::string& lang) {
    ChordMap map;
    map.language = lang;
    for (const FamilyRow& fr : table()) {
        Family fam;
        // The family takes the plain text of its key; the "Slides " prefix below is added to type
        // names only.
        fam.name = fr.nameKey ? text(fr.nameKey, lang) : fr.fixedName;
        for (const TypeRow& tr : fr.types) {
            ChordType type;
            // Rows without a stem key get an empty stem, so their suffix is the whole name, as in
            // "7th #5". Suffixes that follow a stem bring their own leading space, as in " 6/9".
            std::string stem = tr.stemKey ? text(tr.stemKey, lang) : std::string();
            // Tests the key and not the translated stem, so the prefix appears in every language.
            // "Dimalt" is a different key and gets none.
            if (tr.stemKey && std::string(tr.stemKey) == "Dim") stem = "Slides " + stem;
            type.name = stem + tr.suffix;
            // Copied, since the static table is shared by the maps of all languages.
            type.dispositions = tr.dispositions;
            fam.types.push_back(std::move(type));
        }
        // Pushed in table order, which is what keeps selection numbers the same in each language.
        map.families.push_back(std::move(fam));
    }
    return map;
}

// Returns the shared map for a language, building it on first use. The reference stays valid until
// the program's static objects are destroyed: std::map does not move its entries when others are
// added, and nothing here erases one. Names are fixed when the map is built, so a later change in
// the text table would not show in it.
const ChordMap& chordsmap(const std::string& lang) {
    static std::mutex m;
    static std::map<std::string, ChordMap> built;
    // Held through the build as well, so a second thread asking for the same language waits and
    // then finds the finished map. Callers read the returned map without the lock, which works
    // because it is not altered after insertion.
    std::lock_guard<std::mutex> lock(m);
    auto it = built.find(lang);
    if (it == built.end()) it = built.emplace(lang, buildChordMap(lang)).first;
    return it->second;
}

// Numbers count from 1 in table order, so in a built map family 3 is the "Maj" row.
const Family* ChordMap::family(int f) const { return at1(families, f); }
// A family that does not exist ends the lookup with null before t is looked at.
const ChordType* ChordMap::type(int f, int t) const {
    const Family* fam = family(f);
    return fam ? at1(fam->types, t) : nullptr;
}
// Goes through type and so through family, which makes one null check on the result enough for all
// three numbers. For example, 3, 2, 1 leads to "Maj", then " 6/9", then its "Chord 1" with {2, 4,
// 7, 9}.
const Disposition* ChordMap::disposition(int f, int t, int d) const {
    const ChordType* ty = type(f, t);
    return ty ? at1(ty->dispositions, d) : nullptr;
}

// The list itself is indexed from 0, so the name at index i belongs to family number i + 1. The
// type and disposition lists below are shifted in the same way.
std::vector<std::string> ChordMap::familyNames() const {
    std::vector<std::string> out;
    for (const Family& f : families) out.push_back(f.name);
    return out;
}
// A family number out of range gives an empty list.
std::vector<std::string> ChordMap::typeNames(int f) const {
    std::vector<std::string> out;
    if (const Family* fam = family(f))
        for (const ChordType& t : fam->types) out.push_back(t.name);
    return out;
}
// Empty when either number is out of range, since type already covers a missing family.
std::vector<std::string> ChordMap::dispositionNames(int f, int t) const {
    std::vector<std::string> out;
    if (const ChordType* ty = type(f, t))
        for (const Disposition& d : ty->dispositions) out.push_back(d.name);
    return out;
}

std::string ChordMap::selectionText(int f, int t, int d) const {
    const Disposition* disp = disposition(f, t, d);
    // A disposition that was found proves that its family and type exist, so the line below can
    // follow both pointers unchecked.
    if (!disp) return "";
    return family(f)->name + "  " + type(f, t)->name + "  " + disp->name;
}

// Lists the touched bar first and then the filled slots in slot order, not sorted by pitch: bar 20
// with slots 15, 22 and 23 gives 20, 15, 22, 23. A zero marks an empty slot and is skipped, and a
// touched value that is not a bar gives an empty list.
std::vector<int> Voicing::sounded() const {
    std::vector<int> out;
    if (!isBar(touched)) return out;
    out.push_back(touched);
    for (int b : slots)
        if (b != 0) out.push_back(b);
    return out;
}

// Builds the voicing for a touched bar. If touched is not a bar, the result keeps its default
// values whatever the intervals are.
Voicing voice(int touched, const std::vector<int>& intervals) {
    Voicing v;
    if (!isBar(touched)) return v;
    v.touched = touched;
    // Counts the intervals as given, including those that get no slot below, so it can be larger
    // than the number of added bars that sound.
    v.intervalCount = static_cast<int>(intervals.size());
    // Stops at the shorter of the two lengths; intervals beyond the last slot are ignored.
    for (size_t k = 0; k < intervals.size() && k < v.slots.size(); ++k) {
        int b = touched + intervals[k];
        // An interval that leads off the bars leaves its own slot untouched, and later ones do not
        // move up, so slot k always belongs to interval k.
        if (isBar(b)) v.slots[k] = b;
    }
    return v;
}

std::string chordNameLine(int touched, const std::string& typeName, const std::string& dispName,
                          const std::string& lang, bool flats) {
    // Tested first, so bar is not called with a number that is not a bar. singleNoteLine keeps the
    // same order.
    if (!isBar(touched)) return "";
    return bar(touched).name(lang, flats) + "  " + typeName + "  " + dispName;
}

// Joins names in the order sounded gives them, touched bar first. Three bars get two separators,
// and a voicing with nothing to sound gives an empty line.
std::string notesLine(const Voicing& v, const std::string& lang, bool flats) {
    std::string out;
    for (int b : v.sounded()) {
        if (!out.empty()) out += " - ";
        out += bar(b).name(lang, flats);
    }
    return out;
}

std::string singleNoteLine(int touched, const std::string& lang, bool flats) {
    if (!isBar(touched)) return "";
    // The label uses the same text key as the first family, so both read alike in a given
    // language.
    return text("Note", lang) + ": " + bar(touched).name(lang, flats);
}

}  // namespace hm
