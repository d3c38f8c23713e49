#pragma once
// harmolin-cli: plain-text views of the chord map, voicings, the Rotator and MIDI files, and
// offline rendering of a MIDI file with our own samples. One item per line, stable output.
#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace hm {

// What the process around the commands provides.
struct CliEnv {
    bool progressBar = false;                       // err is a terminal: show a render's progress
    const std::atomic<bool>* interrupted = nullptr;  // set on Ctrl-C: a render stops, writes nothing
};

inline constexpr int kExitInterrupted = 130;

// Exit codes: 0 done, 1 the work failed (unreadable file, missing samples, write error),
// 2 bad arguments, 130 interrupted. Messages go to err.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliEnv& env = {});

}  // namespace hm
