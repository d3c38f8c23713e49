// What the Beat Box's edits sound like, in the samples the offline engine renders.
#include <gtest/gtest.h>

#include <cmath>

#include "beatbox/beatbox_world.h"

namespace hm {
namespace {

using test::BeatBoxWorld;

constexpr int kSnare = 7, kKick = 8;

// The mean square of the rendered output over [frame, frame + n).
double energy(const AudioEngine& e, int64_t frame, int64_t n) {
    const auto& out = e.output();
    double sum = 0;
    for (int64_t f = frame; f < frame + n; ++f) {
        const int64_t i = (f - e.outputStart()) * 2;
        if (i < 0 || i + 1 >= static_cast<int64_t>(out.size())) continue;
        sum += out[static_cast<size_t>(i)] * out[static_cast<size_t>(i)] +
               out[static_cast<size_t>(i + 1)] * out[static_cast<size_t>(i + 1)];
    }
    return sum / static_cast<double>(2 * n);
}

TEST(BeatBoxAudio, APlayingPatternEditedIsHeardWithTheEditOnItsNextPass) {
    BeatBoxWorld w;
    // A bar with a kick on step 1 only, so step 9 is silence unless the edit sounds there.
    w.app.beat = DrumGrid(16, DrumStep{});
    (*w.app.beat)[0][kKick - 1] = 1;
    w.openBeatBox();
    w.h.tapObject("bb.play");
    const double startMs = w.transport().nextDue() - w.app.tempoMS;
    const int64_t window = AudioEngine::kSampleRate / 20;  // 50 ms from a step's frame

    // Edited at step 11 of the first pass, after step 9 went by: the snare at 9 comes next pass.
    w.runPastStep(10);
    w.tapPad(9, kSnare);
    // Turned off again late in the second pass: the third pass is silent at 9 once more.
    w.runPastStep(16 + 10);
    w.tapPad(9, kSnare);
    w.runPastStep(32 + 12);

    const AudioEngine& e = w.h.audio();
    const int64_t pass1 = w.stepFrame(startMs, 8), pass2 = w.stepFrame(startMs, 16 + 8),
                  pass3 = w.stepFrame(startMs, 32 + 8);
    ASSERT_GE(e.framesRendered(), pass3 + window);
    const double quiet1 = energy(e, pass1, window), loud = energy(e, pass2, window), quiet3 = energy(e, pass3, window);
    EXPECT_GT(loud, 1e-4);
    EXPECT_GT(loud, 100 * quiet1);
    EXPECT_GT(loud, 100 * quiet3);
    // The onset is on the step's frame: nothing rendered just before it.
    EXPECT_LT(energy(e, pass2 - window / 5, window / 5), loud / 100);
    // And the kick of every downbeat is there throughout.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_GT(energy(e, w.stepFrame(startMs, 16 * pass), window), 1e-4) << pass;
}

}  // namespace
}  // namespace hm
