// The include graph between the folders of src/: every quoted #include names a file by its
// path from src/, so its folder is the arrow's head and the including file's folder its tail.
// The arrows the layering forbids fail here, each with the file and line that draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fence/source_graph.h"

namespace hm::fence {
namespace {

// The tree is scanned on the first call and kept in a function-local static, so the tests share
// one const graph and pay for the file reads once. HARMOLIN_SOURCE_DIR has to be a string literal,
// since it is joined to "/src" by literal concatenation.
const SourceGraph& graph() {
    static const SourceGraph g = SourceGraph::read(HARMOLIN_SOURCE_DIR "/src");
    return g;
}

// The slash added to the area makes the match stop at a folder boundary: "platform/ui" accepts
// "platform/ui" and "platform/ui/x", but not "platform/uikit". rfind with position 0 tests the
// start of the string and nowhere else.
bool within(const std::string& folder, const std::string& area) {
    return folder == area || folder.rfind(area + "/", 0) == 0;
}
// A file directly in the root has the folder "", which lies in none of the areas below, so the
// rules treat it as an ordinary folder outside them.
bool withinAny(const std::string& folder, const std::vector<std::string>& areas) {
    return std::any_of(areas.begin(), areas.end(), [&](const std::string& a) { return within(folder, a); });
}

const std::vector<std::string> kBackend = {"platform/sdl", "platform/store", "platform/net", "platform/midi"};
const std::vector<std::string> kRoot = {"app"};
const std::vector<std::string> kCore = {"core"};
// Core is listed here as well because the other pure libraries may include it. Core's own includes
// are held tighter by a separate rule: core to platform/audio passes the pure rule and breaks the
// core rule, which makes one breach and not two.
const std::vector<std::string> kPure = {"core", "platform/audio", "platform/ui", "platform/services", "platform/samples"};

// A forbidden arrow: from a folder `from` accepts, to a folder `to` accepts.
struct Rule {
    const char* says;
    // Both predicates must accept for an arrow to be forbidden; each sees one end of it and knows
    // nothing of the other.
    std::function<bool(const std::string&)> from;
    std::function<bool(const std::string&)> to;
};

// The rules are independent and may overlap: an arrow from platform/ui to app breaks both the
// composition root rule and the pure library rule, and is reported under each. Keep that in mind
// when adding a rule, as the expected counts in the hand-made cases are sums over this whole list.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> r = {
        {"only the backend itself and the composition root include the backend",
         [](const std::string& f) { return !withinAny(f, kBackend) && !withinAny(f, kRoot); },
         [](const std::string& t) { return withinAny(t, kBackend); }},
        {"app/ is the composition root: nothing outside it includes it",
         [](const std::string& f) { return !withinAny(f, kRoot); },
         [](const std::string& t) { return withinAny(t, kRoot); }},
        {"core includes nothing but core",
         [](const std::string& f) { return withinAny(f, kCore); },
         [](const std::string& t) { return !withinAny(t, kCore); }},
        {"the pure libraries include only core and each other",
         [](const std::string& f) { return withinAny(f, kPure); },
         [](const std::string& t) { return !withinAny(t, kPure); }},
    };
    return r;
}

// Gives one message per offending include line, so two files drawing the same arrow are both
// named. The folders compared are the folded ones, which makes platform/ui/controls and
// platform/ui a single folder here.
std::vector<std::string> breaches(const SourceGraph& g, const Rule& rule) {
    std::vector<std::string> out;
    for (const Include& i : g.includes)
        if (i.fromFolder != i.toFolder && rule.from(i.fromFolder) && rule.to(i.toFolder))
            out.push_back(i.where() + " includes \"" + i.path + "\"");
    return out;
}

TEST(IncludeGraph, SourcesAreFoundAndReadAsThisTestExpects) {
    const SourceGraph& g = graph();
    // The scan sees the tree: a wrong root or a broken reader would pass every rule below.
    EXPECT_GT(g.files, 100);
    // Collects the folders that include something, not those merely included, so a listed folder
    // whose files had no quoted include would be reported as not found.
    std::set<std::string> folders;
    for (const Include& i : g.includes) folders.insert(i.fromFolder);
    for (const char* f : {"app", "core", "platform/sdl", "platform/ui", "keyboard", "sequencer/scene", "state"})
        EXPECT_TRUE(folders.count(f)) << f;
    // Every include names a file that exists from src/, so a folder read off its path is real.
    for (const Include& i : g.includes)
        EXPECT_TRUE(std::filesystem::exists(std::string(HARMOLIN_SOURCE_DIR "/src/") + i.path) ||
                    std::filesystem::exists(std::string(HARMOLIN_BINARY_DIR "/generated/") + i.path))
            << i.where() << " includes \"" << i.path << "\", which is not a path from src/";
}

TEST(IncludeGraph, NoArrowTheLayersForbid) {
    for (const Rule& rule : rules()) {
        SCOPED_TRACE(rule.says);
        // ADD_FAILURE does not end the test, so a single run lists the breaches of all the rules.
        for (const std::string& b : breaches(graph(), rule)) ADD_FAILURE() << b << ": " << rule.says;
    }
}

TEST(IncludeGraph, TheFoldersFormNoCycle) {
    // folderCycles gives one cycle for each group of mutually reachable folders, so a group with
    // several loops shows one of them, and breaking that one can bring up another on the next run.
    for (const auto& cycle : graph().folderCycles()) {
        std::string text;
        for (const std::string& step : cycle) text += "\n  " + step;
        ADD_FAILURE() << "the folders include each other round a cycle:" << text;
    }
}

// The rules and the cycle finder on small hand-made trees, so that each can be seen to fail.
TEST(IncludeGraph, TheCheckFindsEachKindOfForbiddenArrow) {
    struct Case {
        const char* name;
        // The reader takes folders from the path text and never opens the included file, so the
        // empty headers are there to complete the tree and do not affect the counts.
        std::vector<std::pair<std::string, std::string>> files;  // path from src/, text
        int breaches;
        // Counts groups of folders that reach each other, not arrows: a to b, b to c and c to a
        // make 1.
        int cycles;
    } cases[] = {
        {"a scene includes the backend",
         {{"keyboard/coach.cpp", "#include \"platform/sdl/sdl_host.h\"\n"}, {"platform/sdl/sdl_host.h", ""}}, 1, 0},
        {"a model file includes the store",
         {{"state/settings.cpp", "  #  include \"platform/store/sqlite_store.h\"\n"},
          {"platform/store/sqlite_store.h", ""}}, 1, 0},
        {"a scene includes the root",
         {{"screens/menu.cpp", "#include \"app/application.h\"\n"}, {"app/application.h", ""}}, 1, 0},
        {"the ui library includes a model folder",
         {{"platform/ui/display.cpp", "#include \"state/myapp.h\"\n"}, {"state/myapp.h", ""}}, 1, 0},
        {"core includes the audio library",
         {{"core/clock.cpp", "#include \"platform/audio/audio.h\"\n"}, {"platform/audio/audio.h", ""}}, 1, 0},
        {"two folders include each other",
         {{"rhythm/a.h", "#include \"sequencer/b.h\"\n"}, {"sequencer/b.h", "#include \"rhythm/c.h\"\n"},
          {"rhythm/c.h", ""}}, 0, 1},
        {"a cycle of three",
         {{"a/x.h", "#include \"b/y.h\"\n"}, {"b/y.h", "#include \"c/z.h\"\n"}, {"c/z.h", "#include \"a/w.h\"\n"},
          {"a/w.h", ""}}, 0, 1},
        {"the ui library and its controls are one library",
         {{"platform/ui/widgets.h", "#include \"platform/ui/controls/button.h\"\n"},
          {"platform/ui/controls/button.h", "#include \"platform/ui/display.h\"\n"}, {"platform/ui/display.h", ""}},
         0, 0},
        {"allowed arrows: a scene on ui and model, the root on everything",
         {{"keyboard/coach.cpp", "#include \"platform/ui/display.h\"\n#include \"state/myapp.h\"\n"},
          {"app/application.cpp", "#include \"platform/sdl/sdl_host.h\"\n#include \"keyboard/coach.h\"\n"},
          {"platform/ui/display.h", ""}, {"state/myapp.h", ""}, {"platform/sdl/sdl_host.h", ""}, {"keyboard/coach.h", ""}},
         0, 0},
        {"system includes and commented-out lines are not arrows",
         {{"keyboard/coach.cpp", "#include <SDL2/SDL.h>\n// #include \"app/application.h\"\n"}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test processes running at the same time out of each other's trees.
        // The cases of one process run in turn and reuse the same folder.
        const auto root = std::filesystem::temp_directory_path() / ("hm_fence_graph_" + std::to_string(::getpid()));
        // Clears what an interrupted run may have left under the same name; a leftover file would
        // add its includes to this case's counts.
        std::filesystem::remove_all(root);
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories((root / path).parent_path());
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the tree is read.
            std::ofstream(root / path) << text;
        }
        const SourceGraph g = SourceGraph::read(root.string());
        int found = 0;
        // Summing over all the rules also catches a rule that fires where it was not meant to,
        // which checking just the intended rule would miss.
        for (const Rule& rule : rules()) found += static_cast<int>(breaches(g, rule).size());
        EXPECT_EQ(found, c.breaches);
        EXPECT_EQ(static_cast<int>(g.folderCycles().size()), c.cycles);
        std::filesystem::remove_all(root);
    }
}

}  // namespace
}  // namespace hm::fence
