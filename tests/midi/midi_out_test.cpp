// What sounded, sent on as MIDI notes: a bar from the start of its note until it stops, a
// scheduled note at the time it sounds, a bar struck again let go first, a chord's repeated
// bar sent once, drums and the click on channel 10 only when asked, and nothing without an
// output.
#include "midi/midi_out.h"

#include <gtest/gtest.h>

#include "fakes/recording_midi.h"
#include "midi/midi_input.h"

namespace hm {
namespace {

using Lines = std::vector<std::string>;

struct OutRig {
    test::RecordingMidi midi;
    VirtualClock clock{1000};
    MidiOut out{clock, 24};
    int ids = 0;

    OutRig() { out.setMidi(&midi); }
    BarNote note(std::vector<int> bars, float velocity = 1, double dueMs = -1) {
        BarNote n;
        n.id = ++ids;
        n.bars = std::move(bars);
        n.velocity = velocity;
        n.dueMs = dueMs;
        n.timeMs = clock.nowMs();
        return n;
    }
};

TEST(MidiOut, ABarSoundsFromItsNotesStartUntilItStops) {
    OutRig r;
    const BarNote c = r.note({8}), g = r.note({15}, velocityLevel(64));
    r.out.noteStarted(c);
    r.out.noteStarted(g);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "on 67 v64 @1000"}));
    EXPECT_EQ(r.out.sounding(), (std::vector<int>{8, 15}));
    r.clock.advance(250);
    r.out.barStopped(c, 8, 1250);
    r.clock.advance(10);
    r.out.barStopped(g, 15, 1260);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "on 67 v64 @1000", "off 60 @1250", "off 67 @1260"}));
    EXPECT_TRUE(r.out.sounding().empty());
}

TEST(MidiOut, AScheduledNoteGoesOutWhenItSoundsAndKeepsItsLengthToTheNoteOff) {
    OutRig r;
    const BarNote c = r.note({8}, 1, 995);  // a tick handled 5 ms late; it sounds at 995 + 24
    r.out.noteStarted(c);
    r.clock.advance(100);  // it goes dark in a frame 100 ms on: let go as far ahead
    r.out.barStopped(c, 8, 1100);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1019", "off 60 @1119"}));
}

TEST(MidiOut, ABarStruckAgainIsLetGoFirstAndOnlyItsNewNoteEndsIt) {
    OutRig r;
    const BarNote first = r.note({8});
    r.out.noteStarted(first);
    r.clock.advance(40);
    const BarNote again = r.note({8, 15});
    r.out.noteStarted(again);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "off 60 @1040", "on 60 v127 @1040", "on 67 v127 @1040"}));
    r.out.barStopped(first, 8, 1040);
    EXPECT_EQ(r.midi.sent.size(), 4u) << "the older note no longer holds the bar";
    r.out.soundsStopped(1040);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "off 60 @1040", "on 60 v127 @1040", "on 67 v127 @1040",
                                     "off 60 @1040", "off 67 @1040"}));
    EXPECT_TRUE(r.out.sounding().empty());
}

TEST(MidiOut, TwoVoicesOnOneBarAreOneNote) {
    OutRig r;
    const BarNote chord = r.note({8, 12, 12, 20});
    r.out.noteStarted(chord);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "on 64 v127 @1000", "on 72 v127 @1000"}));
}

TEST(MidiOut, DrumsAndTheClickOnlyWhenAskedOnChannelTen) {
    OutRig r;
    r.out.drumStruck(DrumHit{36, 1000, 1});
    EXPECT_TRUE(r.midi.sent.empty());
    r.out.setPercussion(true);
    r.out.drumStruck(DrumHit{36, 1000, 1});
    r.out.drumStruck(DrumHit{0, 1000, 1});  // a sample with no General MIDI note
    EXPECT_EQ(r.midi.lines(), (Lines{"ch9 on 36 v127 @1024", "ch9 off 36 @1054"}));
}

TEST(MidiOut, WithoutAnOutputNothingIsSentAndChangingItLetsGoFirst) {
    OutRig r;
    const BarNote c = r.note({8});
    r.out.noteStarted(c);
    r.out.setMidi(nullptr);
    EXPECT_EQ(r.midi.lines(), (Lines{"on 60 v127 @1000", "off 60 @1000"}));
    r.out.noteStarted(r.note({10}));
    r.out.setPercussion(true);
    r.out.drumStruck(DrumHit{36, -1, 1});
    EXPECT_EQ(r.midi.sent.size(), 2u);
    EXPECT_TRUE(r.out.sounding().empty());
}

}  // namespace
}  // namespace hm
