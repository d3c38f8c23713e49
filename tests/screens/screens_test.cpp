// The splash, the main menu and the menu's outside operations, driven through the headless
// world: touches in logical units, frames on a virtual clock, recording audio and services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/myapp.h"
#include "app/settings.h"
#include "app/translations.h"
#include "platform/display.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "screens/menu_actions.h"
#include "screens/menu_scene.h"
#include "screens/screens.h"
#include "screens/splash_scene.h"
#include "screens_world.h"

namespace hm::test {
namespace {

class ScreensTest : public ::testing::Test {
protected:
    ScreensWorld w;
};

// ---- splash ----------------------------------------------------------------------------

TEST_F(ScreensTest, SplashTouchBeforePromptShowsGoesToMenuOnceAndStopsTheIntro) {
    w.open("splash");
    w.step(300);
    auto* prompt = w.display().find("splash.prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_LT(prompt->opacity(), 0.5f) << "the prompt is still fading in";
    ASSERT_EQ(w.audio.plays.size(), 1u);
    EXPECT_EQ(w.audio.pathOf(w.audio.plays[0].id), w.resource("audio/intro.mp3"));

    const int stopsBefore = w.audio.stopAllCalls;
    w.tapAt(600, 400);
    EXPECT_EQ(w.audio.stopAllCalls, stopsBefore + 1) << "the touch stops the intro at once";
    EXPECT_TRUE(w.audio.wasReleased(w.audio.plays[0].id));

    // This engine reports the stopped intro as finished: that must not count as its end, so
    // the one cross-fade of 1200 ms runs undisturbed.
    w.step(1000);
    EXPECT_TRUE(w.scenes().inTransition());
    w.tapAt(600, 400);
    w.step(300);
    EXPECT_FALSE(w.scenes().inTransition());
    EXPECT_EQ(w.scenes().currentId(), "menu");
    EXPECT_EQ(w.count("menu:show:will"), 1);
    EXPECT_EQ(w.count("menu:show:did"), 1);
}

TEST_F(ScreensTest, SplashIntroEndGoesToMenuOnce) {
    w.open("splash");
    w.step(500);
    ASSERT_EQ(w.audio.plays.size(), 1u);
    const SampleId intro = w.audio.plays[0].id;
    w.audio.finishAll();
    w.step(100);
    EXPECT_TRUE(w.audio.wasReleased(intro));
    EXPECT_EQ(w.audio.stopAllCalls, 0);
    w.step(1000);
    EXPECT_TRUE(w.scenes().inTransition()) << "a cross-fade of 1200 ms";
    w.tapAt(600, 400);
    w.step(300);
    EXPECT_EQ(w.scenes().currentId(), "menu");
    w.audio.finishAll();
    w.step(100);
    EXPECT_EQ(w.count("menu:show:will"), 1);
    EXPECT_FALSE(w.scenes().isAlive("splash")) << "the menu discards the splash";
}

TEST_F(ScreensTest, SplashPromptFadesInOverTwoSecondsInTheLanguage) {
    w.myapp.language = "it";
    w.open("splash");
    auto* prompt = dynamic_cast<Text*>(w.display().find("splash.prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), text("Touch", "it"));
    EXPECT_FLOAT_EQ(prompt->style().size, 48);
    EXPECT_NEAR(prompt->color().r, 0.976, 1e-6);
    EXPECT_NEAR(prompt->color().g, 0.031, 1e-6);
    w.step(1000);
    EXPECT_GT(prompt->opacity(), 0.3f);
    EXPECT_LT(prompt->opacity(), 0.7f);
    w.step(1100);
    EXPECT_FLOAT_EQ(prompt->opacity(), 1.0f);
    EXPECT_EQ(w.scenes().currentId(), "splash") << "the splash waits for a touch or the intro's end";
}

TEST_F(ScreensTest, SplashWithoutIntroStillLeavesOnTouch) {
    w.audio.failLoads = true;
    w.open("splash");
    w.step(100);
    EXPECT_TRUE(w.audio.plays.empty());
    w.tapAt(100, 100);
    w.step(1500);
    EXPECT_EQ(w.scenes().currentId(), "menu");
}

// ---- menu: instruments and scene changes ------------------------------------------------

TEST_F(ScreensTest, InstrumentButtonsSetKbdTypeAndOpenTheirScene) {
    struct Case {
        const char* button;
        int kbdType;
        const char* scene;
    };
    const Case cases[] = {
        {"menu.coach.gold", 2, "vibe"},       {"menu.coach.silver", 1, "vibe"},
        {"menu.coach.marimba", 3, "vibe"},    {"menu.seq.gold", 2, "vibe_midi"},
        {"menu.seq.silver", 1, "vibe_midi"},  {"menu.seq.marimba", 3, "vibe_midi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w.myapp.kbdType = c.kbdType == 1 ? 3 : 1;  // something else first
        w.open("menu");
        w.tap(c.button);
        w.step(500);
        EXPECT_EQ(w.myapp.kbdType, c.kbdType);
        EXPECT_EQ(w.scenes().currentId(), c.scene);
    }
}

TEST_F(ScreensTest, MenuButtonsOpenHelpCreditsAndTutorialsAndBackReturns) {
    const std::pair<const char*, const char*> cases[] = {
        {"menu.help", "help_menu"}, {"menu.credits", "crediti"}, {"menu.practice", "exercise"}};
    w.open("menu");
    for (const auto& [button, scene] : cases) {
        SCOPED_TRACE(button);
        w.tap(button);
        w.step(500);
        ASSERT_EQ(w.scenes().currentId(), scene);
        w.tap(std::string(scene) + ".back");
        w.step(500);
        EXPECT_EQ(w.scenes().currentId(), "menu");
    }
    EXPECT_EQ(w.count("menu:create"), 1) << "help, credits and tutorials return to the same menu";
}

TEST_F(ScreensTest, MenuShownDiscardsTheListedScenes) {
    const std::vector<std::string> listed{"vibe",     "vibe_midi", "drumbox2", "splash",
                                          "exercise", "crediti",   "help_menu"};
    for (const auto& id : listed) w.scenes().registerScene(id, [] { return std::make_unique<Scene>(); });
    w.scenes().registerScene("elsewhere", [] { return std::make_unique<Scene>(); });
    w.open("elsewhere");
    for (const auto& id : listed) {
        w.scenes().gotoScene(id, Transition::None);
        w.step(20);
    }
    w.scenes().gotoScene("elsewhere", Transition::None);
    w.step(20);
    for (const auto& id : listed) ASSERT_TRUE(w.scenes().isAlive(id)) << id;

    w.scenes().gotoScene("menu", Transition::CrossFade, 400);
    w.step(100);
    EXPECT_TRUE(w.scenes().isAlive("vibe")) << "nothing is discarded before the menu is shown";
    w.step(500);
    for (const auto& id : listed) EXPECT_FALSE(w.scenes().isAlive(id)) << id;
    EXPECT_TRUE(w.scenes().isAlive("elsewhere"));
}

TEST_F(ScreensTest, SequencerStandInIsRebuiltWithTheNewInstrument) {
    w.open("menu");
    w.tap("menu.coach.marimba");
    w.step(500);
    w.scenes().gotoScene("menu");
    w.step(500);
    w.tap("menu.seq.silver");
    w.step(500);
    auto* title = dynamic_cast<Text*>(w.display().find("vibe_midi.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Silver Vibe Sequencer");
    EXPECT_EQ(w.myapp.kbdType, 1);
}

// ---- menu: layout -------------------------------------------------------------------------

TEST_F(ScreensTest, GridButtonsSitInTheirColumnsAndRows) {
    w.open("menu");
    const float W = static_cast<float>(w.display().contentWidth());
    struct Case {
        const char* name;
        float x, y, width;
    };
    const Case cases[] = {
        {"menu.seq.gold", 220, 90, 280},      {"menu.help", W / 2, 90, 210},
        {"menu.coach.gold", W - 220, 90, 280}, {"menu.seq.silver", 220, 250, 280},
        {"menu.credits", W / 2, 250, 210},    {"menu.coach.silver", W - 220, 250, 280},
        {"menu.seq.marimba", 220, 410, 280},  {"menu.support", W / 2, 410, 210},
        {"menu.coach.marimba", W - 220, 410, 280}, {"menu.friend", 220, 570, 280},
        {"menu.practice", W - 220, 570, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = dynamic_cast<Button*>(w.display().find(c.name));
        ASSERT_NE(b, nullptr);
        Bounds box = b->stageBounds();
        EXPECT_NEAR((box.xMin + box.xMax) / 2, c.x, 0.5);
        EXPECT_NEAR((box.yMin + box.yMax) / 2, c.y, 0.5);
        EXPECT_NEAR(box.width(), c.width, 0.5);
        EXPECT_NEAR(box.height(), 52, 0.5);
    }
    auto* title = dynamic_cast<Text*>(w.display().find("menu.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Harmolin 1.2");
    EXPECT_NEAR(title->stageBounds().yMin, 410 + 26 + 10, 0.5);
    auto* bg = w.display().find("menu.background");
    ASSERT_NE(bg, nullptr);
    EXPECT_FLOAT_EQ(bg->opacity(), 0.6f);
}

TEST_F(ScreensTest, GridLabelsFollowTheLanguage) {
    w.myapp.language = "it";
    w.open("menu");
    const std::pair<const char*, const char*> cases[] = {
        {"menu.help", "Help"},       {"menu.credits", "Credits"}, {"menu.support", "Support"},
        {"menu.friend", "Friend"},   {"menu.practice", "Practice"}};
    for (const auto& [name, key] : cases) {
        auto* b = dynamic_cast<Button*>(w.display().find(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->label(), text(key, "it")) << name;
    }
    EXPECT_EQ(dynamic_cast<Button*>(w.display().find("menu.coach.gold"))->label(), "Gold Vibe Coach");
}

struct Band {
    float rateY, badgeBottom, badgeTop, getY, facebookY, twitterY;
};

Band bandOf(ScreensWorld& w) {
    auto centreY = [&](const char* name) {
        auto* o = w.display().find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return 0.0f;
        Bounds b = o->stageBounds();
        return (b.yMin + b.yMax) / 2;
    };
    Bounds badge = w.display().find("menu.badge")->stageBounds();
    return {centreY("menu.rate"), badge.yMax, badge.yMin, centreY("menu.scarica"), centreY("menu.facebook"),
            centreY("menu.twitter")};
}

TEST_F(ScreensTest, BottomBandSitsFortyHigherOnTheIPad) {
    const float H = static_cast<float>(w.display().contentHeight());
    w.myapp.device = "PC";
    w.open("menu");
    Band pc = bandOf(w);
    EXPECT_NEAR(pc.rateY, H - 120, 0.5);
    EXPECT_NEAR(pc.facebookY, H - 120, 0.5);
    EXPECT_NEAR(pc.twitterY, H - 120, 0.5);
    EXPECT_NEAR(pc.badgeBottom, H - 120 - 26 - 10, 0.5);
    EXPECT_NEAR(pc.getY, pc.badgeTop - 20, 0.5);

    ScreensWorld ipadWorld;
    ipadWorld.myapp.device = "iPad";
    ipadWorld.open("menu");
    Band ipad = bandOf(ipadWorld);
    EXPECT_NEAR(pc.rateY - ipad.rateY, 40, 0.5);
    EXPECT_NEAR(pc.badgeBottom - ipad.badgeBottom, 40, 0.5);
    EXPECT_NEAR(pc.getY - ipad.getY, 40, 0.5);
    EXPECT_NEAR(pc.facebookY - ipad.facebookY, 40, 0.5);
    EXPECT_NEAR(pc.twitterY - ipad.twitterY, 40, 0.5);
}

TEST_F(ScreensTest, BadgeAndRateLabelByStoreAndLanguage) {
    struct Case {
        const char* store;
        const char* lang;
        const char* file;
        float height;
        const char* rateKey;
    };
    const Case cases[] = {
        {"apple", "it", "badges/appstore_it.png", 62, "RateApple"},
        {"apple", "en", "badges/appstore_en.png", 62, "RateApple"},
        {"google", "it", "badges/google-play-badge-it.png", 59, "RateGoogle"},
        {"google", "en", "badges/google-play-badge-en.png", 59, "RateGoogle"},
        {"amazon", "it", "badges/amazon-badge-it.png", 61, "RateAmazon"},
        {"", "en", "badges/amazon-badge-en.png", 61, "RateAmazon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + "/" + c.lang);
        ScreensWorld world;
        world.myapp.appStore = c.store;
        world.myapp.language = c.lang;
        world.open("menu");
        auto* badge = dynamic_cast<Image*>(world.display().find("menu.badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->file(), c.file);
        EXPECT_FLOAT_EQ(badge->width(), 180);
        EXPECT_FLOAT_EQ(badge->height(), c.height);
        auto* rate = dynamic_cast<Button*>(world.display().find("menu.rate"));
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->label(), text(c.rateKey, c.lang));
        EXPECT_EQ(rate->options().defaultFile, "widget_ios/button/blueLarge/default.png");
        EXPECT_NEAR(rate->stageBounds().width(), 480, 0.5);
    }
}

// ---- menu operations ------------------------------------------------------------------

TEST_F(ScreensTest, StoreRateAndFacebookOpenTheStoresAddresses) {
    struct Case {
        const char* store;
        std::string product, rate;
    };
    const BuildSettings& s = w.settings;
    const Case cases[] = {
        {"apple", s.productUrlApple,
         "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + s.appleStoreId +
             "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8"},
        {"google", s.productUrlGoogle, "market://details?id=" + s.androidPackageId},
        {"amazon", s.productUrlAmazon, s.productUrlAmazon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        ScreensWorld world;
        world.myapp.appStore = c.store;
        world.open("menu");

        // The badge acts on touch-down only.
        world.touchOn("menu.badge", TouchPhase::Began);
        ASSERT_EQ(world.services.urls.size(), 1u);
        EXPECT_EQ(world.services.urls[0], c.product);
        world.touchOn("menu.badge", TouchPhase::Ended);
        EXPECT_EQ(world.services.urls.size(), 1u);

        // The rate and Facebook buttons act on release.
        world.touchOn("menu.rate", TouchPhase::Began);
        EXPECT_EQ(world.services.urls.size(), 1u);
        world.touchOn("menu.rate", TouchPhase::Ended);
        ASSERT_EQ(world.services.urls.size(), 2u);
        EXPECT_EQ(world.services.urls[1], c.rate);

        world.tap("menu.facebook");
        ASSERT_EQ(world.services.urls.size(), 3u);
        EXPECT_EQ(world.services.urls[2], s.facebookPageUrl);
        EXPECT_TRUE(world.services.mails.empty());
    }
}

TEST_F(ScreensTest, BadgeStopsListeningWhileTheMenuIsHidden) {
    w.open("menu");
    w.tap("menu.help");
    w.step(500);
    ASSERT_EQ(w.scenes().currentId(), "help_menu");
    auto* badge = w.scenes().find("menu")->view().find("menu.badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->hasTouchHandler());
}

TEST_F(ScreensTest, SupportMailIsPrefilled) {
    w.open("menu");
    w.tap("menu.support");
    ASSERT_EQ(w.services.mails.size(), 1u);
    const MailRequest& m = w.services.mails[0];
    EXPECT_EQ(m.to, std::vector<std::string>{w.settings.supportMail});
    EXPECT_EQ(m.subject, "Harmolin User Support Request");
    EXPECT_EQ(m.htmlBody,
              "<html><body><b>PLEASE WRITE HERE your question about The Harmolin!</b><br>We will glad to "
              "answer your question.<br><br><br><br>Thank you for using <b>The Harmolin!</b></body></html>");
    EXPECT_EQ(m.attachmentPath, "");
    EXPECT_EQ(currentAlert(w.display()), nullptr);
}

TEST_F(ScreensTest, TellAFriendMailCarriesTheIconAndTheAppleLinkWhateverTheStore) {
    for (const char* store : {"google", "apple", "amazon"}) {
        SCOPED_TRACE(store);
        ScreensWorld world;
        world.myapp.appStore = store;
        world.open("menu");
        world.tap("menu.friend");
        ASSERT_EQ(world.services.mails.size(), 1u);
        const MailRequest& m = world.services.mails[0];
        const std::string& url = world.settings.appleMailStoreUrl;
        EXPECT_TRUE(m.to.empty());
        EXPECT_EQ(m.subject, "Harmolin MIDI Voicings");
        EXPECT_EQ(m.htmlBody,
                  "<html><body>Hallo!<br>I am playing voicings with  <b>The Harmolin!</b><br>The first voicing "
                  "coach for 4 mallets instruments<br><br>Available on iTunes Store <br><a href='" +
                      url + "'>" + url + "</a><br>Try the <b>The Harmolin NOW!</b></body></html>");
        EXPECT_EQ(m.attachmentPath, world.resource("images/HLIcon.png"));
    }
}

TEST_F(ScreensTest, TellAFriendMailWithoutTheIconStillOpens) {
    std::filesystem::remove(w.resource("images/HLIcon.png"));
    w.open("menu");
    w.tap("menu.friend");
    ASSERT_EQ(w.services.mails.size(), 1u);
    EXPECT_EQ(w.services.mails[0].subject, "Harmolin MIDI Voicings");
    EXPECT_EQ(w.services.mails[0].attachmentPath, "");
}

TEST_F(ScreensTest, NoMailComposerTellsThePlayer) {
    w.services.composerMissing = true;
    w.open("menu");
    for (const char* button : {"menu.support", "menu.friend"}) {
        SCOPED_TRACE(button);
        w.tap(button);
        w.step(50);
        Alert* alert = currentAlert(w.display());
        ASSERT_NE(alert, nullptr);
        const NoComposerMessage expected = noComposerMessage(ServiceResult::failure(w.services.missingReason));
        EXPECT_EQ(alert->options().title, expected.title);
        EXPECT_EQ(alert->options().message, expected.message);
        EXPECT_NE(alert->options().message.find("mail program"), std::string::npos);
        alert->press(1);
        w.step(50);
        EXPECT_EQ(currentAlert(w.display()), nullptr);
    }
    EXPECT_EQ(w.scenes().currentId(), "menu");
}

TEST_F(ScreensTest, TwitterButtonDoesNothingVisibleYet) {
    w.open("menu");
    w.tap("menu.twitter");
    w.step(500);
    EXPECT_EQ(w.scenes().currentId(), "menu");
    EXPECT_TRUE(w.services.urls.empty());
    EXPECT_TRUE(w.services.mails.empty());
    EXPECT_EQ(currentAlert(w.display()), nullptr);
}

}  // namespace
}  // namespace hm::test
