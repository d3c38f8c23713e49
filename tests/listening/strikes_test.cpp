/*
 * Feeds MidiStrikes note events with hand-written times and checks how it gathers them into
 * strikes. Time enters only as an argument of the calls, so nothing here waits on a clock. The
 * table test replays its events through a helper that keeps closed strikes alone, while the other
 * two tests drive the object directly and follow its growing reports, its held notes and its open
 * state.
 */
#include "listening/strikes.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

struct Ev {
    double ms;
    enum { On, Off, Advance } kind;
    int note = 0;
    int velocity = 100;
};

struct Heard {
    double ms;
    std::vector<int> notes;
    // Times are compared exactly, which works because a strike carries the time of its first note
    // unchanged.
    bool operator==(const Heard&) const = default;
};

std::vector<Heard> closedStrikes(const std::vector<Ev>& events) {
    std::vector<Heard> out;
    // The callback also hears of strikes still growing. Without this filter, three notes struck
    // together would add three partial entries before the closed one.
    MidiStrikes g([&](const Strike& s, bool closed) {
        if (closed) out.push_back({s.timeMs, s.notes});
    });
    for (const Ev& e : events) {
        if (e.kind == Ev::On) g.noteOn(e.note, e.velocity, e.ms);
        else if (e.kind == Ev::Off) g.noteOff(e.note, e.ms);
        else g.advance(e.ms);
    }
    // A time far beyond every case closes the last strike; without it a case with a single chord
    // would report nothing.
    g.advance(1e9);
    return out;
}

TEST(MidiStrikes, GroupsNoteOnsWithinFortyMillisecondsOfTheFirst) {
    struct Case {
        const char* what;
        std::vector<Ev> events;
        std::vector<Heard> strikes;
    };
    // The window's end is inclusive: after a first note at 100, a note at 140 still joins and one
    // at 140.5 opens a new strike. Notes are expected in ascending order, whatever order they were
    // struck in.
    const Case cases[] = {
        {"together", {{100, Ev::On, 60}, {100, Ev::On, 64}, {100, Ev::On, 67}}, {{100, {60, 64, 67}}}},
        {"spread over 40 ms", {{100, Ev::On, 67}, {120, Ev::On, 60}, {140, Ev::On, 64}}, {{100, {60, 64, 67}}}},
        {"just after 40 ms", {{100, Ev::On, 60}, {140.5, Ev::On, 64}}, {{100, {60}}, {140.5, {64}}}},
        // Each within 40 ms of the one before, but not of the first: two strikes.
        {"a roll", {{100, Ev::On, 60}, {130, Ev::On, 64}, {160, Ev::On, 67}}, {{100, {60, 64}}, {160, {67}}}},
        {"note-off between",
         {{100, Ev::On, 60}, {110, Ev::Off, 60}, {120, Ev::On, 64}},
         {{100, {60, 64}}}},
        {"struck twice inside the window",
         {{100, Ev::On, 60}, {105, Ev::Off, 60}, {115, Ev::On, 60}},
         {{100, {60}}}},
        {"velocity 0 is a note-off", {{100, Ev::On, 60}, {110, Ev::On, 60, 0}, {300, Ev::On, 64}}, {{100, {60}}, {300, {64}}}},
        // A note held from an earlier strike is not struck again by a later one.
        {"held notes",
         {{100, Ev::On, 48 + 12}, {100, Ev::On, 64}, {600, Ev::On, 67}, {800, Ev::Off, 60}, {800, Ev::Off, 64}},
         {{100, {60, 64}}, {600, {67}}}},
        {"off the keyboard", {{100, Ev::On, 52}, {100, Ev::On, 90}, {100, Ev::On, 89}}, {{100, {89}}}},
        {"only off the keyboard", {{100, Ev::On, 40}, {110, Ev::Off, 40}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(closedStrikes(c.events), c.strikes) << c.what;
}

TEST(MidiStrikes, TellsTheStrikeAsItGrowsAndClosesItWhenItsWindowIsOver) {
    std::vector<std::pair<std::vector<int>, bool>> told;
    MidiStrikes g([&](const Strike& s, bool closed) { told.push_back({s.notes, closed}); });
    g.noteOn(60, 64, 1000);
    EXPECT_TRUE(g.open());
    g.noteOn(67, 127, 1010);
    g.noteOn(67, 30, 1015);  // the same note again adds nothing
    g.advance(1040);         // 40 ms after the first: still open
    EXPECT_TRUE(g.open());
    g.noteOn(64, 90, 1040);
    g.advance(1040.1);
    EXPECT_FALSE(g.open());
    const std::vector<std::pair<std::vector<int>, bool>> expected = {
        {{60}, false}, {{60, 67}, false}, {{60, 64, 67}, false}, {{60, 64, 67}, true}};
    EXPECT_EQ(told, expected);
    EXPECT_FLOAT_EQ(g.current().level, 1.0f);  // the loudest note's level
    EXPECT_DOUBLE_EQ(g.current().timeMs, 1000);
    EXPECT_EQ(g.current().source, Strike::Source::Midi);
}

TEST(MidiStrikes, ResetClosesTheOpenStrikeAndForgetsHeldNotes) {
    int closed = 0;
    // Adding the bool counts closed reports only, so the second reset, with nothing open, must
    // leave the count at 1.
    MidiStrikes g([&](const Strike&, bool c) { closed += c; });
    g.noteOn(60, 100, 0);
    EXPECT_EQ(g.held(), (std::vector<int>{60}));
    g.reset();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(g.held().empty());
    g.reset();
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace hm
