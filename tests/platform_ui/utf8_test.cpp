// UTF-8 steps and cleaning for the text field.
#include <gtest/gtest.h>

#include "platform/ui/controls/utf8.h"

namespace hm {
namespace {

TEST(Utf8, StepsOverWholeCharacters) {
    const std::string s = "a\xC3\xA8\xE2\x82\xAC\xF0\x9F\x8E\xB5z";  // a è € 🎵 z
    EXPECT_EQ(utf8::count(s), 5u);
    // Byte offsets where the characters start, plus the end: the lengths are 1, 2, 3, 4 and 1.
    const size_t marks[] = {0, 1, 3, 6, 10, 11};
    for (size_t i = 0; i + 1 < std::size(marks); ++i) {
        EXPECT_EQ(utf8::next(s, marks[i]), marks[i + 1]);
        EXPECT_EQ(utf8::prev(s, marks[i + 1]), marks[i]);
        EXPECT_EQ(utf8::offsetOfChar(s, i), marks[i]);
    }
    EXPECT_EQ(utf8::prev(s, 0), 0u);
    EXPECT_EQ(utf8::next(s, s.size()), s.size());
    EXPECT_EQ(utf8::floorBoundary(s, 8), 6u);  // inside the note
    // Nine bytes would cut the note, which fills 6..9, so the clip falls back to 6.
    EXPECT_EQ(utf8::clip(s, 9), "a\xC3\xA8\xE2\x82\xAC");
}

// Only spaces part words here, the dot does not: from 14 back to 6 crosses "one.mid" whole.
// Backward steps stop at a word's start, forward steps at its end.
TEST(Utf8, WordSteps) {
    const std::string s = "take  one.mid now";
    EXPECT_EQ(utf8::prevWord(s, s.size()), 14u);
    EXPECT_EQ(utf8::prevWord(s, 14), 6u);
    EXPECT_EQ(utf8::nextWord(s, 0), 4u);
    EXPECT_EQ(utf8::nextWord(s, 4), 13u);
}

TEST(Utf8, CleaningForOneLine) {
    struct Case {
        std::string in, out;
    };
    // Broken input gives one replacement character per bad byte, so the cut pair gives two.
    // Literals such as "\xFF" "byte" are split because b would be read as another hex digit.
    const Case cases[] = {
        {"plain", "plain"},
        {"two\nlines", "two lines"},
        {"dos\r\nbreak", "dos break"},
        {"tab\there", "tab here"},
        {std::string("nul\0bell\a", 9), "nulbell"},
        {"\x7F" "del", "del"},
        {"c1\xC2\x85" "x", "c1x"},
        {"bad\xFF" "byte", "bad\xEF\xBF\xBD" "byte"},
        {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"caff\xC3\xA8 \xF0\x9F\x8E\xB5", "caff\xC3\xA8 \xF0\x9F\x8E\xB5"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8::cleanLine(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace hm
