#pragma once
// Test doubles: a keyboard that records what the generator does.
#include <map>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "fakes/memory_store.h"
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

inline bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace hm::test
