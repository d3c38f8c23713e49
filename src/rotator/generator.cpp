/*
 * Turns one bar press into a chord of up to four bars and plays it on a keyboard. advanceRotor
 * moves the shared step, rotorChord works out that step's bars without side effects, and play
 * sounds, lights and remembers them so that the release can find them again. play only reads
 * rotorCnt, so a caller that skips advanceRotor repeats the same step's intervals.
 */
#include "rotator/generator.h"

#include "harmony/notes.h"

namespace hm {

int nextRotorStep(int rotorCnt) { return (rotorCnt >= 0 && rotorCnt < 4) ? rotorCnt + 1 : 1; }

int advanceRotor(RotatorState& rotator) {
    rotator.rotorCnt = nextRotorStep(rotator.rotorCnt);
    return rotator.rotorCnt;
}

RotorChord rotorChord(int p, const PresetBody& body, int step, bool playPar, bool playIntv1,
                      bool playIntv2, const std::string& lang) {
    RotorChord c;
    if (!isBar(p)) return c;
    // The callers advance the step before each chord; a count outside 1..4 plays step 1.
    const int s = (step >= 1 && step <= 4) ? step : 1;
    const size_t i = static_cast<size_t>(s - 1);
    c.touched = p;
    c.step = s;
    auto voice = [&](bool plays, int interval, int target) {
        // An interval of 0 silences the voice instead of doubling its base bar. The result 0 also
        // stands for a muted voice or a target off the keyboard.
        return (plays && interval != 0 && isBar(target)) ? target : 0;
    };
    c.parallel = voice(playPar, body.parallel, p + body.parallel);
    c.voice1 = voice(playIntv1, body.voice1[i], p + body.voice1[i]);
    // Built on the parallel's target, not on c.parallel: with p 35, parallel 5 and voice 2 at -4,
    // bar 40 is dropped but bar 36 still sounds.
    c.voice2 = voice(playIntv2, body.voice2[i], p + body.parallel + body.voice2[i]);

    const bool it = lang == "it";
    c.notes = it ? bar(p).nota : bar(p).note;
    for (int b : {c.parallel, c.voice1, c.voice2})
        if (b != 0) c.notes += " - " + (it ? bar(b).nota : bar(b).note);
    return c;
}

RotatorGenerator::RotatorGenerator(RotorSlices app, BarSurface& keyboard, Release coachRelease)
    : rot_(app.rotator), look_(app.look), kbd_(keyboard), coachRelease_(std::move(coachRelease)) {}

void RotatorGenerator::play(int note, int parallel, const std::array<int, 4>& voice1,
                            const std::array<int, 4>& voice2, TouchPhase phase, bool fromKeyboard) {
    if (phase == TouchPhase::Began) {
        if (!isBar(note)) return;
        const PresetBody body{parallel, voice1, voice2};
        last_ = rotorChord(note, body, rot_.rotorCnt, rot_.playPar, rot_.playIntv1, rot_.playIntv2,
                           look_.language);
        ++chords_;
        current_ = note;
        voices_ = {last_.parallel, last_.voice1, last_.voice2};

        std::vector<int> sound{note};
        for (int b : voices_)
            if (b != 0) sound.push_back(b);
        SoundCue cue;
        cue.origin = fromKeyboard ? NoteOrigin::Played : NoteOrigin::Preview;
        // Unlike `sound`, the slots keep their zeros, so a voice's position still tells which
        // voice it is.
        cue.slots = {voices_[0], voices_[1], voices_[2], 0};
        kbd_.soundBars(sound, cue);
        kbd_.lightBar(note, kTouchColor);
        for (int b : voices_)
            if (b != 0) kbd_.lightBar(b, kGold);
        kbd_.setChordLine(std::to_string(last_.step));
        kbd_.setNotesLine(last_.notes);
        return;
    }
    // The release works from the remembered bars and ignores the arguments, since the step, mutes
    // or intervals may have changed since the press.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (coachRelease_) {
            coachRelease_(current_);
        } else {
            if (current_ != 0) kbd_.unlightBar(current_);
            for (int b : voices_)
                if (b != 0) kbd_.unlightBar(b);
        }
    }
}

RotorPlay RotatorGenerator::operation() {
    return [this](int note, int parallel, const std::array<int, 4>& v1, const std::array<int, 4>& v2,
                  TouchPhase phase, bool fromKeyboard) { play(note, parallel, v1, v2, phase, fromKeyboard); };
}

}  // namespace hm
