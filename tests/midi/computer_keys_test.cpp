// The computer keyboard's keys: the lower row the natural notes from C, the row above the
// sharps, Z and X the octave, Space PLAY; keys known by their place; repeats and shortcuts
// play nothing; the help lists every key.
#include "keyboard/computer_keys.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

struct KeysRig {
    std::vector<std::string> events;
    std::vector<int> sources;
    ComputerKeys keys{[this](const BarEvent& p) {
        const char* ph = p.phase == TouchPhase::Began ? "began" : p.phase == TouchPhase::Moved ? "moved" : "ended";
        events.push_back(std::string(ph) + " " + std::to_string(p.bar));
        sources.push_back(p.source);
    }};
    bool press(const std::string& key, bool down = true, unsigned mods = 0, bool repeat = false,
               const std::string& position = "") {
        KeyEvent e;
        e.key = key;
        e.position = position;
        e.down = down;
        e.mods = mods;
        e.repeat = repeat;
        e.timeMs = 1;
        return keys.key(e);
    }
    void tap(const std::string& key) {
        press(key);
        press(key, false);
    }
};

TEST(ComputerKeys, TheRowsPlayNaturalsAndSharpsFromC) {
    // From the middle C (bar 8): every key's bar.
    const std::vector<std::pair<const char*, int>> cases = {
        {"A", 8},  {"W", 9},  {"S", 10}, {"E", 11}, {"D", 12}, {"F", 13}, {"T", 14}, {"G", 15}, {"Y", 16},
        {"H", 17}, {"U", 18}, {"J", 19}, {"K", 20}, {"O", 21}, {"L", 22}, {"P", 23}, {";", 24}, {"'", 25},
    };
    for (const auto& [key, bar] : cases) {
        KeysRig r;
        r.tap(key);
        EXPECT_EQ(r.events, (std::vector<std::string>{"began " + std::to_string(bar), "ended " + std::to_string(bar)}))
            << key;
    }
}

TEST(ComputerKeys, OctavesStopAtTheEndsAndKeysOffTheKeyboardAreSilent) {
    KeysRig r;
    r.tap("Z");
    EXPECT_EQ(r.keys.octaveC(), 48);
    r.tap("Z");
    EXPECT_EQ(r.keys.octaveC(), 48) << "no lower";
    r.tap("A");  // C3: below the low F
    EXPECT_TRUE(r.events.empty());
    r.tap("F");  // F3, the lowest bar
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 1", "ended 1"}));
    r.events.clear();
    r.tap("X");
    r.tap("X");
    r.tap("X");
    EXPECT_EQ(r.keys.octaveC(), 72);
    r.tap("'");  // F6, the highest bar
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 37", "ended 37"}));
}

TEST(ComputerKeys, ASecondKeySlidesRepeatsAndShortcutsPlayNothing) {
    KeysRig r;
    r.press("A");
    r.press("A", true, 0, true);  // held: the system repeats it
    r.press("D");
    r.press("A", false);
    r.press("D", false);
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 8", "moved 12", "ended 12"}));
    r.events.clear();
    EXPECT_FALSE(r.press("S", true, kModCtrl));
    EXPECT_FALSE(r.press("S", true, kModAlt));
    EXPECT_TRUE(r.press("S", true, kModShift));
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 10"}));
    EXPECT_FALSE(r.press("Return")) << "not a playing key";
}

// The keys are one input with one touch: it lasts, on the bar played onto last, until the
// last key held is lifted, whichever key that is.
TEST(ComputerKeys, TheTouchLastsUntilTheLastKeyHeldIsLifted) {
    struct Case {
        std::vector<std::pair<const char*, bool>> keys;  // key, down
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {{{"A", true}, {"D", true}, {"D", false}, {"A", false}}, {"began 8", "moved 12", "ended 12"}},
        {{{"A", true}, {"D", true}, {"A", false}, {"D", false}}, {"began 8", "moved 12", "ended 12"}},
        {{{"A", true}, {"D", true}, {"D", false}, {"G", true}, {"A", false}, {"G", false}},
         {"began 8", "moved 12", "moved 15", "ended 15"}},
        {{{"A", true}, {"D", true}, {"D", false}, {"D", true}, {"D", false}, {"A", false}},
         {"began 8", "moved 12", "ended 12", "began 12", "ended 12"}},
        {{{"A", true}, {"S", true}, {"D", true}, {"S", false}, {"D", false}, {"A", false}},
         {"began 8", "moved 10", "moved 12", "ended 12"}},
    };
    for (const Case& c : cases) {
        KeysRig r;
        std::string trace;
        for (const auto& [key, down] : c.keys) {
            trace += std::string(down ? "+" : "-") + key + " ";
            r.press(key, down);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(r.events, c.events);
        EXPECT_EQ(r.sources, std::vector<int>(r.events.size(), kKeysInput));
        EXPECT_FALSE(r.keys.touch().active());
    }
}

// Muted (an overlay that edits what the keys play is open), the note keys are taken and play
// nothing; Space and the octaves still work.
TEST(ComputerKeys, MutedTheNoteKeysPlayNothing) {
    KeysRig r;
    int plays = 0;
    r.keys.onPlay = [&] { ++plays; };
    r.keys.setNotesOff(true);
    EXPECT_TRUE(r.press("A"));
    EXPECT_TRUE(r.press("A", false));
    r.tap("X");
    EXPECT_TRUE(r.press("Space"));
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(r.keys.octaveC(), 72);
    r.keys.setNotesOff(false);
    r.tap("A");
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 20", "ended 20"}));
}

// After an octave change two keys can name one bar: the second, struck while the first is
// held, strikes that bar again instead of sliding onto the bar it is already on (silently).
TEST(ComputerKeys, ASecondKeyOnTheBarHeldStrikesItAgain) {
    KeysRig r;
    r.press("K");  // C5 from the middle C: bar 20
    r.tap("X");
    r.press("A");  // C5 again, now from the upper octave
    r.press("K", false);
    r.press("A", false);
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 20", "ended 20", "began 20", "ended 20"}));
}

TEST(ComputerKeys, KeysAreKnownByTheirPlace) {
    KeysRig r;
    // On a French keyboard the key right of Caps Lock is "Q".
    r.press("Q", true, 0, false, "A");
    r.press("Q", false, 0, false, "A");
    EXPECT_EQ(r.events, (std::vector<std::string>{"began 8", "ended 8"}));
}

TEST(ComputerKeys, SpaceIsPlayOnlyWhereAScreenHasOne) {
    KeysRig r;
    EXPECT_FALSE(r.press("Space")) << "left to others without a PLAY";
    int plays = 0;
    r.keys.onPlay = [&] { ++plays; };
    EXPECT_TRUE(r.press("Space"));
    EXPECT_TRUE(r.press("Space", true, 0, true));
    EXPECT_TRUE(r.press("Space", false));
    EXPECT_TRUE(r.press("Space"));
    EXPECT_EQ(plays, 2) << "once a press, not at every repeat";
    EXPECT_TRUE(r.events.empty());
}

TEST(ComputerKeys, TheHelpListsEveryKey) {
    std::string help;
    for (const std::string& line : computerKeyHelpLines()) help += line + "\n";
    for (const KeyBinding& b : computerKeyMap()) EXPECT_NE(help.find(b.key), std::string::npos) << b.key;
    EXPECT_NE(help.find("PLAY"), std::string::npos);
}

}  // namespace
}  // namespace hm
