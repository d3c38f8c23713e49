// A controller's messages as playing events on the bars: which notes play which bar, how a
// second key slides the touch, what a lift ends, each port with its own touch and pedal, a
// port that goes away, the velocity curve, and the bytes that make a message.
#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace hm {
namespace {

// Turns the playing events and pedal changes that come out of a MidiNoteInput into lines of text
// in one shared list, so a test compares kind, bar, time and order in a single check. Messages
// enter through feed, pass through the input, and come back by its two callbacks, which append to
// events.
struct Rig {
    std::vector<std::string> events;
    MidiNoteInput in{[this](const BarEvent& p) {
                         const char* ph = p.phase == TouchPhase::Began ? "began" : p.phase == TouchPhase::Moved ? "moved" : "ended";
                         // The time is cut to whole milliseconds, so the tests feed whole numbers.
                         std::string line = std::string(ph) + " " + std::to_string(p.bar) + " @" +
                                            std::to_string(static_cast<int>(p.timeMs));
                         // Only ports other than 0 are named, which keeps the single-port cases
                         // short. The number comes from subtracting the source of port 0, so it
                         // relies on the sources of successive ports following one another.
                         if (p.source != midiInput(0)) line = "port " + std::to_string(p.source - midiInput(0)) + " " + line;
                         events.push_back(line);
                     },
                     [this](bool down, double t) {
                         events.push_back(std::string(down ? "pedal down" : "pedal up") + " @" +
                                          std::to_string(static_cast<int>(t)));
                     }};
    // Each row goes through fromBytes as three raw bytes, so these tests cover the parsing too.
    // The port is set afterwards because the bytes do not carry it.
    void feed(const std::vector<std::array<int, 4>>& msgs, int port = 0) {
        for (const auto& m : msgs) {
            const unsigned char b[3] = {static_cast<unsigned char>(m[0]), static_cast<unsigned char>(m[1]),
                                        static_cast<unsigned char>(m[2])};
            MidiMessage msg = MidiMessage::fromBytes(b, 3, m[3]);
            msg.port = port;
            in.message(msg);
        }
    }
};

// The expected list is the whole output in order; an extra event fails a case just as a missing
// one does.
struct Case {
    const char* what;
    std::vector<std::array<int, 4>> messages;  // status, data1, data2, time
    std::vector<std::string> expected;
};

// A bar is its note less 52, so 60 plays bar 8, and the keyboard runs from 53 (bar 1) to 89 (bar
// 37). With 60 and then 62 held, lifting 62 tells nothing and does not slide back to 8; when 60 is
// lifted too, the touch ends on bar 10, the last one played.
TEST(MidiNoteInput, NotesPlayTheirBarsAsOneTouch) {
    const std::vector<Case> cases = {
        {"note-on and note-off on the middle C", {{0x90, 60, 100, 10}, {0x80, 60, 0, 50}}, {"began 8 @10", "ended 8 @50"}},
        {"the lowest and highest F", {{0x90, 53, 90, 1}, {0x80, 53, 0, 2}, {0x90, 89, 90, 3}, {0x80, 89, 0, 4}},
         {"began 1 @1", "ended 1 @2", "began 37 @3", "ended 37 @4"}},
        {"notes off the keyboard are ignored", {{0x90, 52, 100, 1}, {0x90, 90, 100, 2}, {0x80, 52, 0, 3}}, {}},
        {"a note-on of velocity 0 is a note-off", {{0x90, 62, 80, 5}, {0x90, 62, 0, 9}}, {"began 10 @5", "ended 10 @9"}},
        {"any channel plays", {{0x95, 64, 80, 5}, {0x85, 64, 0, 9}}, {"began 12 @5", "ended 12 @9"}},
        {"legato: the second key slides, the first one's lift changes nothing",
         {{0x90, 60, 100, 0}, {0x90, 62, 100, 20}, {0x80, 60, 0, 30}, {0x80, 62, 0, 40}},
         {"began 8 @0", "moved 10 @20", "ended 10 @40"}},
        {"the touch lasts until the last key held is lifted, on the bar played last",
         {{0x90, 60, 100, 0}, {0x90, 62, 100, 20}, {0x80, 62, 0, 30}, {0x80, 60, 0, 40}, {0x90, 64, 100, 50}},
         {"began 8 @0", "moved 10 @20", "ended 10 @40", "began 12 @50"}},
        {"a key struck while an older one is still down slides on",
         {{0x90, 60, 100, 0}, {0x90, 62, 100, 20}, {0x80, 62, 0, 30}, {0x90, 64, 100, 35}, {0x80, 60, 0, 40},
          {0x80, 64, 0, 50}},
         {"began 8 @0", "moved 10 @20", "moved 12 @35", "ended 12 @50"}},
        {"a key struck again without a lift is a new stroke", {{0x90, 60, 100, 0}, {0x90, 60, 100, 10}},
         {"began 8 @0", "ended 8 @10", "began 8 @10"}},
        {"all notes off ends the touch", {{0x90, 60, 100, 0}, {0xB0, 123, 0, 5}, {0x80, 60, 0, 9}},
         {"began 8 @0", "ended 8 @5"}},
        {"the pedal is told as it crosses the middle",
         {{0xB0, 64, 127, 1}, {0xB0, 64, 100, 2}, {0xB0, 64, 63, 3}, {0xB0, 64, 0, 4}, {0xB0, 64, 64, 5}},
         {"pedal down @1", "pedal up @3", "pedal down @5"}},
        {"other controllers and messages do nothing", {{0xB0, 1, 127, 1}, {0xE0, 0, 64, 2}, {0xA0, 60, 10, 3}}, {}},
    };
    for (const Case& c : cases) {
        // A new rig for each case: some cases finish with a key or the pedal still down, which
        // would turn the next case's first stroke into a slide.
        Rig r;
        r.feed(c.messages);
        EXPECT_EQ(r.events, c.expected) << c.what;
    }
}

// Each port is an input of its own: its own touch, its own pedal. A port that goes away lets
// go of what it held, at the time it went, and what comes after it begins afresh.
TEST(MidiNoteInput, EachPortKeepsItsOwnTouchAndAPortThatGoesLetsGo) {
    Rig r;
    // Port 1 keeps both its key and its pedal down from here until portGone, so the steps on port
    // 2 in between can be checked against them.
    r.feed({{0x90, 60, 100, 0}, {0xB0, 64, 127, 1}}, 1);
    r.feed({{0x90, 64, 100, 5}}, 2);
    r.feed({{0x80, 64, 0, 10}}, 2);
    EXPECT_EQ(r.events, (std::vector<std::string>{"port 1 began 8 @0", "pedal down @1", "port 2 began 12 @5",
                                                  "port 2 ended 12 @10"}))
        << "no slide from one port's key to another's";
    EXPECT_TRUE(r.in.holding());
    r.feed({{0xB0, 64, 127, 20}, {0xB0, 64, 0, 21}}, 2);
    // pedalDown answers for the ports together: port 2 has pressed and lifted its own pedal, and
    // the answer stays true while one port still holds.
    EXPECT_TRUE(r.in.pedalDown()) << "port 1's pedal is still down";
    r.events.clear();
    r.in.portGone(1, 70);
    // The touch ends before the pedal lifts, and both carry the time handed to portGone.
    EXPECT_EQ(r.events, (std::vector<std::string>{"port 1 ended 8 @70", "pedal up @70"}));
    EXPECT_FALSE(r.in.holding());
    EXPECT_FALSE(r.in.pedalDown());
    r.in.portGone(1, 80);  // told twice, or a port that held nothing
    r.in.portGone(7, 80);
    EXPECT_EQ(r.events.size(), 2u);
    r.events.clear();
    // Plugged in again (the service numbers it anew, or not): a new stroke, not a slide.
    r.feed({{0x90, 62, 100, 90}, {0x80, 60, 0, 95}, {0x80, 62, 0, 99}}, 1);
    // The lift of 60 at 95 belongs to the stroke from before the port went. It must find no key to
    // release, or bar 10 would end at 95 instead of 99.
    EXPECT_EQ(r.events, (std::vector<std::string>{"port 1 began 10 @90", "port 1 ended 10 @99"}));
}

// Note 62 is dropped while 60 is held, so there is no slide and the lift at 7 ends bar 8. The
// dropped key is not remembered as held either: 64 at 9 begins a touch instead of sliding from 62.
TEST(MidiNoteInput, NotesOffIgnoresNoteOnsButLetsThePedalAndLiftsThrough) {
    Rig r;
    r.feed({{0x90, 60, 100, 0}});
    r.in.setNotesOff(true);
    r.feed({{0x90, 62, 100, 5}, {0xB0, 64, 127, 6}, {0x80, 60, 0, 7}});
    r.in.setNotesOff(false);
    r.feed({{0x90, 64, 100, 9}});
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 8 @0", "pedal down @6", "ended 8 @7", "began 12 @9"}));
}

TEST(MidiNoteInput, VelocityScalesTheLevelOnTheSquareLaw) {
    std::vector<float> levels;
    // The pedal callback is left empty, as only notes are sent here.
    MidiNoteInput in([&](const BarEvent& p) { levels.push_back(p.velocity); }, {});
    for (int v : {127, 64, 32, 1}) {
        in.message(MidiMessage::noteOn(0, 60, v));
        in.message(MidiMessage::noteOff(0, 60));
    }
    // Each stroke gives two levels, one as it begins and one as it ends, so the even indexes 0, 2,
    // 4 and 6 are the strikes at 127, 64, 32 and 1.
    ASSERT_EQ(levels.size(), 8u);
    EXPECT_FLOAT_EQ(levels[0], 1.0f);
    // The level is (velocity / 127) squared: 64 gives about 0.254, which is -11.9 dB, and halving
    // the velocity again takes off about 12 dB more.
    EXPECT_NEAR(20 * std::log10(levels[2]), -11.9, 0.1);
    EXPECT_NEAR(20 * std::log10(levels[4]), -23.9, 0.1);
    EXPECT_GT(levels[6], 0.0f);
    EXPECT_LT(levels[6], 0.001f);
    // The level goes back to the velocity it came from, for every velocity.
    for (int v = 1; v <= 127; ++v) EXPECT_EQ(levelVelocity(velocityLevel(v)), v);
    EXPECT_EQ(velocityLevel(0), 0.0f);
    // Zero is the one velocity that does not come back as itself, which is why the loop above
    // starts at 1. Levels above full are held at 127.
    EXPECT_EQ(levelVelocity(0), 1) << "a sounding note never goes out as a note-off";
    EXPECT_EQ(levelVelocity(2.0f), 127);
}

// A size of 0 is how fromBytes says that the bytes are no message, so a caller has to look at it
// before using the rest.
TEST(MidiMessageBytes, OnlyWholeChannelMessagesAreMessages) {
    const unsigned char noteOn[] = {0x91, 60, 100};
    MidiMessage m = MidiMessage::fromBytes(noteOn, 3, 7.5);
    EXPECT_EQ(m.size, 3);
    EXPECT_EQ(m.kind(), kNoteOn);
    // Channels count from 0: the low half of 0x91 is 1.
    EXPECT_EQ(m.channel(), 1);
    EXPECT_EQ(m.timeMs, 7.5);
    const unsigned char program[] = {0xC0, 11};
    EXPECT_EQ(MidiMessage::fromBytes(program, 2).size, 2);
    const unsigned char shortNote[] = {0x90, 60};
    const unsigned char dataFirst[] = {60, 100, 0};
    // The second byte has its top bit set, which marks a status byte, so it cannot stand as a note
    // number.
    const unsigned char badData[] = {0x90, 0x90, 100};
    const unsigned char system[] = {0xF8};
    const unsigned char sysex[] = {0xF0, 1, 2, 0xF7};
    EXPECT_EQ(MidiMessage::fromBytes(shortNote, 2).size, 0);
    EXPECT_EQ(MidiMessage::fromBytes(dataFirst, 3).size, 0);
    EXPECT_EQ(MidiMessage::fromBytes(badData, 3).size, 0);
    EXPECT_EQ(MidiMessage::fromBytes(system, 1).size, 0);
    EXPECT_EQ(MidiMessage::fromBytes(sysex, 4).size, 0);
    EXPECT_EQ(MidiMessage::fromBytes(nullptr, 3).size, 0);
    EXPECT_EQ(MidiMessage::noteOn(0, 60, 0).data2, 1) << "a note-on is never a note-off in disguise";
    // Data values over 127 are brought down to 127 instead of spilling into the top bit, and
    // channel 3 goes into the low half of the status byte.
    EXPECT_EQ(MidiMessage::noteOn(3, 200, 300), (MidiMessage{0x93, 127, 127, 3, 0}));
}

TEST(MidiPorts, NamesMatchWholeFirstThenByAPartAnyCase) {
    const std::vector<std::string> ports = {"Midi Through:Midi Through Port-0 14:0", "Keystation 49:Keystation MIDI 1 20:0",
                                            "Keystation"};
    // The port at index 1 contains this name too and comes earlier in the list, so the whole-name
    // search has to go through every port before parts are tried.
    EXPECT_EQ(matchPort(ports, "Keystation"), 2) << "an exact name first";
    EXPECT_EQ(matchPort(ports, "keystation midi"), 1);
    EXPECT_EQ(matchPort(ports, "through"), 0);
    EXPECT_EQ(matchPort(ports, "Nothing"), -1);
    // An empty name is part of every string, so it needs its own answer or it would pick the first
    // port.
    EXPECT_EQ(matchPort(ports, ""), -1);
    // Each control character becomes one question mark, so a port name cannot break a line or
    // start a terminal sequence where it is printed.
    EXPECT_EQ(printablePortName("a\nb\x1b"), "a?b?");
    const std::string longName(100, 'x');
    EXPECT_EQ(printablePortName(longName), std::string(80, 'x') + "...");
    // Never cut inside a character: "é" is two bytes.
    std::string accents;
    for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";
    const std::string shown = printablePortName(accents);
    // The limit counts bytes, not characters: of the 50 characters in 100 bytes, the 80 bytes kept
    // hold the first 40 whole.
    EXPECT_EQ(shown, accents.substr(0, 80) + "...");
}

}  // namespace
}  // namespace hm
