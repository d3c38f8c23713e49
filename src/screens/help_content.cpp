/*
 * Supplies the wording of the help pages and works out which texts and pictures a topic has and
 * how far down the page each one goes. helpPage collects bare picture names, placeHelpPage gives
 * them positions using a text-measuring function from the caller, and helpImageFile turns a name
 * and a language into a path. Apart from a constant list of names nothing is kept between calls.
 */
#include "screens/help_content.h"

#include "text/translations.h"

namespace hm {

namespace {

HelpBlock textBlock(std::string s) { return {HelpBlock::Kind::Text, std::move(s)}; }
HelpBlock imageBlock(std::string name) { return {HelpBlock::Kind::Image, std::move(name)}; }

// The fixed English sentences of the pages; the texts that change with the language are in
// the text table.
const char* kLibrarySentence =
    "The MIDI Library manages the sequences you record: it saves them as MIDI files, deletes "
    "them and sends them by e-mail.";
const char* kSequencerHeading =
    "MIDI Sequencer\n"
    "Record and play back the chord sequences you create with Harmolin.";
const char* kBeatBox =
    "Beat Box\n"
    "A step-programming drum machine: touch the pads of the grid to switch each step of each "
    "drum on or off. Set the tempo with the slider, choose one of eleven bar signatures from "
    "2/4 to 12/8, one of 64 factory patterns and one of seven drum kits of eight instruments "
    "each. Play starts and stops the pattern, with the Sequencer's click when it is on, and "
    "the Beat Box goes on playing when you go back to the Sequencer.";
const char* kRotator =
    "Rotator\n"
    "With the Rotator one played note gives a chord, and every new note a different chord: "
    "three notes played with the main note at programmable intervals linked to each other.";
const char* kRotatorVoices =
    "The Parallel Voice plays at a fixed interval from the main note. The Rotate Voice "
    "changes its interval from the main note over four steps, one step per note you play. "
    "The Rotate Voice 2 adds a third note, counted from the Parallel Voice, whose interval "
    "also changes over four steps. Program every step with - and +, mute a voice with its "
    "check box, or start from one of the factory presets.";
const char* kRotatorPlay =
    "The rotation turns a single line of notes into a moving chain of harmonies: the same "
    "note played twice gives two different chords. In the Rotator settings, hold the Play "
    "button to hear the next step on the keyboard beneath, with its intervals shown in green.";

}  // namespace

// Just the exact code "it" selects the Italian pictures; "IT" or "it-IT" would get the English
// ones. helpImageSuffix makes the same test, and the two must agree or the path mixes languages.
std::string helpImageFolder(const std::string& language) {
    return language == "it" ? "images/help_it/" : "images/help_en/";
}

std::string helpImageSuffix(const std::string& language) { return language == "it" ? "_it.png" : "_en.png"; }

// For example, "help05" with "it" gives "images/help_it/help05_it.png".
std::string helpImageFile(const std::string& name, const std::string& language) {
    return helpImageFolder(language) + name + helpImageSuffix(language);
}

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid.
const std::vector<std::string>& helpImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        // Pads to two digits: 1 gives "01", while 10 stays "10".
        auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
        for (int n = 1; n <= 10; ++n) v.push_back("help" + two(n));
        for (int n = 20; n <= 26; ++n) v.push_back("help" + two(n));
        return v;
    }();
    return names;
}

HelpPage helpPage(int topic, const std::string& lang) {
    HelpPage p;
    // An empty image name adds the text alone, as with the third text of topic 1, so a page may
    // have fewer pictures than texts.
    auto pair = [&p](std::string textValue, std::string image) {
        p.texts.push_back(textBlock(std::move(textValue)));
        if (!image.empty()) p.images.push_back(imageBlock(std::move(image)));
    };
    switch (topic) {
    case 2:
        pair(text("Metronome", lang), "help07");
        break;
    case 3:
        pair(text("FileLib", lang) + "\n" + kLibrarySentence, "help05");
        // These go into `further` because placeHelpPage places at most three entries of `images`.
        // From 20 up the numbers need no padding.
        for (int n = 20; n <= 26; ++n) p.further.push_back("help" + std::to_string(n));
        break;
    case 4:
        pair(kSequencerHeading, "help03");
        pair(text("Recording", lang), "help04");
        pair(text("Filename", lang), "help05");
        break;
    case 5:
        pair(kBeatBox, "help06");
        break;
    case 6:
        pair(kRotator, "help08");
        // The first part is made a std::string because two character pointers cannot be joined
        // with +.
        pair(std::string(kRotatorVoices) + "\n" + text("SavePreset", lang), "help09");
        pair(text("PlayRotator", lang) + "\n" + kRotatorPlay, "help10");
        break;
    // Serves topic 1 as well as any unknown id.
    default:
        pair(text("HelpCoachIntro", lang), "help01");
        pair(text("HelpCoachPlay", lang), "help02");
        pair(text("HelpCoachScreen", lang), "");
        break;
    }
    return p;
}

// `put` records an item and returns its height; the caller then moves y on by that height plus a
// gap. With a first text 100 high, text 1 sits at 25 and y becomes 135; image 1 sits at 145, and
// at 1028 high it ends at 1173 while y becomes 1193. A second text would then start at 1203.
HelpLayout placeHelpPage(const HelpPage& page, const std::function<float(const std::string&)>& textHeight,
                         float imageHeight) {
    HelpLayout out;
    float y = 25;
    auto put = [&](const HelpBlock& b, float top) {
        float h = b.kind == HelpBlock::Kind::Text ? textHeight(b.value) : imageHeight;
        out.items.push_back({b, top, h});
        return h;
    };
    const size_t n = page.texts.size();
    if (n >= 1) y += put(page.texts[0], y) + 10;
    if (page.images.size() >= 1) y += put(page.images[0], y + 10) + 30;
    // Images 2 and 3 are considered only when there is a second text. That suits helpPage, which
    // never adds a picture without a text.
    if (n >= 2) {
        y += put(page.texts[1], y + 10) + 20;
        if (page.images.size() >= 2) y += put(page.images[1], y) + 10;
        if (n >= 3) y += put(page.texts[2], y + 10) + 10;
        if (page.images.size() >= 3) y += put(page.images[2], y) + 10;
    }
    // At the default height these pictures follow each other every 1038 units.
    for (const std::string& name : page.further) y += put(imageBlock(name), y) + 10;
    out.endSquareCentreY = y + 500;
    return out;
}

// The ids must match the cases of helpPage. Rows count from 1, so the index scene subtracts one to
// find the row's y.
std::vector<HelpTopicButton> helpTopicButtons(const std::string& lang) {
    return {{1, "Mallets & Voicing Coach", true, 1}, {2, text("Metronome", lang), true, 2},
            {3, text("MidiLibrary", lang), true, 3},   {4, "Sequencer", false, 1},
            {5, "Beat Box", false, 2},                 {6, "Rotator", false, 3}};
}

}  // namespace hm
