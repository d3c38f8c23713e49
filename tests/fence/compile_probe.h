#pragma once
// Running a shell command, and compiling a probe file with the compile command the build used
// for a source of a target (compile_commands.json), to see what compiles there and what not.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hm::fence {

struct Ran {
    int code = -1;
    std::string out;
};
inline Ran shell(const std::string& command) {
    Ran r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct CompileCommand {
    std::string target, file, command;
};

inline std::vector<CompileCommand> compileCommands() {
    std::ifstream in(HARMOLIN_COMPILE_COMMANDS);
    const nlohmann::json all = nlohmann::json::parse(in);
    std::vector<CompileCommand> out;
    for (const auto& e : all) {
        CompileCommand c{"", e.at("file"), e.at("command")};
        // "... -o src/keyboard/CMakeFiles/hm_keyboard.dir/coach_scene.cpp.o -c ..."
        const auto at = c.command.find("CMakeFiles/");
        const auto dot = c.command.find(".dir/", at);
        if (at == std::string::npos || dot == std::string::npos) continue;
        c.target = c.command.substr(at + 11, dot - at - 11);
        out.push_back(c);
    }
    return out;
}

// Checks the syntax of a probe file with a target's own compile command in place of its file.
inline Ran checkWithCommandOf(const CompileCommand& c, const std::string& probe, const std::string& text) {
    std::ofstream(probe) << text;
    const std::string& command = c.command;
    const auto o = command.find(" -o ");
    const auto afterOutput = command.find(' ', o + 4);
    const auto src = command.find(" -c " + c.file);
    if (o == std::string::npos || afterOutput == std::string::npos || src == std::string::npos)
        return Ran{-1, "not a command of the expected shape: " + command};
    return shell("cd " HARMOLIN_BINARY_DIR " && " + command.substr(0, o) +
                 command.substr(afterOutput, src - afterOutput) + " -fsyntax-only " + probe);
}

}  // namespace hm::fence
