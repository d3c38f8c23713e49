#pragma once
// The score player: sounds and lights the notes of the score at each processed tick while the
// transport plays the score. It plays through PlayerKeyboard, so the Sequencer screen and the
// offline renderer plug in the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/myapp.h"
#include "sequencer/score.h"

namespace hm {

class PlayerKeyboard {
public:
    virtual ~PlayerKeyboard() = default;
    // Sound the sample of bar pos (1..37) starting at dueMs on the millisecond clock, the tick's
    // due time, so the sound starts on its exact frame however late the tick was processed.
    virtual void playBar(int pos, double dueMs) = 0;
    virtual void light(int pos, Color color) = 0;
    virtual void unlight(int pos) = 0;
};

class ScorePlayer {
public:
    struct Sounding {
        int pos;         // bar 1..37
        int64_t offLen;  // tick at which the highlight goes off
    };

    explicit ScorePlayer(PlayerKeyboard* keyboard = nullptr) : kb_(keyboard) {}
    void setKeyboard(PlayerKeyboard* keyboard) { kb_ = keyboard; }

    // Tick t is being processed; dueMs is its due time. Every note at the cursor that starts at
    // t (or before, had the cursor fallen behind) sounds now: the previous group is released,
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
    PlayerKeyboard* kb_;
    std::size_t cursor_ = kTemplateSize;
    std::vector<Sounding> sounding_;
};

}  // namespace hm
