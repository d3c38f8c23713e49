// The fence the build puts round the backend's and the sound file libraries' headers, checked
// on the build itself: every fenced target finds the poisoned headers first, each of them stops
// a compile with its rule, and no fenced library calls into a library it does not link.
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fence/compile_probe.h"

namespace hm::fence {
namespace {

namespace fs = std::filesystem;

// One line of the build's list of the targets of src/ (tests/fence/CMakeLists.txt).
struct Target {
    std::string name;
    std::string type;                  // STATIC_LIBRARY, EXECUTABLE, INTERFACE_LIBRARY...
    std::set<std::string> fences;      // the folders of cmake/fence it is behind
    std::vector<std::string> links;    // what it links directly
    std::string archive;               // static libraries: the built file
    std::vector<std::string> outside;  // outside shared libraries it links (pugixml, FFTW...)
};

// The parts between the separators; empty ones too when `keepEmpty`.
std::vector<std::string> split(const std::string& s, char sep, bool keepEmpty = false) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        if (keepEmpty || !part.empty()) out.push_back(part);
    return out;
}

const std::map<std::string, Target>& targets() {
    static const std::map<std::string, Target> all = [] {
        std::map<std::string, Target> m;
        std::ifstream in(HARMOLIN_FENCED_TARGETS);
        for (std::string line; std::getline(in, line);) {
            // name, type, fence folders, links (each followed by a comma), archive or "-",
            // outside libraries
            const auto f = split(line, '\t', true);
            if (f.size() != 6 && !(f.size() == 5 && line.back() == '\t')) continue;
            Target t;
            t.name = f[0];
            t.type = f[1];
            for (const auto& x : split(f[2], ',')) t.fences.insert(x);
            t.links = split(f[3], ',');
            if (f[4] != "-") t.archive = f[4];
            if (f.size() == 6) t.outside = split(f[5], ',');
            m[t.name] = t;
        }
        return m;
    }();
    return all;
}

std::string demangled(const std::string& s) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(s.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : s;
}

// ---- the include path

// The folders searched for headers, in order: -I, -iquote and -isystem arguments.
std::vector<std::string> includeDirs(const std::string& command) {
    std::vector<std::string> dirs;
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "-isystem" && i + 1 < words.size()) dirs.push_back(words[++i]);
        else if (w.rfind("-I", 0) == 0) dirs.push_back(w.size() > 2 ? w.substr(2) : (i + 1 < words.size() ? words[++i] : ""));
    }
    return dirs;
}

TEST(Fence, EveryTargetOfSrcIsListedAndTheOwnersAreOpen) {
    const auto& t = targets();
    ASSERT_GT(t.size(), 10u) << "the list of targets was not read: " << HARMOLIN_FENCED_TARGETS;
    for (const char* name : {"hm_core", "hm_ui", "hm_audio", "hm_services", "hm_state", "hm_keyboard", "hm_root"}) {
        ASSERT_TRUE(t.count(name)) << name;
        EXPECT_EQ(t.at(name).fences, (std::set<std::string>{"backend", "sample_files"})) << name;
    }
    // The owners see their own library's real headers, and are fenced from the other's.
    EXPECT_EQ(t.at("hm_backend").fences, std::set<std::string>{"sample_files"});
    EXPECT_EQ(t.at("hm_store").fences, std::set<std::string>{"sample_files"});
    EXPECT_EQ(t.at("hm_samples").fences, std::set<std::string>{"backend"});
}

TEST(Fence, EveryFencedSourceFindsThePoisonedHeadersFirst) {
    const auto& t = targets();
    int checked = 0;
    for (const CompileCommand& c : compileCommands()) {
        if (c.file.rfind(HARMOLIN_SOURCE_DIR "/src/", 0) != 0) continue;
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(t.count(c.target)) << "target " << c.target << " is not in the list";
        const auto& fences = t.at(c.target).fences;
        const auto dirs = includeDirs(c.command);
        ASSERT_GE(dirs.size(), fences.size());
        std::set<std::string> first;
        for (size_t i = 0; i < fences.size(); ++i) first.insert(dirs[i]);
        for (const std::string& f : fences) EXPECT_TRUE(first.count(HARMOLIN_FENCE_DIR "/" + f)) << c.command;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The header, and a compile of which target includes it.
struct Poison {
    const char* header;
    const char* target;
    const char* owner;  // named in the message
};

const Poison kPoisons[] = {
    {"SDL2/SDL.h", "hm_keyboard", "the backend"},
    {"SDL.h", "hm_ui", "the backend"},
    {"SDL2/SDL_ttf.h", "hm_screens", "the backend"},
    {"SDL_image.h", "hm_ui", "the backend"},
    {"sqlite3.h", "hm_state", "the backend"},
    {"sqlite3.h", "hm_practice", "the backend"},
    {"curl/curl.h", "hm_sharing", "the backend"},
    {"rtmidi/RtMidi.h", "hm_midi", "the backend"},
    {"RtMidi.h", "hm_midi", "the backend"},
    {"mpv/client.h", "hm_screens", "the backend"},
    {"jack/jack.h", "hm_audio", "the backend"},
    {"sndfile.h", "hm_audio", "the sample files library"},
    {"soxr.h", "hm_audio", "the sample files library"},
    {"sndfile.h", "hm_backend", "the sample files library"},
    {"SDL2/SDL.h", "hm_samples", "the backend"},
    {"SDL2/SDL.h", "hm_root", "the backend"},
};

TEST(Fence, EachPoisonedHeaderStopsACompileWithItsRule) {
    std::map<std::string, CompileCommand> byTarget;
    for (const CompileCommand& c : compileCommands())
        if (c.file.rfind(HARMOLIN_SOURCE_DIR "/src/", 0) == 0) byTarget.emplace(c.target, c);
    const fs::path dir = fs::temp_directory_path() / ("hm_fence_probe_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int n = 0;
    for (const Poison& p : kPoisons) {
        SCOPED_TRACE(std::string(p.header) + " in " + p.target);
        ASSERT_TRUE(byTarget.count(p.target));
        const Ran r = checkWithCommandOf(byTarget.at(p.target), (dir / ("probe" + std::to_string(n++) + ".cpp")).string(),
                                         std::string("#include <") + p.header + ">\nint probe() { return 0; }\n");
        EXPECT_NE(r.code, 0) << r.out;
        const std::string said = std::string("layer rule: <") + p.header + "> is fenced off here; only " + p.owner;
        EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    }
    // The same command with a harmless include compiles, so the refusals above are the fence's.
    const Ran r = checkWithCommandOf(byTarget.at("hm_keyboard"), (dir / "harmless.cpp").string(),
                                     "#include <vector>\nint probe() { return 0; }\n");
    EXPECT_EQ(r.code, 0) << r.out;
    fs::remove_all(dir);
}

// ---- the link

// Symbols of an archive or a shared library, from nm: the defined ones, or the undefined ones.
std::set<std::string> symbols(const std::string& file, bool defined, bool dynamic) {
    const Ran r = shell(std::string("nm -P -g ") + (dynamic ? "-D " : "") + (defined ? "--defined-only " : "-u ") + "'" +
                        file + "'");
    EXPECT_EQ(r.code, 0) << file << ": " << r.out;
    std::set<std::string> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string name, type;
        if (!(w >> name >> type) || name.back() == ':') continue;  // an archive member's heading
        if (!defined && type != "U") continue;                    // weak references may stay unresolved
        if (const auto at = name.find('@'); at != std::string::npos) name = name.substr(0, at);
        out.insert(name);
    }
    return out;
}

// What the C and C++ runtime (and, in a sanitizer build, the sanitizers) define: the shared
// libraries this test program runs on, which links nothing of the app's.
const std::set<std::string>& runtimeSymbols() {
    static const std::set<std::string> all = [] {
        std::set<std::string> s{"__dso_handle", "_GLOBAL_OFFSET_TABLE_"};  // made by the linker
        std::ifstream maps("/proc/self/maps");
        std::set<std::string> libs;
        for (std::string line; std::getline(maps, line);) {
            const auto slash = line.find('/');
            if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) libs.insert(line.substr(slash));
        }
        for (const std::string& lib : libs) {
            const auto d = symbols(lib, true, true);
            s.insert(d.begin(), d.end());
        }
        return s;
    }();
    return all;
}

// The libraries a target links, through what they link in turn (our targets only).
std::set<std::string> linkClosure(const std::string& name) {
    std::set<std::string> seen;
    std::vector<std::string> todo{name};
    while (!todo.empty()) {
        const std::string t = todo.back();
        todo.pop_back();
        if (!seen.insert(t).second || !targets().count(t)) continue;
        for (const std::string& l : targets().at(t).links) todo.push_back(l);
    }
    return seen;
}

TEST(Fence, FencedLibrariesCallOnlyWhatTheyLinkAndTheRuntime) {
    const auto& all = targets();
    std::map<std::string, std::set<std::string>> defined;
    for (const auto& [name, t] : all)
        if (!t.archive.empty()) defined[name] = symbols(t.archive, true, false);
    ASSERT_FALSE(runtimeSymbols().empty());
    int checked = 0;
    for (const auto& [name, t] : all) {
        // The owners of a fence folder link the libraries behind it by design.
        if (t.archive.empty() || t.fences.size() < 2) continue;
        SCOPED_TRACE(name);
        std::set<std::string> reachable;
        for (const std::string& l : linkClosure(name)) {
            if (defined.count(l)) reachable.insert(defined[l].begin(), defined[l].end());
            // The owners' libraries (SDL behind the backend...) stay out of reach: a fenced
            // library calls the backend's own functions, never what the backend links.
            if (!all.count(l) || all.at(l).fences.size() < 2) continue;
            for (const std::string& lib : all.at(l).outside) {
                // A library behind the fence is no outside library a fenced target may link.
                for (const char* fenced : {"SDL2", "sqlite3", "curl", "rtmidi", "mpv", "jack", "sndfile", "soxr"})
                    EXPECT_EQ(fs::path(lib).filename().string().find(std::string("lib") + fenced), std::string::npos)
                        << l << " links " << lib << ", a library behind the fence";
                const auto d = symbols(lib, true, true);
                reachable.insert(d.begin(), d.end());
            }
        }
        for (const std::string& s : symbols(t.archive, false, false))
            if (!reachable.count(s) && !runtimeSymbols().count(s))
                ADD_FAILURE() << name << " calls " << demangled(s)
                              << ", which neither the libraries it links nor the C and C++ runtime make";
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace hm::fence
