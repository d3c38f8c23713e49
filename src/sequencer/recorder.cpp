#include "sequencer/recorder.h"

#include <algorithm>

namespace hm {

bool ChordSlots::empty() const {
    return std::all_of(pitch.begin(), pitch.end(), [](int p) { return p == 0; });
}

bool onKeyboard(int pitch) { return pitch >= kLowestPitch && pitch <= kHighestPitch; }

ChordSlots voicingSlots(int touchedPitch, std::span<const int> intervals) {
    ChordSlots s;
    for (std::size_t i = 0; i < intervals.size() && i < s.pitch.size(); ++i) {
        const int p = touchedPitch + intervals[i];
        s.pitch[i] = onKeyboard(p) ? p : 0;
    }
    return s;
}

ChordSlots slotsFromBars(std::span<const int> bars) {
    ChordSlots s;
    for (std::size_t i = 0; i < bars.size() && i < s.pitch.size(); ++i) {
        const int p = 52 + bars[i];
        s.pitch[i] = (bars[i] != 0 && onKeyboard(p)) ? p : 0;
    }
    return s;
}

int64_t quantizeStart(int64_t s, int q) {
    if (q <= 1) return s;
    const int64_t r = ((s % q) + q) % q;
    if (r == 0) return s;
    int64_t out = s - r;
    if (2 * r > q) out += q;  // exactly half a grid rounds down
    return out;
}

int storeNote(Score& score, int64_t s, int64_t d, int pitch, const ChordSlots& slots, int grid) {
    const int64_t start = quantizeStart(s, grid);
    // A slide that left its bar less than 4 ticks after reaching it measures 0 or less: such a
    // note is kept as the shortest one, so that it still sounds and lights.
    const int64_t duration = std::max<int64_t>(1, d);
    score.events.push_back(ScoreEvent::note(start, duration, pitch));
    int n = 1;
    for (int p : slots.pitch) {
        if (p == 0) continue;
        score.events.push_back(ScoreEvent::note(start, duration, p));
        ++n;
    }
    return n;
}

void Recorder::begin(int pitch, const ChordSlots& slots, std::optional<double> eventMs) {
    host_.noteBeganOnBar(eventMs);
    current_ = pitch;
    slots_ = slots;
    startTime_ = host_.recordTick(eventMs);
    // A note that began outside recording mode (a touch held while REC was pressed) has no
    // start on the recording's time line and is not stored.
    recordingNote_ = host_.recordingMode();
}

void Recorder::touchBegan(int pitch, const ChordSlots& slots, std::optional<double> eventMs) {
    begin(pitch, slots, eventMs);
}

void Recorder::movedOnto(int pitch, const ChordSlots& slots, std::optional<double> eventMs) {
    if (!current_) {
        // The touch began off the bars: the note begins here, as with a touch.
        begin(pitch, slots, eventMs);
        return;
    }
    if (*current_ == pitch) return;
    slidAway(eventMs);
    begin(pitch, slots, eventMs);
}

void Recorder::slidAway(std::optional<double> eventMs) {
    if (current_) store(host_.recordTick(eventMs) - startTime_ - 4);
    clear();
}

void Recorder::touchEnded(bool onBar, std::optional<double> eventMs) {
    if (onBar && current_) store(host_.recordTick(eventMs) - startTime_);
    clear();
}

void Recorder::finishHeld(int64_t endTick) {
    if (current_ && recordingNote_ && quantizeStart(startTime_, host_.quantizeGrid()) < endTick)
        store(endTick - startTime_);
    recordingNote_ = false;
}

void Recorder::clear() {
    current_.reset();
    slots_ = {};
    recordingNote_ = false;
}

void Recorder::store(int64_t duration) {
    if (!current_ || !recordingNote_ || !host_.recordingMode()) return;
    Score* score = host_.recordingScore();
    if (score) storeNote(*score, startTime_, duration, *current_, slots_, host_.quantizeGrid());
    recordingNote_ = false;  // stored once only
}

}  // namespace hm
