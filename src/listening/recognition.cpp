/*
 * Names the chord that a set of struck notes makes, or the nearest one with the changes that lead
 * to it. Every chord shape of the map, from the third family on, is laid on every root where it
 * fits the keyboard, and each result is kept as a bit mask of its bars. recognise() turns the
 * notes into the same kind of mask, looks for equal ones, and failing that compares it with the
 * whole index. The entry functions turn an index entry back into notes, a voicing or a name.
 */
#include "listening/recognition.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <tuple>
#include <unordered_map>

#include "harmony/notes.h"

namespace hm {

namespace {

using Mask = uint64_t;
// Bar 1 is bit 0, so bars 1, 5 and 8 give 1 + 16 + 128 = 145. A note below bar 1 would make the
// shift negative, which is undefined, so callers check the range first.
Mask bitOf(int midi) { return Mask{1} << (midi - kMidiBase - 1); }
bool onKeyboard(int midi) { return midi > kMidiBase && midi <= kMidiBase + kBars; }

// Only the map's intervals matter here; any language gives the same ones.
const ChordMap& structure() { return chordsmap("en"); }

struct Indexed {
    ChordEntry entry;
    Mask mask = 0;
    int lowest = 0;  // MIDI
    bool rootLowest = false;
};

// entries and items run in the same order, and byMask holds positions in items. Several entries
// may share one mask, since the same bars can be read from different roots.
struct Index {
    std::vector<ChordEntry> entries;
    std::vector<Indexed> items;
    std::unordered_map<Mask, std::vector<size_t>> byMask;
};

const Index& index() {
    // Built once, on the first call, and kept until the program ends; the language makes
    // simultaneous first calls wait for it.
    static const Index idx = [] {
        Index x;
        const ChordMap& m = structure();
        for (int f = 3; f <= static_cast<int>(m.families.size()); ++f) {
            const Family& fam = m.families[static_cast<size_t>(f - 1)];
            for (int t = 1; t <= static_cast<int>(fam.types.size()); ++t) {
                const ChordType& ty = fam.types[static_cast<size_t>(t - 1)];
                for (int d = 1; d <= static_cast<int>(ty.dispositions.size()); ++d) {
                    const std::vector<int>& L = ty.dispositions[static_cast<size_t>(d - 1)].intervals;
                    if (L.empty()) continue;
                    for (int r = 1; r <= kBars; ++r) {
                        // A shape is kept only when every one of its bars exists, which also keeps
                        // the shifts in bitOf() within range.
                        const bool fits = std::all_of(L.begin(), L.end(), [r](int v) { return isBar(r + v); });
                        if (!fits) continue;
                        Indexed it;
                        it.entry = ChordEntry{r, f, t, d};
                        it.mask = bitOf(kMidiBase + r);
                        // The root always sounds, and a negative interval puts a bar below it:
                        // root 6 with intervals -5 and 4 gives bars 6, 1 and 10, so the lowest is
                        // 1 and rootLowest is false.
                        int low = r;
                        for (int v : L) {
                            it.mask |= bitOf(kMidiBase + r + v);
                            low = std::min(low, r + v);
                        }
                        it.lowest = kMidiBase + low;
                        it.rootLowest = low == r;
                        x.entries.push_back(it.entry);
                        x.items.push_back(it);
                    }
                }
            }
        }
        for (size_t i = 0; i < x.items.size(); ++i) x.byMask[x.items[i].mask].push_back(i);
        return x;
    }();
    return idx;
}

// Sort key for readings of the same notes: those with the root at the bottom come first, then the
// map's own order.
auto order(const Indexed& a) {
    return std::make_tuple(a.rootLowest ? 0 : 1, a.entry.family, a.entry.type, a.entry.disposition);
}

std::vector<int> notesOf(Mask m) {
    std::vector<int> out;
    for (int b = 1; b <= kBars; ++b)
        if (m & bitOf(kMidiBase + b)) out.push_back(kMidiBase + b);
    return out;
}

// Pairs each note played and not wanted with the nearest wanted and not played one, low to
// high; what is left over is told as added or missing.
std::vector<NoteChange> changesOf(const std::vector<int>& extra, const std::vector<int>& lacking) {
    std::vector<NoteChange> out;
    std::vector<int> wanted = lacking;
    std::vector<int> unpaired;
    for (int p : extra) {
        if (wanted.empty()) {
            unpaired.push_back(p);
            continue;
        }
        // On equal distance the lower note wins, as wanted is ascending: 62 against 61 and 63
        // pairs with 61. Each wanted note is used once.
        auto best = std::min_element(wanted.begin(), wanted.end(),
                                     [p](int a, int b) { return std::abs(a - p) < std::abs(b - p); });
        out.push_back(NoteChange{p, *best});
        wanted.erase(best);
    }
    // A 0 on either side means no note there: {p, 0} is a note to leave out, {0, w} one to add.
    for (int p : unpaired) out.push_back(NoteChange{p, 0});
    for (int w : wanted) out.push_back(NoteChange{0, w});
    return out;
}

}  // namespace

Recognition recognise(const std::vector<int>& midiNotes) {
    Recognition r;
    Mask mask = 0;
    // The mask drops duplicates and the order of playing; notes off the keyboard are ignored.
    for (int n : midiNotes)
        if (onKeyboard(n)) mask |= bitOf(n);
    r.notes = notesOf(mask);
    if (mask == 0) return r;
    const Index& idx = index();
    if (auto it = idx.byMask.find(mask); it != idx.byMask.end()) {
        std::vector<const Indexed*> found;
        for (size_t i : it->second) found.push_back(&idx.items[i]);
        std::stable_sort(found.begin(), found.end(), [](const Indexed* a, const Indexed* b) { return order(*a) < order(*b); });
        for (const Indexed* f : found) r.exact.push_back(f->entry);
        return r;
    }
    const int lowest = r.notes.front();
    const Indexed* best = nullptr;
    // The fewest differing notes win. A wrong note counts twice, once as extra and once as
    // lacking: 60 64 67 against 60 63 67 differs by 2, while a chord with just one note more
    // differs by 1. Ties go to a root on the lowest played note, then to a root at the bottom,
    // then to map order.
    auto key = [&](const Indexed& it) {
        return std::make_tuple(std::popcount(it.mask ^ mask), kMidiBase + it.entry.bar == lowest ? 0 : 1,
                               it.rootLowest ? 0 : 1, it.entry.family, it.entry.type, it.entry.disposition);
    };
    for (const Indexed& it : idx.items)
        if (!best || key(it) < key(*best)) best = &it;
    if (!best) return r;
    r.nearest = best->entry;
    // The first list is what was played outside the chosen chord, the second what that chord has
    // and was not played.
    r.changes = changesOf(notesOf(mask & ~best->mask), notesOf(best->mask & ~mask));
    return r;
}

std::vector<int> entryNotes(const ChordEntry& e) {
    std::vector<int> out;
    for (int b : entryVoicing(e).sounded()) out.push_back(kMidiBase + b);
    std::sort(out.begin(), out.end());
    return out;
}

// An entry the map does not hold gives an empty voicing.
Voicing entryVoicing(const ChordEntry& e) {
    const Disposition* d = structure().disposition(e.family, e.type, e.disposition);
    return d ? voice(e.bar, d->intervals) : Voicing{};
}

// The words come from the caller's map, so its language decides them; an entry it lacks gives an
// empty line.
std::string entryNameLine(const ChordEntry& e, const ChordMap& map, bool flats) {
    const ChordType* t = map.type(e.family, e.type);
    const Disposition* d = map.disposition(e.family, e.type, e.disposition);
    if (!t || !d) return "";
    return chordNameLine(e.bar, t->name, d->name, map.language, flats);
}

// The first call builds the index; the reference stays valid afterwards, as the index never
// changes.
const std::vector<ChordEntry>& allEntries() { return index().entries; }

}  // namespace hm
