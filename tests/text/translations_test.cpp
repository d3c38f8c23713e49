#include "text/translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/log.h"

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

TEST(Translations, AKeyReadsTheSameInBothLanguagesOnlyWhenItIsMarkedSo) {
    // An Italian slot holding the English would be a text copied rather than translated.
    int fixed = 0;
    for (const auto& key : textKeys()) {
        if (isFixedText(key)) {
            ++fixed;
            EXPECT_EQ(text(key, "it"), text(key, "en")) << key;
        } else {
            EXPECT_NE(text(key, "it"), text(key, "en")) << key << " reads the same in Italian";
        }
    }
    EXPECT_GT(fixed, 50);
    for (const char* key : {"Yes", "HoldOn", "FileSaved", "RotatorFactoryLine", "NameTooLong"})
        EXPECT_TRUE(isFixedText(key)) << key;
    for (const char* key : {"Back", "NoSoundOutput", "NoPageTitle", "VideoTutorials"}) EXPECT_FALSE(isFixedText(key)) << key;
}

TEST(Translations, TheAppsOwnMessagesInItalian) {
    struct Row {
        const char* key;
        const char* it;
    } rows[] = {
        {"NoSoundOutput", "Nessuna uscita audio"},
        {"NoPageTitle", "Nessuna pagina aperta"},
        {"NoMailTitle", "Nessun programma di posta"},
        {"VideoPause", "Pausa"},
        {"NoSoundDevice", "Nessun dispositivo audio trovato: Harmolin funziona in silenzio."},
    };
    for (const Row& r : rows) EXPECT_EQ(text(r.key, "it"), r.it) << r.key;
    // The texts the app shows as they stand keep their exact words in Italian too.
    EXPECT_EQ(textWith("FileSaved", "it", {"Take.mid"}), "MIDI File Take.mid SAVED!");
    EXPECT_EQ(textWith("RotatorFactoryLine", "it", {"Rotator 1"}), "ROTATOR Factory Preset: Rotator 1");
    EXPECT_EQ(text("Yes", "it"), "YES");
    EXPECT_EQ(fixedText("AskDeleteFile"), "Do you want to DELETE the file: ");
}

TEST(Translations, ValuesGoIntoTheirPlaceholdersOnce) {
    struct Case {
        const char* key;
        std::vector<std::string> values;
        const char* en;
    } cases[] = {
        {"ReadyToPlayAt", {"Song.mid", "96", "its tempo changes are not followed"},
         "Ready to Play: Song.mid at 96 bpm (its tempo changes are not followed)"},
        // A value that looks like a placeholder is what it is.
        {"ReadyToPlayAt", {"{2}.mid", "{3}", "x"}, "Ready to Play: {2}.mid at {3} bpm (x)"},
        // A placeholder without its value stays as written; extra values are not used.
        {"ReadyToPlayAt", {"a.mid"}, "Ready to Play: a.mid at {2} bpm ({3})"},
        {"SelectedFile", {"a.mid", "unused"}, "Selected File: a.mid"},
        {"SelectedFile", {}, "Selected File: {1}"},
        {"NoSuchKey", {"x"}, "NoSuchKey"},
        {"Yes", {"x"}, "YES"},
    };
    for (const Case& c : cases) EXPECT_EQ(textWith(c.key, "en", c.values), c.en) << c.key;
    EXPECT_EQ(textWith("ReadyToPlayAt", "it", {"Song.mid", "96", "x"}), "Pronto da suonare: Song.mid a 96 bpm (x)");
}

TEST(Translations, WhatThePlayerIsToldIsWordedInTheLanguageOfWhenItIsShown) {
    setPlayerTexts({});
    takePlayerMessages();
    // Without a table: the key and its values.
    tellPlayer("SettingsLocked", {"database is locked"});
    EXPECT_EQ(takePlayerMessages(), std::vector<std::string>{"SettingsLocked: database is locked"});
    // Told while the table speaks English, shown once it speaks Italian.
    setPlayerTexts(textsIn("en"));
    tellPlayer("ResourcesMissing", {"/opt/harmolin"});
    setPlayerTexts(textsIn("it"));
    const std::vector<std::string> shown = takePlayerMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], textWith("ResourcesMissing", "it", {"/opt/harmolin"}));
    EXPECT_NE(shown[0].find("non sono stati trovati in /opt/harmolin"), std::string::npos) << shown[0];
    // Each message once a run; the same key with other values is another message.
    tellPlayer("ResourcesMissing", {"/opt/harmolin"});
    tellPlayer("ResourcesMissing", {"/usr/share/harmolin"});
    EXPECT_EQ(takePlayerMessages().size(), 1u);
    setPlayerTexts({});
}

}  // namespace
}  // namespace hm
