#pragma once
// Drum patterns, the tempo rule and the Beat Box step event shared by the Sequencer's clock,
// the Beat Box screen and the metronome settings.
#include <string>
#include <vector>

#include "state/myapp.h"

namespace hm {

class AudioOut;
class SoundListener;

// One factory pattern record: grid, signature index (1..11), kit index (1..7), name.
struct FactoryPattern {
    DrumGrid grid;
    int timeSign = 3;
    int kit = 1;
    std::string name;  // empty: shown as "Patt_" + number
};

// The 64 factory patterns, pattern 1 first. Built once.
const std::vector<FactoryPattern>& factoryPatterns();
int factoryPatternCount();
// Name shown for pattern n (1-based): its name, or "Patt_n" when it has none; "" when n is
// outside the list.
std::string factoryPatternName(int n);
// The grid used when no pattern is stored: that of "4/4 Beat".
DrumGrid defaultPattern();

// Tempo slider rule: positions 0..100 give 30..200 bpm.
int bpmForSlider(int position);
int sliderForBpm(int bpm);
// "120 bpm 4/ 4": the tempo and the current signature's id.
std::string tempoText(const AppState& myapp);

// Pads the pattern with empty steps or cuts it to n steps, empties ledsOn, sets bar_slots = n.
void adaptPattern(AppState& myapp, int n);
// The signature row (1..11) of the factory pattern that goes with a demo file (what the
// Sequencer switches to when it loads it), or 0 for any other file.
int demoSignatureFor(const AppState& myapp, const std::string& fileName);
// Chooses factory pattern n: signature, kit, a copy of its grid and the loop length. Nothing
// happens when n is already current (an edited pattern is not reset) or outside the list.
// Returns true when the pattern changed.
bool chooseFactoryPattern(AppState& myapp, int n);

// Remembers the Beat Box's run marker lit at the previous step.
struct LedRun {
    StepLampPtr shown;
};

// The step event, run every fourth clock tick: advances beatCnt, lights the Beat Box's step
// when it is showing, plays the step's drums at dueMs (telling each to `sounded`, when given)
// and wraps the counter at bar_slots. Returns the step number s that was processed.
int runBeatBoxStep(AppState& myapp, AudioOut* audio, LedRun& leds, double dueMs,
                   SoundListener* sounded = nullptr);

// General MIDI's percussion note for a drum sample of a kit ("kick1.wav" -> 36), or 0.
int percussionNoteFor(const std::string& drumFile);
// Plays drum d (1..8) of the current kit at once, as a touch on the Beat Box's grid does,
// telling it to `sounded` when given. Nothing without audio, a kit or the sample.
void playDrum(AppState& myapp, AudioOut* audio, int d, SoundListener* sounded = nullptr);
// The LED run for step s alone (part of the step event).
void lightBeatBoxStep(AppState& myapp, LedRun& leds, int s);
// The clock stopped: the run marker goes dark and the pads lit at the last step are gold again.
void darkenBeatBoxStep(AppState& myapp, LedRun& leds);

}  // namespace hm
