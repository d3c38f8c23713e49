/*
 * Turns what a keyboard controller does into plain values that tests can compare. An event enters
 * through KeyboardRig::play, which numbers it and passes it to the controller. The sounds it
 * starts are then read back from the audio recorder by that number, and what it reports about
 * notes arrives in the listener as text lines in call order. The listener and input() also work
 * without the rig, on a whole panel.
 */
#pragma once
// A keyboard controller of either mode with a recording audio stand-in and a recording note
// listener, driven through the one playing entry.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "fakes/recording_audio.h"
#include "keyboard/keyboard_controller.h"

namespace hm::test {

// Writes each surface call as one line: "began 8 @100 [12 15 19 0]", "moved 8->9 @20 [...]",
// "ended 9 @40", "off @60".
class RecordingListener : public NoteListener {
public:
    std::vector<std::string> calls;

    static std::string slots(const ChordNoteSlots& s) {
        return "[" + std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]) +
               " " + std::to_string(s[3]) + "]";
    }
    // %g drops trailing zeros, so 100.0 is written "@100" and 12.5 "@12.5".
    static std::string at(double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "@%g", t);
        return buf;
    }
    void noteBegan(int bar, double t, const ChordNoteSlots& s) override {
        calls.push_back("began " + std::to_string(bar) + " " + at(t) + " " + slots(s));
    }
    void noteMoved(int from, int to, double t, const ChordNoteSlots& s) override {
        calls.push_back("moved " + std::to_string(from) + "->" + std::to_string(to) + " " + at(t) + " " +
                        slots(s));
    }
    void noteEnded(int bar, double t) override {
        calls.push_back("ended " + std::to_string(bar) + " " + at(t));
    }
    void releasedOff(double t) override { calls.push_back("off " + at(t)); }
};

inline PlayInput input(int bar, TouchPhase phase, double timeMs = 0, float velocity = 1) {
    PlayInput in;
    in.bar = bar;
    in.phase = phase;
    in.timeMs = timeMs;
    in.velocity = velocity;
    return in;
}

struct KeyboardRig {
    AppState app;
    RecordingAudio audio;
    Folders folders{"/res", "/docs"};
    RecordingListener heard;
    // Declared last so that it is destroyed first, while the state, audio, folders and listener it
    // was given still exist.
    std::unique_ptr<KeyboardController> kbd;

    explicit KeyboardRig(KeyboardMode mode = KeyboardMode::Coach) { build(mode); }
    // Replaces the controller but keeps the app state and everything recorded so far. The new one
    // knows no listener until it is attached again.
    void build(KeyboardMode mode) {
        kbd = std::make_unique<KeyboardController>(app, &audio, &folders, 1200, 800, mode);
        kbd->setNoteListener(&heard);
    }
    void select(int f, int t, int d) {
        kbd->inputs().family = f;
        kbd->inputs().type = t;
        kbd->inputs().disposition = d;
    }
    // One event; returns the files it started.
    std::vector<std::string> play(int bar, TouchPhase p, double timeMs = 0, float velocity = 1) {
        // Must come before the play, so that the sounds it starts carry the new number.
        ++audio.event;
        kbd->play(input(bar, p, timeMs, velocity));
        return audio.filesOfEvent(audio.event);
    }
    // One gain for each sound started under the current event number. A test that plays past
    // play() has to raise audio.event itself, or the earlier sounds are counted too.
    std::vector<float> gainsOfLastEvent() const {
        std::vector<float> out;
        for (const auto& c : audio.plays)
            if (c.event == audio.event) out.push_back(c.gain);
        return out;
    }
    // False for a bar without a light; alpha is not compared.
    bool litIn(int bar, Color c) const {
        auto l = kbd->light(bar);
        return l && l->r == c.r && l->g == c.g && l->b == c.b;
    }
};

}  // namespace hm::test
