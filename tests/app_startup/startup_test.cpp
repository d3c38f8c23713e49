/*
 * Checks what startUp leaves behind: fields of the application state, demo files in the documents
 * folder, sounds asked of the audio layer and credentials handed to the social clients. A test
 * puts its input files under a temporary root, loads the settings itself where it needs them, runs
 * startUp on a context wired to the fixture's own members, then reads those members and the disk.
 * Settings have to be loaded before startUp, which sees them through the context's pointer. The
 * debug output switch is global and outlives a test, so the fixture turns it back on afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fakes/temp_folder.h"
#include "state/context.h"
#include "core/log.h"
#include "state/myapp.h"
#include "core/build_settings.h"
#include "app/startup.h"
#include "platform/store/build_settings_file.h"
#include "platform/audio/audio.h"
#include "core/folders.h"
#include "fakes/recording_audio.h"
#include "platform/services/social.h"

namespace fs = std::filesystem;
using namespace hm;

namespace {

// Reads the whole file in binary, so bytes compare exactly. A file that can't be opened gives an
// empty string, so a missing copy shows up as a failed comparison, not an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the parent folders first, since opening a stream doesn't create them, and replaces any
// earlier content. The temporary stream closes at the end of its statement, so the text is on disk
// before the next startUp or load reads it.
void spit(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// GoogleTest builds a new fixture for each test, so state, folders and recorded sounds don't carry
// over. Within one test they do: a second startUp works on the same state and the same disk.
class StartupTest : public ::testing::Test {
protected:
    test::TempAppFolders dirs;
    fs::path root;
    Folders folders;
    AppState app;
    BuildSettings settings;
    test::RecordingAudio audio;
    // Holds plain pointers to the members above, so assigning to settings later in a test changes
    // what startUp reads without wiring the context again.
    AppContext ctx;

    void SetUp() override {
        root = dirs.root.path;
        folders = dirs.folders;
        ctx.myapp = &app;
        ctx.folders = &folders;
        ctx.audio = &audio;
        ctx.settings = &settings;
    }
    void TearDown() override {
        setDebugOutput(true);
    }
};

}  // namespace

TEST_F(StartupTest, LanguageIsItalianOnlyForItalianLocale) {
    for (auto [locale, expected] : std::vector<std::pair<std::string, std::string>>{
             {"it", "it"}, {"en", "en"}, {"fr", "en"}, {"de", "en"}, {"", "en"}, {"IT", "en"}}) {
        // The three values are locale, device and platform. All rows share one state and "it"
        // comes first, so the later rows also show that a new start replaces the language of the
        // last one. "IT" gives "en" because the match is case-sensitive.
        startUp(ctx, {locale, "PC", "Linux"});
        EXPECT_EQ(app.language, expected) << "locale " << locale;
    }
}

TEST_F(StartupTest, FillsPlatformFieldsAndTurnsDebugOutputOff) {
    // Device and platform are independent inputs: the iPad name is stored as given, while Android
    // alone decides the font names with their .ttf ending and the version of 1.
    startUp(ctx, {"en", "iPad", "Android"});
    EXPECT_EQ(app.device, "iPad");
    EXPECT_EQ(app.fontName, "Digitalism.ttf");
    EXPECT_EQ(app.fontSymb, "LL_Record.ttf");
    EXPECT_EQ(app.version, 1);
    EXPECT_FALSE(debugOutput());

    // Starting again on the same state has to replace the Android values, not only fill empty
    // fields.
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(app.fontName, "Digitalism");
    EXPECT_EQ(app.fontSymb, "LL_Record");
    EXPECT_DOUBLE_EQ(app.version, std::stod(HARMOLIN_PROJECT_VERSION_SHORT));
    EXPECT_EQ(app.bar_slots, 16);
    EXPECT_DOUBLE_EQ(app.tempoMS, 31.25);
    EXPECT_EQ(app.beat_len_ms, 500000);
    EXPECT_TRUE(app.userPresets.empty());
    EXPECT_FALSE(app.beat.has_value());
}

TEST_F(StartupTest, DemoFilesAreCopiedWithoutOverwritingAndMissingOnesSkipped) {
    // Two demo files exist in the resources and one of them already has a different text in the
    // documents folder, so one start covers copying, keeping and skipping.
    spit(root / "res/midi/3 Progressions.mid", "demo-1");
    spit(root / "res/midi/Cycle of V.mid", "demo-2");
    spit(root / "docs/Cycle of V.mid", "the player's own version");
    // "Chromatic_Progression.mid" and the rest are missing from the resources.

    startUp(ctx, {"en", "PC", "Linux"});

    EXPECT_EQ(slurp(root / "docs/3 Progressions.mid"), "demo-1");
    EXPECT_EQ(slurp(root / "docs/Cycle of V.mid"), "the player's own version");
    EXPECT_FALSE(fs::exists(root / "docs/Chromatic_Progression.mid"));

    // A deleted demo file comes back at the next start.
    fs::remove(root / "docs/3 Progressions.mid");
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(slurp(root / "docs/3 Progressions.mid"), "demo-1");
}

TEST_F(StartupTest, PreloadsAllFiftySixDrumSoundsByKitAndSample) {
    startUp(ctx, {"en", "PC", "Linux"});
    // 56 is 7 kits of 8 samples. Sounds are numbered from 1 in load order, so kit k and sample d
    // get k * 8 + d + 1: the first is 1 and the last, kit 6 sample 7, is 48 + 7 + 1 = 56.
    ASSERT_EQ(audio.loadedPaths.size(), 56u);
    EXPECT_EQ(audio.loadedPaths.front(), folders.resource("audio/beatbox/Roland_TR707/hh1.wav"));
    EXPECT_EQ(audio.loadedPaths.back(), folders.resource("audio/beatbox/Percussions/kick1.wav"));
    // drumSetSounds[kit][drum] is the sound loaded for that kit and sample.
    EXPECT_EQ(app.drumSetSounds[0][0], 1);
    EXPECT_EQ(app.drumSetSounds[6][7], 56);
    // Looks the path up through the stored number, less one because the list counts from 0. Kit 2
    // sample 6 is sound 23, so entry 22 must be the TR808 snare. This catches swapped kits or
    // samples that the two end points would miss.
    EXPECT_EQ(audio.loadedPaths[static_cast<size_t>(app.drumSetSounds[2][6] - 1)],
              folders.resource("audio/beatbox/Roland_TR808/snare1.wav"));
}

TEST_F(StartupTest, StoreAndServiceAddressesComeFromTheSettingsFile) {
    spit(root / "res/settings.json",
         R"({"appStore": "apple", "appleStoreId": "123", "productUrlApple": "https://example.test/app",
             "appleStoreHost": "https://itunes.apple.com"})");
    settings = loadBuildSettings(buildSettingsPath(folders.resourceDir));
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(app.appStore, "apple");
    EXPECT_EQ(settings.productUrl(), "https://example.test/app");
    // With the apple store chosen, the address is built from the configured host and the store id,
    // here 123.
    EXPECT_EQ(settings.rateUrl(),
              "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=123"
              "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8");
}

// Records how start-up sets the clients up.
struct SetUpTwitter : TwitterClient {
    // Arguments of the latest init in the order key, secret, callback; it stays empty until init
    // is called.
    std::vector<std::string> got;
    void init(const std::string& k, const std::string& s, const std::string& cb) override { got = {k, s, cb}; }
    bool isSetUp() const override { return !got.empty(); }
    void login(std::function<void()>, std::function<void()>) override {}
    void tweet(const std::string&, const std::string&, std::function<void(const TweetResult&)>) override {}
};
struct SetUpFacebook : FacebookClient {
    // Starts as a marker that differs from an empty id, so a test can tell an init with no id from
    // no init at all.
    std::string id = "<none>";
    void init(const std::string& appId) override { id = appId; }
    bool isSetUp() const override { return !id.empty(); }
    void login(std::function<void(const FacebookEvent&)>) override {}
    void request(const FacebookRequest&) override {}
};

TEST_F(StartupTest, TheSocialClientsGetTheBuildsCredentialsAndAddresses) {
    spit(root / "res/settings.json",
         R"({"twitterConsumerKey": "k20", "twitterConsumerSecret": "s41", "twitterCallbackUrl": "oob",
             "twitterApiUrl": "https://tw.example", "twitterUploadUrl": "https://up.example",
             "twitterAuthorizeUrl": "https://tw.example/auth", "facebookAppId": "77",
             "facebookAuthorizeUrl": "https://fb.example/dialog", "facebookGraphUrl": "https://graph.example",
             "facebookRedirectUrl": "http://127.0.0.1:9000/fb", "facebookScope": "a,b"})");
    settings = loadBuildSettings(buildSettingsPath(folders.resourceDir));
    SetUpTwitter tw;
    SetUpFacebook fb;
    // The context now points at locals of this test. That holds because TearDown doesn't touch the
    // context after the body ends.
    ctx.twitter = &tw;
    ctx.facebook = &fb;
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(tw.got, (std::vector<std::string>{"k20", "s41", "oob"}));
    EXPECT_EQ(fb.id, "77");
    EXPECT_EQ(settings.twitterUploadUrl, "https://up.example");
    EXPECT_EQ(settings.twitterAuthorizeUrl, "https://tw.example/auth");
    EXPECT_EQ(settings.facebookAuthorizeUrl, "https://fb.example/dialog");
    EXPECT_EQ(settings.facebookGraphUrl, "https://graph.example");
    EXPECT_EQ(settings.facebookRedirectUrl, "http://127.0.0.1:9000/fb");
    EXPECT_EQ(settings.facebookScope, "a,b");

    // The shipped settings: every address set, no credential.
    BuildSettings shipped = loadBuildSettings(std::string(HARMOLIN_RESOURCES) + "/settings.json");
    EXPECT_TRUE(shipped.twitterConsumerKey.empty());
    EXPECT_TRUE(shipped.twitterConsumerSecret.empty());
    EXPECT_TRUE(shipped.facebookAppId.empty());
    // Finding the prefix at position 0 also rejects an empty address, so this checks that each one
    // is set as well as its scheme.
    for (const std::string* url : {&shipped.twitterApiUrl, &shipped.twitterUploadUrl, &shipped.twitterAuthorizeUrl,
                                   &shipped.facebookAuthorizeUrl, &shipped.facebookGraphUrl})
        EXPECT_EQ(url->rfind("https://", 0), 0u) << *url;
}

// The addresses of outside services are the build's settings: the code names none, and the
// shipped settings name them all.
TEST_F(StartupTest, NoServiceAddressIsAConstantOfTheCode) {
    struct Address {
        const char* key;
        // A pointer to member lets one loop read the same field from three different settings
        // objects.
        std::string BuildSettings::*field;
        const char* shipped;
    };
    const Address addresses[] = {
        {"appleStoreHost", &BuildSettings::appleStoreHost, "https://itunes.apple.com"},
        {"twitterApiUrl", &BuildSettings::twitterApiUrl, "https://api.twitter.com"},
        {"twitterUploadUrl", &BuildSettings::twitterUploadUrl, "https://upload.twitter.com"},
        {"twitterAuthorizeUrl", &BuildSettings::twitterAuthorizeUrl, "https://api.twitter.com/oauth/authorize"},
        {"facebookAuthorizeUrl", &BuildSettings::facebookAuthorizeUrl, "https://www.facebook.com/v19.0/dialog/oauth"},
        {"facebookGraphUrl", &BuildSettings::facebookGraphUrl, "https://graph.facebook.com/v19.0"},
    };
    // Valid JSON with no keys, so this load differs from the missing and broken files tested
    // below: it succeeds in parsing but has nothing to fill the fields with.
    spit(root / "res/settings.json", "{}");
    const BuildSettings none = loadBuildSettings(buildSettingsPath(folders.resourceDir));
    const BuildSettings shipped = loadBuildSettings(std::string(HARMOLIN_RESOURCES) + "/settings.json");
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.key);
        EXPECT_EQ(BuildSettings().*a.field, "");
        EXPECT_EQ(none.*a.field, "");
        EXPECT_EQ(shipped.*a.field, a.shipped);
    }
}

TEST_F(StartupTest, MissingOrBrokenSettingsFileKeepsDefaults) {
    std::string error;
    // No settings file has been written yet, so this is the missing-file case: the load reports
    // through error and still returns usable defaults.
    settings = loadBuildSettings(buildSettingsPath(folders.resourceDir), &error);
    EXPECT_NE(error, "");
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(app.appStore, "google");
    spit(root / "res/settings.json", "{not json");
    settings = loadBuildSettings(buildSettingsPath(folders.resourceDir), &error);
    EXPECT_NE(error, "");
    startUp(ctx, {"en", "PC", "Linux"});
    EXPECT_EQ(app.appStore, "google");
    // Set in memory, not loaded. The store is still the default google, so the rating address is
    // now built from the package id instead of a host and store id.
    settings.androidPackageId = "com.example.pkg";
    EXPECT_EQ(settings.rateUrl(), "market://details?id=com.example.pkg");
}
