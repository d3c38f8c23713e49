#pragma once
// What the help pages hold and where each item goes: the six topics' text blocks and
// screenshots, the picture files by language, and the placement of the items down the page.
// Plain functions, so a test checks the page without drawing it.
#include <functional>
#include <string>
#include <vector>

namespace hm {

constexpr int kHelpTopics = 6;
constexpr float kHelpImageHeight = 1028;
constexpr float kHelpEndSquare = 100;  // the transparent square that lets the page scroll on

// "images/help_it/" for Italian, "images/help_en/" for any other language.
std::string helpImageFolder(const std::string& language);
// "_it.png" or "_en.png".
std::string helpImageSuffix(const std::string& language);
// The file of a picture: folder + name + suffix ("images/help_en/help01_en.png").
std::string helpImageFile(const std::string& name, const std::string& language);
// The seventeen picture names, help01 to help10 and help20 to help26.
const std::vector<std::string>& helpImageNames();

// One item of a page: a text block or a picture (by its name, "help03").
struct HelpBlock {
    enum class Kind { Text, Image };
    Kind kind = Kind::Text;
    std::string value;
    bool operator==(const HelpBlock&) const = default;
};

// A page: up to three pairs of text and picture (a missing one is left out) and, for the
// MIDI library, the further pictures.
struct HelpPage {
    std::vector<HelpBlock> texts;   // text 1, text 2, text 3 (as many as the page has)
    std::vector<HelpBlock> images;  // image 1, image 2, image 3
    std::vector<std::string> further;
};

// Topic 1 "Mallets & Voicing Coach", 2 Metronome, 3 MIDI library, 4 Sequencer, 5 Beat Box,
// 6 Rotator; any other id gives topic 1's page. Texts are in the language where the page has
// both, fixed English otherwise.
HelpPage helpPage(int topic, const std::string& language);

// An item placed on the page: its top in the scroll view's content, and its height.
struct PlacedHelpItem {
    HelpBlock block;
    float top = 0, height = 0;
};
struct HelpLayout {
    std::vector<PlacedHelpItem> items;  // in page order
    float endSquareCentreY = 0;         // centre of the transparent square
};

// Places a page down the scroll view with the running position y (from 25): text 1, then
// image 1 10 below y, then the pairs 2 and 3, then the further pictures, then the square
// 500 below the end. textHeight measures a text block as the page draws it.
HelpLayout placeHelpPage(const HelpPage& page, const std::function<float(const std::string&)>& textHeight,
                         float imageHeight = kHelpImageHeight);

// The topic buttons of the help index: id, label, column (true = right) and row (1..3).
struct HelpTopicButton {
    int id;
    std::string label;
    bool right;
    int row;
};
std::vector<HelpTopicButton> helpTopicButtons(const std::string& language);

}  // namespace hm
