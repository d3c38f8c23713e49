#pragma once
// The charts a player finds in the documents folder at first: small text files next to the
// MIDI files, put there when missing and never written over (a chart the player changed stays).
#include <string>
#include <vector>

namespace hm::charts {

inline constexpr const char* kChartExtension = ".txt";
inline constexpr const char* kMusicXmlExtension = ".musicxml";

struct StartingChart {
    std::string fileName;  // with its extension
    std::string text;
};
const std::vector<StartingChart>& startingCharts();

// Writes each starting chart that the folder lacks. Returns how many were written; a file that
// cannot be written is named in *why (the others are still written).
int installStartingCharts(const std::string& folder, std::string* why = nullptr);

// The charts in a folder: chart files and MusicXML lead sheets (our temporaries left out), by
// name.
std::vector<std::string> chartFiles(const std::string& folder);

// A chart file's text as the one-line field takes it: note lines (starting with "#") dropped,
// the lines of bars joined with blanks.
std::string chartFieldText(const std::string& fileText);

// True for a name a chart may be saved under: not empty, at most 40 characters, no folder
// separator, not starting with a dot, no control characters.
bool isChartName(const std::string& name);

}  // namespace hm::charts
