#pragma once
// Running another program with its output copied through.
#include <iosfwd>
#include <string>
#include <vector>

namespace hm {

// Lists the MIDI system and its ports (`harmolin-cli midi ports`).
inline constexpr const char* kMidiPortsProgram = "harmolin-midi-ports";
inline constexpr const char* kAudioDevicesProgram = "harmolin-audio-devices";

// Runs the program at `path` with args and the same environment; its standard output goes to
// out and its standard error to err. Its exit code, or 1 (with a message on err) when it
// cannot be run or does not end normally.
int runProgram(const std::string& path, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// runProgram on `name` in the folder of the running program, or else in the installed helpers'
// folder beside it (../libexec/harmolin), with no arguments.
int runBeside(const std::string& name, std::ostream& out, std::ostream& err);

}  // namespace hm
