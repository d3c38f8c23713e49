#include "demo_pieces.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "state/myapp.h"
#include "core/file_copy.h"
#include "harmony/chordsmap.h"
#include "harmony/notes.h"
#include "rhythm/patterns.h"
#include "rotator/generator.h"
#include "sequencer/smf.h"

namespace hm {

namespace {

// Chord qualities as (family, type, disposition) of the chord map.
struct Quality {
    int family, type, disposition;
};
constexpr Quality kMaj7{3, 3, 1};        // 4 7 11
constexpr Quality kMaj79{3, 5, 4};       // 2 4 7 11
constexpr Quality kMaj69{3, 2, 1};       // 2 4 7 9
constexpr Quality kMaj69Open{3, 2, 2};   // 4 7 9 14
constexpr Quality kMaj7s11{3, 9, 1};     // 6 11 16
constexpr Quality kMin7{4, 5, 1};        // 3 7 10
constexpr Quality kMin79{4, 6, 5};       // 3 7 10 14
constexpr Quality kMin9{4, 3, 2};        // 7 14 15
constexpr Quality kMin11{4, 7, 1};       // 3 5 10 14
constexpr Quality kMinMaj7{4, 9, 1};     // 3 7 11
constexpr Quality kDom7{5, 1, 1};        // 4 7 10
constexpr Quality kDom79{5, 3, 1};       // 4 10 14 19
constexpr Quality kDom7913{5, 8, 3};     // 4 9 10 14
constexpr Quality kDom7s5s9{5, 4, 1};    // 4 8 10 15
constexpr Quality kHalfDim{7, 1, 1};     // 3 6 10
constexpr Quality kSus{8, 1, 5};         // 5 9 10 14

// Pitch classes.
enum Pc { C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11 };

// The root of pitch class pc in the octave starting at MIDI lo.
int root(int pc, int lo = 53) { return lo + ((pc - lo) % 12 + 12) % 12; }

class Composer {
public:
    Composer(DemoPiece& piece) : p_(piece) {
        AppState a;
        a.timeSign = piece.timeSign;
        ticksPerBar_ = a.ticksPerBar();
        p_.score = Score::newRecording(beatLenFor(piece.bpm));
        p_.score.events[3].text = piece.fileName;
    }
    int ticksPerBar() const { return ticksPerBar_; }
    int64_t at(int bar, int tick) const { return int64_t{bar} * ticksPerBar_ + tick; }

    // A touch on the root's bar with a chord-map voicing: the bar first, then its chord notes.
    void chord(int64_t start, int64_t dur, int rootMidi, Quality q) {
        const Disposition* d = chordsmap("en").disposition(q.family, q.type, q.disposition);
        if (!d) throw std::logic_error("no such chord in the map");
        Voicing v = voice(rootMidi - kMidiBase, d->intervals);
        std::vector<int> pitches;
        for (int bar : v.sounded()) pitches.push_back(bar + kMidiBase);
        add(start, dur, pitches);
    }
    // A touch with the Rotator at the given step: the bar, parallel voice, voice 1, voice 2.
    void rotor(int64_t start, int64_t dur, int midi, const PresetBody& body, int step) {
        RotorChord c = rotorChord(midi - kMidiBase, body, step, true, true, true, "en");
        std::vector<int> pitches;
        for (int bar : {c.touched, c.parallel, c.voice1, c.voice2})
            if (bar > 0) pitches.push_back(bar + kMidiBase);
        add(start, dur, pitches);
    }
    void close(int bars) {
        p_.bars = bars;
        p_.score.close(int64_t{bars} * ticksPerBar_, beatLenFor(p_.bpm));
    }

private:
    void add(int64_t start, int64_t dur, const std::vector<int>& pitches) {
        std::vector<int> done;
        for (int pitch : pitches) {
            if (pitch < 53 || pitch > 89 || std::count(done.begin(), done.end(), pitch)) continue;
            done.push_back(pitch);
            p_.score.events.push_back(ScoreEvent::note(start, dur, pitch));
        }
    }
    DemoPiece& p_;
    int ticksPerBar_ = 64;
};

DemoPiece piece(const std::string& name, int pattern, int bpm) {
    DemoPiece p;
    p.fileName = name;
    p.pattern = pattern;
    p.timeSign = factoryPatterns().at(static_cast<size_t>(pattern - 1)).timeSign;
    p.bpm = bpm;
    return p;
}

// Three ii-V-I progressions, in C, Bb and Ab: four bars each, with Charleston comping.
DemoPiece threeProgressions() {
    DemoPiece p = piece("3 Progressions.mid", 27, 120);
    Composer c(p);
    int bar = 0;
    for (int key : {C, Bb, Ab}) {
        c.chord(c.at(bar, 0), 20, root(key + 2, 57), kMin79);
        c.chord(c.at(bar, 24), 32, root(key + 2, 57), kMin79);
        c.chord(c.at(bar + 1, 0), 20, root(key + 7, 53), kDom7913);
        c.chord(c.at(bar + 1, 24), 32, root(key + 7, 53), kDom7913);
        c.chord(c.at(bar + 2, 0), 24, root(key, 56), kMaj79);
        c.chord(c.at(bar + 2, 24), 36, root(key, 56), kMaj79);
        c.chord(c.at(bar + 3, 0), 56, root(key, 56), kMaj79);
        bar += 4;
    }
    c.close(bar);
    return p;
}

// Twelve dominant chords around the cycle of fifths, back home to C, with bossa comping.
DemoPiece cycleOfFifths() {
    DemoPiece p = piece("Cycle of V.mid", 28, 130);
    Composer c(p);
    int pc = C;
    for (int bar = 0; bar < 12; ++bar) {
        const int r = root(pc, 53);
        c.chord(c.at(bar, 0), 16, r, kDom79);
        c.chord(c.at(bar, 24), 12, r, kDom79);
        c.chord(c.at(bar, 40), 20, r, kDom79);
        pc = (pc + 5) % 12;  // a fifth down
    }
    c.chord(c.at(12, 0), 60, root(C, 53), kMaj69);
    c.close(13);
    return p;
}

// Minor 7/9 chords falling by semitones from F to F#, resolving on F 6/9: a jazz waltz.
DemoPiece chromatic() {
    DemoPiece p = piece("Chromatic_Progression.mid", 29, 140);
    Composer c(p);
    for (int bar = 0; bar < 12; ++bar) {
        const int r = 65 - bar;
        c.chord(c.at(bar, 0), 16, r, kMin79);
        c.chord(c.at(bar, 24), 20, r, kMin79);
    }
    c.chord(c.at(12, 0), 40, 53, kMaj69Open);
    c.chord(c.at(13, 0), 44, 53, kMaj69Open);
    c.close(14);
    return p;
}

// A twelve-bar blues in F with the quick change, in a slow 6/8.
DemoPiece blues() {
    DemoPiece p = piece("HL_DEMO_Blues.mid", 2, 80);
    Composer c(p);
    const int roots[12] = {F, Bb, F, F, Bb, Bb, F, F, C, Bb, F, C};
    for (int bar = 0; bar < 12; ++bar) {
        const int r = root(roots[bar], 53);
        c.chord(c.at(bar, 0), 20, r, bar == 11 ? kDom7s5s9 : kDom79);
        c.chord(c.at(bar, 24), 20, r, kDom7);
    }
    c.close(12);
    return p;
}

// A minor ii-V and a major turnaround with syncopated samba comping.
DemoPiece samba() {
    DemoPiece p = piece("HL_DEMO_Samba.mid", 3, 100);
    Composer c(p);
    struct Ch {
        int pc;
        Quality q;
    } prog[8] = {{A, kMin7}, {D, kDom79}, {G, kMaj7}, {C, kMaj7}, {Gb, kHalfDim}, {B, kDom7s5s9}, {E, kMin79}, {E, kMin79}};
    for (int bar = 0; bar < 8; ++bar)
        for (int t : {0, 12, 24, 40, 52}) c.chord(c.at(bar, t), 8, root(prog[bar].pc, 54), prog[bar].q);
    c.close(8);
    return p;
}

// An acid-jazz vamp of minor ninths with short stabs.
DemoPiece acidJazz() {
    DemoPiece p = piece("HL_DEMO_AcdJazz.mid", 4, 96);
    Composer c(p);
    struct Ch {
        int midi;
        Quality q;
    } prog[4] = {{62, kMin9}, {62, kMin9}, {55, kMin9}, {57, kDom7s5s9}};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& ch = prog[bar % 4];
        c.chord(c.at(bar, 0), 6, ch.midi, ch.q);
        c.chord(c.at(bar, 28), 4, ch.midi, ch.q);
        c.chord(c.at(bar, 40), 12, ch.midi, ch.q);
        c.chord(c.at(bar, 56), 6, ch.midi, ch.q);
    }
    c.close(8);
    return p;
}

// Suspended chords moving by whole steps: C, Bb, Ab, Bb.
DemoPiece fusion1() {
    DemoPiece p = piece("HL_DEMO_Fusion1.mid", 5, 104);
    Composer c(p);
    const int roots[4] = {60, 58, 56, 58};
    for (int bar = 0; bar < 8; ++bar) {
        const int r = roots[bar / 2];
        for (auto [t, d] : {std::pair{0, 12}, {12, 12}, {32, 8}, {44, 16}}) c.chord(c.at(bar, t), d, r, kSus);
    }
    c.close(8);
    return p;
}

// Lydian major 7#11 chords in 7/8, grouped 2+2+3.
DemoPiece fusion2() {
    DemoPiece p = piece("HL_DEMO_Fusion2.mid", 6, 120);
    Composer c(p);
    const int roots[4] = {60, 62, 58, 56};
    for (int bar = 0; bar < 16; ++bar) {
        const int r = roots[bar % 4];
        c.chord(c.at(bar, 0), 12, r, kMaj7s11);
        c.chord(c.at(bar, 16), 12, r, kMaj7s11);
        c.chord(c.at(bar, 32), 20, r, kMaj7s11);
    }
    c.close(16);
    return p;
}

// A 5/4 vamp (3+2): Eb minor 11 and Bb minor 7, then a turn through B lydian and Bb altered.
DemoPiece fusion3() {
    DemoPiece p = piece("HL_DEMO_Fusion3.mid", 7, 112);
    Composer c(p);
    for (int bar = 0; bar < 6; ++bar) {
        c.chord(c.at(bar, 0), 44, 63, kMin11);
        c.chord(c.at(bar, 48), 28, 58, kMin7);
    }
    c.chord(c.at(6, 0), 76, 59, kMaj7s11);
    c.chord(c.at(7, 0), 44, 58, kDom7s5s9);
    c.chord(c.at(7, 48), 28, 58, kDom7s5s9);
    c.close(8);
    return p;
}

// The round of sevenths: maj7, 7, m7, m7b5, m(maj7) on C, F and Bb, in 7/8.
DemoPiece seventhRound() {
    DemoPiece p = piece("HL_DEMO_7thRound.mid", 6, 126);
    Composer c(p);
    const Quality round[5] = {kMaj7, kDom7, kMin7, kHalfDim, kMinMaj7};
    int bar = 0;
    for (int r : {60, 53, 58})
        for (const Quality& q : round) {
            c.chord(c.at(bar, 0), 28, r, q);
            c.chord(c.at(bar, 32), 20, r, q);
            ++bar;
        }
    c.close(bar);
    return p;
}

// An E minor pentatonic funk riff through the Rotator, moved up a fourth in the second half.
DemoPiece rotor1() {
    DemoPiece p = piece("HL_DEMO_Rotor1.mid", 8, 100);
    Composer c(p);
    const PresetBody body = AppState().factoryPresets.at(0).body;  // "Rotator 1"
    struct N {
        int tick, dur, midi;
    } riff[8] = {{0, 6, 64}, {8, 4, 67}, {12, 8, 69}, {24, 6, 71}, {32, 8, 74}, {44, 4, 71}, {48, 8, 69}, {56, 6, 67}};
    int step = 0;
    for (int bar = 0; bar < 8; ++bar) {
        const int shift = bar < 4 ? 0 : 5;
        for (const auto& n : riff) {
            step = nextRotorStep(step);
            c.rotor(c.at(bar, n.tick), n.dur, n.midi + shift - (shift && n.midi > 71 ? 12 : 0), body, step);
        }
    }
    c.close(8);
    return p;
}

// A D dorian line on the 12/8 bell through "HLRotor 1", then in G.
DemoPiece rotor2() {
    DemoPiece p = piece("HL_DEMO_Rotor2.mid", 13, 90);
    Composer c(p);
    const PresetBody body = AppState().factoryPresets.at(7).body;  // "HLRotor 1"
    struct N {
        int tick, dur, midi;
    } line[7] = {{0, 14, 62}, {16, 6, 65}, {24, 14, 67}, {40, 6, 69}, {48, 14, 72}, {64, 14, 69}, {80, 14, 67}};
    int step = 0;
    for (int bar = 0; bar < 8; ++bar) {
        const int shift = bar < 4 ? 0 : -7;
        for (const auto& n : line) {
            step = nextRotorStep(step);
            c.rotor(c.at(bar, n.tick), n.dur, n.midi + shift, body, step);
        }
    }
    c.close(8);
    return p;
}

}  // namespace

std::vector<DemoPiece> composeDemoPieces() {
    return {threeProgressions(), cycleOfFifths(), chromatic(), blues(),  samba(),        acidJazz(),
            fusion1(),           fusion2(),       fusion3(),   seventhRound(), rotor1(), rotor2()};
}

std::string writeDemoFiles(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& p : composeDemoPieces()) {
        const std::string path = dir + "/" + p.fileName;
        if (!writeFileAtomically(path, writeSmf(p.score))) return "could not write " + path;
    }
    return "";
}

}  // namespace hm
