#pragma once
// Diagnostic console output passes through one switch; start-up turns it off.
#include <string>
#include <vector>

namespace hm {
void setDebugOutput(bool on);
bool debugOutput();
void logLine(const std::string& line);  // printed only while debug output is on
// A message the user must see even with debug output off (e.g. "no audio device").
void notice(const std::string& line);
// A problem the player must be told about in plain words: printed as a notice, and shown on
// the screen (each text once per run). Safe from any thread.
void tellPlayer(const std::string& text);
// The texts told since the last call, oldest first (the app shows them).
std::vector<std::string> takePlayerMessages();
}  // namespace hm
