#pragma once
// Hearing struck bars: mono sound in, strikes out. aubio finds the onsets; at each onset FFTW
// gives the spectrum of what began there (the sound after it less what was ringing before it),
// and the bars' own reasoning decides which notes were struck: a bar sounds its fundamental
// with partials near 4 and 10 times it, so a peak two octaves above a struck note may be that
// note's partial rather than a note of its own; a bar still ringing is not struck again; and
// what the app itself played is not the player's.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "listening/strikes.h"

namespace hm {

struct BarListenerOptions {
    // The instrument heard: 1 silver vibraphone, 2 gold vibraphone, 3 marimba (as kbdType).
    int instrument = 2;
};

// What one onset's analysis found, for tests and tuning.
struct OnsetReport {
    int64_t frame = 0;
    std::vector<int> notes;       // what was heard as struck
    std::vector<int> candidates;  // fundamentals strong enough to be weighed
    std::vector<int> ringing;     // struck before and still sounding
    std::vector<int> rejected;    // peaks that were no note
    std::vector<int> engine;      // the app's own notes at that moment
    std::vector<float> fundamental, partial4, partial10;  // per note 53..89, new energy
    // The notes weighed, strongest first: each one's weight and how far its fundamental and
    // its partials stood out.
    struct Round {
        int note;
        float salience, fundamental, partial4, partial10;
    };
    std::vector<Round> rounds;
};

class BarListener {
public:
    static constexpr int kRate = 48000;

    explicit BarListener(BarListenerOptions options = {});
    ~BarListener();
    BarListener(const BarListener&) = delete;
    BarListener& operator=(const BarListener&) = delete;

    // The first sample fed from now on is heard at startMs on the app's clock.
    void restart(double startMs);
    // The first sample fed since restart() was heard at startMs after all (a device's clock
    // found to drift against the app's).
    void retime(double startMs);
    // Mono samples at 48 kHz, in order.
    void feed(const float* samples, size_t n);
    // The strikes heard since the last call, oldest first.
    std::vector<Strike> take();

    // What the app played, as the microphone will hear it: the note, when it begins to sound
    // on the app's clock, and its level 0..1.
    void engineSounded(int midi, double soundMs, float level);

    // How far the sound fed so far reaches, on the app's clock.
    double fedUntilMs() const;
    // The level of the last 50 ms, in dB of full scale (-120 for silence).
    float levelDb() const;
    // How long after its onset a strike is known at the latest (the analysis window).
    static double decisionDelayMs();

    void setReportSink(std::function<void(const OnsetReport&)> sink);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm
