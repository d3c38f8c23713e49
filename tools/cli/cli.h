#pragma once
// harmolin-cli: plain-text views of the chord map, voicings, the Rotator and MIDI files, and
// offline rendering of a MIDI file with our own samples. One item per line, stable output.
#include <iosfwd>
#include <string>
#include <vector>

namespace hm {

// Exit codes: 0 done, 1 the work failed (unreadable file, missing samples, write error),
// 2 bad arguments. Messages go to err.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hm
