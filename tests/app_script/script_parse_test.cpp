// The script parser: every command, comments, quoting, bad lines and the one-finger rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/script.h"
#include "core/atomic_file.h"

namespace hm {
namespace {

using Kind = ScriptTarget::Kind;

// The three target builders fill ScriptTarget in member order: kind, x, y, text. A point leaves
// the text empty, while a label or a name leaves both coordinates at 0, so an expected target
// states the unused members too.
ScriptTarget point(float x, float y) { return {Kind::Point, x, y, {}}; }
ScriptTarget label(std::string s) { return {Kind::Label, 0, 0, std::move(s)}; }
ScriptTarget name(std::string s) { return {Kind::Name, 0, 0, std::move(s)}; }

// Members other than op keep the defaults of ScriptCommand. The other builders start from here, so
// a table row spells out just what its line should set, and expectSame holds the rest to the
// defaults.
ScriptCommand make(ScriptOp op) {
    ScriptCommand c;
    c.op = op;
    return c;
}
ScriptCommand at(ScriptOp op, ScriptTarget t) {
    ScriptCommand c = make(op);
    c.at = std::move(t);
    return c;
}
// The text comes first here although a script line writes the object's name first: expect
// coach.chordLine "..." becomes withText(op, "...", "coach.chordLine"). An empty objectName stands
// for a line that names no object.
ScriptCommand withText(ScriptOp op, std::string text, std::string objectName = {}) {
    ScriptCommand c = make(op);
    c.text = std::move(text);
    c.name = std::move(objectName);
    return c;
}
ScriptCommand timed(ScriptOp op, double ms) {
    ScriptCommand c = make(op);
    c.ms = ms;
    return c;
}
// The end point and the time are both part of the command: "drag 100 200 300 200 250" starts at
// 100,200, ends at 300,200 and takes 250 ms.
ScriptCommand drag(ScriptTarget from, ScriptTarget to, double ms) {
    ScriptCommand c = timed(ScriptOp::Drag, ms);
    c.at = std::move(from);
    c.to = std::move(to);
    return c;
}

// Compares member by member with EXPECT, so one run reports each member that differs. The line and
// the source are left out, because they depend on where the command stands in the script; the
// caller checks those.
void expectSame(const ScriptCommand& got, const ScriptCommand& want) {
    EXPECT_EQ(got.op, want.op);
    EXPECT_EQ(got.at, want.at);
    EXPECT_EQ(got.to, want.to);
    EXPECT_DOUBLE_EQ(got.ms, want.ms);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.like, want.like);
}

// expect or await: [NAME] [like] "TEXT" [MS].
ScriptCommand check(ScriptOp op, std::string text, std::string objectName, bool like, double ms = 0) {
    ScriptCommand c = withText(op, std::move(text), std::move(objectName));
    c.like = like;
    // An expect takes no time, so it keeps the default 0, and expectSame then demands that the
    // parser left ms at 0 as well.
    c.ms = ms;
    return c;
}

// Each row is parsed as a script of its own and must give exactly one command equal to want. A new
// command or a new form of an old one belongs in this table, and its refusals in the table of the
// next test.
TEST(ScriptParse, EveryCommandInItsForms) {
    struct Case {
        const char* line;
        ScriptCommand want;
    };
    // Some rows fix rules that are easy to break. Key names come back in one spelling ("space"
    // gives "Space", "a" gives "A"). type drops a single blank after the command and keeps the
    // rest as written, so two blanks before "two" leave one, and a # there is text. Elsewhere a #
    // opens a comment only at the start of a word: "bar#1" stays a name. A word that merely begins
    // with digits, such as "12abc", is a name and not a coordinate.
    const Case cases[] = {
        {"wait 500", timed(ScriptOp::Wait, 500)},
        {"wait 0", timed(ScriptOp::Wait, 0)},
        {"wait 12.5", timed(ScriptOp::Wait, 12.5)},
        {"pause 200", timed(ScriptOp::Pause, 200)},
        {"down 10 20", at(ScriptOp::Down, point(10, 20))},
        {"move 10.5 -3", at(ScriptOp::Move, point(10.5f, -3))},
        {"up 0 0", at(ScriptOp::Up, point(0, 0))},
        {"tap 640 400", at(ScriptOp::Tap, point(640, 400))},
        {"tap \"Hold\"", at(ScriptOp::Tap, label("Hold"))},
        {"tap \"Hold ON\"", at(ScriptOp::Tap, label("Hold ON"))},
        {"tap \"say \\\"hi\\\" \\\\ bye\"", at(ScriptOp::Tap, label("say \"hi\" \\ bye"))},
        {"tap \"Più # forte\"", at(ScriptOp::Tap, label("Più # forte"))},
        {"tap coach.hold", at(ScriptOp::Tap, name("coach.hold"))},
        {"tap bar.8", at(ScriptOp::Tap, name("bar.8"))},
        {"tap 12abc", at(ScriptOp::Tap, name("12abc"))},
        {"drag 100 200 300 200 250", drag(point(100, 200), point(300, 200), 250)},
        {"drag picker.wheel \"Major\" 0", drag(name("picker.wheel"), label("Major"), 0)},
        {"key Return", withText(ScriptOp::Key, "Return")},
        {"key space", withText(ScriptOp::Key, "Space")},
        {"key a", withText(ScriptOp::Key, "A")},
        {"key escape", withText(ScriptOp::Key, "Escape")},
        {"key \"#\"", withText(ScriptOp::Key, "#")},
        {"type hello", withText(ScriptOp::Type, "hello")},
        {"type  two  blanks # and no comment", withText(ScriptOp::Type, " two  blanks # and no comment")},
        {"type Città \"vecchia\"", withText(ScriptOp::Type, "Città \"vecchia\"")},
        {"shot out/coach.png", withText(ScriptOp::Shot, "out/coach.png")},
        {"shot \"my shots/Coach.PNG\"", withText(ScriptOp::Shot, "my shots/Coach.PNG")},
        {"layout out/coach.json", withText(ScriptOp::Layout, "out/coach.json")},
        {"expect \"C  Major  Chord 1\"", withText(ScriptOp::Expect, "C  Major  Chord 1")},
        {"expect coach.chordLine \"C  Major  Chord 1\"", withText(ScriptOp::Expect, "C  Major  Chord 1", "coach.chordLine")},
        {"expect coach.chordLine \"\"", withText(ScriptOp::Expect, "", "coach.chordLine")},
        {"expect like \"Ready to Play: *\"", check(ScriptOp::Expect, "Ready to Play: *", "", true)},
        {"expect pageText like \"Playing MIDI: *\"", check(ScriptOp::Expect, "Playing MIDI: *", "pageText", true)},
        {"await \"Ready\" 2000", check(ScriptOp::Await, "Ready", "", false, 2000)},
        {"await pageText \"Ready to Play: Blues.mid\" 3000",
         check(ScriptOp::Await, "Ready to Play: Blues.mid", "pageText", false, 3000)},
        {"await pageText like \"Ready to Play: *\" 3000 # read off the UI thread",
         check(ScriptOp::Await, "Ready to Play: *", "pageText", true, 3000)},
        {"await like \"*bpm*\" 0", check(ScriptOp::Await, "*bpm*", "", true, 0)},
        {"quit", make(ScriptOp::Quit)},
        {"caption \"Mallet 1 on C\"", withText(ScriptOp::Caption, "Mallet 1 on C")},
        {"caption \"Più # forte\" # with a comment", withText(ScriptOp::Caption, "Più # forte")},
        {"caption", make(ScriptOp::Caption)},
        {"caption # away with it", make(ScriptOp::Caption)},
        {"mark bar.8 \"1\"", [] {
             // A mark carries both a place and a label, which no single builder above sets, so a
             // lambda called on the spot adds the text to what at() made.
             ScriptCommand c = at(ScriptOp::Mark, name("bar.8"));
             c.text = "1";
             return c;
         }()},
        {"mark 100 200 \"4\"", [] {
             ScriptCommand c = at(ScriptOp::Mark, point(100, 200));
             c.text = "4";
             return c;
         }()},
        {"mark \"Hold\" \"here\"", [] {
             ScriptCommand c = at(ScriptOp::Mark, label("Hold"));
             c.text = "here";
             return c;
         }()},
        {"mark", make(ScriptOp::Mark)},
        // Blanks around and a comment after.
        {"   tap 1 2   ", at(ScriptOp::Tap, point(1, 2))},
        {"\ttap\t1\t2", at(ScriptOp::Tap, point(1, 2))},
        {"wait 100 # the fade", timed(ScriptOp::Wait, 100)},
        {"tap \"#\" # a label that is a hash", at(ScriptOp::Tap, label("#"))},
        {"tap bar#1", at(ScriptOp::Tap, name("bar#1"))},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace puts the script line into each failure
        // message; without it a failure would not tell which row it came from.
        SCOPED_TRACE(c.line);
        // Moves and lifts need a touch that is down.
        bool needsDown = c.want.op == ScriptOp::Move || c.want.op == ScriptOp::Up;
        ParsedScript p = parseScript(std::string(needsDown ? "down 0 0\n" : "") + c.line);
        // GoogleTest evaluates the streamed message only when the assertion fails, so
        // errors.front() is not reached after a good parse, when there is no error to take.
        ASSERT_TRUE(p.ok()) << p.errors.front().message;
        ASSERT_EQ(p.commands.size(), needsDown ? 2u : 1u);
        expectSame(p.commands.back(), c.want);
        EXPECT_EQ(p.commands.back().line, needsDown ? 2 : 1);
        // The source is the whole line as written, with its outer blanks and its comment: for "
        // tap 1 2   " the blanks on both sides must still be there.
        EXPECT_EQ(p.commands.back().source, c.line);
    }
}

// A refused line must give one error and no command. The reason is matched as a part of the
// message, so the wording around it may change without touching the table.
TEST(ScriptParse, BadLinesAreRefusedWithAReason) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // Command names are case-sensitive, hence "Tap" is unknown. Times fail in two ways: what is
    // not a finite number ("soon", "inf", "nan") counts as no time given, while -5 and 1e12 are
    // numbers outside the range; pause has a limit of its own, so 60001 is refused. In quotes, \n
    // is refused, whereas the table of good lines accepts \" and \\. In the last row the C++
    // escape \x01 ends before the z because z is no hex digit; a letter from a to f there would be
    // read into the escape.
    const Case cases[] = {
        {"jump 10 20", "unknown command \"jump\""},
        {"Tap 10 20", "unknown command \"Tap\""},
        {"\"Hold\"", "unknown command"},
        {"wait", "needs a time in milliseconds"},
        {"wait soon", "needs a time in milliseconds"},
        {"wait -5", "a time from 0 to"},
        {"wait 1e12", "a time from 0 to"},
        {"wait inf", "needs a time in milliseconds"},
        {"wait nan", "needs a time in milliseconds"},
        {"wait 100 200", "unexpected \"200\""},
        {"pause", "needs a time in milliseconds"},
        {"pause 60001", "a pause lasts at most 60000 milliseconds"},
        {"tap", "needs a place"},
        {"tap 100", "a point needs X and Y"},
        {"tap 100 down", "a point needs X and Y"},
        {"tap 1 2 3", "unexpected \"3\""},
        {"tap \"\"", "an empty label"},
        {"tap \"Hold", "a quote is not closed"},
        {"tap \"Hold\"ON", "closing quote must be followed by a blank"},
        {"tap Ho\"ld\"", "a quote inside a word"},
        {"tap \"a\\nb\"", "backslash"},
        {"tap # only a comment", "needs a place"},
        {"drag 1 2 3 4", "needs a time in milliseconds"},
        {"drag 1 2 3", "a point needs X and Y"},
        {"drag 1 2 3 4 -1", "a time from 0 to"},
        {"key", "key needs a key name"},
        {"key Retrun", "no key is called \"Retrun\""},
        {"key a b", "unexpected \"b\""},
        {"type", "type needs the text"},
        {"type ", "type needs the text"},
        {"shot", "shot needs a file name ending in .png"},
        {"shot coach.jpg", "ending in .png"},
        {"shot a.png b.png", "unexpected \"b.png\""},
        {"layout", "layout needs a file name ending in .json"},
        {"layout coach.png", "ending in .json"},
        {"layout a.json b.json", "unexpected \"b.json\""},
        {"expect", "expect needs"},
        {"expect coach.chordLine", "expect needs"},
        {"expect \"\"", "expect needs"},
        {"expect bare words", "expect needs"},
        {"expect \"a\" \"b\"", "unexpected \"b\""},
        {"expect name \"a\" more", "unexpected \"more\""},
        {"expect like", "expect needs"},
        {"expect pageText like", "expect needs"},
        {"expect \"a\" 100", "unexpected \"100\""},
        {"await", "await needs"},
        {"await \"Ready\"", "needs a time in milliseconds"},
        {"await pageText \"Ready\"", "needs a time in milliseconds"},
        {"await pageText 100", "await needs"},
        {"await like 100", "await needs"},
        {"await \"a\" -1", "a time from 0 to"},
        {"await \"a\" 5 6", "unexpected \"6\""},
        {"quit now", "unexpected \"now\""},
        {"caption bare words", "caption needs its words in quotes"},
        {"caption \"\"", "caption needs its words in quotes"},
        {"caption \"a\" \"b\"", "unexpected \"b\""},
        {"mark bar.8", "mark needs a place and its label"},
        {"mark bar.8 1", "mark needs a place and its label"},
        {"mark bar.8 \"\"", "mark needs a place and its label"},
        {"mark 100 \"1\"", "a point needs X and Y"},
        {"mark bar.8 \"1\" \"2\"", "unexpected \"2\""},
        {"tap \xff\xfe", "not valid UTF-8"},
        {"type caf\xc3", "not valid UTF-8"},
        {"type \xc0\xaf", "not valid UTF-8"},        // an overlong '/'
        {"type \xed\xa0\x80", "not valid UTF-8"},    // a surrogate
        {"type a\x01z", "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedScript p = parseScript(c.line);
        // Asserted, not just expected, because the checks below index errors[0]. Exactly one error
        // also means that a line with several things wrong is reported once.
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_TRUE(p.commands.empty());
        EXPECT_EQ(p.errors[0].line, 1);
        EXPECT_EQ(p.errors[0].source, c.line);
        EXPECT_NE(p.errors[0].message.find(c.reason), std::string::npos) << p.errors[0].message;
    }
}

TEST(ScriptParse, CommentsBlankLinesAndLineEndsKeepTheLineNumbers) {
    ParsedScript p = parseScript("# a script\r\n\r\n   \n\t# indented comment\nwait 10\r\ntap \"OK\"\n# the end");
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0].line, 5);
    // The \r of a Windows line end is not part of the source; otherwise it would end up in the
    // messages that quote the line.
    EXPECT_EQ(p.commands[0].source, "wait 10");
    EXPECT_EQ(p.commands[1].line, 6);
    EXPECT_EQ(p.commands[1].at, label("OK"));
    // An empty script is a good script with nothing to do, not an error.
    EXPECT_TRUE(parseScript("").ok());
    EXPECT_TRUE(parseScript("").commands.empty());
}

TEST(ScriptParse, EveryBadLineIsReportedBeforeAnythingRuns) {
    ParsedScript p = parseScript("wait 10\nshot a.png\nfly away\ntap 1\nquit\n");
    ASSERT_EQ(p.errors.size(), 2u);
    EXPECT_EQ(p.errors[0].line, 3);
    EXPECT_EQ(p.errors[0].source, "fly away");
    EXPECT_EQ(p.errors[1].line, 4);
    // The form is file:line: source: message. The errors the program prints have the same form,
    // and the program's tests compare them word for word, so a change here shows there too.
    EXPECT_EQ(describeLine("s.txt", p.errors[1].line, p.errors[1].source, p.errors[1].message),
              "s.txt:4: tap 1: a point needs X and Y");
}

// down opens a touch and up closes it, and move needs one open. tap and drag are whole touches of
// their own, so they are refused while one is held; wait, key and type may come in between. A
// touch still held when the script ends is no error.
TEST(ScriptParse, OneFingerATouchIsLiftedBeforeTheNextBegins) {
    struct Case {
        const char* script;
        // Script lines count from 1, so 0 is free to mean that no line is bad.
        int badLine;  // 0: good
        const char* reason;
    };
    const Case cases[] = {
        {"down 1 1\nmove 2 2\nup 2 2\ntap 3 3\ndrag 1 1 2 2 10", 0, ""},
        {"down 1 1\nwait 100\nkey Escape\ntype x\nup 1 1", 0, ""},
        {"down 1 1", 0, ""},  // held to the end
        {"move 1 1", 1, "move without a down"},
        {"up 1 1", 1, "up without a down"},
        {"down 1 1\nup 1 1\nup 1 1", 3, "up without a down"},
        {"down 1 1\ndown 2 2", 2, "the touch pressed on line 1 is still down"},
        {"down 1 1\ntap 2 2", 2, "still down"},
        {"wait 5\ndown 1 1\ndrag 1 1 2 2 10", 3, "pressed on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ParsedScript p = parseScript(c.script);
        if (!c.badLine) {
            EXPECT_TRUE(p.ok()) << p.errors.front().message;
            continue;
        }
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_EQ(p.errors[0].line, c.badLine);
        EXPECT_NE(p.errors[0].message.find(c.reason), std::string::npos) << p.errors[0].message;
    }
}

// A pattern must cover the whole text, not a part of it: "exact" does not match "exact!". A star
// may also have to give way to a later match: for "*abc" against "abcabc" it must take the first
// "abc", since stopping at the first place where "abc" fits would leave three letters over.
// "a*a*a" needs three letters a, so "aa" fails though both stars may be empty.
TEST(ScriptPattern, AStarStandsForAnyTextNoneIncluded) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Ready to Play: Blues.mid", "Ready to Play: *", true},
        {"Ready to Play: ", "Ready to Play: *", true},
        {"Selected File: Blues.mid", "Ready to Play: *", false},
        {"Playing MIDI: a.mid", "Playing MIDI: *.mid", true},
        {"Playing MIDI: a.mid.bak", "Playing MIDI: *.mid", false},
        {"120 bpm 4/ 4", "* bpm *", true},
        {"abcabc", "*abc", true},
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"exact", "exact", true},
        {"exact!", "exact", false},
        {"", "*", true},
        {"", "", true},
        {"x", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matchesPattern(c.text, c.pattern), c.matches) << c.text << " / " << c.pattern;
}

TEST(ScriptParse, EveryExampleAndTutorialScriptReads) {
    int n = 0;
    // The walk goes into subfolders, which is how the tutorials folder below the examples is
    // reached.
    for (const auto& e : std::filesystem::recursive_directory_iterator(HARMOLIN_EXAMPLE_SCRIPTS)) {
        if (e.path().extension() != ".txt") continue;
        SCOPED_TRACE(e.path().string());
        // A file that cannot be read turns into an empty script, which parses without errors. The
        // check below that there are commands is what catches it.
        ParsedScript p = parseScript(readWholeFile(e.path().string()).value_or(""));
        EXPECT_TRUE(p.ok()) << (p.ok() ? "" : describeLine(e.path().string(), p.errors[0].line, p.errors[0].source,
                                                          p.errors[0].message));
        EXPECT_FALSE(p.commands.empty());
        ++n;
    }
    // Without a lower bound the test would pass when the folder holds no scripts, since the loop
    // would then check nothing.
    EXPECT_GE(n, 6) << "the examples and the four tutorials";
}

// The pictures the build makes from scripts (help cards, the Sequencer's screenshots, the
// package's screenshots, the examples) are checked before they are taken: between the last input and each shot stands an
// expect or an await, so that a screen that is not what its picture claims stops the build.
TEST(ScriptParse, EveryShotOfTheShippedScriptsIsCheckedFirst) {
    int shots = 0;
    for (const char* folder : {HARMOLIN_EXAMPLE_SCRIPTS, HARMOLIN_HELP_SCRIPTS, HARMOLIN_PACKAGE_SCRIPTS}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
            if (e.path().extension() != ".txt") continue;
            SCOPED_TRACE(e.path().string());
            ParsedScript p = parseScript(readWholeFile(e.path().string()).value_or(""));
            // Stops the whole test at the first script that does not parse, because the order of
            // checks and shots can be judged only on a complete list of commands.
            ASSERT_TRUE(p.ok());
            // Starts afresh for each script, so a shot that comes before the first check of its
            // own script fails, whatever the script before it did.
            bool checked = false;
            for (const ScriptCommand& c : p.commands) {
                switch (c.op) {
                case ScriptOp::Expect:
                case ScriptOp::Await: checked = true; break;
                // Input may change the screen, so it makes an earlier check stale: expect, tap,
                // shot fails, while tap, expect, shot passes. A shot does not clear the flag, so
                // several shots may follow one check.
                case ScriptOp::Down:
                case ScriptOp::Move:
                case ScriptOp::Up:
                case ScriptOp::Tap:
                case ScriptOp::Drag:
                case ScriptOp::Key:
                case ScriptOp::Type: checked = false; break;
                case ScriptOp::Shot:
                    ++shots;
                    EXPECT_TRUE(checked) << "line " << c.line << ": " << c.source << " is taken unchecked";
                    break;
                // The remaining commands, such as wait, caption and mark, leave the flag alone: a
                // check followed by a wait and then a shot still counts as checked.
                default: break;
                }
            }
        }
    }
    // The least total is 35, counted over the three folders together and not for each one. Like
    // the count in the test above, it keeps the loops from passing with nothing to look at.
    EXPECT_GE(shots, 17 + 13 + 5) << "the help pictures, the Sequencer's screenshots and the package's";
}

// Covers three accepted command lines (all the script options, drawing only for shots, and no
// options at all) and then the refused ones.
TEST(ScriptCommandLine, TheScriptOptions) {
    std::vector<const char*> args = {"harmolin", "--headless", "--scene", "vibe", "--script", "chord.txt",
                                     "--audio-out", "chord.wav", "--size", "1024x768", "--language", "it",
                                     "--video-out", "out/Chord.MP4"};
    std::string err;
    auto o = parseCommandLine(static_cast<int>(args.size()), args.data(), &err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->script, "chord.txt");
    EXPECT_EQ(o->audioOut, "chord.wav");
    // The ending .MP4 is accepted in capitals and the path is kept as typed. Among the refused
    // lines, "a.mkv" has another ending and "mp4" is a bare word without a dot.
    EXPECT_EQ(o->videoOut, "out/Chord.MP4");
    EXPECT_EQ(o->windowWidth, 1024);
    EXPECT_EQ(o->windowHeight, 768);
    EXPECT_EQ(o->language, "it");
    EXPECT_EQ(o->firstScene, "vibe");
    EXPECT_FALSE(o->drawOnlyShots);

    const char* fast[] = {"harmolin", "--headless", "--script", "s.txt", "--draw-only-shots"};
    // The count is written by hand and must equal the number of entries in the array, the program
    // name included.
    auto f = parseCommandLine(5, fast, &err);
    ASSERT_TRUE(f) << err;
    EXPECT_TRUE(f->drawOnlyShots);

    // With the program name alone the window is 1280 by 800, and an empty string means that the
    // option was not given.
    const char* none[] = {"harmolin"};
    auto d = parseCommandLine(1, none, &err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowWidth, 1280);
    EXPECT_EQ(d->windowHeight, 800);
    EXPECT_EQ(d->script, "");
    EXPECT_EQ(d->videoOut, "");
    EXPECT_EQ(d->language, "");

    // The rows fall into groups: options without their value, malformed sizes, widths out of range
    // (63 and 8193 are both refused), and language codes that are not two small letters. The rest
    // are combinations: a recording or a video needs both --headless and --script, and so does
    // --draw-only-shots; --frames does not go with a script, nor --draw-only-shots with a video.
    const std::vector<std::vector<const char*>> bad = {
        {"--script"}, {"--audio-out"}, {"--language"}, {"--size"},
        {"--size", "x800"}, {"--size", "1280x"}, {"--size", "-1280x800"}, {"--size", "1280x800x2"},
        {"--size", "63x800"}, {"--size", "8193x800"}, {"--size", "99999999x800"},
        {"--language", "EN"}, {"--language", "e"}, {"--language", "engl"}, {"--language", "e1"},
        {"--headless", "--audio-out", "a.wav"}, {"--script", "s.txt", "--audio-out", "a.wav"},
        {"--headless", "--script", "s.txt", "--frames", "5"},
        {"--headless", "--draw-only-shots"}, {"--script", "s.txt", "--draw-only-shots"},
        {"--video-out"}, {"--headless", "--video-out", "a.mp4"}, {"--script", "s.txt", "--video-out", "a.mp4"},
        {"--headless", "--script", "s.txt", "--video-out", "a.mkv"},
        {"--headless", "--script", "s.txt", "--video-out", "mp4"},
        {"--headless", "--script", "s.txt", "--video-out", "a.mp4", "--draw-only-shots"},
    };
    // Taken by value because the table is const and the program name has to be put in front, where
    // argv[0] stands; without it the first option would sit in that place.
    for (auto b : bad) {
        b.insert(b.begin(), "harmolin");
        // The same string serves all rows, so it is emptied first. Otherwise the message of an
        // earlier row would satisfy the check below that this refusal gave a reason.
        err.clear();
        EXPECT_FALSE(parseCommandLine(static_cast<int>(b.size()), b.data(), &err)) << b[1] << " " << b.back();
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
}  // namespace hm
