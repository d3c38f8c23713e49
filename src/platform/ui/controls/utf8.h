#pragma once
// UTF-8 steps for text editing: byte offsets at character boundaries, and cleaning text that
// comes from outside (typed, pasted) before it enters a field.
#include <cstddef>
#include <string>
#include <string_view>

namespace hm::utf8 {

// The boundary before / after the character at byte offset pos (clamped to the text).
size_t prev(std::string_view s, size_t pos);
size_t next(std::string_view s, size_t pos);
// The nearest boundary at or before pos.
size_t floorBoundary(std::string_view s, size_t pos);
// The byte offset of the n-th character (the end when there are fewer).
size_t offsetOfChar(std::string_view s, size_t n);
size_t count(std::string_view s);
// Word steps for Ctrl+Left / Ctrl+Right and Ctrl+Backspace: over spaces, then over a word.
size_t prevWord(std::string_view s, size_t pos);
size_t nextWord(std::string_view s, size_t pos);
// Well-formed UTF-8 for a one-line field: malformed bytes become U+FFFD, tabs and line
// breaks become single spaces, other control characters are dropped.
std::string cleanLine(std::string_view s);
// The longest prefix of s of at most maxBytes that ends on a boundary.
std::string_view clip(std::string_view s, size_t maxBytes);

}  // namespace hm::utf8
