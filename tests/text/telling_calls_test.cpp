// The words the player reads come from the text table: no telling call of src/ has its words
// written in it, and every key the code looks up or tells is in the table in both languages.
#include "text/telling_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/translations.h"

namespace hm::telling {
namespace {

namespace fs = std::filesystem;

// Sources whose words are not the screen's: the table itself, the command line's manual pages
// and the script runner's messages (the terminal's, in English), and a file format's names.
bool outOfScope(const std::string& path) {
    return path.rfind("text/", 0) == 0 || path.rfind("manual/", 0) == 0 || path.rfind("app/script", 0) == 0 ||
           path == "charts/musicxml.cpp";
}

// Written words that stand in the code on purpose, each with its reason.
struct Allowed {
    const char* file;
    const char* literal;
};
const Allowed kAllowed[] = {
    // The ui library's caption for an alert given no button; every alert of the app names its
    // buttons from the table.
    {"platform/ui/controls/alert.cpp", "OK"},
};

bool allowed(const std::string& file, const std::string& literal) {
    for (const Allowed& a : kAllowed)
        if (file == a.file && literal == a.literal) return true;
    return false;
}

struct SourceFile {
    std::string path;  // from src/
    std::string text;
};

const std::vector<SourceFile>& sources() {
    static const std::vector<SourceFile> all = [] {
        std::vector<SourceFile> out;
        const fs::path root = HARMOLIN_SOURCE_DIR "/src";
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string rel = fs::relative(e.path(), root).generic_string();
            if (outOfScope(rel)) continue;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back({rel, ss.str()});
        }
        return out;
    }();
    return all;
}

TEST(TellingCalls, TheReaderFindsTheWordsWrittenInEachKindOfTellingCall) {
    struct Case {
        const char* code;
        std::vector<std::string> found;
    } cases[] = {
        {R"(setStatus("Saved!", kGreen);)", {"Saved!"}},
        {R"(t->setText(std::to_string(n) + " bpm ");)", {" bpm "}},
        {R"(view().add<Button>(style, "seq.share", "SHARE", x, y, w, h, go);)", {"SHARE"}},
        {R"(o.title = share ? "Select File to Share" : "Select File to Play";)",
         {"Select File to Share", "Select File to Play"}},
        {R"(Alert::show(d, AlertOptions{title, "Try again.", {"OK"}, {}});)", {"Try again.", "OK"}},
        {R"(out.status = StatusMessage{"MIDI File " + name + " SAVED!", kStatusRed};)", {"MIDI File ", " SAVED!"}},
        {R"(display_.pageText = {"ARM ready to record...", kGold, true};)", {"ARM ready to record..."}},
        {R"(label("rotator.label.mute", "Mute", x, y, false);)", {"Mute"}},
        {"tell(\"The video \\\"\" + name + \"\\\" is missing\");", {"The video \\\"", "\\\" is missing"}},
        // Words from the table, names of objects, symbols and comments are no written words.
        {R"(setStatus(textWith("FileSaved", lang, {name}), kStatusRed);)", {}},
        {R"(view().add<Button>(style, "seq.share", text("ShareButton", lang), x, y, w, h, go);)", {}},
        {R"(o.title = text(share ? "ListShareTitle" : "ListPlayTitle", lang());)", {}},
        {R"(b->setLabel(fixedText(on ? "HoldOn" : "Hold"));)", {}},
        {R"(view().add<Button>(style, "prog.prev", "<", x, y, w, h, go);)", {}},
        {R"(t->setText(a + " - " + b);)", {}},
        {R"(t->setName("coach.holdIndicator"); // setText("Hold") was here)", {}},
        {"/* setStatus(\"old\", red); */ setStatus(line, white);", {}},
        {R"(tellPlayer("NoSoundDevice");)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> found;
        for (const Found& f : literalWords(c.code)) found.push_back(f.literal);
        EXPECT_EQ(found, c.found);
    }
}

TEST(TellingCalls, TheReaderFindsTheKeysTheCodeLooksUpOrTells) {
    std::vector<std::string> keys;
    for (const Key& k : writtenKeys("a(text(\"Back\", lang)); tellPlayer(\"NoSoundDevice\", {x});\n"
                                    "b(text(on ? \"HoldOn\" : \"Hold\", lang)); c(t->text()); d(fixedText(\"Yes\"));"))
        keys.push_back(k.call + ":" + k.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"text:Back", "tellPlayer:NoSoundDevice", "fixedText:Yes", "text:HoldOn",
                                              "text:Hold"}));
}

TEST(TellingCalls, NoTellingCallOfTheAppHasItsWordsWrittenInIt) {
    ASSERT_GT(sources().size(), 200u) << "the sources were not found under " HARMOLIN_SOURCE_DIR "/src";
    int calls = 0;
    for (const SourceFile& f : sources()) {
        for (const Found& w : literalWords(f.text)) {
            if (allowed(f.path, w.literal)) continue;
            ADD_FAILURE() << "src/" << f.path << ":" << w.line << ": " << w.what << " is given the words \""
                          << w.literal << "\"; put them in the text table (src/text/translations.cpp) and look "
                          << "them up";
        }
        calls += static_cast<int>(writtenKeys(f.text).size());
    }
    EXPECT_GT(calls, 200) << "the lookups were not read";
}

TEST(TellingCalls, EveryKeyTheAppLooksUpOrTellsIsInTheTable) {
    for (const SourceFile& f : sources()) {
        for (const Key& k : writtenKeys(f.text)) {
            SCOPED_TRACE("src/" + f.path + ":" + std::to_string(k.line));
            // A missing key shows on the screen as it is written.
            EXPECT_TRUE(hasText(k.key, "en") && hasText(k.key, "it")) << k.call << "(\"" << k.key << "\")";
            if (k.call == "fixedText")
                EXPECT_TRUE(isFixedText(k.key)) << "\"" << k.key << "\" has its own Italian: look it up in a language";
        }
    }
}

}  // namespace
}  // namespace hm::telling
