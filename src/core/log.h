#pragma once
// Diagnostic console output passes through one switch; start-up turns it off. With it off,
// nothing reaches stderr but the errors of the command line.
#include <functional>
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
// A problem the player must be told about in plain words, by its key in the text table and the
// values its text names ({1}, {2}, ...): shown on the screen (each message once per run) and
// printed as a notice. Safe from any thread.
void tellPlayer(const std::string& key, const std::vector<std::string>& values = {});
// As tellPlayer, also when the same message was told before (a trouble that is back).
void tellPlayerAgain(const std::string& key, const std::vector<std::string>& values = {});
// The texts told since the last call, oldest first, in the words the renderer gives them now
// (the app shows them).
std::vector<std::string> takePlayerMessages();
// What makes a key and its values the text the player reads: the composition root installs
// the text table in the interface language. Without one, the text is the key and its values.
using PlayerTextRenderer = std::function<std::string(const std::string& key, const std::vector<std::string>& values)>;
void setPlayerTexts(PlayerTextRenderer render);
}  // namespace hm
