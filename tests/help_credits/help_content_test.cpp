// The help pages' content and its placement down the page, without drawing: which texts and
// pictures each topic holds, their files by language, and the running position y.
#include <gtest/gtest.h>

#include <map>

#include "text/translations.h"
#include "screens/help_content.h"

namespace hm {
namespace {

using Kind = HelpBlock::Kind;

// Text heights of a made-up renderer: each text block is as tall as the table says, so the
// expected positions below can be worked out by hand.
std::function<float(const std::string&)> heights(std::map<std::string, float> table) {
    // The table is captured by value because the returned function lives on after this call has
    // ended. A text that is not in the table counts as 50 high.
    return [table](const std::string& s) {
        auto it = table.find(s);
        return it == table.end() ? 50.0f : it->second;
    };
}

// One item as it should stand in the layout, in order down the page. Texts mostly leave value
// empty, because their wording is checked by the content tests and here only the place matters.
struct Expected {
    Kind kind;
    std::string value;  // a picture's name; for texts, empty = not checked
    float top;
};

void expectPlaced(const HelpLayout& got, const std::vector<Expected>& want, float squareCentre) {
    // The sizes have to agree before the loop indexes both lists. A failed ASSERT leaves this
    // helper only, and the calling test goes on with its next line.
    ASSERT_EQ(got.items.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(got.items[i].block.kind, want[i].kind);
        if (!want[i].value.empty()) EXPECT_EQ(got.items[i].block.value, want[i].value);
        EXPECT_FLOAT_EQ(got.items[i].top, want[i].top);
        // The frame of a picture has the same height for each picture. The height of a text is not
        // compared directly, but it shows in the top of the item after it.
        if (want[i].kind == Kind::Image) EXPECT_FLOAT_EQ(got.items[i].height, 1028);
    }
    EXPECT_FLOAT_EQ(got.endSquareCentreY, squareCentre);
}

TEST(HelpContent, PicturesComeFromTheFolderAndSuffixOfTheLanguage) {
    struct Case {
        const char* language;
        const char* file;
    };
    const Case cases[] = {
        {"it", "images/help_it/help01_it.png"},
        {"en", "images/help_en/help01_en.png"},
        {"fr", "images/help_en/help01_en.png"},  // any other language reads the English pictures
        {"", "images/help_en/help01_en.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(helpImageFile("help01", c.language), c.file) << c.language;
    EXPECT_EQ(helpImageFile("help26", "it"), "images/help_it/help26_it.png");

    // The numbering has a gap: help01 to help10 are the first ten names and help20 to help26 the
    // other seven. Hence index 9 is help10 and index 10 is help20.
    const std::vector<std::string> names = helpImageNames();
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "help01");
    EXPECT_EQ(names[9], "help10");
    EXPECT_EQ(names[10], "help20");
    EXPECT_EQ(names.back(), "help26");
}

TEST(HelpContent, EachTopicHoldsItsTextsAndPicturesInOrder) {
    struct Case {
        int topic;
        size_t texts;
        std::vector<std::string> pictures;  // image 1, 2, 3 and the further ones
    };
    // The valid topics are 1 to 6; 0 and 7 lie just outside on either side and must give the page
    // of topic 1.
    const Case cases[] = {
        {1, 3, {"help01", "help02"}},
        {2, 1, {"help07"}},
        {3, 1, {"help05", "help20", "help21", "help22", "help23", "help24", "help25", "help26"}},
        {4, 3, {"help03", "help04", "help05"}},
        {5, 1, {"help06"}},
        {6, 3, {"help08", "help09", "help10"}},
        {0, 3, {"help01", "help02"}},  // an unknown topic shows the first
        {7, 3, {"help01", "help02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("topic " + std::to_string(c.topic));
        HelpPage p = helpPage(c.topic, "en");
        EXPECT_EQ(p.texts.size(), c.texts);
        std::vector<std::string> pictures;
        for (const HelpBlock& b : p.images) pictures.push_back(b.value);
        // A page keeps its pictures in two lists, images as blocks and further as bare names.
        // Joined in this order they give the order in which the pictures stand on the page.
        pictures.insert(pictures.end(), p.further.begin(), p.further.end());
        EXPECT_EQ(pictures, c.pictures);
    }
}

TEST(HelpContent, KeyedTextsFollowTheLanguageAndTheFixedSentencesStayEnglish) {
    const HelpPage en1 = helpPage(1, "en"), it1 = helpPage(1, "it");
    EXPECT_EQ(it1.texts[0].value, text("HelpCoachIntro", "it"));
    EXPECT_EQ(it1.texts[1].value, text("HelpCoachPlay", "it"));
    EXPECT_EQ(it1.texts[2].value, text("HelpCoachScreen", "it"));
    EXPECT_EQ(en1.texts[0].value, text("HelpCoachIntro", "en"));
    // Without this check the comparisons above would also pass if both languages returned the same
    // text.
    EXPECT_NE(en1.texts[0].value, it1.texts[0].value);

    EXPECT_EQ(helpPage(2, "it").texts[0].value, "Metronomo");

    // The MIDI library: the keyed text, a line break, then the same English sentence.
    const std::string lib = helpPage(3, "it").texts[0].value;
    const std::string head = text("FileLib", "it") + "\n";
    ASSERT_EQ(lib.rfind(head, 0), 0u) << lib;
    // The English page has its own heading of another length, so it is cut off by its own size,
    // plus 1 for the line break. What is left on both pages must be the same sentence.
    EXPECT_EQ(lib.substr(head.size()), helpPage(3, "en").texts[0].value.substr(text("FileLib", "en").size() + 1));
    EXPECT_NE(lib.find("The MIDI Library"), std::string::npos);

    const HelpPage it4 = helpPage(4, "it"), en4 = helpPage(4, "en");
    EXPECT_EQ(it4.texts[0].value, en4.texts[0].value) << "the Sequencer's heading is English";
    EXPECT_EQ(it4.texts[1].value, text("Recording", "it"));
    EXPECT_EQ(it4.texts[2].value, "Digita il nome del file da salvare");
    EXPECT_EQ(helpPage(5, "it").texts[0].value, helpPage(5, "en").texts[0].value);

    const HelpPage it6 = helpPage(6, "it");
    EXPECT_EQ(it6.texts[0].value, helpPage(6, "en").texts[0].value);
    const std::string voices = it6.texts[1].value;
    // Compares the end of the text only: as many characters are taken from the back as the Italian
    // SavePreset text has. What stands before them is left open.
    EXPECT_EQ(voices.substr(voices.size() - text("SavePreset", "it").size()), "Salva/Cancella il preset utente");
    EXPECT_EQ(it6.texts[2].value.rfind("Suona il Rotator\n", 0), 0u);

    // Every help text is written in both languages.
    for (const char* key : {"HelpCoachIntro", "HelpCoachPlay", "HelpCoachScreen", "FileLib", "Recording",
                            "Metronome", "MidiLibrary", "HelpMenu", "SavePreset", "PlayRotator", "Filename"}) {
        EXPECT_TRUE(hasText(key, "en")) << key;
        EXPECT_TRUE(hasText(key, "it")) << key;
    }
}

// Topic 1: text 1 at 25; image 1 10 below y; text 2 10 below y, y + h + 20; image 2 at y;
// text 3 10 below y; then the square 500 below the end.
TEST(HelpPlacement, TheCoachPageFollowsTheRunningPosition) {
    const HelpPage p = helpPage(1, "en");
    // Three different heights, so a layout that used the height of the wrong text would give other
    // positions.
    const float h1 = 120, h2 = 200, h3 = 90;
    HelpLayout l = placeHelpPage(p, heights({{p.texts[0].value, h1}, {p.texts[1].value, h2}, {p.texts[2].value, h3}}));
    float y = 25;
    const float t1 = y;
    y += h1 + 10;  // 155
    const float i1 = y + 10;
    y += 1028 + 30;  // 1213
    const float t2 = y + 10;
    y += h2 + 20;  // 1433
    const float i2 = y;
    y += 1028 + 10;  // 2471
    const float t3 = y + 10;
    y += h3 + 10;  // 2571
    expectPlaced(l, {{Kind::Text, "", t1}, {Kind::Image, "help01", i1}, {Kind::Text, "", t2},
                     {Kind::Image, "help02", i2}, {Kind::Text, "", t3}},
                 y + 500);
    // The same results as plain numbers: 25 + 120 + 10 + 10 = 165 for the first picture and 2571 +
    // 500 = 3071 for the square. They guard against a slip in the sums above.
    EXPECT_FLOAT_EQ(l.items[0].top, 25);
    EXPECT_FLOAT_EQ(l.items[1].top, 165);
    EXPECT_FLOAT_EQ(l.endSquareCentreY, 3071);
}

// Topic 3: the eight pictures in one column, help20 20 below help05, each later one 10 below
// the one before.
TEST(HelpPlacement, TheLibraryPageIsAColumnOfEightPictures) {
    const HelpPage p = helpPage(3, "it");
    HelpLayout l = placeHelpPage(p, heights({{p.texts[0].value, 100}}));
    ASSERT_EQ(l.items.size(), 9u);
    EXPECT_EQ(l.items[0].block.kind, Kind::Text);
    EXPECT_FLOAT_EQ(l.items[0].top, 25);
    EXPECT_EQ(l.items[1].block.value, "help05");
    EXPECT_FLOAT_EQ(l.items[1].top, 25 + 100 + 10 + 10);
    const char* further[] = {"help20", "help21", "help22", "help23", "help24", "help25", "help26"};
    // Item 0 is the text and item 1 is help05, so the further picture k is item k + 2 and the one
    // before it is item k + 1. With help05 from 145 to 1173, help20 starts at 1193 and help21 at
    // 1193 + 1028 + 10 = 2231.
    for (size_t k = 0; k < 7; ++k) {
        const PlacedHelpItem& before = l.items[k + 1];
        const PlacedHelpItem& item = l.items[k + 2];
        EXPECT_EQ(item.block.value, further[k]);
        EXPECT_EQ(item.block.kind, Kind::Image);
        EXPECT_FLOAT_EQ(item.top - (before.top + before.height), k == 0 ? 20 : 10) << further[k];
    }
    const PlacedHelpItem& last = l.items.back();
    EXPECT_FLOAT_EQ(l.endSquareCentreY, last.top + last.height + 10 + 500);
}

TEST(HelpPlacement, OneTextAndOnePicturePages) {
    for (int topic : {2, 5}) {
        SCOPED_TRACE("topic " + std::to_string(topic));
        const HelpPage p = helpPage(topic, "en");
        HelpLayout l = placeHelpPage(p, heights({{p.texts[0].value, 64}}));
        // The picture is at 25 + 64 + 10 + 10 = 109 and the square at 1657. The 10 above the
        // picture is not added to the running position, so of the 30 that follow the height, 20
        // remain below the picture.
        expectPlaced(l, {{Kind::Text, "", 25}, {Kind::Image, topic == 2 ? "help07" : "help06", 25 + 64 + 10 + 10}},
                     25 + 64 + 10 + 1028 + 30 + 500);
    }
}

// Topics 4 and 6 have three pairs: text 3 10 below y and its picture at y.
TEST(HelpPlacement, ThreePairPages) {
    struct Case {
        int topic;
        const char* pictures[3];
    };
    for (const Case& c : {Case{4, {"help03", "help04", "help05"}}, Case{6, {"help08", "help09", "help10"}}}) {
        SCOPED_TRACE("topic " + std::to_string(c.topic));
        const HelpPage p = helpPage(c.topic, "en");
        HelpLayout l = placeHelpPage(p, heights({{p.texts[0].value, 60}, {p.texts[1].value, 150}, {p.texts[2].value, 40}}));
        // In numbers: y = 95 puts the first picture at 105, the second text at 1163, the second
        // picture at 1323, the third text at 2371, the third picture at 2411 and the square at
        // 3449 + 500 = 3949.
        float y = 25 + 60 + 10;
        const float i1 = y + 10;
        y += 1028 + 30;
        const float t2 = y + 10;
        y += 150 + 20;
        const float i2 = y;
        y += 1028 + 10;
        const float t3 = y + 10;
        y += 40 + 10;
        const float i3 = y;
        y += 1028 + 10;
        expectPlaced(l, {{Kind::Text, "", 25}, {Kind::Image, c.pictures[0], i1}, {Kind::Text, "", t2},
                         {Kind::Image, c.pictures[1], i2}, {Kind::Text, "", t3}, {Kind::Image, c.pictures[2], i3}},
                     y + 500);
    }
}

TEST(HelpContent, TheIndexHasSixTopicsInTwoColumns) {
    const std::vector<HelpTopicButton> b = helpTopicButtons("it");
    ASSERT_EQ(b.size(), 6u);
    struct Want {
        int id;
        std::string label;
        bool right;
        int row;
    };
    // Topics 1 to 3 form the right column and 4 to 6 the left one, each with rows counted from 1.
    // The order of the list is by id and not by place, so the right column comes first.
    const Want want[] = {{1, "Mallets & Voicing Coach", true, 1}, {2, "Metronomo", true, 2},
                         {3, text("MidiLibrary", "it"), true, 3},  {4, "Sequencer", false, 1},
                         {5, "Beat Box", false, 2},                 {6, "Rotator", false, 3}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(b[i].id, want[i].id);
        EXPECT_EQ(b[i].label, want[i].label);
        EXPECT_EQ(b[i].right, want[i].right);
        EXPECT_EQ(b[i].row, want[i].row);
    }
}

}  // namespace
}  // namespace hm
