// The credits and the covers through the headless harness, and the credits' build settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "state/myapp.h"
#include "text/translations.h"
#include "core/build_settings.h"
#include "core/folders.h"
#include "harness/harness.h"
#include "info_world.h"
#include "platform/store/build_settings_file.h"
#include "platform/ui/controls/scroll_view.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"
#include "screens/credits_content.h"
#include "screens/credits_scene.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// The pages of a made-up build, so the expected addresses do not hang on the shipped settings.
// The covers keep the shipped pictures (the build paints one card for each).
void fillSettings(BuildSettings& s) {
    // Each setting gets an address of its own, so the address that a tap opens shows which setting
    // the scene read.
    s.projectUrl = "https://project.example";
    s.makerUrl = "https://maker.example/people";
    s.makerStoreUrlApple = "https://apple.example/developer/maker";
    s.makerStoreUrlGoogle = "https://google.example/developer?id=maker";
    s.productUrlAmazon = "https://amazon.example/harmolin";
    for (size_t k = 0; k < s.creditCovers.size(); ++k) s.creditCovers[k].url = "https://cover" + std::to_string(k + 1) + ".example/";
}

// Opens the scene "crediti" with the made-up addresses and the given store. The language goes in
// through the options; the settings and the store are changed on the harness itself, in the
// callback. The callback captures by reference, so it has to run before this function returns.
std::unique_ptr<Harness> credits(const std::string& language = "en", const std::string& store = "google") {
    HarnessOptions o;
    o.language = language;
    return showing("crediti", o, [&](Harness& h) {
        fillSettings(*h.ctx().settings);
        h.myapp().appStore = store;
    });
}

// Reads the settings file of the resource folder directly, with no harness and no fillSettings, so
// an address left empty in that file shows up here and is not hidden by the made-up ones.
TEST(CreditsSettings, TheShippedSettingsNameSixCoversAndTheProjectsPages) {
    BuildSettings s = loadBuildSettings(buildSettingsPath(HARMOLIN_RESOURCES));
    EXPECT_FALSE(s.projectUrl.empty());
    EXPECT_FALSE(s.makerUrl.empty());
    EXPECT_FALSE(s.makerStoreUrlApple.empty());
    EXPECT_FALSE(s.makerStoreUrlGoogle.empty());
    // The covers page is tested as two rows of three, so any other number of covers breaks the
    // layout that is expected there.
    ASSERT_EQ(s.creditCovers.size(), 6u);
    for (const CreditCover& c : s.creditCovers) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(c.url.rfind("https://", 0), 0u);
        // The build paints a card, and its double-resolution variant, for every cover.
        EXPECT_TRUE(fs::exists(fs::path(HARMOLIN_RESOURCES) / creditCoverFile(c.image)));
        std::string two = c.image.substr(0, c.image.size() - 4) + "@2x.png";
        EXPECT_TRUE(fs::exists(fs::path(HARMOLIN_RESOURCES) / creditCoverFile(two)));
    }
    EXPECT_TRUE(fs::exists(fs::path(HARMOLIN_RESOURCES) / kCreditsLogoFile));
}

// The loader has to drop unusable covers one by one and keep the rest. The bad entries stand
// between two good ones, so a loader that stops at the first bad entry loses the last cover and
// fails here.
TEST(CreditsSettings, ACoverMustBeAPlainFileNameWithALink) {
    const std::string dir = makeTemporaryFolder("harmolin-credits-");
    const std::string file = dir + "/settings.json";
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before loadBuildSettings opens it; a named stream would still hold the text
    // in its buffer.
    std::ofstream(file) << R"({"creditCovers": [
        {"image": "good.png", "url": "https://good.example/"},
        {"image": "../../etc/passwd", "url": "https://bad.example/"},
        {"image": "sub/dir.png", "url": "https://bad.example/"},
        {"image": "..", "url": "https://bad.example/"},
        {"image": "nourl.png"},
        {"image": 7, "url": "https://bad.example/"},
        "not an object",
        {"image": "second.png", "url": "https://second.example/"}]})";
    std::string error;
    BuildSettings s = loadBuildSettings(file, &error);
    // The file as a whole is valid JSON, so skipped entries are not reported as an error.
    EXPECT_TRUE(error.empty()) << error;
    // Of the eight entries the first and the last survive, at indexes 0 and 1. Those with a folder
    // in the name, with "..", without a link, with a number as image, or that are no object are
    // gone.
    ASSERT_EQ(s.creditCovers.size(), 2u);
    EXPECT_EQ(s.creditCovers[0].image, "good.png");
    EXPECT_EQ(s.creditCovers[1].url, "https://second.example/");
    fs::remove_all(dir);
}

// Works out the layout a second time from the measured heights of the texts. y is the running
// position in the page, and each block is compared with it before y moves on, so a wrong gap shows
// at the first block it affects.
TEST(Credits, TheBlocksFollowTheRunningPosition) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    const float w = static_cast<float>(h->display().contentWidth());
    // The cast gives null both when there is no such object and when it is of another type, so the
    // one check that follows covers both.
    auto* scroll = dynamic_cast<ScrollView*>(h->find("crediti.scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->x(), 10);
    EXPECT_FLOAT_EQ(scroll->y(), 10);
    EXPECT_GE(scroll->contentHeight(), 1500);
    auto* bg = dynamic_cast<Image*>(h->find("crediti.background"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->file(), "images/menuBackgnd2.png");
    EXPECT_FLOAT_EQ(bg->opacity(), 0.6f);

    // Positions in the page, which starts 10 in from the screen's corner.
    const float ox = 10, oy = 10;
    // box and centre give positions on the screen. Subtracting ox and oy turns them into positions
    // in the page; this holds while the page is not scrolled.
    Bounds photo = box(*h, "crediti.photo");
    EXPECT_NEAR(photo.width(), 150, 0.01);
    EXPECT_NEAR(centre(*h, "crediti.photo").x - ox, 85, 0.01);
    EXPECT_NEAR(centre(*h, "crediti.photo").y - oy, 145, 0.01);

    auto* about = dynamic_cast<Text*>(h->find("crediti.about"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text().rfind("Harmolin  https://project.example\n", 0), 0u);
    EXPECT_FLOAT_EQ(about->style().wrapWidth, 780);
    EXPECT_FLOAT_EQ(about->style().size, 24);
    EXPECT_EQ(about->style().color, (Color{1, 0.5f, 0.1f, 1}));
    EXPECT_NEAR(centre(*h, "crediti.about").y, centre(*h, "crediti.photo").y, 0.5) << "level with the photo";
    // The text is centred on the screen and not on the page, so ox is not subtracted here: with w
    // = 1280 its centre is at 640 on the screen, 630 in the page.
    EXPECT_NEAR(centre(*h, "crediti.about").x, w / 2, 0.5);

    // The text is centred on 145, yet its whole height is added and not half of it. A text 200
    // high ends at 245, and More1 is centred on 145 + 200 + 40 = 385.
    float y = 145 + about->height() + 40;
    auto* more1 = dynamic_cast<Button*>(h->find("crediti.more1"));
    ASSERT_NE(more1, nullptr);
    EXPECT_EQ(more1->label(), text("More1", "en"));
    EXPECT_EQ(more1->options().overFile, h->myapp().defButtonRedFileName);
    // With w = 1280 the button is centred on 980 in the page, 990 on the screen, and being 350
    // wide it covers 815 to 1165 on the screen.
    EXPECT_NEAR(centre(*h, "crediti.more1").x - ox, w - 300, 0.01);
    EXPECT_NEAR(centre(*h, "crediti.more1").y - oy, y, 0.5);
    EXPECT_NEAR(box(*h, "crediti.more1").width(), 350, 0.01);
    EXPECT_NEAR(box(*h, "crediti.more1").height(), 48, 0.01);

    // The logo and the maker's text share this centre line. It is 50 below More1's centre and so
    // 26 below the button's lower edge, as the button is 48 high.
    y += 50;
    EXPECT_NEAR(centre(*h, "crediti.logo").x - ox, 85, 0.01);
    EXPECT_NEAR(centre(*h, "crediti.logo").y - oy, y, 0.5);
    EXPECT_NEAR(box(*h, "crediti.logo").width(), 150, 0.01);
    auto* maker = dynamic_cast<Text*>(h->find("crediti.maker"));
    ASSERT_NE(maker, nullptr);
    EXPECT_FLOAT_EQ(maker->style().wrapWidth, 840);
    EXPECT_NEAR(centre(*h, "crediti.maker").y - oy, y, 0.5);
    EXPECT_NE(maker->text().find("https://maker.example/people"), std::string::npos);
    // Centred on y, the maker's first line stands beside More1: it is short enough to end
    // before the button, and the lines under it start below the button.
    const std::string firstLine = maker->text().substr(0, maker->text().find('\n'));
    // A copy of the style with the wrap width cleared, so the first line is measured with the same
    // font and size but without the wrapping of the whole text.
    TextStyle one = maker->style();
    one.wrapWidth = 0;
    const float firstWidth = Text(firstLine, one).width(), lineHeight = Text(firstLine, one).height();
    // The line is centred on w / 2, so half its width lies to the right of that. With w = 1280 the
    // button starts at 815, which leaves 815 - 640 = 175 on that side: the line has to be narrower
    // than 350.
    EXPECT_LT(w / 2 + firstWidth / 2, box(*h, "crediti.more1").xMin);
    // One line height below the top of the text is where the second line starts. It may reach up
    // to 2 units over the button's lower edge.
    EXPECT_GE(box(*h, "crediti.maker").yMin + lineHeight, box(*h, "crediti.more1").yMax - 2);

    // As with the first text, the whole height is added to a centre, so the gap under the maker's
    // lines grows with half their height.
    y += maker->height() + 50;
    EXPECT_NEAR(centre(*h, "crediti.more2").y - oy, y, 0.5);
    EXPECT_NEAR(centre(*h, "crediti.more2").x - ox, w - 300, 0.01);
    EXPECT_EQ(dynamic_cast<Button*>(h->find("crediti.more2"))->label(), text("More2", "en"));

    // The list runs down from 50 below More2, clear of everything above it.
    y += 50;
    // For the list y is the top edge, where the blocks above were centred on it; hence the
    // comparison with yMin.
    auto* thanks = dynamic_cast<Text*>(h->find("crediti.thanks"));
    ASSERT_NE(thanks, nullptr);
    EXPECT_FLOAT_EQ(thanks->style().wrapWidth, 930);
    EXPECT_NEAR(box(*h, "crediti.thanks").yMin - oy, y, 0.5);
    EXPECT_EQ(thanks->text(), creditsThanksText());
    // The text was just compared with creditsThanksText, which says nothing about what that
    // function returns. Looking for each name catches one that is dropped from the list itself.
    for (const char* name : {"SDL 2", "SDL_ttf", "SDL_image", "libsndfile", "libsoxr", "SQLite", "nlohmann/json",
                             "DejaVu", "DSEG", "libcurl", "OpenSSL", "RtMidi", "JACK", "libmpv", "FFmpeg"})
        EXPECT_NE(thanks->text().find(name), std::string::npos) << name;
    // The content height is counted from the top of the page, so the list's lower edge is brought
    // from screen to page positions first.
    EXPECT_GE(scroll->contentHeight(), box(*h, "crediti.thanks").yMax - oy) << "the list can be scrolled to its end";
}

TEST(Credits, OnlyTheMakersNameStandsBesideMore1) {
    // The maker's lines run longer in Italian and wrap more on a narrower screen: centred where
    // English puts them, the address ran under the button.
    struct Case {
        const char* language;
        int width, height;
    };
    // The sizes cover three screen shapes: 1280x800 and 800x500 are both 8:5, 1024x768 is 4:3 and
    // 1920x1080 is 16:9. Both languages run on the first and on the 4:3 one.
    const Case cases[] = {{"en", 1280, 800}, {"it", 1280, 800}, {"en", 1024, 768},
                          {"it", 1024, 768}, {"it", 800, 500},  {"it", 1920, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        HarnessOptions o;
        o.language = c.language;
        o.windowWidth = c.width;
        o.windowHeight = c.height;
        // Opened without fillSettings, so the maker's text holds the address of the real settings.
        // Its length decides how the lines wrap, which a made-up address would change.
        auto h = showing("crediti", o);
        ASSERT_TRUE(h->ok());
        auto* maker = dynamic_cast<Text*>(h->find("crediti.maker"));
        ASSERT_NE(maker, nullptr);
        const Bounds more1 = box(*h, "crediti.more1"), text = box(*h, "crediti.maker");
        const std::string firstLine = maker->text().substr(0, maker->text().find('\n'));
        TextStyle one = maker->style();
        one.wrapWidth = 0;
        const Text first(firstLine, one);
        const float w = static_cast<float>(h->display().contentWidth());
        // True while the top of the text is above the button's lower edge. A layout may also put
        // the whole text below the button; then the width of the name no longer matters.
        const bool nameBeside = text.yMin < more1.yMax;
        if (nameBeside) {
            EXPECT_LT(w / 2 + first.width() / 2, more1.xMin) << "the name ends before the button";
        }
        // With the name beside the button it is the second line that must clear the button, so one
        // line height is added; otherwise the first line itself must clear it and nothing is
        // added.
        EXPECT_GE(text.yMin + (nameBeside ? first.height() : 0), more1.yMax - 2)
            << "the lines under the name start below the button";
        EXPECT_NEAR(centre(*h, "crediti.logo").y, centre(*h, "crediti.maker").y, 0.5) << "the logo stays level";
        EXPECT_GT(box(*h, "crediti.more2").yMin, text.yMax) << "More2 stays under the maker's lines";
    }
}

// The thanks are compared with creditsThanksText, which takes no language, so the same text is
// expected here as on the English page.
TEST(Credits, ItalianAboutAndMakerTheThanksStayEnglish) {
    auto h = credits("it");
    ASSERT_TRUE(h->ok());
    EXPECT_NE(dynamic_cast<Text*>(h->find("crediti.about"))->text().find(text("CreditsAbout", "it")), std::string::npos);
    EXPECT_EQ(dynamic_cast<Text*>(h->find("crediti.maker"))->text().rfind("Il progetto Harmolin\n", 0), 0u);
    EXPECT_EQ(dynamic_cast<Text*>(h->find("crediti.thanks"))->text(), creditsThanksText());
    EXPECT_EQ(dynamic_cast<Button*>(h->find("crediti.back"))->label(), "Esci");
}

TEST(Credits, More2OpensTheMakersPageOfTheStore) {
    struct Case {
        const char* store;
        const char* url;
    };
    // The choice follows appStore: "apple" and "google" lead to the maker's page in that store,
    // "amazon" to the product's address. "other" stands for a name that is not known and falls
    // back to the Amazon address.
    const Case cases[] = {{"apple", "https://apple.example/developer/maker"},
                          {"google", "https://google.example/developer?id=maker"},
                          {"amazon", "https://amazon.example/harmolin"},
                          {"other", "https://amazon.example/harmolin"}};
    for (const Case& c : cases) {
        // A new harness for each store, so the list of opened addresses starts empty and exactly
        // one is expected.
        auto h = credits("en", c.store);
        ASSERT_TRUE(h->ok());
        ASSERT_TRUE(h->tapObject("crediti.more2"));
        h->step(1);
        ASSERT_EQ(h->services().urls.size(), 1u) << c.store;
        EXPECT_EQ(h->services().urls[0], c.url) << c.store;
        EXPECT_EQ(h->scenes().currentId(), "crediti");
    }
}

TEST(Credits, TheLogoOpensTheMakersSiteAndThePhotoDoesNot) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    // The photo is tapped before the logo, while the list of opened addresses is still empty. A
    // photo that opened something could not be mistaken for the logo's doing.
    ASSERT_TRUE(h->tapObject("crediti.photo"));
    h->step(1);
    EXPECT_TRUE(h->services().urls.empty());

    ASSERT_TRUE(h->tapObject("crediti.logo"));
    h->step(1);
    ASSERT_EQ(h->services().urls.size(), 1u);
    EXPECT_EQ(h->services().urls[0], "https://maker.example/people");

    // A touch cancelled on the logo opens it too.
    Point p = centre(*h, "crediti.logo");
    h->touch(p.x, p.y, TouchPhase::Began);
    h->touch(p.x, p.y, TouchPhase::Cancelled);
    h->step(1);
    EXPECT_EQ(h->services().urls.size(), 2u);

    // A drag that starts on the logo scrolls the page and opens nothing.
    auto* scroll = dynamic_cast<ScrollView*>(h->find("crediti.scroll"));
    ASSERT_NE(scroll, nullptr);
    // The finger moves up 120 in three steps. The count has to stay at 2 although a plain
    // cancelled touch opens the site: a touch that the scrolling takes over must not be handled
    // like that cancel.
    h->drag({{p.x, p.y}, {p.x, p.y - 20}, {p.x, p.y - 60}, {p.x, p.y - 120}});
    h->stepMs(300);
    EXPECT_GT(scroll->scrollY(), 50);
    EXPECT_EQ(h->services().urls.size(), 2u);
}

TEST(Credits, TheLogoListensOnlyWhileTheScreenIsShown) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    EXPECT_TRUE(h->find("crediti.logo")->hasTouchHandler());
    ASSERT_TRUE(h->tapObject("crediti.more1"));
    // The wait covers the change of scene; the current scene is read after it.
    h->stepMs(450);
    ASSERT_EQ(h->scenes().currentId(), "crediti_more");
    // The credits are no longer the current scene but are still alive, so the logo is looked up in
    // that scene's own view.
    EXPECT_FALSE(h->scenes().find("crediti")->view().find("crediti.logo")->hasTouchHandler());
}

TEST(CreditsMore, SixCoversInTwoRowsEachOpeningItsLink) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    ASSERT_TRUE(h->tapObject("crediti.more1"));
    h->stepMs(450);
    ASSERT_EQ(h->scenes().currentId(), "crediti_more");
    const float w = static_cast<float>(h->display().contentWidth());
    auto* title = dynamic_cast<Text*>(h->find("crediti_more.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), text("More3", "en"));
    EXPECT_FLOAT_EQ(title->style().size, 36);
    EXPECT_NEAR(title->y(), 50, 0.01);

    auto* more = dynamic_cast<CreditsMoreScene*>(h->scenes().find("crediti_more"));
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->covers().size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("cover " + std::to_string(k + 1));
        const std::string name = "crediti_more.cover" + std::to_string(k + 1);
        const float col = w / 3;
        // The columns are a third of the width each, and a cover sits 50 left of its column's
        // middle. With w = 1280, k = 4 gives 213.33 - 50 + 426.67 = 590 in the second row, at y =
        // 570.
        const float x = col / 2 - 50 + (k % 3) * col, y = k < 3 ? 300 : 570;
        EXPECT_NEAR(centre(*h, name).x - 10, x, 0.01);
        EXPECT_NEAR(centre(*h, name).y - 10, y, 0.01);
        auto* img = dynamic_cast<Image*>(h->find(name));
        ASSERT_NE(img, nullptr) << "the build paints every cover";
        EXPECT_NEAR(img->width(), 240, 0.01) << "a cover at its natural size";
        EXPECT_EQ(img->file(), creditCoverFile(h->ctx().settings->creditCovers[static_cast<size_t>(k)].image));

        ASSERT_TRUE(h->tapObject(name));
        h->step(1);
        // The taps share one harness, so the list grows by one with each cover and the newest
        // address is the last one.
        ASSERT_EQ(h->services().urls.size(), static_cast<size_t>(k + 1));
        EXPECT_EQ(h->services().urls.back(), "https://cover" + std::to_string(k + 1) + ".example/");
    }
}

TEST(CreditsMore, BackAndMore1AgainBuildTheCoversAfresh) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    ASSERT_TRUE(h->tapObject("crediti.more1"));
    h->stepMs(450);
    ASSERT_EQ(h->scenes().currentId(), "crediti_more");
    // Clears away the first visit's entries. What follows is one destroy, when the credits are
    // shown again, and one create, at the second tap on More1; with the first create still in the
    // log the count would be 2.
    h->scenes().clearLifecycleLog();
    ASSERT_TRUE(h->tapObject("crediti_more.back"));
    h->stepMs(450);
    ASSERT_EQ(h->scenes().currentId(), "crediti");
    EXPECT_FALSE(h->scenes().isAlive("crediti_more")) << "the credits discard the covers when shown";
    // Covers stop listening as they hide; nothing opens on the way.
    EXPECT_TRUE(h->services().urls.empty());

    ASSERT_TRUE(h->tapObject("crediti.more1"));
    h->stepMs(450);
    const auto& log = h->scenes().lifecycleLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "crediti_more:create"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "crediti_more:destroy"), 1);
    // The covers of the second visit are new objects, so they have to have their touch handlers
    // set again.
    EXPECT_TRUE(h->find("crediti_more.cover1")->hasTouchHandler());

    ASSERT_TRUE(h->tapObject("crediti_more.back"));
    h->stepMs(450);
    ASSERT_TRUE(h->tapObject("crediti.back"));
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "menu");
}

TEST(CreditsMore, OnlyWebAddressesAreOpened) {
    auto h = credits();
    ASSERT_TRUE(h->ok());
    // The covers scene does not exist yet at this point and is built when More1 is tapped, so
    // changing the settings now still reaches it. One address is a local file, the other has the
    // form of a command line option.
    h->ctx().settings->creditCovers[0].url = "file:///etc/passwd";
    h->ctx().settings->creditCovers[1].url = "--help";
    ASSERT_TRUE(h->tapObject("crediti.more1"));
    h->stepMs(450);
    for (const char* name : {"crediti_more.cover1", "crediti_more.cover2"}) {
        ASSERT_TRUE(h->tapObject(name));
        h->step(1);
    }
    EXPECT_TRUE(h->services().urls.empty());
    // The third cover keeps its web address and does open. This shows that taps reach the covers,
    // so the empty list above comes from the addresses and not from touches that went astray.
    ASSERT_TRUE(h->tapObject("crediti_more.cover3"));
    h->step(1);
    EXPECT_EQ(h->services().urls.size(), 1u);
}

}  // namespace
}  // namespace hm
