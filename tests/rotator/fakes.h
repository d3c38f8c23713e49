#pragma once
// Test doubles: a keyboard that records what the generator does, and an in-memory store.
#include <map>
#include <string>
#include <vector>

#include "core/store.h"
#include "rotator/generator.h"

namespace hm::test {

class RecordingKeyboard : public RotorKeyboard {
public:
    std::vector<std::vector<int>> played;  // one entry per playBars call
    std::map<int, Color> lit;              // bars lit now
    std::string chordLine, notesLine;

    void playBars(const std::vector<int>& bars) override { played.push_back(bars); }
    void lightBar(int bar, Color c) override { lit[bar] = c; }
    void unlightBar(int bar) override { lit.erase(bar); }
    void setChordLine(const std::string& t) override { chordLine = t; }
    void setNotesLine(const std::string& t) override { notesLine = t; }
    void clearLights() { lit.clear(); }
};

class MemoryStore : public PreferenceStore {
public:
    std::map<std::string, Value> values;
    std::vector<std::string> writes;  // keys in the order they were saved
    void save(const std::string& key, const Value& v) override {
        values[key] = deepcopy(v);
        writes.push_back(key);
    }
    std::optional<Value> read(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return deepcopy(it->second);
    }
};

inline bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace hm::test
