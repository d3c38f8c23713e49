#pragma once
// A keyboard controller of either mode with a recording audio stand-in and a recording reader
// of the stream of what sounded, driven through the one playing entry.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "state/myapp.h"
#include "core/clock.h"
#include "fakes/recording_audio.h"
#include "keyboard/keyboard_controller.h"

namespace hm::test {

// Writes what the stream is told, a line each: "began 8 @100 [12 15 19 0]" (a played note
// with its chord-note slots), "preview began 13 @0", "score began 8 @0", "ended 8 @250
// lifted" (slid, dropped, cleared, released), "drum 36 @0". Bars that stop go to `stopped`:
// "8 @250".
class RecordingListener : public SoundListener {
public:
    std::vector<std::string> calls;
    std::vector<std::string> stopped;

    static std::string slots(const ChordNoteSlots& s) {
        return "[" + std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]) +
               " " + std::to_string(s[3]) + "]";
    }
    static std::string at(double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "@%g", t);
        return buf;
    }
    static const char* endName(NoteEnd how) {
        switch (how) {
        case NoteEnd::Lifted: return "lifted";
        case NoteEnd::Slid: return "slid";
        case NoteEnd::Dropped: return "dropped";
        case NoteEnd::Cleared: return "cleared";
        case NoteEnd::Released: return "released";
        }
        return "?";
    }
    void noteStarted(const BarNote& n) override {
        if (n.origin == NoteOrigin::Played)
            calls.push_back("began " + std::to_string(n.bar()) + " " + at(n.timeMs) + " " + slots(n.slots));
        else
            calls.push_back(std::string(n.origin == NoteOrigin::Preview ? "preview" : "score") + " began " +
                            std::to_string(n.bar()) + " " + at(n.timeMs));
    }
    void noteEnded(const BarNote& n, double t, NoteEnd how) override {
        calls.push_back("ended " + std::to_string(n.bar()) + " " + at(t) + " " + endName(how));
    }
    void barStopped(const BarNote&, int bar, double t) override {
        stopped.push_back(std::to_string(bar) + " " + at(t));
    }
    void drumStruck(const DrumHit& h) override { calls.push_back("drum " + std::to_string(h.note) + " " + at(h.dueMs)); }
};

// Reads a stream for as long as it lives (a listener must never outlast its place in a stream
// that lives on, as the app's does).
class ScopedListener {
public:
    ScopedListener(SoundStream& stream, SoundListener& listener) : stream_(stream), listener_(listener) {
        stream_.add(&listener_);
    }
    ~ScopedListener() { stream_.remove(&listener_); }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

private:
    SoundStream& stream_;
    SoundListener& listener_;
};

inline BarEvent input(int bar, TouchPhase phase, double timeMs = 0, float velocity = 1, int source = kPointerInput) {
    BarEvent in;
    in.bar = bar;
    in.phase = phase;
    in.timeMs = timeMs;
    in.velocity = velocity;
    in.source = source;
    return in;
}

struct KeyboardRig {
    AppState app;
    RecordingAudio audio;
    Folders folders{"/res", "/docs"};
    VirtualClock clock{0};
    RecordingListener heard;
    SoundStream stream;
    std::unique_ptr<KeyboardController> kbd;

    explicit KeyboardRig(KeyboardMode mode = KeyboardMode::Coach) {
        stream.add(&heard);
        build(mode);
    }
    void build(KeyboardMode mode) {
        kbd = std::make_unique<KeyboardController>(app, &audio, &folders, 1200, 800, mode);
        kbd->setSoundStream(&stream);
        kbd->setClock(&clock);
    }
    void select(int f, int t, int d) {
        kbd->inputs().family = f;
        kbd->inputs().type = t;
        kbd->inputs().disposition = d;
    }
    // One event; returns the files it started.
    std::vector<std::string> play(int bar, TouchPhase p, double timeMs = 0, float velocity = 1,
                                  int source = kPointerInput) {
        ++audio.event;
        kbd->play(input(bar, p, timeMs, velocity, source));
        return audio.filesOfEvent(audio.event);
    }
    std::vector<float> gainsOfLastEvent() const {
        std::vector<float> out;
        for (const auto& c : audio.plays)
            if (c.event == audio.event) out.push_back(c.gain);
        return out;
    }
    bool litIn(int bar, Color c) const {
        auto l = kbd->light(bar);
        return l && l->r == c.r && l->g == c.g && l->b == c.b;
    }
};

}  // namespace hm::test
