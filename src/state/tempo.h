#pragma once
// myapp's slice for tempo, bar signature, quantise and recording length.
#include <cstdint>
#include <string>
#include <vector>

namespace hm {

struct BarSignature {
    std::string id;  // "4/ 4"
    int beats;
    int subdivisions;  // 1: the beat is a quarter, 2: an eighth
    int slots;         // sixteenth-note drum steps per bar
};
struct QuantizeRow {
    std::string label;
    int grid;  // ticks
};

double tempoMsFor(int bpm, int res = 16);
int64_t beatLenFor(int bpm, int res = 16);

struct TempoState {
    int bpm = 120;
    int res = 16;
    double tempoMS = 31.25;
    int64_t beat_len_ms = 500000;
    int timeSign = 3;
    std::vector<BarSignature> bar;
    int bar_slots = 16;
    std::vector<QuantizeRow> quantizeTab;
    int quantizeIdx = 2;
    int stopRecAfter = 4;

    TempoState();  // the signature and quantise tables

    // bpm changed: recompute tempoMS and beat_len_ms.
    void setBpm(int newBpm);
    const BarSignature& signature() const;  // bar[timeSign - 1], clamped to the table
    int ticksPerBeat() const;
    int ticksPerBar() const;
    int quantizeGrid() const;  // quantizeTab[quantizeIdx - 1].grid, clamped
};

}  // namespace hm
