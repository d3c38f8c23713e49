// Every file the screens name is in the resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRes = HARMOLIN_RESOURCES;

// Builds 3 x 37 = 111 note paths, 7 x 8 = 56 drum paths and 3 single files, 170 in all. Note files
// are numbered from 1, not 0.
std::vector<std::string> soundPaths() {
    std::vector<std::string> p;
    for (const char* inst : {"vibe", "vibe2", "marimba"})
        for (int i = 1; i <= 37; ++i) p.push_back(std::string("audio/notes/") + inst + "/" + std::to_string(i) + ".wav");
    for (const char* kit : {"Roland_TR707", "Roland_CR78", "Roland_TR808", "Acoustic_1", "Acoustic_2", "Jazz_1", "Percussions"})
        for (const char* d : {"hh1.wav", "hh2.wav", "rim1.wav", "sticks1.wav", "tom2.wav", "tom1.wav", "snare1.wav", "kick1.wav"})
            p.push_back(std::string("audio/beatbox/") + kit + "/" + d);
    p.push_back("audio/metronome/707_RIM_2.wav");
    p.push_back("audio/metronome/DrumulatorBlock_2.wav");
    p.push_back("audio/intro.mp3");
    return p;
}

// Lists base pictures only; the test derives each double-resolution name with at2x, so every entry
// must end in .png.
std::vector<std::string> pngPaths() {
    std::vector<std::string> p = {
        "images/keySilver.png", "images/keyGold.png", "images/keyWood.png", "images/mallets/M1.png",
        "images/closebtn.png", "images/checkSheet.png", "images/widget-stepper.png", "images/ledR.png",
        "images/ledG.png", "images/warning.png", "images/arrowsUpDown.png", "images/menuBackgnd2.png",
        "images/helpBckgnd.png", "images/practiceBckgnd.png", "images/HLIcon.png", "images/HLIcon256.png",
        "images/fb_default.png", "images/fb_over.png", "images/tw_default.png", "images/tw_over.png"};
    for (const char* b : {"blackLarge", "redLarge", "blackLargeGreen", "blueLarge"})
        for (const char* f : {"default.png", "over.png"}) p.push_back(std::string("widget_ios/button/") + b + "/" + f);
    for (const char* f : {"default", "over", "defMetro", "overMetro", "defMetroSet", "overMetroSet", "defBBOnOff", "overBBOnOff"})
        p.push_back(std::string("widget_ios/button/HLLarge/") + f + ".png");
    for (const char* lang : {"en", "it"})
        for (const char* b : {"badges/appstore_", "badges/google-play-badge-", "badges/amazon-badge-"})
            p.push_back(std::string(b) + lang + ".png");
    return p;
}

std::string at2x(const std::string& rel) { return rel.substr(0, rel.size() - 4) + "@2x.png"; }

// On an error file_size returns the largest possible value, so a missing file reports only the
// first message and not also that it is empty. Both checks are non-fatal, so one run lists every
// missing file.
void expectFile(const std::string& rel) {
    std::error_code ec;
    auto size = fs::file_size(kRes / rel, ec);
    EXPECT_FALSE(ec) << rel << " is missing";
    EXPECT_GT(size, 0u) << rel << " is empty";
}

TEST(AssetPaths, EverySoundIsThere) {
    auto p = soundPaths();
    // Catches an entry dropped from the lists by accident, which the loop below could not notice.
    EXPECT_EQ(p.size(), 111u + 56u + 3u);
    for (const auto& rel : p) expectFile(rel);
}

TEST(AssetPaths, EveryPictureAndItsDoubleResolutionVariantIsThere) {
    for (const auto& rel : pngPaths()) {
        expectFile(rel);
        expectFile(at2x(rel));
    }
    // Checked by itself, since at2x would give a .jpg name the wrong ending.
    expectFile("images/vibeSplash.jpg");
}

TEST(AssetPaths, FontsAndTheirLicencesAreThere) {
    for (const char* f : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/Digitalism.ttf", "fonts/LL_Record.ttf",
                          "fonts/LICENSE-DejaVu.txt", "fonts/LICENSE-DSEG.txt"})
        expectFile(f);
}

TEST(AssetPaths, HandMadeAssetsAreCopiedAsTheyAre) {
    // Goes two levels up from the test data folder: /p/tests/data would lead to /p/assets. A
    // trailing slash in the macro would use up one of those steps.
    const fs::path src = fs::path(HARMOLIN_TEST_DATA).parent_path().parent_path() / "assets";
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        auto rel = fs::relative(e.path(), src);
        // Must be fatal, because file_size on the next line throws if the copy is absent.
        ASSERT_TRUE(fs::exists(kRes / rel)) << rel;
        EXPECT_EQ(fs::file_size(kRes / rel), fs::file_size(e.path())) << rel;
        ++seen;
    }
    // Without this an empty source folder would pass, as the loop would have nothing to compare.
    EXPECT_GT(seen, 0);
}

}  // namespace
