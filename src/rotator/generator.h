#pragma once
// The Rotator harmony generator: one touched bar gives the touched note, a parallel voice at a
// fixed interval and two rotating voices whose intervals step through four steps, one step per
// chord. It plays on whatever keyboard implements RotorKeyboard (the Coach's, the Sequencer's).
#include <array>
#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "state/colors.h"
#include "state/look.h"
#include "state/rotator.h"
#include "core/input.h"

namespace hm {

// What the generator needs from a keyboard scene. Bars are positions 1..37.
class RotorKeyboard {
public:
    virtual ~RotorKeyboard() = default;
    // Start the samples of these bars together (same audio frame); a bar may repeat.
    virtual void playBars(const std::vector<int>& bars) = 0;
    virtual void lightBar(int bar, Color c) = 0;
    virtual void unlightBar(int bar) = 0;
    virtual void setChordLine(const std::string& text) = 0;
    virtual void setNotesLine(const std::string& text) = 0;
};

// rotorCnt + 1, and 1 after 4 (also from any value outside 0..3, so a damaged count restarts).
int nextRotorStep(int rotorCnt);
// Advances rotorCnt as every caller does right before a "began" call; returns the new step.
int advanceRotor(RotatorState& rotator);

// The slices the generator reads: the Rotator's (step, mutes) and the look's (language).
// Any state made of both (AppState) converts.
struct RotorSlices {
    RotatorState& rotator;
    const LookState& look;
    RotorSlices(RotatorState& r, const LookState& l) : rotator(r), look(l) {}
    template <class State>
        requires std::derived_from<State, RotatorState> && std::derived_from<State, LookState>
    RotorSlices(State& s) : rotator(s), look(s) {}
};

// The bars sounded by one chord; 0 = that voice is silent in this chord.
struct RotorChord {
    int touched = 0;
    int parallel = 0;  // chord-note slot 1
    int voice1 = 0;    // slot 2
    int voice2 = 0;    // slot 3
    int step = 0;      // 1..4
    std::string notes; // "C - E - D - G"
};

// Pure computation of one chord (no keyboard): touched position p, step s in 1..4, mutes and
// language as in app. Voices outside 1..37 are dropped, never moved by an octave; voice 2 counts
// from p + parallel even when the parallel voice is silent. Names are always sharp forms.
RotorChord rotorChord(int p, const PresetBody& body, int step, bool playPar, bool playIntv1,
                      bool playIntv2, const std::string& lang);

class RotatorGenerator {
public:
    // Release behaviour. Without a callback (the Sequencer) the release unlights the current bar
    // and the bars of the last chord. The Coach passes its chord release, called with the
    // current bar; it clears its own highlights and hides the mallets.
    using Release = std::function<void(int currentBar)>;

    RotatorGenerator(RotorSlices app, RotorKeyboard& keyboard, Release coachRelease = {});

    // playRotor: "began" generates, sounds, lights and names one chord at step rotorCnt;
    // "ended"/"cancelled" releases it; "moved" does nothing. note is a bar position; one outside
    // 1..37 does nothing. fromKeyboard says the call comes from a bar touch (kept for the
    // recorder's bookkeeping in the caller; the arithmetic is the same).
    void play(int note, int parallel, const std::array<int, 4>& voice1,
              const std::array<int, 4>& voice2, TouchPhase phase, bool fromKeyboard);

    // The operation a keyboard scene installs as myapp.playRotor. The generator must outlive it.
    RotorPlay operation();

    // Generator state: the bar touched last (0 = none) and the bars lit by the last chord for
    // the parallel voice, voice 1 and voice 2 (0 = not sounded): the chord-note slots 1..3.
    int currentBar() const { return current_; }
    std::array<int, 3> lastVoices() const { return voices_; }
    const RotorChord& lastChord() const { return last_; }
    // How many chords this generator has played: tells a caller whether a call it made
    // reached this generator (another one may be installed as playRotor).
    int chordCount() const { return chords_; }
    // Forget the last chord's voices (after the scene cleared them itself).
    void forgetVoices() { voices_ = {0, 0, 0}; }
    void setCurrentBar(int bar) { current_ = bar; }

private:
    RotatorState& rot_;
    const LookState& look_;
    RotorKeyboard& kbd_;
    Release coachRelease_;
    int current_ = 0;
    std::array<int, 3> voices_{0, 0, 0};
    RotorChord last_;
    int chords_ = 0;
};

}  // namespace hm
