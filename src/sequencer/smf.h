#pragma once
// Standard MIDI File codec for the score.
//
// Writing: format 0, one track, 16 ticks per quarter note. Each event of the score is walked
// from first to last; a note contributes its note-on (at its start) and its note-off (at its
// end) as it is walked, behind whatever the same tick already holds. Notes are written on
// their own channel with running status (a meta event ends a run). The End of Track stands at
// the end marker's tick, where the piece loops: a note-off after it is moved onto it, and a
// note that starts at or after it (which is never played) is left out. A score without an end
// marker ends after its last event.
//
// Reading: any byte sequence gives a score or a refusal with a message; it never reads out of
// bounds, never hangs, and takes memory in proportion to the file. Format 0 and 1 at any
// metrical division (format 1 tracks are merged; format 2 plays its first track); ticks are
// rescaled to 16 per quarter note. Note-ons pair first-in-first-out with the next note-off of
// the same channel and pitch (a note-on of velocity 0 is a note-off); notes are ordered by
// start, ties in file order. Notes on General MIDI's percussion channel (channel 10, index 9)
// are drums and are left out. The track ends with an end marker at the End of Track's tick (at
// or after every note's end). Kept events: program change, set tempo, text, notice, track and
// instrument names, notes; other events are skipped. SMPTE time division is refused.
#include <optional>
#include <string>
#include <string_view>

#include "sequencer/score.h"

namespace hm {

std::string writeSmf(const Score& score);

struct SmfReadResult {
    std::optional<Score> score;  // set on success (marked saved)
    std::string error;           // set on refusal: a short message for the status line
};
SmfReadResult readSmf(std::string_view bytes);

// The standard's variable-length quantity (values up to 0x0FFFFFFF).
void appendVarLen(std::string& out, uint32_t value);

}  // namespace hm
