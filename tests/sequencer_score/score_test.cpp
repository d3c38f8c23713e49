/*
 * Checks the score by itself, without a player or recorder: the five events a new recording begins
 * with, what closing it changes, and how its tempo and first note are found. Positions matter
 * here, since close rewrites the tempo held in event 1 and the notes follow from index 5.
 */
#include <gtest/gtest.h>

#include "sequencer/score.h"

namespace hm {
namespace {

TEST(Score, NewRecordingIsTheFiveEventTemplateNotSaved) {
    const Score s = Score::newRecording(500000);
    EXPECT_EQ(s.ticksPerQuarter, 16);
    EXPECT_FALSE(s.saved);
    ASSERT_EQ(s.events.size(), kTemplateSize);
    const EventKind kinds[] = {EventKind::ProgramChange, EventKind::SetTempo,
                               EventKind::InstrumentName, EventKind::TrackName,
                               EventKind::NoticeText};
    for (std::size_t i = 0; i < kTemplateSize; ++i) {
        EXPECT_EQ(s.events[i].kind, kinds[i]) << i;
        EXPECT_EQ(s.events[i].tick, 0) << i;
    }
    EXPECT_EQ(s.events[0].channel, 1);
    EXPECT_EQ(s.events[0].program, 11);
    EXPECT_EQ(s.events[1].tempo, 500000);
    EXPECT_EQ(s.events[2].text, "Vibraphone");
    EXPECT_EQ(s.events[3].text, "HL_MIDI000");
    // The player's cursor starts at the first event after the template (position 6).
    EXPECT_EQ(s.firstNoteIndex(), 5u);
}

TEST(Score, CloseTakesTheCurrentTempoAndAppendsTheEndMarkerAfterTheNotes) {
    Score s = Score::newRecording(500000);
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.events.push_back(ScoreEvent::note(20, 8, 62));
    // 666666 microseconds a quarter note is 90 bpm, and 256 ticks are four 4/4 bars of 64.
    s.close(256, 666666);
    EXPECT_EQ(s.events[1].tempo, 666666);
    // Five template events, two notes and the end marker.
    ASSERT_EQ(s.events.size(), 8u);
    EXPECT_EQ(s.events.back().kind, EventKind::EndMarker);
    EXPECT_EQ(s.endTick(), 256);
    EXPECT_EQ(s.noteCount(), 2u);
    EXPECT_EQ(s.firstNoteIndex(), 5u);
}

TEST(Score, ArmedAndStoppedWithoutTouchesHasNoNotesAndItsEndTick) {
    Score s = Score::newRecording(500000);
    s.close(256, 500000);
    EXPECT_EQ(s.noteCount(), 0u);
    EXPECT_EQ(s.endTick(), 256);
    EXPECT_EQ(s.firstNoteIndex(), 5u);  // the end marker: the cursor waits there
}

TEST(Score, TempoIsTheSecondEventElseTheFirstSetTempoElseTheDefault) {
    Score s;
    // A score without events falls back to 500000, which is 120 bpm.
    EXPECT_EQ(s.tempo(), 500000);
    ScoreEvent name;
    name.kind = EventKind::TrackName;
    ScoreEvent t1;
    t1.kind = EventKind::SetTempo;
    t1.tempo = 600000;
    ScoreEvent t2 = t1;
    t2.tempo = 400000;
    s.events = {name, name, t1, t2};
    // Event 1 is a track name here, so the search goes on to the first SetTempo, t1.
    EXPECT_EQ(s.tempo(), 600000);
    s.events = {name, t2, t1};
    EXPECT_EQ(s.tempo(), 400000);
}

}  // namespace
}  // namespace hm
