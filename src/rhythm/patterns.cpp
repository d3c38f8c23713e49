/*
 * Builds the factory drum patterns and plays and lights the pattern held in AppState. Choosing a
 * pattern copies its grid, signature and kit into the state; from then on the clock's steps read
 * that copy. runBeatBoxStep advances beatCnt, lights the step, strikes its drums and wraps at
 * bar_slots, while playDrum strikes a single drum through the same helper. Signatures, kits,
 * patterns and steps count from 1 in the state and from 0 in the vectors, hence the many "- 1"
 * lookups. The slider conversions and the tempo readout are here too.
 */
#include "rhythm/patterns.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "instrument/sounded.h"
#include "platform/audio/audio.h"
#include "text/translations.h"

namespace hm {

namespace {

// Four slots to a quarter and two to an eighth: 4/4 has 16, 7/8 has 14. These lengths must agree
// with the slots in myapp's signature table, because a chosen pattern takes its grid from here and
// its bar_slots from there.
constexpr int kSlots[] = {8, 12, 16, 20, 24, 28, 10, 12, 14, 18, 24};  // by signature 1..11

using Steps = std::initializer_list<int>;
// The order of the fields is the order of the drum columns in the grid, and the records below fill
// them by position. An empty list is a silent drum. The lists do not own their numbers, which live
// just until the make call ends, so a Rows must not be stored.
struct Rows {
    Steps hh1, hh2, rim, sticks, tom2, tom1, snare, kick;
};

// A record from the steps at which each drum row sounds (1-based, as a drummer counts them).
FactoryPattern make(const char* name, int timeSign, int kit, const Rows& rows) {
    FactoryPattern p;
    p.name = name;
    p.timeSign = timeSign;
    p.kit = kit;
    // timeSign must be 1 to 11, as it indexes the table without a check.
    const int n = kSlots[timeSign - 1];
    p.grid.assign(static_cast<size_t>(n), DrumStep{});
    // Pointers in column order let the loop below turn the named lists into column numbers.
    const Steps* byRow[kDrums] = {&rows.hh1, &rows.hh2, &rows.rim,   &rows.sticks,
                                  &rows.tom2, &rows.tom1, &rows.snare, &rows.kick};
    for (int d = 0; d < kDrums; ++d)
        for (int s : *byRow[d]) {
            // A mistyped step, such as 17 in a 4/4 pattern of 16, stops the whole table from
            // building instead of writing outside the grid. The error appears at the first call
            // that needs the patterns.
            if (s < 1 || s > n) throw std::logic_error(std::string("pattern step out of range: ") + name);
            // Snare steps {5, 13} set column 6 of rows 4 and 12. A step listed twice just sets the
            // same cell again.
            p.grid[static_cast<size_t>(s - 1)][static_cast<size_t>(d)] = 1;
        }
    return p;
}

// Signatures: 1 "2/ 4", 2 "3/ 4", 3 "4/ 4", 4 "5/ 4", 5 "6/ 4", 6 "7/ 4", 7 "5/ 8", 8 "6/ 8",
// 9 "7/ 8", 10 "9/ 8", 11 "12/ 8". Kits: 1 TR707, 2 CR78, 3 TR808, 4 Acoustic_1,
// 5 Acoustic_2, 6 Jazz_1, 7 Percussions. Rows: hh1, hh2, rim, sticks, tom2, tom1, snare, kick.
std::vector<FactoryPattern> build() {
    // A pattern's place in this list is its number, the one kept in drumPattIdx. Inserting or
    // reordering records therefore changes what a stored number means; adding at the end does not.
    std::vector<FactoryPattern> v;
    // The first record is also what defaultPattern returns. In 4/4 the beats fall on steps 1, 5, 9
    // and 13, so this kick {1, 9} is on beats 1 and 3 and the snare {5, 13} on 2 and 4.
    v.push_back(make("4/4 Beat", 3, 1, {{3, 7, 11}, {15}, {1, 5, 9, 13}, {}, {}, {}, {5, 13}, {1, 9}}));
    v.push_back(make("Blues", 8, 6, {{3, 4, 5, 9, 11}, {1, 7}, {2, 3, 11}, {}, {}, {9, 10}, {7}, {1, 5, 6}}));
    v.push_back(make("Samba", 3, 7,
                     {{1, 7, 8, 14, 15}, {3, 5, 10, 12}, {1, 2, 4, 6, 8, 10, 12, 14, 15}, {1},
                      {1, 4, 5, 8, 9, 12, 13}, {3, 6, 7, 11}, {13}, {14, 15}}));
    v.push_back(make("Beat 1", 3, 3, {{5, 13}, {16}, {2, 6, 10, 15}, {}, {16}, {14}, {5, 13}, {1, 3, 8, 9, 11}}));
    v.push_back(make("HipClap", 3, 3,
                     {{1, 3, 5, 9, 11, 14}, {15}, {2, 5}, {7, 15, 16}, {9}, {10}, {5, 13}, {1, 3, 8, 11}}));
    // 7/8 as 2+2+3: the groove of the two fusion pieces in seven.
    v.push_back(make("Fusion 7/8", 9, 5,
                     {{1, 3, 5, 7, 9, 11, 13}, {}, {}, {}, {12}, {11}, {5, 13}, {1, 4, 9}}));
    // 5/4 as 3+2.
    v.push_back(make("Fusion 5/4", 4, 2,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, {15}, {}, {}, {}, {}, {9, 17}, {1, 7, 13}}));
    v.push_back(make("Funk 16th", 3, 4,
                     {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}, {15}, {}, {}, {}, {},
                      {5, 8, 10, 13, 16}, {1, 3, 8, 11}}));
    v.push_back(make("Rock 1", 3, 1, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {}, {}, {}, {5, 13}, {1, 9, 11}}));
    v.push_back(make("Rock 2", 3, 4, {{}, {1, 5, 9, 13}, {}, {}, {}, {}, {5, 13}, {1, 8, 9, 11}}));
    v.push_back(make("Half Time", 3, 5, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {}, {}, {}, {9}, {1, 8, 11}}));
    v.push_back(make("Disco", 3, 3, {{1, 5, 9, 13}, {3, 7, 11, 15}, {}, {}, {}, {}, {5, 13}, {1, 5, 9, 13}}));
    // 12/8 bell (x.x.xx.x.x.x on the eighths) over a dotted-quarter pulse.
    v.push_back(make("Afro 12/8", 11, 7,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {1, 5, 9, 11, 15, 19, 23},
                      {11, 23}, {7, 8, 19, 20}, {}, {1, 13}}));
    // A dotted-quarter pulse is six slots, so the pulses start at 1, 7, 13 and 19. The hi-hat
    // plays the first and third eighth of each, 1 and 5, 7 and 11 and so on, and the snare takes
    // pulses 2 and 4.
    v.push_back(make("Shuffle 12/8", 11, 4,
                     {{1, 5, 7, 11, 13, 17, 19, 23}, {}, {}, {}, {}, {}, {7, 19}, {1, 11, 13}}));
    // Four slots to a beat cannot hold a triplet. The swung notes sit on 8 and 16, one slot before
    // beats 3 and 1, which is the nearest slot to the last third of the beat.
    v.push_back(make("Swing", 3, 6, {{5, 13}, {1, 5, 8, 9, 13, 16}, {}, {}, {}, {}, {12}, {1, 9}}));
    v.push_back(make("Bossa Light", 3, 7,
                     {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {1, 4, 7, 11, 14}, {}, {}, {}, {1, 4, 5, 8, 9, 12, 13, 16}}));
    v.push_back(make("Waltz", 2, 6, {{5, 9}, {}, {5, 9}, {}, {}, {}, {}, {1}}));
    v.push_back(make("Slow Waltz", 2, 5, {{1, 3, 5, 7, 9, 11}, {}, {}, {}, {}, {}, {5, 9}, {1}}));
    v.push_back(make("March", 1, 4, {{}, {}, {}, {}, {}, {}, {1, 3, 4, 5, 7, 8}, {1, 5}}));
    v.push_back(make("Polka", 1, 2, {{3, 7}, {}, {}, {}, {}, {}, {3, 7}, {1, 5}}));
    v.push_back(make("Habanera", 1, 7, {{1, 3, 5, 7}, {}, {}, {1, 4, 5, 7}, {4, 7}, {}, {}, {1, 5}}));
    // Beat 1 has no kick: kick and rim fall together on step 9, which is beat 3.
    v.push_back(make("One Drop", 3, 3, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {9}, {13}, {}, {}, {}, {9}}));
    v.push_back(make("Hip Hop", 3, 3, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {}, {}, {}, {5, 13}, {1, 8, 11}}));
    v.push_back(make("Funk 2", 3, 1, {{1, 3, 5, 7, 9, 11, 13, 15}, {8}, {}, {}, {}, {}, {5, 10, 13}, {1, 3, 11, 14}}));
    v.push_back(make("Train Beat", 1, 4, {{3, 7}, {}, {}, {}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 5}}));
    v.push_back(make("Songo", 3, 7, {{1, 5, 9, 13}, {}, {}, {1, 4, 7, 11, 13}, {7, 8, 15, 16}, {3, 11}, {}, {4, 12}}));
    // The jazz ride ("spang-a-lang") with the hi-hat on 2 and 4: the ii-V-I demo.
    v.push_back(make("Swing Ride", 3, 6, {{5, 13}, {1, 5, 8, 9, 13, 16}, {12}, {}, {}, {}, {}, {1, 5, 9, 13}}));
    // Cross-stick bossa clave: the cycle of fifths demo.
    v.push_back(make("Bossa Nova", 3, 6,
                     {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {1, 4, 7, 11, 14}, {}, {}, {}, {}, {1, 4, 5, 8, 9, 12, 13, 16}}));
    // Jazz waltz: the chromatic progression demo, in three.
    v.push_back(make("Jazz Waltz", 2, 6, {{5, 9}, {1, 5, 8, 9}, {8}, {}, {}, {}, {}, {1}}));
    v.push_back(make("Five Swing", 4, 6, {{5, 13}, {1, 5, 8, 9, 13, 16, 17}, {9}, {}, {}, {}, {}, {1, 13}}));
    v.push_back(make("Rock 5/4", 4, 1,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, {}, {}, {}, {}, {}, {5, 13}, {1, 9, 11, 17}}));
    v.push_back(make("6/4 Groove", 5, 3,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {}, {}, {}, {5, 13, 21}, {1, 9, 11, 17}}));
    v.push_back(make("6/4 Afro", 5, 7,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {1, 5, 9, 11, 15, 19, 23}, {11, 23},
                      {7, 19}, {}, {1, 13}}));
    // Beats start every four slots up to 25. The kick takes beats 1, 3 and 5 and the snare 2, 4, 6
    // and 7, so the bar divides as 2+2+3.
    v.push_back(make("Rock 7/4", 6, 4,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}, {}, {}, {}, {}, {}, {5, 13, 21, 25},
                      {1, 9, 17}}));
    v.push_back(make("Funk 7/4", 6, 2,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}, {}, {}, {}, {}, {}, {5, 13, 20, 25},
                      {1, 4, 11, 17, 23}}));
    // 5/8 as 3+2 eighths.
    v.push_back(make("5/8 Pulse", 7, 5, {{1, 3, 5, 7, 9}, {}, {}, {}, {}, {}, {7}, {1, 4}}));
    // Snare and kick are both empty here; sticks and toms carry the accents.
    v.push_back(make("5/8 Balkan", 7, 7, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {}, {1, 3, 5, 7, 9}, {1, 7}, {5, 9}, {}, {}}));
    v.push_back(make("6/8 Ballad", 8, 4, {{1, 3, 5, 7, 9, 11}, {}, {}, {}, {}, {}, {7}, {1}}));
    v.push_back(make("6/8 Afro", 8, 7, {{1, 3, 5, 7, 9, 11}, {}, {}, {1, 5, 9, 11}, {11, 12}, {4, 10}, {}, {1, 7}}));
    // 7/8 as 3+2+2.
    v.push_back(make("7/8 Balkan", 9, 7, {{1, 3, 5, 7, 9, 11, 13}, {}, {}, {7, 11, 13}, {1}, {7, 11}, {}, {1, 5}}));
    v.push_back(make("7/8 Rock", 9, 1, {{1, 3, 5, 7, 9, 11, 13}, {}, {}, {}, {}, {}, {5, 13}, {1, 9, 11}}));
    // 9/8 as 2+2+2+3 and as 3+3+3.
    v.push_back(make("9/8 Turkish", 10, 7,
                     {{}, {}, {}, {1, 3, 5, 7, 9, 11, 13, 15, 17}, {1, 9}, {5, 13, 17}, {}, {1}}));
    v.push_back(make("9/8 Jig", 10, 5, {{1, 3, 5, 7, 9, 11, 13, 15, 17}, {}, {}, {}, {}, {}, {7}, {1, 13}}));
    v.push_back(make("12/8 Blues", 11, 6,
                     {{7, 19}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {}, {}, {7, 19}, {1, 11, 13}}));
    v.push_back(make("12/8 Gospel", 11, 4,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {}, {}, {}, {7, 19}, {1, 11, 13, 23}}));
    v.push_back(make("Electro", 3, 3, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {}, {16}, {14}, {5, 13}, {1, 7, 11}}));
    v.push_back(make("Techno", 3, 1, {{2, 4, 6, 8, 10, 12, 14, 16}, {3, 7, 11, 15}, {8, 15}, {}, {}, {}, {}, {1, 5, 9, 13}}));
    v.push_back(make("House", 3, 3, {{2, 4, 6, 8, 10, 12, 14, 16}, {3, 7, 11, 15}, {}, {}, {}, {}, {5, 13}, {1, 5, 9, 13}}));
    v.push_back(make("Beguine", 3, 2, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {1, 4, 7, 9, 11, 13}, {}, {}, {4, 7}, {}, {1, 9}}));
    v.push_back(make("Cha-Cha", 3, 7, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {1, 5, 9, 13}, {13, 15, 16}, {7}, {}, {1, 9}}));
    v.push_back(make("Rumba", 3, 7, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {1, 4, 8, 11, 13}, {7, 8, 15, 16}, {4, 12}, {}, {1}}));
    v.push_back(make("Calypso", 3, 5, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {3, 7, 11, 15}, {}, {}, {5, 13, 16}, {1, 5, 9, 13}}));
    v.push_back(make("Second Line", 3, 5, {{}, {}, {}, {}, {}, {}, {1, 4, 5, 7, 9, 11, 12, 13, 15}, {1, 4, 9, 11}}));
    v.push_back(make("Motown", 3, 4, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {}, {}, {}, {1, 5, 9, 13}, {1, 7, 9, 11}}));
    v.push_back(make("Ballad", 3, 5, {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {5, 13}, {}, {}, {}, {}, {1, 11}}));
    v.push_back(make("Brush Swing", 3, 6, {{5, 13}, {1, 5, 8, 9, 13, 16}, {}, {}, {}, {}, {1, 5, 9, 13}, {1, 9}}));
    v.push_back(make("Samba 2", 3, 7,
                     {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, {1, 4, 7, 10, 13, 15},
                      {1, 3, 6, 8, 11, 14}, {5, 13}, {8, 16}, {}, {4, 5, 12, 13}}));
    v.push_back(make("Baiao", 1, 7, {{1, 2, 3, 4, 5, 6, 7, 8}, {3, 7}, {}, {}, {5}, {}, {}, {1, 4}}));
    v.push_back(make("Partido Alto", 3, 7,
                     {{1, 3, 5, 7, 9, 11, 13, 15}, {}, {}, {2, 4, 7, 10, 12, 15}, {5, 13}, {}, {}, {4, 5, 12, 13}}));
    v.push_back(make("Slow Rock 12/8", 11, 1,
                     {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, {}, {}, {}, {}, {}, {7, 19}, {1, 11, 13}}));
    v.push_back(make("6/4 Swing", 5, 6, {{5, 13, 21}, {1, 5, 8, 9, 13, 16, 17, 21, 24}, {}, {}, {}, {}, {}, {1, 13}}));
    v.push_back(make("Drum'n'Bass", 3, 3, {{1, 3, 5, 7, 9, 11, 13, 15}, {15}, {}, {}, {}, {}, {5, 8, 13}, {1, 11}}));
    v.push_back(make("Sticks 4/4", 3, 1, {{}, {}, {}, {1, 5, 9, 13}, {}, {}, {}, {}}));
    v.push_back(make("Toms Groove", 3, 4, {{1, 5, 9, 13}, {}, {}, {}, {4, 8, 12, 16}, {3, 7, 11, 15}, {5, 13}, {1, 9}}));
    return v;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so references into it stay
// valid. Callers get it const and copy what they want to edit.
const std::vector<FactoryPattern>& factoryPatterns() {
    static const std::vector<FactoryPattern> patterns = build();
    return patterns;
}

int factoryPatternCount() { return static_cast<int>(factoryPatterns().size()); }

// A number outside the table gives an empty string, while a record without a name gives "Patt_"
// and its number.
std::string factoryPatternName(int n) {
    if (n < 1 || n > factoryPatternCount()) return "";
    const auto& p = factoryPatterns()[static_cast<size_t>(n - 1)];
    return p.name.empty() ? "Patt_" + std::to_string(n) : p.name;
}

DrumGrid defaultPattern() { return factoryPatterns().front().grid; }

// Maps 0 to 100 onto 30 to 200 bpm, clamping positions outside. One position is worth 1.7 bpm, so
// some tempos are skipped: 1 gives 31 and 2 gives 33.
int bpmForSlider(int position) {
    int v = std::clamp(position, 0, 100);
    if (v == 0) return 30;
    return 170 * v / 100 + 30;  // integer division is the floor for v > 0
}

// Also rounds down, so it is not an exact inverse: 33 bpm gives 300 / 170 = 1, and position 1
// gives 31. The ends do match, 30 at 0 and 200 at 100. Keep the bpm as the real value and the
// position for display.
int sliderForBpm(int bpm) {
    int b = std::clamp(bpm, 30, 200);
    return (b - 30) * 100 / 170;
}

// The order of the two values matters, as the translated text receives them by position: tempo,
// then signature.
std::string tempoText(const AppState& myapp) {
    return textWith("TempoReadout", myapp.language, {std::to_string(myapp.bpm), myapp.signature().id});
}

// Fits the pattern to n slots before a grid is built for it. A negative n becomes 0, since the
// cast to size_t would turn it into a huge length. The lit cells are forgotten without being
// recoloured.
void adaptPattern(AppState& myapp, int n) {
    n = std::max(n, 0);
    myapp.ledsOn.clear();
    if (!myapp.beat) myapp.beat = DrumGrid{};
    // Shortening drops the steps past n for good, and lengthening adds silent ones: going from 16
    // to 12 and back leaves steps 13 to 16 empty.
    myapp.beat->resize(static_cast<size_t>(n), DrumStep{});
    myapp.bar_slots = n;
}

// False means that nothing was changed. That includes the number already current, so choosing it
// again does not bring back the factory version of an edited pattern.
bool chooseFactoryPattern(AppState& myapp, int n) {
    if (n == myapp.drumPattIdx || n < 1 || n > factoryPatternCount()) return false;
    const auto& p = factoryPatterns()[static_cast<size_t>(n - 1)];
    myapp.drumPattIdx = n;
    myapp.timeSign = p.timeSign;
    myapp.drumSetIdx = p.kit;
    myapp.beat = p.grid;  // a copy: editing the Beat Box never changes the factory record
    // Comes after timeSign is set, because signature() must already be the new one.
    myapp.bar_slots = myapp.signature().slots;
    return true;
}

// Moves the run lamp and the red cells to step s, counted from 1. The two are handled apart, since
// the lamps, the pattern and the grid can differ in length. The last lamp is hidden first, so a
// step without a lamp leaves none showing.
void lightBeatBoxStep(AppState& myapp, LedRun& leds, int s) {
    if (leds.shown) leds.shown->setVisible(false);
    leds.shown.reset();
    if (s >= 1 && s <= static_cast<int>(myapp.runLeds.size())) {
        leds.shown = myapp.runLeds[static_cast<size_t>(s - 1)];
        if (leds.shown) leds.shown->setVisible(true);
    }
    const int rows = myapp.beat ? static_cast<int>(myapp.beat->size()) : 0;
    // Outside the pattern the cells lit before keep their colour; darkenBeatBoxStep is what puts
    // them out.
    if (s < 1 || s > rows) return;
    // The old cells are restored before new ones light. If the same step comes twice running, its
    // cells are in both sets and must end red.
    for (auto& cell : myapp.ledsOn)
        if (cell) cell->setColor(myapp.pickerColor);
    myapp.ledsOn.clear();
    const DrumStep& step = (*myapp.beat)[static_cast<size_t>(s - 1)];
    // The grid the screen built may be shorter than the pattern: only its cells light.
    const bool hasCells = s <= static_cast<int>(myapp.ledsGrid.size());
    // The grid is indexed like the pattern, by step and then by drum. A short column or an empty
    // handle is skipped, so a partly built grid lights what it has.
    for (int d = 0; d < kDrums; ++d) {
        if (step[static_cast<size_t>(d)] <= 0 || !hasCells) continue;
        const auto& column = myapp.ledsGrid[static_cast<size_t>(s - 1)];
        if (d >= static_cast<int>(column.size()) || !column[static_cast<size_t>(d)]) continue;
        column[static_cast<size_t>(d)]->setColor(Color{1, 0, 0, 1});
        // Remembered so that the next step can restore just these cells without searching the
        // grid.
        myapp.ledsOn.push_back(column[static_cast<size_t>(d)]);
    }
}

// Puts out both lamp and cells and needs no pattern to do it. Calling lightBeatBoxStep with step 0
// would not replace it, as that returns before the cells are restored.
void darkenBeatBoxStep(AppState& myapp, LedRun& leds) {
    if (leds.shown) leds.shown->setVisible(false);
    leds.shown.reset();
    for (auto& cell : myapp.ledsOn)
        if (cell) cell->setColor(myapp.pickerColor);
    myapp.ledsOn.clear();
}

// The numbers are General MIDI percussion keys. The file name must match exactly, with no folder
// in front. Other names give 0, which strike takes as nothing to report.
int percussionNoteFor(const std::string& drumFile) {
    static const struct {
        const char* file;
        int note;
    } kNotes[] = {
        {"hh1.wav", 42},     // closed hi-hat
        {"hh2.wav", 46},     // open hi-hat
        {"rim1.wav", 37},    // side stick
        {"sticks1.wav", 75}, // claves
        {"tom2.wav", 45},    // low tom
        {"tom1.wav", 48},    // hi-mid tom
        {"snare1.wav", 38},  // acoustic snare
        {"kick1.wav", 36},   // bass drum
    };
    for (const auto& n : kNotes)
        if (drumFile == n.file) return n.note;
    return 0;
}

namespace {

// Drum d (0-based) of the current kit at dueMs; false when it has no sample.
bool strike(AppState& myapp, AudioOut& audio, int d, double dueMs, SoundListener* sounded) {
    // The kit counts from 1 here while d counts from 0. A kit or drum outside the loaded sounds is
    // refused before anything plays.
    const int kit = myapp.drumSetIdx;
    if (kit < 1 || kit > static_cast<int>(myapp.drumSetSounds.size())) return false;
    const auto& sounds = myapp.drumSetSounds[static_cast<size_t>(kit - 1)];
    if (d < 0 || d >= static_cast<int>(sounds.size())) return false;
    const SampleId id = sounds[static_cast<size_t>(d)];
    // Id 0 marks a drum without a sample.
    if (id == 0) return false;
    PlayOptions opts;
    opts.dueMs = dueMs;
    audio.play(id, opts);
    // The listener hears of a drum only after it was given to the audio output, and with the same
    // due time. A drum whose file has no known note still sounds but is not reported.
    if (sounded && d < static_cast<int>(myapp.drumSources.size()))
        if (const int note = percussionNoteFor(myapp.drumSources[static_cast<size_t>(d)]))
            sounded->drumStruck(DrumHit{note, dueMs, 1});
    return true;
}

}  // namespace

// Runs one clock step and returns its number. beatCnt holds the last step run, so 0 means that
// step 1 comes next; with 16 slots the results go 1 to 16 and start over. Lighting and sound have
// separate switches, and the count advances with both off, so turning one on joins the pattern in
// place.
int runBeatBoxStep(AppState& myapp, AudioOut* audio, LedRun& leds, double dueMs, SoundListener* sounded) {
    const int s = ++myapp.beatCnt;
    if (myapp.isBBOn) lightBeatBoxStep(myapp, leds, s);
    if (myapp.playBB && audio && myapp.beat && s >= 1 && s <= static_cast<int>(myapp.beat->size())) {
        const DrumStep& step = (*myapp.beat)[static_cast<size_t>(s - 1)];
        // The drums of a step share one due time, so they are scheduled to sound together.
        for (int d = 0; d < kDrums; ++d)
            if (step[static_cast<size_t>(d)] > 0) strike(myapp, *audio, d, dueMs, sounded);
    }
    // The test is >= because the bar can shrink while running. With beatCnt at 20 and a change to
    // 16 slots, the next call runs step 21, silent in a 16-step pattern, and then wraps to 0.
    if (myapp.beatCnt >= myapp.bar_slots) myapp.beatCnt = 0;
    return s;
}

// d counts from 1 here, unlike in strike, and 0 is refused there as -1. Neither playBB nor beatCnt
// is involved, so a drum can be struck while the pattern is muted. The due time is -1 in place of
// a clock time, and a listener receives that same value.
void playDrum(AppState& myapp, AudioOut* audio, int d, SoundListener* sounded) {
    if (audio) strike(myapp, *audio, d - 1, -1, sounded);
}

}  // namespace hm
