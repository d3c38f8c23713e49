#pragma once
// The score player: sounds and lights the notes of the score at each processed tick while the
// transport plays the score. It plays on a BarSurface, so the Sequencer's keyboard and the
// offline renderer plug in the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/myapp.h"
#include "instrument/bar_surface.h"
#include "sequencer/score.h"

namespace hm {

class ScorePlayer {
public:
    struct Sounding {
        int pos;         // bar 1..37
        int64_t offLen;  // tick at which the highlight goes off
    };

    explicit ScorePlayer(BarSurface* keyboard = nullptr) : kb_(keyboard) {}
    void setKeyboard(BarSurface* keyboard) { kb_ = keyboard; }

    // Tick t is being processed; dueMs is its due time. Every note at the cursor that starts at
    // t (or before, had the cursor fallen behind) sounds at dueMs, so it starts on its exact
    // frame however late the tick was processed, the group together: the previous group is released,
    // the first note lights in the touch colour and the others in gold, and the group stays lit
    // until the first note's offLen. A chord normally has up to five notes; more notes on one
    // tick (two chords quantised onto one grid line) all sound and light in the same group.
    // Notes outside the keyboard only move the cursor; other events are passed over, except
    // the end marker, where the cursor stays.
    void playTick(const Score& score, int64_t t, double dueMs);

    // Unlights every bar of the sounding list and empties it.
    void release();
    // Cursor back to the first note (after the leading non-note events: index 5 for a
    // recording). Call it whenever the score is replaced (a new recording, a loaded file) and
    // on a loop or stop.
    void rewind(const Score& score);

    std::size_t cursor() const { return cursor_; }
    const std::vector<Sounding>& sounding() const { return sounding_; }

private:
    BarSurface* kb_;
    std::size_t cursor_ = kTemplateSize;
    std::vector<Sounding> sounding_;
};

}  // namespace hm
