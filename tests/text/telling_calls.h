#pragma once
// A reader of C++ source for the calls that tell the player something: the words passed to
// them must come from the text table, never be written in the call. It finds, in each telling
// call's argument that carries the words, the string literals that hold a letter, outside the
// table's own lookups (text, fixedText, textWith, a scene's t); and every key written in a
// lookup or passed to tellPlayer, for a check against the table.
#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

namespace hm::telling {

// A call that tells: its name, a template argument ("add<Button>(...)"), and which argument
// carries the words (-1: every one).
struct TellingCall {
    const char* name;
    const char* templateArg;
    int arg;
};

inline const std::vector<TellingCall>& tellingCalls() {
    static const std::vector<TellingCall> calls = {
        // Texts on the screen.
        {"addText", "", 0},
        {"setText", "", 0},
        {"setLabel", "", 0},
        {"setButtonLabel", "", 1},
        {"add", "Button", 2},
        {"showNoticeBanner", "", 1},
        // The status lines and the keyboard's text lines.
        {"setStatus", "", 0},
        {"status", "", 0},
        {"setBottomLine", "", 0},
        {"setChordLine", "", 0},
        {"setNotesLine", "", 0},
        // The scenes' own helpers that put a text on the screen or in an alert.
        {"label", "", 1},
        {"addButton", "", 1},
        {"addControl", "", 1},
        {"button", "", 1},
        {"panelButton", "", 2},
        {"tell", "", 0},
        {"alert", "", -1},
    };
    return calls;
}

// Members and values whose words the player reads, set by assignment or braces.
inline const std::vector<std::string>& tellingMembers() {
    static const std::vector<std::string> m = {"title",   "message",  "buttons",  "label",   "onLabel",
                                               "offLabel", "text",    "holdText", "pageText"};
    return m;
}
inline const std::vector<TellingCall>& tellingBraces() {
    static const std::vector<TellingCall> b = {
        {"AlertOptions", "", -1}, {"StatusMessage", "", 0}, {"Readout", "", 0}};
    return b;
}

struct Found {
    int line = 0;
    std::string what;     // the call, "name(" or ".member ="
    std::string literal;  // as written, without its quotes
};

// The source with its comments blanked out (line breaks kept), its literals as they are.
inline std::string withoutComments(const std::string& s) {
    std::string out = s;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            i = j + 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') out[i++] = ' ';
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Past the literal that starts at i.
inline size_t afterLiteral(const std::string& s, size_t i) {
    const char q = s[i];
    size_t j = i + 1;
    while (j < s.size() && s[j] != q) j += s[j] == '\\' ? 2 : 1;
    return j + 1;
}

// The arguments of the call whose '(' or '{' stands at `open`, split at the commas of that
// level; `end` is set to its closing bracket.
inline std::vector<std::string> argumentsAt(const std::string& s, size_t open, size_t* end = nullptr) {
    std::vector<std::string> args;
    int depth = 0;
    size_t start = open + 1;
    for (size_t j = open; j < s.size();) {
        const char c = s[j];
        if (c == '"' || c == '\'') {
            j = afterLiteral(s, j);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                args.push_back(s.substr(start, j - start));
                if (end) *end = j;
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back(s.substr(start, j - start));
            start = j + 1;
        }
        ++j;
    }
    if (end) *end = s.size();
    return args;
}

// What an assignment gives: up to the ';' or ',' of its own level.
inline std::string assignedAt(const std::string& s, size_t from) {
    int depth = 0;
    for (size_t j = from; j < s.size();) {
        const char c = s[j];
        if (c == '"' || c == '\'') {
            j = afterLiteral(s, j);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth-- == 0) return s.substr(from, j - from);
        else if ((c == ';' || c == ',') && depth == 0) return s.substr(from, j - from);
        ++j;
    }
    return s.substr(from);
}

// The table's lookups: their keys are what they look up, not words on the screen.
inline const std::regex& lookupCall() {
    static const std::regex r(R"((?:^|[^\w.>:])(?:hm::)?(text|fixedText|textWith|t|tellPlayer)\s*\()");
    return r;
}

// The expression with the table's lookups taken out.
inline std::string withoutLookups(std::string a) {
    std::smatch m;
    while (std::regex_search(a, m, lookupCall())) {
        const size_t open = static_cast<size_t>(m.position(0) + m.length(0) - 1);
        size_t end = open;
        argumentsAt(a, open, &end);
        a = a.substr(0, static_cast<size_t>(m.position(1))) + "0" + a.substr(std::min(end + 1, a.size()));
    }
    return a;
}

inline std::vector<std::string> wordyLiterals(const std::string& expression) {
    std::vector<std::string> out;
    const std::string a = withoutLookups(expression);
    for (size_t i = 0; i < a.size();) {
        if (a[i] == '\'') {
            i = afterLiteral(a, i);
        } else if (a[i] == '"') {
            const size_t e = afterLiteral(a, i);
            const std::string lit = a.substr(i + 1, e - i - 2);
            if (std::any_of(lit.begin(), lit.end(), [](unsigned char c) { return std::isalpha(c); })) out.push_back(lit);
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

inline int lineAt(const std::string& s, size_t pos) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// The literal words written in telling calls of one source file.
inline std::vector<Found> literalWords(const std::string& source) {
    const std::string s = withoutComments(source);
    std::vector<Found> out;
    auto report = [&](size_t at, const std::string& what, const std::string& expression) {
        for (const std::string& lit : wordyLiterals(expression)) out.push_back({lineAt(s, at), what, lit});
    };
    static const std::regex call(R"((?:^|[^\w])(\w+)\s*(?:<\s*(\w+)\s*>)?\s*\()");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const std::string name = m[1], tpl = m[2];
        for (const TellingCall& c : tellingCalls()) {
            if (name != c.name || tpl != c.templateArg) continue;
            const size_t open = static_cast<size_t>(m.position(0) + m.length(0) - 1);
            const auto args = argumentsAt(s, open);
            for (size_t k = 0; k < args.size(); ++k)
                if (c.arg < 0 || static_cast<int>(k) == c.arg) report(open, name + "(", args[k]);
        }
    }
    for (const std::string& member : tellingMembers()) {
        const std::regex assign("[.>]" + member + R"(\s*=(?!=)\s*)");
        for (auto it = std::sregex_iterator(s.begin(), s.end(), assign); it != std::sregex_iterator(); ++it) {
            const size_t from = static_cast<size_t>(it->position(0) + it->length(0));
            report(from, "." + member + " =", assignedAt(s, from));
        }
    }
    for (const TellingCall& b : tellingBraces()) {
        const std::regex brace(std::string(R"((struct\s+|class\s+)?\b)") + b.name + R"(\s*\{)");
        for (auto it = std::sregex_iterator(s.begin(), s.end(), brace); it != std::sregex_iterator(); ++it) {
            if ((*it)[1].matched) continue;  // the type's own definition
            const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
            const auto args = argumentsAt(s, open);
            for (size_t k = 0; k < args.size(); ++k)
                if (b.arg < 0 || static_cast<int>(k) == b.arg) report(open, std::string(b.name) + "{", args[k]);
        }
    }
    return out;
}

// A key written in a lookup or given to tellPlayer.
struct Key {
    int line = 0;
    std::string call;  // "text", "fixedText", "textWith", "t" or "tellPlayer"
    std::string key;
};

inline std::vector<Key> writtenKeys(const std::string& source) {
    const std::string s = withoutComments(source);
    std::vector<Key> out;
    static const std::regex keyed(R"re((?:^|[^\w.>:])(?:hm::)?(text|fixedText|textWith|t|tellPlayer)\s*\(\s*"((?:[^"\\]|\\.)*)")re");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), keyed); it != std::sregex_iterator(); ++it)
        out.push_back({lineAt(s, static_cast<size_t>(it->position(0))), (*it)[1], (*it)[2]});
    // Keys chosen between two: text(cond ? "A" : "B", ...).
    static const std::regex chosen(
        R"re((?:^|[^\w.>:])(?:hm::)?(text|fixedText|textWith|t)\s*\([^;"]*\?\s*"((?:[^"\\]|\\.)*)"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), chosen); it != std::sregex_iterator(); ++it) {
        const int line = lineAt(s, static_cast<size_t>(it->position(0)));
        out.push_back({line, (*it)[1], (*it)[2]});
        out.push_back({line, (*it)[1], (*it)[3]});
    }
    return out;
}

}  // namespace hm::telling
