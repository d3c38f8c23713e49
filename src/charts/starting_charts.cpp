/*
 * Fills a folder with a built-in set of charts and reads such folders back. The built-in texts are
 * written one by one under their own file names, and the listing finds them again by extension,
 * along with the player's own. A file's text keeps its note lines and line breaks on disk; they
 * are taken out only when it is flattened for the field. Nothing is held between calls but the
 * constant list.
 */
#include "charts/starting_charts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"

namespace hm::charts {

const std::vector<StartingChart>& startingCharts() {
    static const std::vector<StartingChart> k = {
        {"ii-V-I Major.txt",
         "# ii-V-I in major: C, then a whole step down to Bb and to Ab\n"
         "| Dm7 | G7 | Cmaj7 | % |\n"
         "| Cm7 | F7 | Bbmaj7 | % |\n"
         "| Bbm7 | Eb7 | Abmaj7 | % |\n"},
        {"ii-V-I Minor.txt",
         "# ii-V-i in minor: C minor, then F minor\n"
         "| Dm7b5 | G7b9 | Cm6 | % |\n"
         "| Gm7b5 | C7b9 | Fm6 | % |\n"},
        {"Twelve-Bar Blues.txt",
         "# A jazz blues in F\n"
         "| F7 | Bb7 | F7 | Cm7 F7 |\n"
         "| Bb7 | Bdim7 | F7 | D7alt |\n"
         "| Gm7 | C7 | F7 D7 | Gm7 C7 |\n"},
        {"Cycle of Dominants.txt",
         "# Dominant sevenths round the cycle of fourths\n"
         "| C7 | F7 | Bb7 | Eb7 |\n"
         "| Ab7 | Db7 | Gb7 | B7 |\n"
         "| E7 | A7 | D7 | G7 |\n"},
        {"Turnaround.txt",
         "# I-VI-ii-V in C, to loop\n"
         "| Cmaj7 A7b9 | Dm7 G7 |\n"},
    };
    return k;
}

int installStartingCharts(const std::string& folder, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the writes below fail and give their
    // reason.
    fs::create_directories(folder, ec);
    int written = 0;
    for (const StartingChart& c : startingCharts()) {
        const fs::path p = fs::path(folder) / c.fileName;
        if (fs::exists(p, ec)) continue;
        std::string reason;
        if (writeFileAtomically(p.string(), c.text, &reason)) {
            ++written;
        } else if (why) {
            *why = c.fileName + ": " + reason;
        }
    }
    return written;
}

std::vector<std::string> chartFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list. An error from
    // is_regular_file only skips that entry, since increment sets ec anew.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || isTempFileName(name)) continue;
        auto endsWith = [&](const std::string& e) {
            // The strict comparison leaves out a file named just ".txt".
            return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
        };
        if (endsWith(kChartExtension) || endsWith(kMusicXmlExtension)) out.push_back(name);
    }
    // Directory order is unspecified, so sort; the order is by bytes, capitals before small
    // letters.
    std::sort(out.begin(), out.end());
    return out;
}

std::string chartFieldText(const std::string& fileText) {
    std::string out;
    size_t i = 0;
    // The <= lets an empty text pass once; setting i one past the end stops the loop.
    while (i <= fileText.size()) {
        size_t end = fileText.find('\n', i);
        if (end == std::string::npos) end = fileText.size();
        std::string line = fileText.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#') {
            const size_t last = line.find_last_not_of(" \t");
            std::string bars = line.substr(first, last - first + 1);
            // "| A | B |" then "| C |" join as "| A | B | C |".
            if (!out.empty() && out.back() == '|' && bars.front() == '|')
                bars.erase(0, bars.find_first_not_of(" \t", 1));
            out += (out.empty() ? "" : " ") + bars;
        }
        i = end + 1;
    }
    return out;
}

bool isChartName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    size_t chars = 0;
    // Unsigned, or bytes above 0x7F could count as negative and be refused as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so "é" is one character of the 40.
        if ((c & 0xC0) != 0x80) ++chars;
    }
    return chars <= 40;
}

}  // namespace hm::charts
