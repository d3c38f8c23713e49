#pragma once
// Test doubles: a keyboard that records what the generator does.
#include <map>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "fakes/memory_store.h"
#include "rotator/generator.h"

namespace hm::test {

class RecordingKeyboard : public BarSurface {
public:
    std::vector<std::vector<int>> played;  // one entry per soundBars call
    std::vector<SoundCue> cues;            // what came with each
    std::map<int, Color> lit;              // bars lit now
    std::string chordLine, notesLine;

    void soundBars(const std::vector<int>& bars, const SoundCue& cue) override {
        played.push_back(bars);
        cues.push_back(cue);
    }
    void lightBar(int bar, Color c) override { lit[bar] = c; }
    void unlightBar(int bar) override { lit.erase(bar); }
    void setChordLine(const std::string& t) override { chordLine = t; }
    void setNotesLine(const std::string& t) override { notesLine = t; }
    void clearLights() { lit.clear(); }
};

inline bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace hm::test
