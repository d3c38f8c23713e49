// The programs' manuals: --help and the man page are the same text, and the text is true to
// the programs: every option it names parses, every script command it names reads, every key
// of the computer keyboard and every variable the code reads is in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/application.h"
#include "app/script.h"
#include "cli.h"
#include "keyboard/computer_keys.h"
#include "manual/help_page.h"

namespace hm::manual {
namespace {

namespace fs = std::filesystem;

// Titles must match exactly, and a missing one gives null. The result points into the page passed
// in, so callers keep that page in a local variable for as long as they use the section.
const Section* section(const Page& p, const std::string& title) {
    for (const Section& s : p.sections)
        if (s.title == title) return &s;
    return nullptr;
}

// The line breaks are dropped, so a length measured on a line is that of its text alone.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(HelpText, IsWrappedWithTermsInTheirColumn) {
    for (const Page& page : {harmolinPage(), cliPage()}) {
        const std::string text = formatText(page);
        for (const std::string& l : lines(text)) EXPECT_LE(l.size(), 79u) << page.program << ": " << l;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // text begins with the first synopsis line.
        EXPECT_EQ(text.rfind("usage: " + page.synopsis[0] + "\n", 0), 0u) << page.program;
        // Every term starts a line two columns in, its text at column 24 or on the next line.
        for (const Section& s : page.sections)
            for (const Item& item : s.items) {
                // Items without a term are plain paragraphs and have no column to check.
                if (item.term.empty()) continue;
                // The term whole, not another that it begins ("--loop" and "--loops N").
                const std::string start = "\n  " + item.term;
                size_t at = text.find(start);
                // A hit counts only when a space or a line break follows the term; otherwise the
                // search goes on one character further. If no hit is left, the position is npos
                // and the assertion below names the term.
                while (at != std::string::npos && at + start.size() < text.size() &&
                       text[at + start.size()] != ' ' && text[at + start.size()] != '\n')
                    at = text.find(start, at + 1);
                ASSERT_NE(at, std::string::npos) << item.term;
                // The hit begins at the line break before the term, so the end of the line is
                // looked for from the next character on.
                const size_t lineEnd = text.find('\n', at + 1);
                const std::string line = text.substr(at + 1, lineEnd - at - 1);
                // The 2 is the indent. A line longer than indent and term has its text beside the
                // term: for "--size WxH", 10 characters long, the search for the text starts at
                // column 12 and must find it at 24.
                if (line.size() > item.term.size() + 2) {
                    EXPECT_EQ(line.find_first_not_of(' ', item.term.size() + 2), 24u) << line;
                } else {
                    // The term stands alone on its line, so the next line must open with 24
                    // spaces.
                    EXPECT_EQ(text.compare(lineEnd + 1, 24, std::string(24, ' ')), 0) << item.term;
                }
            }
    }
}

TEST(HelpText, TheRefusedCommandLineGetsTheSynopsisAndWhereToReadMore) {
    EXPECT_EQ(formatUsage(harmolinPage()),
              "usage: harmolin [OPTION]... [FILE.mid]\n\"harmolin --help\" prints the manual.\n");
    // Ties the program's own usage text to the page, so that the two cannot drift apart.
    EXPECT_EQ(usageText(), formatText(harmolinPage()));
}

TEST(ManPage, TextIsEscapedForRoff) {
    struct Case {
        const char* text;
        const char* roff;
    } cases[] = {
        {"--documents DIR", "\\-\\-documents DIR"},          // options: minus signs
        {"four-mallet", "four-mallet"},                      // a hyphen inside a word stays one
        {"a \\ backslash", "a \\e backslash"},
        {".starts with a dot", "\\&.starts with a dot"},     // never read as a request
        {"'quoted start", "\\&'quoted start"},
        {"1280 \xC3\x97 800 \xE2\x80\x94 done", "1280 \\[u00D7] 800 \\[u2014] done"},
        {"(--no-midi-drums: not)", "(\\-\\-no-midi-drums: not)"},
    };
    for (const Case& c : cases) {
        Page p;
        p.program = "x";
        p.summary = "s";
        p.synopsis = {"x"};
        p.sections = {{"Notes", {{"", c.text}}}};
        const std::string roff = formatRoff(p, "X 1", "2027-01-03");
        // An item with an empty term becomes a paragraph after .PP. The text is expected on a line
        // of its own because roff reads a dot or a quote as a request only at the start of a line.
        EXPECT_NE(roff.find("\n.PP\n" + std::string(c.roff) + "\n"), std::string::npos) << c.text << "\n" << roff;
    }
}

TEST(ManPage, TermsAreBoldWithTheirPlaceholdersInItalics) {
    Page p;
    p.program = "x";
    p.summary = "s";
    p.synopsis = {"x [OPTION]... FILE"};
    // The flag that closes the Keys section makes a term one bold run, so "Z X" is set as a whole.
    // In the options, placeholders such as FILE go in italics, while brackets and the bars between
    // choices stay in the plain font.
    p.sections = {{"Options", {{"--size WxH", "t"}, {"midi render FILE [--kit N] [--instrument 1|2|3]", "t"}}},
                  {"Keys", {{"Z X", "t"}}, true}};
    const std::string roff = formatRoff(p, "X 1", "2027-01-03");
    for (const char* want : {".TH \"X\" 1 \"2027-01-03\" \"X 1\" \"User Commands\"\n", ".SH NAME\nx \\- s\n",
                             "\\fBx\\fR [\\fIOPTION\\fR]\\&... \\fIFILE\\fR\n",
                             ".TP\n\\fB\\-\\-size\\fR \\fIWxH\\fR\nt\n",
                             ".TP\n\\fBmidi\\fR \\fBrender\\fR \\fIFILE\\fR [\\fB\\-\\-kit\\fR \\fIN\\fR] "
                             "[\\fB\\-\\-instrument\\fR \\fB1\\fR|\\fB2\\fR|\\fB3\\fR]\nt\n",
                             ".SH KEYS\n.TP\n\\fBZ X\\fR\nt\n"})
        EXPECT_NE(roff.find(want), std::string::npos) << want << "\n---\n" << roff;
}

// Placeholders of a term, each with a value that reads.
std::vector<std::string> exampleArgs(const std::string& term) {
    // Only a whole word is replaced, and other words pass through as they are: "--size WxH"
    // becomes the two arguments "--size" and "800x600".
    static const std::pair<const char*, const char*> values[] = {
        {"DIR", "/tmp"}, {"ID", "menu"}, {"N", "5"}, {"FILE", "x.txt"}, {"WxH", "800x600"},
        {"CODE", "it"}, {"NAME", "port"}};
    std::vector<std::string> out;
    std::istringstream words(term);
    for (std::string w; words >> w;) {
        for (auto [from, to] : values)
            if (w == from) w = to;
        out.push_back(w);
    }
    return out;
}

TEST(HarmolinManual, EveryOptionItNamesParses) {
    const Page page = harmolinPage();
    const Section* options = section(page, "Options");
    ASSERT_NE(options, nullptr);
    for (const Item& item : options->items) {
        // Each option is tried on a headless run with a script. The positions matter further down,
        // where elements 2 and 3, "--script" and its file, are taken out again.
        std::vector<std::string> args = {"harmolin", "--headless", "--script", "s.txt"};
        for (const std::string& a : exampleArgs(item.term)) args.push_back(a);
        // The video option gets a name ending in .mp4 in place of the general x.txt. This must
        // happen while the file name is still the last argument, before a script is appended
        // below.
        if (item.term == "--video-out FILE") args.back() = "x.mp4";
        if (item.term == "--frames N" || item.term == "--video-out FILE" || item.term == "--draw-only-shots") {
            args.erase(args.begin() + 2, args.begin() + 4);  // these do not all go together with a script
            // For the other two options the script returns at the end, after the option; --frames
            // is left without one and is tried as "harmolin --headless --frames 5".
            if (item.term != "--frames N") args.insert(args.end(), {"--script", "s.txt"});
        }
        // The pointers lead into the strings of args, so args must not change between here and the
        // parse.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::string error;
        auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data(), &error);
        EXPECT_TRUE(parsed.has_value()) << item.term << ": " << error;
    }
}

TEST(HarmolinManual, EveryScriptCommandItNamesReads) {
    const Page page = harmolinPage();
    const Section* scripts = section(page, "Scripts");
    ASSERT_NE(scripts, nullptr);
    // A place becomes two numbers in one value, since the words are joined to a line again. Quoted
    // placeholders have entries of their own because the quotation marks are part of the word
    // compared.
    static const std::pair<const char*, const char*> values[] = {
        {"PLACE", "10 10"}, {"FROM", "10 10"}, {"TO", "20 20"}, {"MS", "100"}, {"KEY", "Return"},
        {"TEXT", "hello"}, {"\"TEXT\"", "\"x\""}, {"NAME", "coach.hold"}, {"FILE.png", "a.png"},
        {"FILE.json", "a.json"}, {"\"LABEL\"", "\"1\""}};
    int commands = 0;
    for (const Item& item : scripts->items) {
        if (item.term.empty()) continue;
        std::string line;
        std::istringstream words(item.term);
        for (std::string w; words >> w;) {
            for (auto [from, to] : values)
                if (w == from) w = to;
            line += (line.empty() ? "" : " ") + w;
        }
        // A finger moves and lifts only after it went down.
        if (line.rfind("move ", 0) == 0 || line.rfind("up ", 0) == 0) line = "down 10 10\n" + line;
        // Each command is read as a script of its own, so an error belongs to the term being
        // tried.
        ParsedScript parsed = parseScript(line + "\n");
        EXPECT_TRUE(parsed.ok()) << item.term << " as \"" << line << "\": "
                                 << (parsed.errors.empty() ? "" : parsed.errors[0].message);
        ++commands;
    }
    // A floor on the count, so that a section that lost its terms cannot pass by having nothing to
    // try.
    EXPECT_GE(commands, 15);
}

TEST(HarmolinManual, EveryKeyOfTheComputerKeyboardIsInIt) {
    const Page page = harmolinPage();
    const Section* keys = section(page, "Keys");
    ASSERT_NE(keys, nullptr);
    std::set<std::string> named;
    // One term can name several keys with spaces between them, as "Z X" does, so it is split into
    // words. The lookup below needs the key as a whole word, not as part of another.
    for (const Item& item : keys->items) {
        std::istringstream words(item.term);
        for (std::string w; words >> w;) named.insert(w);
    }
    for (const KeyBinding& b : computerKeyMap()) EXPECT_TRUE(named.count(b.key)) << b.key;
}

TEST(CliManual, EveryCommandAndRenderOptionItNamesIsAccepted) {
    const Page page = cliPage();
    static const std::pair<const char*, const char*> values[] = {
        {"BAR", "8"}, {"FAMILY", "3"}, {"TYPE", "1"}, {"DISP", "1"}, {"PRESET", "1"}, {"TOUCHES", "4"},
        {"FILE", "/nonexistent/x.mid"}, {"OUT", "/nonexistent/out.wav"}, {"N", "2"}, {"en|it", "it"},
        {"1|2|3", "3"}, {"CHART", "| Dm7 G7 | Cmaj7 |"}, {"IN", "/nonexistent/x.mid"},
        {"OUT", "/nonexistent/out.musicxml"}};
    // Turns a term into arguments with its optional parts included. Brackets come off before the
    // lookup, or "N]" would not be known as N: "[--kit N]" gives "--kit" and "2". The word
    // "[OPTION]..." is left out, as the options have their own section and are tried one by one.
    auto example = [&](const std::string& term) {
        std::vector<std::string> args;
        std::istringstream words(term);
        for (std::string w; words >> w;) {
            if (w == "[OPTION]...") continue;
            if (!w.empty() && w.front() == '[') w = w.substr(1);
            if (!w.empty() && w.back() == ']') w.pop_back();
            for (auto [from, to] : values)
                if (w == from) w = to;
            args.push_back(w);
        }
        return args;
    };
    int checked = 0;
    for (const char* title : {"Commands", "Render options"}) {
        const Section* s = section(page, title);
        ASSERT_NE(s, nullptr) << title;
        for (const Item& item : s->items) {
            if (item.term.empty() || item.term == "midi ports") continue;  // that one asks the MIDI system
            std::vector<std::string> args = example(item.term);
            if (std::string(title) == "Render options") {
                // An option means nothing without its command, so it is put behind a complete
                // render call: "midi render", the two paths, then the option with its value.
                std::vector<std::string> render = {"midi", "render", "/nonexistent/x.mid", "/nonexistent/o.wav"};
                args.insert(args.begin(), render.begin(), render.end());
            }
            std::ostringstream out, err;
            // Runs inside the test process. The file paths lie in a folder that is not expected to
            // exist, so a command can be accepted and then fail without leaving a file behind.
            const int code = runCli(args, out, err);
            // A missing file is a failed run (1), never a refused command line (2).
            EXPECT_NE(code, 2) << item.term << ": " << err.str();
            ++checked;
        }
    }
    // Guards against sections so empty that the loop proves nothing.
    EXPECT_GE(checked, 10);
}

// Every HARMOLIN_ variable a program's code reads is in that program's manual.
TEST(Manuals, EveryVariableTheCodeReadsIsInTheManual) {
    // Finds only names written as a literal inside the call, made of capitals and underscores. A
    // variable read in another way has to be added by hand, as is done below.
    const std::regex getenvCall("getenv\\(\"(HARMOLIN_[A-Z_]+)\"\\)");
    struct Program {
        Page page;
        // Folders whose sources are searched, with their subfolders, for variables that this
        // program's manual must name.
        std::vector<std::string> folders;
    } programs[] = {{harmolinPage(), {"src"}}, {cliPage(), {"tools/cli", "src/platform/midi"}}};
    for (const Program& p : programs) {
        const Section* env = section(p.page, "Environment");
        ASSERT_NE(env, nullptr) << p.page.program;
        std::string documented;
        // The line break keeps neighbouring terms apart, so a name cannot be found across the end
        // of one and the start of the next.
        for (const Item& item : env->items) documented += item.term + "\n";
        std::set<std::string> read;
        for (const std::string& folder : p.folders)
            for (const auto& e : fs::recursive_directory_iterator(std::string(HARMOLIN_SOURCE_DIR) + "/" + folder)) {
                if (e.path().extension() != ".cpp") continue;
                std::ifstream in(e.path());
                std::stringstream text;
                text << in.rdbuf();
                const std::string code = text.str();
                for (std::sregex_iterator m(code.begin(), code.end(), getenvCall), end; m != end; ++m)
                    read.insert((*m)[1]);
            }
        // An empty set would mean that the search no longer finds the calls. This has to come
        // before the insertion below, after which the set is never empty.
        EXPECT_FALSE(read.empty()) << p.page.program;
        read.insert("HARMOLIN_RESOURCES");  // both find their resources the same way (core/folders)
        for (const std::string& v : read) EXPECT_NE(documented.find(v), std::string::npos) << p.page.program << ": " << v;
    }
}

}  // namespace
}  // namespace hm::manual
