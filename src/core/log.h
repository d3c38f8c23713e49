#pragma once
// Diagnostic console output passes through one switch; start-up turns it off.
#include <string>

namespace hm {
void setDebugOutput(bool on);
bool debugOutput();
void logLine(const std::string& line);  // printed only while debug output is on
// A message the user must see even with debug output off (e.g. "no audio device").
void notice(const std::string& line);
}  // namespace hm
