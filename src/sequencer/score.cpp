/*
 * Builds a recording's event list and answers questions about it. newRecording lays down the
 * leading events, callers add the notes, and close appends the end marker. The queries rely on
 * that order instead of on an index kept beside the list.
 */
#include "sequencer/score.h"

#include <algorithm>

namespace hm {

ScoreEvent ScoreEvent::note(int64_t start, int64_t duration, int pitch, int channel,
                            int velocity) {
    ScoreEvent e;
    e.kind = EventKind::Note;
    e.tick = start;
    e.duration = duration;
    e.pitch = pitch;
    e.channel = channel;
    e.velocity = velocity;
    return e;
}

ScoreEvent ScoreEvent::endMarker(int64_t tick) {
    ScoreEvent e;
    e.kind = EventKind::EndMarker;
    e.tick = tick;
    return e;
}

Score Score::newRecording(int64_t beatLenUs) {
    Score s;
    ScoreEvent program;
    program.kind = EventKind::ProgramChange;
    program.channel = ScoreEvent::kRecChannel;
    program.program = kVibraphoneProgram;
    ScoreEvent tempo;
    tempo.kind = EventKind::SetTempo;
    tempo.tempo = beatLenUs;
    ScoreEvent instrument;
    instrument.kind = EventKind::InstrumentName;
    instrument.text = kInstrumentName;
    ScoreEvent track;
    track.kind = EventKind::TrackName;
    track.text = kDefaultTrackName;
    ScoreEvent notice;
    notice.kind = EventKind::NoticeText;
    notice.text = kNoticeText;
    // The set tempo event must stay second: close updates it only at index 1.
    s.events = {program, tempo, instrument, track, notice};
    return s;
}

void Score::close(int64_t endTick, int64_t beatLenUs) {
    // If another kind of event stands second, the tempo is left alone but the marker is still
    // appended.
    if (events.size() > 1 && events[1].kind == EventKind::SetTempo) events[1].tempo = beatLenUs;
    events.push_back(ScoreEvent::endMarker(endTick));
}

// Reads the last event, not the latest end: before close, a final note at 32 lasting 16 gives 32,
// not 48.
int64_t Score::endTick() const { return events.empty() ? 0 : events.back().tick; }

std::size_t Score::firstNoteIndex() const {
    std::size_t i = 0;
    // Stopping at the end marker too makes a closed recording without notes give 5, the marker's
    // index; with neither, the result is the list's size.
    while (i < events.size() && events[i].kind != EventKind::Note &&
           events[i].kind != EventKind::EndMarker)
        ++i;
    return i;
}

int64_t Score::tempo() const {
    if (events.size() > 1 && events[1].kind == EventKind::SetTempo) return events[1].tempo;
    auto it = std::find_if(events.begin(), events.end(),
                           [](const ScoreEvent& e) { return e.kind == EventKind::SetTempo; });
    return it != events.end() ? it->tempo : kDefaultTempo;
}

std::size_t Score::noteCount() const {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [](const ScoreEvent& e) { return e.kind == EventKind::Note; }));
}

}  // namespace hm
