#pragma once
// Diagnostic console output passes through one switch; start-up turns it off.
#include <functional>
#include <string>
#include <vector>

namespace hm {
void setDebugOutput(bool on);
bool debugOutput();
void logLine(const std::string& line);  // printed only while debug output is on
// A message the user must see even with debug output off (e.g. "no audio device").
void notice(const std::string& line);
// A problem the player must be told about in plain words, by its key in the text table and the
// values its text names ({1}, {2}, ...): printed as a notice, and shown on the screen (each
// message once per run). Safe from any thread.
void tellPlayer(const std::string& key, const std::vector<std::string>& values = {});
// The texts told since the last call, oldest first, in the words the renderer gives them now
// (the app shows them).
std::vector<std::string> takePlayerMessages();
// What makes a key and its values the text the player reads: the composition root installs
// the text table in the interface language. Without one, the text is the key and its values.
using PlayerTextRenderer = std::function<std::string(const std::string& key, const std::vector<std::string>& values)>;
void setPlayerTexts(PlayerTextRenderer render);
}  // namespace hm
