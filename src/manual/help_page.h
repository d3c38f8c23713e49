#pragma once
// A program's manual as data: what --help prints and what the man page is made of, so the two
// never disagree.
#include <string>
#include <vector>

namespace hm::manual {

// A line of a section: a term and its text ("--documents DIR", "the documents folder"), or a
// paragraph of its own when the term is empty.
struct Item {
    std::string term;
    std::string text;
};

struct Section {
    std::string title;  // "Options"; the man page prints it in capitals
    std::vector<Item> items;
    // The terms are typed as they stand (keys): set in bold whole. Otherwise the words with a
    // capital letter are placeholders (FILE, DIR) and set in italics.
    bool literalTerms = false;
};

struct Page {
    std::string program;                // "harmolin"
    std::string summary;                // one line, for the man page's NAME
    std::vector<std::string> synopsis;  // "harmolin [OPTION]... [FILE.mid]"
    std::vector<Section> sections;
};

// What --help prints: the synopsis, the summary, then each section, wrapped at `width`.
std::string formatText(const Page& page, int width = 79);
// The synopsis alone and where to read more, for a command line that was refused.
std::string formatUsage(const Page& page);
// The man page (section 1) in roff. version: "Harmolin 1.2.0"; date: "2027-01-03".
std::string formatRoff(const Page& page, const std::string& version, const std::string& date);

// The two programs' pages.
Page harmolinPage();
Page cliPage();

}  // namespace hm::manual
