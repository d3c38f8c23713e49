/*
 * Turns a Page into the short usage, the plain text of the manual or the roff source of its man
 * page. formatText lays out lines itself through wrap, while formatRoff leaves line filling to the
 * man page's formatter and passes body text through roffText and terms through roffTerm. The
 * functions share no state: each reads the Page and returns a new string.
 */
#include "manual/help_page.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace hm::manual {

namespace {

constexpr int kIndent = 2;      // of a term
constexpr int kTermColumn = 24;  // where a term's text starts

// Words of text joined into lines of at most width columns, each after `indent` blanks; the
// first line starts at column `first` (0 .. width) instead when first >= 0.
void wrap(std::ostringstream& out, const std::string& text, int indent, int width, int first = -1) {
    std::istringstream words(text);
    std::string word;
    // With first given, the caller has already written up to that column, so no indent is added
    // and the first word follows without a blank.
    int col = first >= 0 ? first : 0;
    bool lineEmpty = true;
    if (first < 0) {
        out << std::string(indent, ' ');
        col = indent;
    }
    while (words >> word) {
        const int len = static_cast<int>(word.size());
        // The 1 is the blank before the word: at width 80 and column 75 a word of 4 still fits and
        // one of 5 moves down. A word longer than a whole line is written unbroken on its own
        // line.
        if (!lineEmpty && col + 1 + len > width) {
            out << '\n' << std::string(indent, ' ');
            col = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++col;
        }
        out << word;
        col += len;
        lineEmpty = false;
    }
    out << '\n';
}

std::string capitals(const std::string& s) {
    std::string out = s;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold beyond ASCII.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Text for roff: backslashes escaped, a minus at the start of a word (an option) as a minus
// sign, characters beyond ASCII by their code point, nothing read as a request.
std::string roffText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A minus after another counts as a word's start too, so --no-drums becomes
            // \-\-no-drums, while the one in four-mallet stays a hyphen.
            const bool wordStart = i == 0 || s[i - 1] == ' ' || s[i - 1] == '-' || s[i - 1] == '(' ||
                                   s[i - 1] == '[' || s[i - 1] == '|' || s[i - 1] == '"';
            out += wordStart ? "\\-" : "-";
        } else if (c >= 0x80) {
            // UTF-8 to its code point.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // The mask keeps the lead byte's payload bits. For é, bytes C3 A9, extra is 1 and the
            // mask 0x1F, leaving 3; the next byte adds 0x29, so 3 * 64 + 41 = 0xE9 and the output
            // is \[u00E9].
            uint32_t cp = c & (0x3F >> extra);
            for (int k = 0; k < extra && i + 1 < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\[u%04X]", static_cast<unsigned>(cp));
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // roff reads a line starting with a dot or an apostrophe as a request; \& has no width and
    // prevents that.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

bool isPlaceholder(const std::string& word) {
    if (word.empty() || word[0] == '-') return false;
    // One capital anywhere is enough, so WxH and FILE.mid count as placeholders.
    for (char c : word)
        if (std::isupper(static_cast<unsigned char>(c))) return true;
    return false;
}

// A term in bold, its placeholders in italics; brackets, bars and "..." in roman.
std::string roffTerm(const std::string& term, bool literal) {
    if (literal) return "\\fB" + roffText(term) + "\\fR";
    std::string out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        out += (isPlaceholder(word) ? "\\fI" : "\\fB") + roffText(word) + "\\fR";
        word.clear();
    };
    for (size_t i = 0; i < term.size(); ++i) {
        const char c = term[i];
        if (c == ' ' || c == '[' || c == ']' || c == '|') {
            flush();
            out += c == ' ' ? std::string(" ") : std::string(1, c);
        } else if (term.compare(i, 3, "...") == 0) {
            flush();
            out += "\\&...";
            // The loop's own step passes the third dot.
            i += 2;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace

std::string formatUsage(const Page& page) {
    std::ostringstream out;
    for (size_t i = 0; i < page.synopsis.size(); ++i) out << (i == 0 ? "usage: " : "       ") << page.synopsis[i] << '\n';
    out << "\"" << page.program << " --help\" prints the manual.\n";
    return out.str();
}

std::string formatText(const Page& page, int width) {
    std::ostringstream out;
    for (size_t i = 0; i < page.synopsis.size(); ++i) out << (i == 0 ? "usage: " : "       ") << page.synopsis[i] << '\n';
    wrap(out, page.program + " - " + page.summary, 0, width);
    for (const Section& s : page.sections) {
        out << '\n' << s.title << ":\n";
        for (size_t i = 0; i < s.items.size(); ++i) {
            const Item& item = s.items[i];
            if (item.term.empty()) {
                if (i > 0) out << '\n';
                wrap(out, item.text, kIndent, width);
                continue;
            }
            out << std::string(kIndent, ' ') << item.term;
            const int end = kIndent + static_cast<int>(item.term.size());
            // At least two blanks part a term from its text: a term of 20 columns ends at 22 and
            // fits, one of 21 does not.
            if (end + 2 <= kTermColumn) {
                out << std::string(kTermColumn - end, ' ');
                wrap(out, item.text, kTermColumn, width, kTermColumn);
            } else {
                out << '\n';
                wrap(out, item.text, kTermColumn, width);
            }
        }
    }
    return out.str();
}

std::string formatRoff(const Page& page, const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".\\\" Made by the build from the text of \"" << page.program << " --help\".\n";
    out << ".TH \"" << capitals(page.program) << "\" 1 \"" << date << "\" \"" << roffText(version)
        << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << roffText(page.program) << " \\- " << roffText(page.summary) << '\n';
    out << ".SH SYNOPSIS\n";
    for (size_t i = 0; i < page.synopsis.size(); ++i) {
        // Without .br roff would run the synopsis lines together into one paragraph.
        if (i) out << ".br\n";
        out << roffTerm(page.synopsis[i], false) << '\n';
    }
    for (const Section& s : page.sections) {
        out << ".SH " << capitals(s.title) << '\n';
        for (const Item& item : s.items) {
            // .TP takes the next line as the tag and what follows as its indented text, so a term
            // must stay on one line.
            if (item.term.empty())
                out << ".PP\n" << roffText(item.text) << '\n';
            else
                out << ".TP\n" << roffTerm(item.term, s.literalTerms) << '\n' << roffText(item.text) << '\n';
        }
    }
    return out.str();
}

}  // namespace hm::manual
