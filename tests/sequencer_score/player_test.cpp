/*
 * Runs ScorePlayer against a fake keyboard that writes each call down as text. Each test builds a
 * score, rewinds the player, feeds it ticks in rising order through playTick, and then compares
 * the log, the lit bars or the cursor with what the score calls for. A bar is its pitch minus 52
 * throughout, so pitch 60 is bar 8 and pitch 89 is bar 37.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequencer/player.h"

namespace hm {
namespace {

// Records what the player did, one line per bar sounded, lit or unlit, which bars are lit, and
// the groups of bars sounded together.
struct FakeKeyboard : BarSurface {
    std::vector<std::string> log;
    std::vector<int> lit;
    std::vector<std::vector<int>> groups;
    // Compares red and green only, so colours that differ just in blue or alpha get the same name.
    // A colour that matches neither constant becomes "?" and fails the log comparison.
    static std::string colorName(Color c) {
        if (c.r == kTouchColor.r && c.g == kTouchColor.g) return "red";
        if (c.r == kGold.r && c.g == kGold.g) return "gold";
        return "?";
    }
    // The origin is checked on each call, so a cue marked as anything but score playback fails
    // whichever test is running. The log drops the fraction of dueMs.
    void soundBars(const std::vector<int>& bars, const SoundCue& cue) override {
        EXPECT_EQ(cue.origin, NoteOrigin::Score);
        for (int pos : bars)
            log.push_back("play " + std::to_string(pos) + " @" + std::to_string(static_cast<int>(cue.dueMs)));
        groups.push_back(bars);
    }
    void lightBar(int pos, Color c) override {
        log.push_back("light " + std::to_string(pos) + " " + colorName(c));
        lit.push_back(pos);
    }
    void unlightBar(int pos) override {
        log.push_back("unlight " + std::to_string(pos));
        // A bar lit twice stands in the list twice, and one unlight removes both copies.
        std::erase(lit, pos);
    }
    void setChordLine(const std::string&) override {}
    void setNotesLine(const std::string&) override {}
};

// The template events come first, then the notes in the order given, then the end marker at
// endTick. The template has five events, so the first note has index 5; the cursor checks below
// count from there.
Score scoreWith(const std::vector<ScoreEvent>& notes, int64_t endTick) {
    Score s = Score::newRecording(500000);
    s.events.insert(s.events.end(), notes.begin(), notes.end());
    s.close(endTick, 500000);
    return s;
}

// Plays ticks first..last (inclusive), tick t due at 1000 + t ms.
void run(ScorePlayer& p, const Score& s, int64_t first, int64_t last) {
    for (int64_t t = first; t <= last; ++t) p.playTick(s, t, 1000.0 + static_cast<double>(t));
}

TEST(ScorePlayer, AFiveNoteChordPlaysAsOneGroupLitUntilItsOffLen) {
    const Score s = scoreWith({ScoreEvent::note(0, 16, 60), ScoreEvent::note(0, 16, 64),
                               ScoreEvent::note(0, 16, 67), ScoreEvent::note(0, 16, 71),
                               ScoreEvent::note(0, 16, 74)},
                              64);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    EXPECT_EQ(p.cursor(), 5u);
    run(p, s, 0, 0);
    // All bars of the group are sounded before the first is lit, and only the first note of the
    // group is red.
    EXPECT_EQ(kb.log, (std::vector<std::string>{
                          "play 8 @1000", "play 12 @1000", "play 15 @1000", "play 19 @1000", "play 22 @1000",
                          "light 8 red", "light 12 gold", "light 15 gold", "light 19 gold", "light 22 gold"}));
    EXPECT_EQ(kb.groups, (std::vector<std::vector<int>>{{8, 12, 15, 19, 22}})) << "sounded together";
    run(p, s, 1, 15);
    EXPECT_EQ(kb.lit.size(), 5u);
    run(p, s, 16, 16);
    EXPECT_TRUE(kb.lit.empty());
    EXPECT_TRUE(p.sounding().empty());
    EXPECT_EQ(p.cursor(), 10u);  // at the end marker
}

TEST(ScorePlayer, ASingleHeldNoteSoundsOnceAndStaysLitForItsDuration) {
    const Score s = scoreWith({ScoreEvent::note(4, 16, 89)}, 64);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    // At 31.25 ms a tick, tick 4 falls at 500 + 4 * 31.25 = 625 ms. The note covers ticks 4 to 19
    // and goes dark on tick 4 + 16 = 20.
    for (int64_t t = 0; t <= 40; ++t) {
        p.playTick(s, t, 500.0 + 31.25 * static_cast<double>(t));
        const bool shouldBeLit = t >= 4 && t < 20;
        EXPECT_EQ(kb.lit == std::vector<int>{37}, shouldBeLit) << t;
    }
    EXPECT_EQ(kb.log, (std::vector<std::string>{"play 37 @625", "light 37 red", "unlight 37"}));
}

TEST(ScorePlayer, ANewGroupReleasesThePreviousOneWhateverItsOffLen) {
    const Score s = scoreWith({ScoreEvent::note(0, 32, 60), ScoreEvent::note(8, 4, 62)}, 64);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    run(p, s, 0, 12);
    // The first note would last until tick 32, but the group at tick 8 puts its light out before
    // the new bar sounds. The second ends by its own length, at 8 + 4 = 12.
    EXPECT_EQ(kb.log, (std::vector<std::string>{"play 8 @1000", "light 8 red", "unlight 8",
                                                 "play 10 @1008", "light 10 red",
                                                 "unlight 10"}));
}

TEST(ScorePlayer, MoreThanFiveNotesOnOneTickAllPlayAndNothingStalls) {
    // Two chords quantised onto one grid line, then a later note.
    std::vector<ScoreEvent> notes;
    for (int pitch : {60, 64, 67, 71, 74, 62, 65, 69}) notes.push_back(ScoreEvent::note(16, 8, pitch));
    notes.push_back(ScoreEvent::note(32, 8, 77));
    const Score s = scoreWith(notes, 64);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    run(p, s, 0, 16);
    int plays = 0;
    for (const auto& line : kb.log) plays += line.rfind("play ", 0) == 0 && line.ends_with("@1016");
    EXPECT_EQ(plays, 8);  // every note of the tick, at the tick's due time
    EXPECT_EQ(kb.lit.size(), 8u);
    run(p, s, 17, 32);
    EXPECT_EQ(kb.log.back(), "light 25 red");
    EXPECT_EQ(kb.lit, std::vector<int>{25});
    // Five template events, nine notes and the end marker make fifteen events, so the cursor
    // stands at index 14.
    EXPECT_EQ(p.cursor(), s.events.size() - 1);
}

TEST(ScorePlayer, NotesOffTheKeyboardOnlyMoveTheCursor) {
    const Score s = scoreWith({ScoreEvent::note(0, 8, 40), ScoreEvent::note(0, 8, 60),
                               ScoreEvent::note(0, 8, 100), ScoreEvent::note(4, 8, 62)},
                              64);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    run(p, s, 0, 4);
    // Pitches 40 and 100 would be bars -12 and 48, so they cause no call. Pitch 40 still counts as
    // the first of its group, which is why bar 8 is gold and not red.
    EXPECT_EQ(kb.log, (std::vector<std::string>{"play 8 @1000", "light 8 gold", "unlight 8",
                                                 "play 10 @1004", "light 10 red"}));
}

TEST(ScorePlayer, TheCursorWaitsAtTheEndMarkerAndRewindsToTheFirstNote) {
    const Score s = scoreWith({ScoreEvent::note(0, 4, 60)}, 8);
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    run(p, s, 0, 7);
    EXPECT_EQ(p.cursor(), 6u);
    p.release();
    p.rewind(s);
    EXPECT_EQ(p.cursor(), 5u);
    run(p, s, 0, 0);  // the second pass plays the note again
    EXPECT_EQ(std::count(kb.log.begin(), kb.log.end(), "play 8 @1000"), 2);
}

TEST(ScorePlayer, EventsBetweenNotesOfAnotherProgramsFileArePassedOver) {
    Score s;
    ScoreEvent name;
    name.kind = EventKind::TrackName;
    ScoreEvent program;
    program.kind = EventKind::ProgramChange;
    program.tick = 4;
    s.events = {name, ScoreEvent::note(0, 4, 60), program, ScoreEvent::note(8, 4, 62),
                ScoreEvent::endMarker(16)};
    FakeKeyboard kb;
    ScorePlayer p(&kb);
    p.rewind(s);
    // This score has no template, so rewind has to search for the first note, here at index 1, and
    // cannot use a fixed offset. The program change at tick 4 must be stepped over for the note at
    // tick 8 to be reached.
    EXPECT_EQ(p.cursor(), 1u);
    run(p, s, 0, 8);
    EXPECT_EQ(kb.log, (std::vector<std::string>{"play 8 @1000", "light 8 red", "unlight 8",
                                                 "play 10 @1008", "light 10 red"}));
}

}  // namespace
}  // namespace hm
