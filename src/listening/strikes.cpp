/*
 * Groups a controller's note-ons into strikes and reports each one to the sink, first as it grows
 * and then finished. No timer runs here: noteOn opens or extends the strike, and it stays open
 * until a later noteOn, noteOff or advance finds its window past, or reset ends it. A quiet player
 * is therefore heard as finished only if advance keeps being called.
 */
#include "listening/strikes.h"

#include <algorithm>

#include "harmony/notes.h"

namespace hm {

namespace {
bool onKeyboard(int note) { return note >= kMidiBase + 1 && note <= kMidiBase + kBars; }
float levelOf(int velocity) {
    const float v = static_cast<float>(std::clamp(velocity, 0, 127)) / 127.0f;
    return v * v;
}
}  // namespace

void addNote(std::vector<int>& notes, int note) {
    auto it = std::lower_bound(notes.begin(), notes.end(), note);
    if (it == notes.end() || *it != note) notes.insert(it, note);
}

void MidiStrikes::noteOn(int note, int velocity, double timeMs) {
    if (velocity <= 0) {
        noteOff(note, timeMs);
        return;
    }
    if (!onKeyboard(note)) return;
    // The old strike must close before the note is added, or the late note would join it: after a
    // first note at 100 ms, one at 140 joins and one at 141 begins the next.
    if (open_ && timeMs - strike_.timeMs > kGroupMs) close();
    addNote(held_, note);
    if (!open_) {
        strike_ = Strike{};
        strike_.timeMs = timeMs;
        strike_.source = Strike::Source::Midi;
        strike_.level = 0;
        open_ = true;
    }
    const size_t before = strike_.notes.size();
    addNote(strike_.notes, note);
    const float level = levelOf(velocity);
    const bool louder = level > strike_.level;
    strike_.level = std::max(strike_.level, level);
    if (strike_.notes.size() != before || louder)
        if (sink_) sink_(strike_, false);
}

void MidiStrikes::noteOff(int note, double timeMs) {
    auto it = std::lower_bound(held_.begin(), held_.end(), note);
    if (it != held_.end() && *it == note) held_.erase(it);
    advance(timeMs);
}

void MidiStrikes::advance(double nowMs) {
    if (open_ && nowMs - strike_.timeMs > kGroupMs) close();
}

void MidiStrikes::reset() {
    if (open_) close();
    held_.clear();
}

void MidiStrikes::close() {
    open_ = false;
    if (sink_) sink_(strike_, true);
}

}  // namespace hm
