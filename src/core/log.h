#pragma once
// Diagnostic console output passes through one switch; start-up turns it off. With it off,
// nothing reaches stderr but the errors of the command line.
#include <string>
#include <vector>

namespace hm {
void setDebugOutput(bool on);
bool debugOutput();
void logLine(const std::string& line);  // printed only while debug output is on
// A message worth a line of its own in the diagnostics ("Harmolin: ..."), printed only while
// debug output is on; what the player must know is told on the screen (tellPlayer).
void notice(const std::string& line);
// An error of the command line (a bad option, a file it asks for that cannot be written, an
// app that cannot start): always printed.
void commandLineError(const std::string& line);
// A problem the player must be told about in plain words: shown on the screen (each text once
// per run) and printed as a notice. Safe from any thread.
void tellPlayer(const std::string& text);
// As tellPlayer, also when the same text was told before (a trouble that is back).
void tellPlayerAgain(const std::string& text);
// The texts told since the last call, oldest first (the app shows them).
std::vector<std::string> takePlayerMessages();
}  // namespace hm
