// The demo pieces: each fits its drum pattern, stays on the keyboard and teaches what its
// name says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "core/file_copy.h"
#include "demo_pieces.h"
#include "rhythm/patterns.h"
#include "../rhythm/fakes.h"
#include "core/clock.h"
#include "core/folders.h"
#include "sequencer/midi_files.h"
#include "sequencer/transport.h"
#include "sequencer/smf.h"

namespace hm {
namespace {

// Chords of a score: the notes of each start tick, the touched bar first.
std::vector<std::vector<int>> chords(const Score& s) {
    // The map puts the chords in order of time, while notes of the same tick keep the order of the
    // score. That is why front() is the touched bar.
    std::map<int64_t, std::vector<int>> byTick;
    for (const auto& e : s.events)
        if (e.kind == EventKind::Note) byTick[e.tick].push_back(e.pitch);
    std::vector<std::vector<int>> out;
    for (auto& [t, v] : byTick) out.push_back(v);
    return out;
}
// The root of each chord change (a repeated chord is one change): the harmonic rhythm.
std::vector<int> rootChanges(const Score& s) {
    std::vector<int> out;
    std::vector<int> last;
    for (const auto& c : chords(s)) {
        // Compares whole chords, not only their roots: two different chords on the same root count
        // as two changes, and the root then appears twice.
        if (c != last) out.push_back(c.front());
        last = c;
    }
    return out;
}
// The remainder of a negative number is negative in C++, so 12 is added before the second
// remainder: -7 becomes 5. Falling a fifth and rising a fourth thus give the same result.
int pc(int midi) { return ((midi % 12) + 12) % 12; }
// Intervals are taken within one octave, so a third counts wherever it lies: 16 semitones above
// the root match 4. semis must be from 0 to 11.
bool hasInterval(const std::vector<int>& chord, int semis) {
    for (int p : chord)
        if (pc(p - chord.front()) == semis) return true;
    return false;
}

TEST(DemoPieces, TwelveInTheOrderOfTheMapEachInItsPatternsSignature) {
    AppState a;
    auto pieces = composeDemoPieces();
    ASSERT_EQ(pieces.size(), a.midiHLFnames.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& p = pieces[i];
        SCOPED_TRACE(p.fileName);
        EXPECT_EQ(p.fileName, a.midiHLFnames[i].first);
        EXPECT_EQ(p.pattern, a.midiHLFnames[i].second);
        // Pattern numbers start at 1, the table at 0.
        const auto& pattern = factoryPatterns()[static_cast<size_t>(p.pattern - 1)];
        EXPECT_EQ(p.timeSign, pattern.timeSign);
        // ticksPerBar() depends on the signature in the state, so this must be set before the
        // length is worked out.
        a.timeSign = p.timeSign;
        EXPECT_EQ(p.score.endTick(), int64_t{p.bars} * a.ticksPerBar());
        // For instance 12 bars of 64 ticks at 31.25 ms a tick, which is 120 bpm, last 24 seconds.
        const double seconds = p.bars * a.ticksPerBar() * tempoMsFor(p.bpm) / 1000;
        EXPECT_GE(seconds, 15) << "long enough to play along";
        EXPECT_LE(seconds, 90);
        // Reads back as the Sequencer will see it.
        auto r = readSmf(writeSmf(p.score));
        ASSERT_TRUE(r.score) << r.error;
        EXPECT_EQ(r.score->tempo(), beatLenFor(p.bpm));
        EXPECT_EQ(r.score->endTick(), p.score.endTick());
        std::map<int64_t, int> perTick;
        for (const auto& e : r.score->events) {
            if (e.kind != EventKind::Note) continue;
            // 53 and 89 are the lowest and highest of the 37 bars.
            EXPECT_GE(e.pitch, 53);
            EXPECT_LE(e.pitch, 89);
            // A note may last up to the end of the piece but not beyond it.
            EXPECT_LE(e.end(), r.score->endTick());
            ++perTick[e.tick];
        }
        for (auto [t, n] : perTick) EXPECT_LE(n, 5) << "one chord of up to five notes at tick " << t;
    }
}

TEST(DemoPieces, CycleOfFifthsFallsAFifthAtEveryChange) {
    auto pieces = composeDemoPieces();
    auto roots = rootChanges(pieces[1].score);
    ASSERT_EQ(roots.size(), 13u);
    // 5 semitones up is the same step as a fifth down, leaving octaves aside: C to F, F to Bb. The
    // loop covers the first twelve roots, and the return to the opening root is checked below.
    for (size_t i = 1; i < 12; ++i) EXPECT_EQ(pc(roots[i] - roots[i - 1]), 5) << i;
    EXPECT_EQ(pc(roots.back()), pc(roots.front())) << "home again";
}

TEST(DemoPieces, ThreeProgressionsHoldThreeTwoFiveOnes) {
    auto pieces = composeDemoPieces();
    const Score& s = pieces[0].score;
    auto roots = rootChanges(s);
    ASSERT_EQ(roots.size(), 9u);
    // Holds the full chords at the same positions as roots, because both drop immediate repeats by
    // the same rule. The checks below rely on one index serving both.
    std::vector<std::vector<int>> changes;
    for (const auto& c : chords(s))
        if (changes.empty() || changes.back() != c) changes.push_back(c);
    ASSERT_EQ(changes.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        // Group k takes the three changes from 3 * k on, so k = 1 covers changes 3, 4 and 5: Cm9,
        // F13 and Bbmaj9.
        auto chordOf = [&](int i) { return changes[static_cast<size_t>(3 * k + i)]; };
        const int ii = roots[static_cast<size_t>(3 * k)], v = roots[static_cast<size_t>(3 * k + 1)],
                  one = roots[static_cast<size_t>(3 * k + 2)];
        EXPECT_EQ(pc(v - ii), 5) << "ii to V is a fourth up";
        EXPECT_EQ(pc(one - v), 5) << "V to I is a fourth up";
        EXPECT_TRUE(hasInterval(chordOf(0), 3)) << "ii is minor";
        EXPECT_TRUE(hasInterval(chordOf(1), 4) && hasInterval(chordOf(1), 10)) << "V is dominant";
        EXPECT_TRUE(hasInterval(chordOf(2), 4) && hasInterval(chordOf(2), 11)) << "I is major 7";
    }
}

TEST(DemoPieces, ChromaticProgressionMovesBySemitones) {
    auto pieces = composeDemoPieces();
    auto roots = rootChanges(pieces[2].score);
    ASSERT_GE(roots.size(), 12u);
    // A plain difference and not a pitch class, so a root that moved by a semitone but jumped an
    // octave would fail.
    for (size_t i = 1; i < roots.size(); ++i) EXPECT_EQ(roots[i - 1] - roots[i], 1) << i;
}

TEST(DemoPieces, BluesIsTwelveBarsInSixEight) {
    AppState a;
    auto pieces = composeDemoPieces();
    const auto& b = pieces[3];
    // Signature numbers start at 1, as pattern numbers do.
    EXPECT_EQ(a.bar[static_cast<size_t>(b.timeSign - 1)].id, "6/ 8");
    EXPECT_EQ(b.pattern, 2);
    EXPECT_EQ(b.bars, 12);
    // The root on the downbeat of each bar, as a degree of the key.
    std::map<int64_t, int> barRoot;
    // A 6/8 bar has 48 ticks, so only notes on a downbeat are taken. emplace keeps the first entry
    // for a key, and the first note of a chord is its root.
    for (const auto& e : b.score.events)
        if (e.kind == EventKind::Note && e.tick % 48 == 0) barRoot.emplace(e.tick / 48, e.pitch);
    std::vector<int> degrees;
    // Measured from the root of bar 0: with F as the key, Bb gives 5 and C gives 7.
    for (auto [bar, r] : barRoot) degrees.push_back(pc(r - barRoot[0]));
    // I IV I I, IV IV I I, V IV I V: the quick change and the turnaround.
    EXPECT_EQ(degrees, (std::vector<int>{0, 5, 0, 0, 5, 5, 0, 0, 7, 5, 0, 7}));
}

TEST(DemoPieces, InstalledByTheBuild) {
    const std::string dir = std::string(HARMOLIN_RESOURCES) + "/midi/";
    for (const auto& p : composeDemoPieces()) {
        auto bytes = readWholeFile(dir + p.fileName);
        ASSERT_TRUE(bytes) << dir + p.fileName;
        // Compared byte for byte, so a change to a piece or to the MIDI writer shows here until
        // the files are built again.
        EXPECT_EQ(*bytes, writeSmf(p.score)) << p.fileName;
    }
}

// What each installed demo file holds, read back as the Sequencer reads it.
struct Chord {
    int64_t start, duration;
    std::vector<int> pitches;  // the touched bar first
};
// Notes with the same start make one chord. This relies on the events being in order of time, and
// the chord takes its duration from its first note.
std::vector<Chord> chordsOf(const Score& s) {
    std::vector<Chord> out;
    for (const auto& e : s.events) {
        if (e.kind != EventKind::Note) continue;
        if (out.empty() || out.back().start != e.tick) out.push_back({e.tick, e.duration, {}});
        out.back().pitches.push_back(e.pitch);
    }
    return out;
}
// "4,7,11": the intervals of the chord notes above the touched note.
std::string shapeOf(const Chord& c) {
    std::string key;
    // The order of the notes is kept and an interval may be negative, as in "4,2,-5". A single
    // note gives an empty text.
    for (size_t i = 1; i < c.pitches.size(); ++i) key += (i > 1 ? "," : "") + std::to_string(c.pitches[i] - c.pitches[0]);
    return key;
}
// "Dm9": the touched note's name and the voicing's name from its intervals above it.
std::string chordName(const Chord& c) {
    static const char* names[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    // Looked up by exact intervals, so the same harmony laid out differently needs an entry of its
    // own: "2,4,7,9" is 6/9 and "4,7,9,14" is 6/9o.
    static const std::map<std::string, std::string> voicings = {
        {"3,7,10,14", "m9"},  {"4,9,10,14", "13"},   {"2,4,7,11", "maj9"},    {"4,10,14,19", "9"},
        {"2,4,7,9", "6/9"},   {"4,7,9,14", "6/9o"},  {"4,7,10", "7"},         {"4,8,10,15", "7#5#9"},
        {"3,7,10", "m7"},     {"4,7,11", "maj7"},    {"3,6,10", "m7b5"},      {"7,14,15", "m9o"},
        {"5,9,10,14", "sus"}, {"6,11,16", "maj7#11"}, {"3,5,10,14", "m11"},   {"3,7,11", "mMaj7"},
    };
    const std::string key = shapeOf(c);
    auto it = voicings.find(key);
    // A shape without a name appears as its intervals in brackets, such as C[1,2], so a failing
    // test shows which notes were read.
    return std::string(names[c.pitches[0] % 12]) + (it != voicings.end() ? it->second : "[" + key + "]");
}
// The chord changes, a repeated chord once with its count: "Dm9*2 G13*2 Cmaj9*3".
std::string changes(const std::vector<Chord>& chords) {
    std::string out;
    std::string last;
    int n = 0;
    // Writes the chord counted so far, with its count only when above 1. Before the first chord n
    // is 0 and nothing is written.
    auto flush = [&] {
        if (n == 0) return;
        out += (out.empty() ? "" : " ") + last + (n > 1 ? "*" + std::to_string(n) : "");
    };
    for (const Chord& c : chords) {
        const std::string name = chordName(c);
        if (name == last) {
            ++n;
            continue;
        }
        flush();
        last = name;
        n = 1;
    }
    // The loop writes a chord only when the next one differs, so the last one is still pending
    // here. Dm9 Dm9 G13 becomes "Dm9*2 G13".
    flush();
    return out;
}
// The comping rhythm of the first bar: "start/duration" of each chord.
std::string firstBar(const std::vector<Chord>& chords, int ticksPerBar) {
    // Start and duration are in ticks: "0/20 24/32" is a chord at the start for 20 ticks and
    // another at tick 24 for 32.
    std::string out;
    for (const Chord& c : chords)
        if (c.start < ticksPerBar) out += (out.empty() ? "" : " ") + std::to_string(c.start) + "/" + std::to_string(c.duration);
    return out;
}
// The touched notes of one bar, by name.
std::string lineOfBar(const std::vector<Chord>& chords, int bar, int ticksPerBar) {
    static const char* names[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    std::string out;
    // bar counts from 0, and the integer division finds it: with 64 ticks a bar, tick 270 lies in
    // bar 4, the fifth.
    for (const Chord& c : chords)
        if (c.start / ticksPerBar == bar) out += (out.empty() ? "" : " ") + std::string(names[c.pitches[0] % 12]);
    return out;
}

TEST(DemoFiles, EachInstalledFileHoldsItsChordsItsPatternAndItsLength) {
    struct Case {
        const char* file;
        int pattern;
        int bpm;
        const char* signature;
        int bars;
        size_t notes;
        const char* firstBar;
        const char* changes;  // for the Rotator pieces: the touched line of bars 1 and 5
    };
    // The expected values are written out by hand and not taken from composeDemoPieces(), so a
    // change to the composing code cannot change both sides at once.
    const Case cases[] = {
        {"3 Progressions.mid", 27, 120, "4/ 4", 12, 105, "0/20 24/32",
         "Dm9*2 G13*2 Cmaj9*3 Cm9*2 F13*2 Bbmaj9*3 Bbm9*2 Eb13*2 Abmaj9*3"},
        {"Cycle of V.mid", 28, 130, "4/ 4", 13, 185, "0/16 24/12 40/20",
         "C9*3 F9*3 Bb9*3 Eb9*3 Ab9*3 Db9*3 Gb9*3 B9*3 E9*3 A9*3 D9*3 G9*3 C6/9"},
        {"Chromatic_Progression.mid", 29, 140, "3/ 4", 14, 130, "0/16 24/20",
         "Fm9*2 Em9*2 Ebm9*2 Dm9*2 Dbm9*2 Cm9*2 Bm9*2 Bbm9*2 Am9*2 Abm9*2 Gm9*2 Gbm9*2 F6/9o*2"},
        {"HL_DEMO_Blues.mid", 2, 80, "6/ 8", 12, 108, "0/20 24/20",
         "F9 F7 Bb9 Bb7 F9 F7 F9 F7 Bb9 Bb7 Bb9 Bb7 F9 F7 F9 F7 C9 C7 Bb9 Bb7 F9 F7 C7#5#9 C7"},
        {"HL_DEMO_Samba.mid", 3, 100, "4/ 4", 8, 180, "0/8 12/8 24/8 40/8 52/8",
         "Am7*5 D9*5 Gmaj7*5 Cmaj7*5 Gbm7b5*5 B7#5#9*5 Em9*10"},
        {"HL_DEMO_AcdJazz.mid", 4, 96, "4/ 4", 8, 136, "0/6 28/4 40/12 56/6",
         "Dm9o*8 Gm9o*4 A7#5#9*4 Dm9o*8 Gm9o*4 A7#5#9*4"},
        {"HL_DEMO_Fusion1.mid", 5, 104, "4/ 4", 8, 160, "0/12 12/12 32/8 44/16",
         "Csus*8 Bbsus*8 Absus*8 Bbsus*8"},
        {"HL_DEMO_Fusion2.mid", 6, 120, "7/ 8", 16, 192, "0/12 16/12 32/20",
         "Cmaj7#11*3 Dmaj7#11*3 Bbmaj7#11*3 Abmaj7#11*3 Cmaj7#11*3 Dmaj7#11*3 Bbmaj7#11*3 Abmaj7#11*3 "
         "Cmaj7#11*3 Dmaj7#11*3 Bbmaj7#11*3 Abmaj7#11*3 Cmaj7#11*3 Dmaj7#11*3 Bbmaj7#11*3 Abmaj7#11*3"},
        {"HL_DEMO_Fusion3.mid", 7, 112, "5/ 4", 8, 68, "0/44 48/28",
         "Ebm11 Bbm7 Ebm11 Bbm7 Ebm11 Bbm7 Ebm11 Bbm7 Ebm11 Bbm7 Ebm11 Bbm7 Bmaj7#11 Bb7#5#9*2"},
        {"HL_DEMO_7thRound.mid", 6, 126, "7/ 8", 15, 120, "0/28 32/20",
         "Cmaj7*2 C7*2 Cm7*2 Cm7b5*2 CmMaj7*2 Fmaj7*2 F7*2 Fm7*2 Fm7b5*2 FmMaj7*2 "
         "Bbmaj7*2 Bb7*2 Bbm7*2 Bbm7b5*2 BbmMaj7*2"},
        {"HL_DEMO_Rotor1.mid", 8, 100, "4/ 4", 8, 256, "0/6 8/4 12/8 24/6 32/8 44/4 48/8 56/6",
         "E G A B D B A G | A C D E G E D C"},
        {"HL_DEMO_Rotor2.mid", 13, 90, "12/ 8", 8, 223, "0/14 16/6 24/14 40/6 48/14 64/14 80/14",
         "D F G A C A G | G Bb C D F D C"},
    };
    AppState a;
    // A demo added to the list needs a row here as well.
    ASSERT_EQ(std::size(cases), a.midiHLFnames.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(a.demoPatternFor(c.file), c.pattern);
        const auto bytes = readWholeFile(std::string(HARMOLIN_RESOURCES) + "/midi/" + c.file);
        ASSERT_TRUE(bytes);
        const SmfReadResult r = readSmf(*bytes);
        ASSERT_TRUE(r.score) << r.error;
        const Score& s = *r.score;
        // The file stores the length of a beat; this checks that it turns back into the tempo
        // meant, and the next line that it is the exact value for that tempo.
        EXPECT_EQ(fileTempo(s.tempo()).bpm, c.bpm);
        EXPECT_EQ(s.tempo(), beatLenFor(c.bpm));
        // The piece is written in its pattern's signature and lasts whole bars of it.
        a.timeSign = factoryPatterns()[static_cast<size_t>(c.pattern - 1)].timeSign;
        EXPECT_EQ(a.signature().id, c.signature);
        // For the Blues this is 12 * 48 = 576 ticks. The state's signature was set just above
        // because ticksPerBar() depends on it.
        EXPECT_EQ(s.endTick(), int64_t{c.bars} * a.ticksPerBar());
        EXPECT_EQ(s.noteCount(), c.notes);
        EXPECT_EQ(s.events[3].text, c.file) << "the track is named after the file";
        const auto chords = chordsOf(s);
        EXPECT_EQ(firstBar(chords, a.ticksPerBar()), c.firstBar);
        // For the Rotator pieces the changes column holds the touched notes of two bars, 0 and 4
        // counted from zero. Their chord shape changes at each touch, so names from the voicing
        // table would say little.
        if (std::string(c.file).find("Rotor") != std::string::npos)
            EXPECT_EQ(lineOfBar(chords, 0, a.ticksPerBar()) + " | " + lineOfBar(chords, 4, a.ticksPerBar()), c.changes);
        else
            EXPECT_EQ(changes(chords), c.changes);
        for (const Chord& ch : chords) {
            EXPECT_LE(ch.pitches.size(), 5u) << "a touched bar and at most four chord notes, at " << ch.start;
            EXPECT_LE(ch.start + ch.duration, s.endTick());
        }
    }
}

TEST(DemoFiles, TheRotatorPiecesStepThroughTheirPresetsFourStepCycle) {
    // Each touch is one Rotator step: the chord shapes above the touched notes repeat every
    // four touches, as the preset's two four-step voices rotate.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"HL_DEMO_Rotor1.mid", {"4,2,-5", "4,7,11", "4,-7,9", "4,7,11"}},
        {"HL_DEMO_Rotor2.mid", {"7,11,14", "7,5,11", "7,12,16", "7,4,19"}},
    };
    for (const auto& [file, cycle] : cases) {
        SCOPED_TRACE(file);
        const auto bytes = readWholeFile(std::string(HARMOLIN_RESOURCES) + "/midi/" + file);
        ASSERT_TRUE(bytes);
        const auto chords = chordsOf(*readSmf(*bytes).score);
        // At least 56 touches, that is fourteen rounds of the four steps.
        ASSERT_GE(chords.size(), 56u);
        int offKeyboard = 0;
        for (size_t i = 0; i < chords.size(); ++i) {
            const std::string shape = shapeOf(chords[i]);
            // A voice that would fall above the top F is not played: the shape loses its last.
            if (shape != cycle[i % 4]) {
                ++offKeyboard;
                // The comma makes sure that whole intervals were dropped from the end: "7,12" is
                // accepted for "7,12,16", but "7,1" is not.
                EXPECT_EQ(cycle[i % 4].rfind(shape + ",", 0), 0u) << "chord " << i << ": " << shape;
            }
        }
        // The note counts in the table agree: 56 chords of four notes would be 224, and
        // HL_DEMO_Rotor2.mid has 223.
        EXPECT_LE(offKeyboard, 2);
    }
}

// Time stands still until the test sets now, so the due times below can be compared exactly,
// without waiting.
class ManualClock : public Clock {
public:
    double now = 0;
    double nowMs() const override { return now; }
};

TEST(DemoFiles, ChoosingTheBluesGivesSixClicksABarAndATwelveStepBeatBox) {
    namespace fs = std::filesystem;
    // The process number keeps test runs that share the temporary folder apart.
    const fs::path docs = fs::temp_directory_path() / ("hm_demo_load_" + std::to_string(::getpid()));
    fs::create_directories(docs);
    fs::copy_file(std::string(HARMOLIN_RESOURCES) + "/midi/HL_DEMO_Blues.mid", docs / "HL_DEMO_Blues.mid",
                  fs::copy_options::overwrite_existing);
    const Folders folders{HARMOLIN_RESOURCES, docs.string()};

    AppState app;  // "4/4 Beat", 4/4, 120 bpm
    app.beat = defaultPattern();
    app.playBB = true;
    // Each sample gets an id that tells its kit and drum: kit index k and drum d give 1000 + 10 *
    // k + d. Ids below 1000 are left for the click.
    for (size_t k = 0; k < app.drumSetSounds.size(); ++k)
        for (size_t d = 0; d < 8; ++d) app.drumSetSounds[k][d] = static_cast<SampleId>(1000 + 10 * k + d);
    ManualClock clock;
    testing::RecordingAudio audio;
    // The transport works on the state, the clock and the audio created above it, which are
    // therefore destroyed after it.
    Transport t(app, clock, &audio, nullptr);
    ASSERT_EQ(t.loadClick(Folders{"/res", "/docs"}), "");
    t.setClick(true, false);

    app.midiFile2Play = "HL_DEMO_Blues.mid";
    // Loading finds the demo's pattern and selects it through this callback, so the pattern, kit
    // and signature change in app during the call.
    const LoadOutcome out = loadMidiFile(app, folders, t.score(), [&](int n) { chooseFactoryPattern(app, n); });
    // Removed before the checks, so that a failing one does not leave the folder behind.
    fs::remove_all(docs);
    ASSERT_TRUE(out.loaded) << out.status.text;
    EXPECT_EQ(out.switchedPattern, 2);
    EXPECT_EQ(app.drumPattIdx, 2);
    EXPECT_EQ(app.signature().id, "6/ 8");
    // Twelve steps on a bar of 48 ticks make 4 ticks a step.
    EXPECT_EQ(app.bar_slots, 12);
    EXPECT_EQ(app.drumSetIdx, 6) << "Jazz_1";
    EXPECT_EQ(out.bpmText, "80 bpm 6/ 8");
    t.player().rewind(*t.score());

    t.onStartPlay(kSourcePlay);
    for (int k = 0; k < 2 * 48; ++k) {  // two bars
        // Moves just past the next due time, so that each round plays one tick; 2 * 48 rounds make
        // two bars.
        clock.now = t.nextDue() + 0.001;
        t.tick(clock.now);
    }
    std::vector<testing::PlayCall> clicks, drums;
    for (const auto& p : audio.plays) (p.id < 1000 ? clicks : drums).push_back(p);
    ASSERT_EQ(clicks.size(), 12u) << "six clicks a bar";
    for (size_t k = 0; k < clicks.size(); ++k) {
        // A click falls every 8 ticks, an eighth note, and the first sounds one tick after the
        // start: ticks 1, 9, 17 and so on up to 89.
        EXPECT_DOUBLE_EQ(clicks[k].dueMs, app.tempoMS * (8.0 * static_cast<double>(k) + 1)) << k;
        // Clicks 0 and 6 open the two bars and go to the downbeat channel.
        EXPECT_EQ(clicks[k].channel, k % 6 == 0 ? kDownbeatChannel : kBeatChannel) << k;
    }
    // The Blues grid, twelve steps, played twice: the second bar repeats the first.
    const DrumGrid& blues = factoryPatterns()[1].grid;
    // Counts the drum hits of one pass through the grid, a value above 0 being a hit. Two bars
    // must play twice as many.
    size_t hits = 0;
    for (const DrumStep& step : blues)
        for (int v : step) hits += v > 0;
    ASSERT_EQ(drums.size(), 2 * hits);
    for (size_t k = 0; k < hits; ++k) {
        EXPECT_EQ(drums[k + hits].id, drums[k].id);
        // The same hit one bar later is exactly 48 ticks away.
        EXPECT_DOUBLE_EQ(drums[k + hits].dueMs - drums[k].dueMs, 48 * app.tempoMS);
        // Kits count from 1, so kit 6 has index 5 and its eight drums have the ids 1050 to 1057.
        EXPECT_GE(drums[k].id, 1050);  // kit 6
        EXPECT_LT(drums[k].id, 1058);
    }
}

}  // namespace
}  // namespace hm
