/*
 * Converts the drill's settings between the preference store and a DrillChoice. The chord types
 * are stored as one 64-bit set whose bit positions are indexes into drillableTypes, so typeBits
 * and typesOfBits both depend on that list's order. Saving repairs empty sets and clamps the
 * numbers, while loading takes what the settings readers return and casts it.
 */
#include "practice/choice.h"

#include <algorithm>

#include "harmony/chordsmap.h"
#include "state/settings.h"

namespace hm::practice {

// Built once, on the first call, and shared by reference afterwards. Inserting a type in the
// middle of the map would shift the later indexes and so change what a stored set means. The list
// has to fit in 64 bits.
const std::vector<TypeRef>& drillableTypes() {
    static const std::vector<TypeRef> all = [] {
        std::vector<TypeRef> out;
        const ChordMap& map = chordsmap("en");
        for (int f = 3; f <= kFamilies; ++f)
            for (int t = 1; t <= static_cast<int>(map.family(f)->types.size()); ++t) out.push_back({f, t});
        return out;
    }();
    return all;
}

int typeIndex(TypeRef t) {
    const auto& all = drillableTypes();
    const auto it = std::find(all.begin(), all.end(), t);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

const char* ruleName(Rule r) {
    switch (r) {
        case Rule::Exact: return "exact";
        case Rule::AnyVoicing: return "any voicing";
        case Rule::GuideTones: return "guide tones";
    }
    // Reached when the value is none of the enumerators, which a cast from a number can produce.
    return "exact";
}

const char* inputName(DrillInput i) {
    switch (i) {
        case DrillInput::Touch: return "touch";
        case DrillInput::Midi: return "MIDI";
        case DrillInput::Microphone: return "microphone";
    }
    return "touch";
}

// Types at indexes 0 and 3 give 1 + 8 = 9. Repeats fall on the same bit, and a type outside the
// list is dropped.
int64_t typeBits(const std::vector<TypeRef>& types) {
    int64_t bits = 0;
    for (TypeRef t : types)
        if (const int i = typeIndex(t); i >= 0) bits |= int64_t{1} << i;
    return bits;
}

// Walking the list upward returns the types in map order, whatever order they had when typeBits
// packed them.
std::vector<TypeRef> typesOfBits(int64_t bits) {
    std::vector<TypeRef> out;
    const auto& all = drillableTypes();
    for (size_t i = 0; i < all.size(); ++i)
        if ((bits >> i) & 1) out.push_back(all[i]);
    return out;
}

DrillChoice loadDrillChoice(PreferenceStore& store) {
    // A first run stores every default: in one write.
    const StoreBatch batch(store);
    DrillChoice c;
    c.types = typesOfBits(readWhole(store, "drillTypes"));
    c.keys = static_cast<int>(readWhole(store, "drillKeys"));
    // The stored numbers are the enumerators' own values, so renumbering KeyOrder, Rule or
    // DrillInput would change the meaning of saved choices.
    c.order = static_cast<KeyOrder>(readWhole(store, "drillOrder"));
    c.rule = static_cast<Rule>(readWhole(store, "drillRule"));
    c.input = static_cast<DrillInput>(readWhole(store, "drillInput"));
    c.bpm = static_cast<int>(readWhole(store, "drillBpm"));
    c.findBeats = static_cast<int>(readWhole(store, "drillFindBeats"));
    c.strikeBeats = static_cast<int>(readWhole(store, "drillStrikeBeats"));
    c.click = readSwitch(store, "drillClick");
    c.pattern = static_cast<int>(readWhole(store, "drillPattern"));
    c.wait = readSwitch(store, "drillWait");
    c.rampStep = static_cast<int>(readWhole(store, "drillRampStep"));
    c.rampTop = static_cast<int>(readWhole(store, "drillRampTop"));
    c.hintNotes = readSwitch(store, "drillHintNotes");
    c.hintMallets = readSwitch(store, "drillHintMallets");
    return c;
}

void saveDrillChoice(PreferenceStore& store, const DrillChoice& c) {
    const StoreBatch batch(store);
    const int64_t types = typeBits(c.types);
    // Zero bits also arise when none of the given types is in the drillable list, not just when
    // the list is empty.
    writeWhole(store, "drillTypes", types != 0 ? types : settingSpec("drillTypes").def);
    // The mask drops bits above the twelve keys before the test, so a set holding nothing but
    // stray bits is stored as all keys.
    writeWhole(store, "drillKeys", (c.keys & kAllKeys) != 0 ? (c.keys & kAllKeys) : kAllKeys);
    writeWhole(store, "drillOrder", static_cast<int>(c.order));
    writeWhole(store, "drillRule", static_cast<int>(c.rule));
    writeWhole(store, "drillInput", static_cast<int>(c.input));
    writeWhole(store, "drillBpm", std::clamp(c.bpm, 30, 200));
    writeWhole(store, "drillFindBeats", std::clamp(c.findBeats, 1, 4));
    writeWhole(store, "drillStrikeBeats", std::clamp(c.strikeBeats, 1, 3));
    writeSwitch(store, "drillClick", c.click);
    writeWhole(store, "drillPattern", std::clamp(c.pattern, 0, 64));
    writeSwitch(store, "drillWait", c.wait);
    writeWhole(store, "drillRampStep", std::clamp(c.rampStep, 0, 10));
    // Clamped independently of the tempo, so the top may lie below bpm; nextTempo then leaves the
    // tempo as it is.
    writeWhole(store, "drillRampTop", std::clamp(c.rampTop, 30, 200));
    writeSwitch(store, "drillHintNotes", c.hintNotes);
    writeSwitch(store, "drillHintMallets", c.hintMallets);
}

}  // namespace hm::practice
