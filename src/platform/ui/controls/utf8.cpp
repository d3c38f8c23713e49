/*
 * Finds character and word boundaries in UTF-8 strings and turns outside text into one line of
 * well-formed UTF-8. The stepping functions look only for continuation bytes, so they count on
 * well-formed input; full validation happens in cleanLine, through sequenceAt. Positions are byte
 * offsets: one past the end is clamped to the size, and one inside a character is first moved back
 * to that character's start.
 */
#include "platform/ui/controls/utf8.h"

#include <cstdint>

namespace hm::utf8 {

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at s[i], or 0 when it is malformed.
size_t sequenceAt(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2 and the overlong
    // check below needs no case for n == 2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this has to come before the loop
    // reads s[i + k].
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!continuation(b)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool isSpace(std::string_view s, size_t i) { return s[i] == ' '; }
}  // namespace

size_t floorBoundary(std::string_view s, size_t pos) {
    if (pos >= s.size()) return s.size();
    while (pos > 0 && continuation(static_cast<unsigned char>(s[pos]))) --pos;
    return pos;
}

size_t prev(std::string_view s, size_t pos) {
    pos = floorBoundary(s, pos);
    if (pos == 0) return 0;
    // pos - 1 is the last byte of the previous character. In a three-byte text of one ASCII and
    // one two-byte character, 3 becomes 2, then 1.
    return floorBoundary(s, pos - 1);
}

size_t next(std::string_view s, size_t pos) {
    pos = floorBoundary(s, pos);
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && continuation(static_cast<unsigned char>(s[pos]))) ++pos;
    return pos;
}

size_t offsetOfChar(std::string_view s, size_t n) {
    size_t pos = 0;
    for (size_t k = 0; k < n && pos < s.size(); ++k) pos = next(s, pos);
    return pos;
}

size_t count(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!continuation(c)) ++n;
    return n;
}

// In "ab cd  " a start at 7 skips the spaces back to 5, then the word back to 3.
size_t prevWord(std::string_view s, size_t pos) {
    pos = floorBoundary(s, pos);
    while (pos > 0 && isSpace(s, prev(s, pos))) pos = prev(s, pos);
    while (pos > 0 && !isSpace(s, prev(s, pos))) pos = prev(s, pos);
    return pos;
}

size_t nextWord(std::string_view s, size_t pos) {
    pos = floorBoundary(s, pos);
    while (pos < s.size() && isSpace(s, pos)) pos = next(s, pos);
    while (pos < s.size() && !isSpace(s, pos)) pos = next(s, pos);
    return pos;
}

std::string cleanLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool lastBreak = false;  // "\r\n" is one break
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\r' || c == '\n' || c == '\t') {
            if (!(c == '\n' && lastBreak)) out += ' ';
            lastBreak = c == '\r';
            ++i;
            continue;
        }
        lastBreak = false;
        size_t n = sequenceAt(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Just one byte is skipped, so decoding picks up again at the next byte and a valid
            // character after a broken one survives.
            ++i;
            continue;
        }
        if (n == 1 && (c < 0x20 || c == 0x7F)) {
            ++i;
            continue;
        }
        // C1 controls (U+0080..U+009F) are two bytes: C2 80..9F.
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            i += 2;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string_view clip(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // Cutting at a boundary may return less than maxBytes: a lone two-byte character with a cap of
    // 1 gives an empty view.
    return s.substr(0, floorBoundary(s, maxBytes));
}

}  // namespace hm::utf8
