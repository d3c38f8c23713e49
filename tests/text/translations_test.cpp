#include "text/translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace hm {
namespace {

// Every key the screens look up.
const std::vector<std::string> kDocumentedKeys = {
    "Back", "Save", "Filename", "SavePreset", "PlayRotator", "Close", "Note", "Maj", "Min", "Dom",
    "Sus", "Dim", "HalfDim", "Dimalt", "Families", "Types", "Disp", "ChordFam", "Touch2", "Touch",
    "Help", "Credits", "Practice", "Friend", "Support", "Scarica", "RateApple", "RateGoogle",
    "RateAmazon", "HelpMenu", "Metronome", "MidiLibrary", "FileLib", "Recording", "More1", "More2",
    "More3", "Cycle", "3Prog", "Method", "StickIdeas"};

TEST(Translations, EveryDocumentedKeyHasEnglishAndItalian) {
    for (const auto& key : kDocumentedKeys) {
        EXPECT_TRUE(hasText(key, "en")) << key;
        EXPECT_TRUE(hasText(key, "it")) << key;
    }
    // Keys of the app's own beyond these (the splash's subtitle, help texts) speak both
    // languages too.
    for (const auto& key : textKeys()) {
        EXPECT_TRUE(hasText(key, "en")) << key;
        EXPECT_TRUE(hasText(key, "it")) << key;
    }
}

TEST(Translations, FixedWording) {
    struct Row {
        const char* key;
        const char* en;
        const char* it;
    };
    const Row rows[] = {
        {"Back", "Back", "Esci"},
        {"Save", "SAVE", "SALVA"},
        {"Filename", "Type the file name to save", "Digita il nome del file da salvare"},
        {"SavePreset", "Save/Delete the user preset", "Salva/Cancella il preset utente"},
        {"PlayRotator", "Play the Rotator", "Suona il Rotator"},
        {"Close", "Close", "Chiudi"},
        {"Note", "Single Note", "Nota Singola"},
        {"Maj", "Major", "Maggiore"},
        {"Min", "Minor", "Minore"},
        {"Dom", "Dominant", "Dominante"},
        {"Sus", "Suspended", "Sospesa"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(text(r.key, "en"), r.en) << r.key;
        EXPECT_EQ(text(r.key, "it"), r.it) << r.key;
    }
}

TEST(Translations, OpenWordingDiffersByLanguageWhereItShould) {
    // Identical texts here would mean a slot was copied rather than translated.
    for (const char* key : {"Dim", "HalfDim", "Families", "Types", "Disp", "ChordFam", "Touch2", "Touch",
                            "Help", "Friend", "Support", "Scarica", "RateApple", "FileLib", "Recording"})
        EXPECT_NE(text(key, "en"), text(key, "it")) << key;
}

TEST(Translations, MissingKeyGivesTheKeyAndOtherLanguagesReadEnglish) {
    EXPECT_EQ(text("NoSuchKey", "en"), "NoSuchKey");
    EXPECT_EQ(text("NoSuchKey", "it"), "NoSuchKey");
    EXPECT_FALSE(hasText("NoSuchKey", "en"));
    EXPECT_EQ(text("back", "en"), "back");  // keys are case-sensitive
    EXPECT_EQ(text("Back", "fr"), "Back");
    // The reference for a missing key outlives the caller's argument.
    const std::string& kept = text(std::string("Temporary") + "Key", "en");
    EXPECT_EQ(kept, "TemporaryKey");
}

}  // namespace
}  // namespace hm
