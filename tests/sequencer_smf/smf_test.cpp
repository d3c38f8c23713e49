/*
 * Checks writeSmf and readSmf against each other and against byte strings written out by hand.
 * Writer tests build a Score from the recording template plus notes, close it at an end tick and
 * compare the output exactly or by its tail. Reader tests feed in hand-built tracks or fixture
 * files and compare the notes, the end tick or the refusal message. Round trips then join both
 * directions: written bytes must survive being read and written again. Score ticks are sixteen to
 * a quarter note, so files with another division are rescaled before their notes are compared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sequencer/smf.h"

namespace hm {
namespace {

// Takes ints because values above 0x7F would be narrowing errors in a list of char. The string
// keeps embedded zero bytes, which a plain C literal would end at.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// Needs HARMOLIN_TEST_DATA set by the build to the test data directory. Binary mode keeps the
// platform from translating line endings inside MIDI data.
std::string fixture(const std::string& name) {
    std::ifstream f(std::string(HARMOLIN_TEST_DATA) + "/midi/" + name, std::ios::binary);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. After a failure the test goes on with an empty string.
    EXPECT_TRUE(f.good()) << name;
    return {std::istreambuf_iterator<char>(f), {}};
}

// One touch on C playing G with it, start 0, duration 16, end tick 64, at 120 bpm, named Take1.
Score workedExample() {
    // The template takes event indexes 0 to 4, so the first note lands at index 5. Index 3 is the
    // track name, written as meta event FF 03.
    Score s = Score::newRecording(500000);
    s.events[3].text = "Take1.mid";
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.events.push_back(ScoreEvent::note(0, 16, 67));
    s.close(64, 500000);
    return s;
}

std::string workedExampleBytes() {
    // Each event starts with its delta time. 07 A1 20 is 500000 microseconds per quarter, and the
    // counts 0A, 09 and 12 are the lengths of the texts that follow (10, 9 and 18). The notes
    // start at 0, end after 0x10 = 16 ticks, and End of Track comes 0x30 = 48 later, at tick 64.
    std::string track = bytes({0x00, 0xC1, 0x0B, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                               0x00, 0xFF, 0x04, 0x0A}) +
                        "Vibraphone" + bytes({0x00, 0xFF, 0x03, 0x09}) + "Take1.mid" +
                        bytes({0x00, 0xFF, 0x02, 0x12}) + "Made with Harmolin" +
                        bytes({0x00, 0x91, 0x3C, 0x62, 0x00, 0x43, 0x62,    // running status
                               0x10, 0x81, 0x3C, 0x62, 0x00, 0x43, 0x62,
                               0x30, 0xFF, 0x2F, 0x00});
    // The header holds format 0, one track and a division of 0x10 = 16 ticks per quarter. The
    // track length is put in the lowest of four big-endian bytes, which holds for tracks under 256
    // bytes; this one has 77.
    return bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x10}) + "MTrk" +
           bytes({0, 0, 0, static_cast<int>(track.size())}) + track;
}

// A note reduced to the values the tests compare, in the order in which the expected lists are
// written: start, duration, channel, pitch, velocity. Channels count from 0, as in the status
// byte.
struct Note {
    int64_t start, duration;
    int channel, pitch, velocity;
};
// Leaves out template events and the end marker, and keeps the notes in stored order, so
// expectNotes checks order as well as content.
std::vector<Note> notesOf(const Score& s) {
    std::vector<Note> out;
    for (const auto& e : s.events)
        if (e.kind == EventKind::Note) out.push_back({e.tick, e.duration, e.channel, e.pitch, e.velocity});
    return out;
}
void expectNotes(const Score& s, const std::vector<Note>& want) {
    const auto got = notesOf(s);
    // Guards the indexing below. A fatal failure leaves only this helper; the calling test carries
    // on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].start, want[i].start) << i;
        EXPECT_EQ(got[i].duration, want[i].duration) << i;
        EXPECT_EQ(got[i].channel, want[i].channel) << i;
        EXPECT_EQ(got[i].pitch, want[i].pitch) << i;
        EXPECT_EQ(got[i].velocity, want[i].velocity) << i;
    }
}

TEST(SmfWriter, VariableLengthQuantities) {
    // Seven bits go in each byte, highest group first, with the top bit set on every byte but the
    // last. So 128 is 1 and 0 in groups of seven, giving 81 00. The cases sit on both sides of the
    // step from one byte to two and from two to three, and end at 0x0FFFFFFF, the largest value
    // four bytes can hold.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, bytes({0x00})},          {16, bytes({0x10})},
        {48, bytes({0x30})},         {127, bytes({0x7F})},
        {128, bytes({0x81, 0x00})},  {0x3FFF, bytes({0xFF, 0x7F})},
        {0x4000, bytes({0x81, 0x80, 0x00})},
        {0x0FFFFFFF, bytes({0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& [value, want] : cases) {
        std::string out;
        appendVarLen(out, value);
        EXPECT_EQ(out, want) << value;
    }
}

TEST(SmfWriter, WorkedExampleByteForByte) {
    EXPECT_EQ(writeSmf(workedExample()), workedExampleBytes());
}

TEST(SmfWriter, ANoteOffStandsBeforeTheNoteOnOfANoteStoredLaterOnTheSameTick) {
    Score s = Score::newRecording(500000);
    s.events.push_back(ScoreEvent::note(0, 16, 60));
    s.events.push_back(ScoreEvent::note(16, 16, 62));
    s.close(48, 500000);
    const std::string out = writeSmf(s);
    // The deltas 0, 16, 0, 16, 16 add up to the end tick 48. At tick 16 the off for 3C must come
    // before the on for 3E, although both notes' events fall on that tick. The status byte returns
    // each time because on and off have different ones.
    const std::string tail = bytes({0x00, 0x91, 0x3C, 0x62, 0x10, 0x81, 0x3C, 0x62,
                                    0x00, 0x91, 0x3E, 0x62, 0x10, 0x81, 0x3E, 0x62,
                                    0x10, 0xFF, 0x2F, 0x00});
    EXPECT_TRUE(out.ends_with(tail));
}

TEST(SmfWriter, ChannelEventsOfAnotherStatusCarryTheirStatusByte) {
    // A score without the template, so only the tail of the output is checked. The fourth argument
    // of note is the channel, seen in the low half of the status byte: 0x91 and 0x92.
    Score s;
    s.events = {ScoreEvent::note(0, 4, 60, 1), ScoreEvent::note(0, 4, 62, 2),
                ScoreEvent::endMarker(8)};
    EXPECT_TRUE(writeSmf(s).ends_with(bytes({0x00, 0x91, 0x3C, 0x62, 0x00, 0x92, 0x3E, 0x62,
                                             0x04, 0x81, 0x3C, 0x62, 0x00, 0x82, 0x3E, 0x62,
                                             0x04, 0xFF, 0x2F, 0x00})));
}

TEST(SmfWriter, TheEndOfTrackStandsAtTheEndTickWhereThePieceLoops) {
    // End tick 64: a bar released after the limit, before the stop on the next beat, and a
    // touch that began after the limit (or a start quantised onto it).
    Score s = Score::newRecording(500000);
    s.events.push_back(ScoreEvent::note(56, 16, 60));  // ends at 72
    s.events.push_back(ScoreEvent::note(64, 4, 62));   // starts on the end tick: never plays
    s.events.push_back(ScoreEvent::note(66, 4, 64));   // after it
    s.close(64, 500000);
    const std::string out = writeSmf(s);
    // 0x38 = 56 is the start and 0x08 brings the release to 64, so the note is cut from 16 ticks
    // to 8. The notes at 64 and 66 leave no bytes at all.
    EXPECT_TRUE(out.ends_with(bytes({0x38, 0x91, 0x3C, 0x62, 0x08, 0x81, 0x3C, 0x62,
                                     0x00, 0xFF, 0x2F, 0x00})));
    // find returns the first match, so a position three bytes from the end rules out an earlier
    // End of Track too. The closing zero is left out of the pattern because a C literal would stop
    // there.
    EXPECT_EQ(out.find("\xFF\x2F"), out.size() - 3);  // exactly one End of Track, last
    const SmfReadResult r = readSmf(out);
    ASSERT_TRUE(r.score);
    EXPECT_EQ(r.score->endTick(), 64) << "the loop keeps its length";
    ASSERT_EQ(r.score->noteCount(), 1u);
    EXPECT_EQ(r.score->events[5], ScoreEvent::note(56, 8, 60));
}

TEST(SmfWriter, OverlappingNotesOfOnePitchStillPairWhenTheirEndsAreMoved) {
    // Two touches of the same bar quantised over each other, the later one held past the end.
    Score s = Score::newRecording(500000);
    // The writer moves the end at 70 back to 64, so the file has note-ons at 40 and 48 and
    // note-offs at 52 and 64. Reading pairs 40 with 52 and 48 with 64, hence the lengths 12 and 16
    // instead of the stored 30 and 4.
    s.events.push_back(ScoreEvent::note(40, 30, 60));  // ends at 70
    s.events.push_back(ScoreEvent::note(48, 4, 60));   // ends at 52
    s.close(64, 500000);
    const SmfReadResult r = readSmf(writeSmf(s));
    ASSERT_TRUE(r.score);
    EXPECT_EQ(r.score->endTick(), 64);
    // First in, first out: the earlier start takes the earlier end.
    expectNotes(*r.score, {{40, 12, 1, 60, 98}, {48, 16, 1, 60, 98}});
}

TEST(SmfReader, WorkedExampleReadsBackAsTemplateThenCThenGThenTheEndMarker) {
    const SmfReadResult r = readSmf(workedExampleBytes());
    ASSERT_TRUE(r.score) << r.error;
    const Score& s = *r.score;
    EXPECT_TRUE(s.saved);
    // Five template events, two notes and the end marker. Fatal, because the lines below index up
    // to 7.
    ASSERT_EQ(s.events.size(), 8u);
    const Score tmpl = workedExample();
    for (std::size_t i = 0; i < kTemplateSize; ++i) EXPECT_EQ(s.events[i], tmpl.events[i]) << i;
    EXPECT_EQ(s.events[5], ScoreEvent::note(0, 16, 60));
    EXPECT_EQ(s.events[6], ScoreEvent::note(0, 16, 67));
    EXPECT_EQ(s.events[7], ScoreEvent::endMarker(64));
    EXPECT_EQ(s.tempo(), 500000);
    EXPECT_EQ(s.endTick(), 64);
    EXPECT_EQ(s.firstNoteIndex(), 5u);
}

TEST(SmfReader, WriteReadWriteGivesTheSameBytes) {
    // Chords, a slide, two chords quantised onto one line with different lengths, a note
    // running over the end tick, repeated pitches.
    Score s = Score::newRecording(666666);
    s.events[3].text = "Round trip.mid";
    for (int p : {60, 67, 72, 76}) s.events.push_back(ScoreEvent::note(0, 12, p));
    s.events.push_back(ScoreEvent::note(16, 1, 62));
    s.events.push_back(ScoreEvent::note(16, 20, 65));
    for (int p : {64, 71}) s.events.push_back(ScoreEvent::note(32, 8, p));
    for (int p : {64, 69, 74}) s.events.push_back(ScoreEvent::note(32, 3, p));
    // Would end at 500, so it is cut to the end tick 256 and reads back 56 ticks long. That is why
    // the test compares bytes and note counts, not the events of the two scores.
    s.events.push_back(ScoreEvent::note(200, 300, 89));
    s.close(256, 666666);
    const std::string first = writeSmf(s);
    const SmfReadResult r = readSmf(first);
    ASSERT_TRUE(r.score) << r.error;
    EXPECT_EQ(r.score->noteCount(), s.noteCount());
    EXPECT_EQ(writeSmf(*r.score), first);
    EXPECT_EQ(writeSmf(*readSmf(workedExampleBytes()).score), workedExampleBytes());
}

TEST(SmfReader, FilesOfAnotherProgram) {
    struct Case {
        const char* file;
        int64_t tempo;
        int64_t endTick;
        std::vector<Note> notes;  // in order of their starts, rescaled to 16 per quarter
    };
    // Times are in score ticks: with 96 per quarter six file ticks make one, with 480 thirty do. A
    // duration of 16 is one quarter note in each file.
    const Case cases[] = {
        // Format 0, 96 per quarter, overlapping notes, velocity-0 offs with running status.
        {"mido_format0_div96.mid", 600000, 32,
         {{0, 16, 0, 60, 90}, {8, 16, 0, 64, 80}, {16, 8, 0, 67, 70}}},
        // Format 1, 480 per quarter, three tracks merged; a repeated pitch pairs first in,
        // first out; the tempo is not the second event.
        {"mido_format1_div480.mid", 400000, 48,
         {{0, 16, 0, 72, 100}, {0, 16, 1, 48, 90}, {4, 20, 0, 74, 100}, {8, 24, 1, 48, 90},
          {32, 16, 0, 76, 100}}},
        // End of Track on the last note-off: the end marker still stands after every note.
        {"mido_eot_delta0.mid", 500000, 32, {{0, 16, 1, 60, 98}, {16, 16, 1, 62, 98}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string data = fixture(c.file);
        const SmfReadResult r = readSmf(data);
        ASSERT_TRUE(r.score) << r.error;
        EXPECT_EQ(r.score->tempo(), c.tempo);
        EXPECT_EQ(r.score->endTick(), c.endTick);
        EXPECT_EQ(r.score->events.back().kind, EventKind::EndMarker);
        expectNotes(*r.score, c.notes);
        // Written by us and read again, it keeps its notes.
        const std::string ours = writeSmf(*r.score);
        const SmfReadResult again = readSmf(ours);
        ASSERT_TRUE(again.score);
        expectNotes(*again.score, c.notes);
        // Compared with our first output and not with the fixture: a file with another division
        // cannot come back byte for byte, but our own form must be stable from the first write on.
        EXPECT_EQ(writeSmf(*again.score), ours);
    }
}

// The chunk count goes into the header's track count, so a chunk that is not a track is counted as
// well. The division is split into its high and low byte.
std::string file(int format, int division, const std::vector<std::string>& chunks) {
    std::string out = "MThd" + bytes({0, 0, 0, 6, 0, format, 0, static_cast<int>(chunks.size()),
                                      division >> 8, division & 0xFF});
    for (const std::string& c : chunks) out += c;
    return out;
}
// Only the lowest length byte is filled in, so a body must stay under 256 bytes.
std::string chunk(const std::string& id, const std::string& body) {
    return id + bytes({0, 0, 0, static_cast<int>(body.size())}) + body;
}

TEST(SmfReader, UnusualButValidTracks) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<Note> notes;
        int64_t endTick;
    };
    // Some end ticks come from somewhere other than the notes. In the drum case the first track
    // ends at 4 + 0x1C = 32 and sets the end although its notes are dropped, while the kept note
    // ends at 8. The unreleased note starts at 2 and lasts to End of Track at 18, so it gets 16.
    // The format 2 file has 32 ticks per quarter, so its 0x20 becomes 16, and pitch 72 of its
    // second track must not appear.
    const Case cases[] = {
        {"running status across a meta event, as some writers do",
         file(0, 16, {chunk("MTrk", bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x08,
                                           0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}))}),
         {{0, 8, 0, 60, 64}}, 8},
        {"an unknown chunk is skipped; a system exclusive event too",
         file(0, 16, {chunk("XFIH", "abc"),
                      chunk("MTrk", bytes({0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x91, 0x3E, 0x50,
                                           0x04, 0x81, 0x3E, 0x00, 0x04, 0xFF, 0x2F, 0x00}))}),
         {{0, 4, 1, 62, 80}}, 8},
        {"a note-off without its note-on is dropped; a note never released lasts to the end",
         file(0, 16, {chunk("MTrk", bytes({0x00, 0x80, 0x30, 0x00, 0x02, 0x90, 0x40, 0x20,
                                           0x10, 0xFF, 0x2F, 0x00}))}),
         {{2, 16, 0, 64, 32}}, 18},
        {"notes on channel 10 are General MIDI drums and are left out, in any track",
         file(1, 16, {chunk("MTrk", bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0x26, 0x64, 0x04, 0x89, 0x24, 0x00,
                                           0x00, 0x26, 0x00, 0x1C, 0xFF, 0x2F, 0x00})),
                      chunk("MTrk", bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x99, 0x2A, 0x50, 0x08, 0x90, 0x3C,
                                           0x00, 0x00, 0x89, 0x2A, 0x00, 0x00, 0xFF, 0x2F, 0x00}))}),
         {{0, 8, 0, 60, 64}}, 32},
        {"format 2 plays its first track",
         file(2, 32, {chunk("MTrk", bytes({0x00, 0x90, 0x3C, 0x40, 0x20, 0x3C, 0x00, 0x00, 0xFF,
                                           0x2F, 0x00})),
                      chunk("MTrk", bytes({0x00, 0x90, 0x48, 0x40, 0x20, 0x48, 0x00, 0x00, 0xFF,
                                           0x2F, 0x00}))}),
         {{0, 16, 0, 60, 64}}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmfReadResult r = readSmf(c.data);
        ASSERT_TRUE(r.score) << r.error;
        expectNotes(*r.score, c.notes);
        EXPECT_EQ(r.score->endTick(), c.endTick);
    }
}

TEST(SmfReader, DamagedFilesAreRefusedWithAMessage) {
    struct Case {
        const char* file;
        const char* message;
    };
    // Messages are compared whole, so a change of wording in the reader has to be made here too.
    const Case cases[] = {
        {"damaged_truncated.mid", "Damaged MIDI file: chunk runs past the end"},
        {"damaged_header_only.mid", "MIDI file without tracks"},
        {"damaged_track_length.mid", "Damaged MIDI file: chunk runs past the end"},
        {"damaged_huge_chunk.mid", "Damaged MIDI file: chunk runs past the end"},
        {"damaged_header_length.mid", "Not a MIDI file"},
        {"damaged_smpte.mid", "MIDI files with SMPTE timing are not supported"},
        {"damaged_delta.mid", "Damaged MIDI file: bad delta time"},
        {"damaged_no_status.mid", "Damaged MIDI file: data byte without a status"},
        {"damaged_meta_length.mid", "Damaged MIDI file: bad meta event"},
    };
    for (const Case& c : cases) {
        // A fixture that cannot be opened arrives as an empty string, which the reader refuses
        // with "Not a MIDI file". For the case expecting that message, only the check inside
        // fixture tells the two apart.
        const SmfReadResult r = readSmf(fixture(c.file));
        EXPECT_FALSE(r.score) << c.file;
        EXPECT_EQ(r.error, c.message) << c.file;
    }
}

// A length or a delta time is a variable-length quantity of at most four bytes: the longest
// four-byte ones are read, and one byte more is a damaged file, wherever it stands.
TEST(SmfReader, VariableLengthQuantitiesHaveAtMostFourBytes) {
    // Hides the namespace's file function within this test. It wraps one track body in a format 0
    // header with 0x60 = 96 ticks per quarter.
    auto file = [](const std::string& track) {
        return bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60}) + "MTrk" +
               bytes({0, 0, 0, static_cast<int>(track.size())}) + track;
    };
    // Holds no delta time of its own, so each case must supply it: the delta cases consist of
    // nothing else, and the length cases end in an extra 00 for it.
    const std::string end = bytes({0xFF, 0x2F, 0x00});
    struct Case {
        const char* what;
        std::string track;
        const char* error;  // "" when the file is read
    };
    // The lengths are zero padded with 80 bytes, so their value is 0 and only the number of bytes
    // decides between reading and refusal.
    const Case cases[] = {
        {"a delta of four bytes", bytes({0xFF, 0xFF, 0xFF, 0x7F}) + end, ""},
        {"a delta of five bytes", bytes({0x81, 0x80, 0x80, 0x80, 0x00}) + end, "Damaged MIDI file: bad delta time"},
        {"a text length of four bytes", bytes({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x00, 0x00}) + end, ""},
        {"a text length of five bytes", bytes({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00}) + end,
         "Damaged MIDI file: bad meta event"},
        {"a system exclusive length of four bytes", bytes({0x00, 0xF0, 0x80, 0x80, 0x80, 0x00, 0x00}) + end, ""},
        {"a system exclusive length of five bytes", bytes({0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00}) + end,
         "Damaged MIDI file: bad system exclusive event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmfReadResult r = readSmf(file(c.track));
        EXPECT_EQ(r.error, c.error);
        // A score is present exactly when no error is expected.
        EXPECT_EQ(r.score.has_value(), std::string(c.error).empty());
    }
    // Relies on the four-byte delta staying the first case.
    const SmfReadResult longest = readSmf(file(cases[0].track));
    ASSERT_TRUE(longest.score);
    // 2^28 - 1 ticks of the file's 96 a quarter, to the nearest of the score's 16.
    EXPECT_EQ(longest.score->endTick(), (int64_t{0x0FFFFFFF} * 16 + 0x30) / 0x60);
}

TEST(SmfReader, EveryPrefixOfAGoodFileGivesAScoreOrARefusal) {
    const std::string good = writeSmf(workedExample());
    for (std::size_t n = 0; n < good.size(); ++n) {
        const SmfReadResult r = readSmf(std::string_view(good).substr(0, n));
        // Exactly one of score and error must be set: both or neither fails.
        EXPECT_NE(r.score.has_value(), !r.error.empty()) << n;
        EXPECT_FALSE(r.score) << n;  // every cut loses the end of the declared track
    }
    EXPECT_EQ(readSmf("").error, "Not a MIDI file");
    // Sixteen bytes, longer than the 14 of a MIDI header, so the refusal comes from the wrong tag
    // and not from a lack of data.
    EXPECT_EQ(readSmf("RIFF....WAVEfmt ").error, "Not a MIDI file");
}

}  // namespace
}  // namespace hm
