// The help index and the help pages through the headless harness: the real scenes, the
// pictures the build made, and a resource folder of the test's own for a missing or damaged one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "state/myapp.h"
#include "text/translations.h"
#include "core/folders.h"
#include "harness/harness.h"
#include "info_world.h"
#include "platform/ui/controls/scroll_view.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"
#include "screens/help_content.h"
#include "screens/help_scene.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// The constructor has a default for each argument and is not explicit. That is what lets helpIndex
// take {} as its default and lets a test name just the language, as in Screen("it").
struct Screen {
    std::string language;
    int width, height;  // window pixels
    std::string resourceDir;
    Screen(std::string lang = "en", int w = 1280, int h = 800, std::string res = {})
        : language(std::move(lang)), width(w), height(h), resourceDir(std::move(res)) {}
};

std::unique_ptr<Harness> helpIndex(const Screen& s = {}) {
    HarnessOptions o;
    o.language = s.language;
    o.windowWidth = s.width;
    o.windowHeight = s.height;
    o.resourceDir = s.resourceDir;
    return showing("help_menu", o);
}

// Compares the centre and the size of an object on the screen. The trace adds the object's name,
// since a failure is otherwise reported at these shared lines.
void expectBox(Harness& h, const std::string& name, float cx, float cy, float w, float hgt) {
    SCOPED_TRACE(name);
    Bounds b = box(h, name);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, cx, 0.01);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, cy, 0.01);
    EXPECT_NEAR(b.width(), w, 0.01);
    EXPECT_NEAR(b.height(), hgt, 0.01);
}

// Opens a topic from the index as a player does, and waits for the cross-fade.
HelpScene* openTopic(Harness& h, int id) {
    // A function that returns a value cannot use ASSERT, so failures here do not stop the test.
    // The tests that go on to use the page check the returned pointer themselves.
    EXPECT_TRUE(h.tapObject("help_menu.topic" + std::to_string(id)));
    h.stepMs(450);
    EXPECT_EQ(h.scenes().currentId(), "help");
    return dynamic_cast<HelpScene*>(h.scenes().find("help"));
}

// The result points into the page's own list, so it must not be used after going back to the
// index, which discards the page. Null means that the page has no picture of that name.
const HelpScene::Picture* picture(HelpScene& s, const std::string& name) {
    for (const auto& p : s.pictures())
        if (p.name == name) return &p;
    return nullptr;
}

TEST(HelpIndex, TitleBackAndTheSixTopicButtons) {
    auto h = helpIndex(Screen("it"));
    ASSERT_TRUE(h->ok());
    const float w = static_cast<float>(h->display().contentWidth());
    auto* bg = dynamic_cast<Image*>(h->find("help_menu.background"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->file(), "images/helpBckgnd.png");
    EXPECT_FLOAT_EQ(bg->opacity(), 0.6f);
    expectBox(*h, "help_menu.background", w / 2, 400, w, 800);

    auto* title = dynamic_cast<Text*>(h->find("help_menu.title"));
    ASSERT_NE(title, nullptr);
    // The version is a string literal that the compiler joins with its two neighbours; the
    // translated text is added to the result at run time.
    EXPECT_EQ(title->text(), "Harmolin " HARMOLIN_PROJECT_VERSION_SHORT " " + text("HelpMenu", "it"));
    EXPECT_FLOAT_EQ(title->style().size, 28);
    EXPECT_FLOAT_EQ(title->x(), w / 2);
    EXPECT_FLOAT_EQ(title->y(), 50);

    auto* back = dynamic_cast<Button*>(h->find("help_menu.back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label(), "Esci");
    EXPECT_EQ(back->options().defaultFile, h->myapp().defButtonFileName);
    EXPECT_EQ(back->options().overFile, h->myapp().defButtonRedFileName);
    EXPECT_FLOAT_EQ(back->options().fontSize, 24);
    expectBox(*h, "help_menu.back", 80, 30, 150, 48);

    struct Topic {
        int id;
        std::string label;
        float x, y;
    };
    // The columns mirror each other, 270 in from either side, and the rows are 160 apart. At a
    // width of 380 the left column covers 80 to 460.
    const Topic topics[] = {{1, "Mallets & Voicing Coach", w - 270, 200}, {2, "Metronomo", w - 270, 360},
                            {3, text("MidiLibrary", "it"), w - 270, 520}, {4, "Sequencer", 270, 200},
                            {5, "Beat Box", 270, 360},                     {6, "Rotator", 270, 520}};
    for (const Topic& t : topics) {
        const std::string name = "help_menu.topic" + std::to_string(t.id);
        auto* b = dynamic_cast<Button*>(h->find(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->label(), t.label);
        // The topic buttons start from the red picture, which is the pressed look of the back
        // button, and therefore need another one for their own pressed look.
        EXPECT_EQ(b->options().defaultFile, h->myapp().defButtonRedFileName);
        EXPECT_EQ(b->options().overFile, h->myapp().overButtonRedFileName);
        EXPECT_FLOAT_EQ(b->options().fontSize, 28);
        expectBox(*h, name, t.x, t.y, 380, 64);
    }

    ASSERT_TRUE(h->tapObject("help_menu.back"));
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "menu");
}

TEST(HelpPage, TheCoachPageItsTextsPicturesScrollHintAndSquare) {
    auto h = helpIndex();
    ASSERT_TRUE(h->ok());
    HelpScene* page = openTopic(*h, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topic(), 1);
    // The default window of 1280 by 800 gives a drawing area of the same size, so the shares below
    // come out as 1024 for the wrap width, 1152 for the frames and 560 for the hint.
    const float w = 1280, hgt = 800;

    auto* bg = dynamic_cast<Image*>(h->find("help.background"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->file(), "images/menuBackgnd2.png");
    EXPECT_FLOAT_EQ(bg->opacity(), 0.6f);

    ScrollView* scroll = page->scrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->x(), 10);
    EXPECT_FLOAT_EQ(scroll->y(), 10);
    EXPECT_GE(scroll->contentHeight(), 2500);

    // Texts: size 26, orange, wrapped to 80 % of the width, centred on the screen, the first
    // with its top at 25 in the page.
    const char* keys[] = {"HelpCoachIntro", "HelpCoachPlay", "HelpCoachScreen"};
    for (int i = 0; i < 3; ++i) {
        auto* t = dynamic_cast<Text*>(h->find("help.text" + std::to_string(i + 1)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), text(keys[i], "en"));
        EXPECT_FLOAT_EQ(t->style().size, 26);
        EXPECT_EQ(t->style().color, (Color{1, 0.5f, 0.1f, 1}));
        EXPECT_FLOAT_EQ(t->style().wrapWidth, 0.8f * w);
        EXPECT_EQ(t->style().align, TextAlign::Center);
        Bounds b = t->stageBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, w / 2, 0.5);
    }
    // The page starts 10 below the top of the screen and the text 25 below the top of the page.
    EXPECT_NEAR(box(*h, "help.text1").yMin, 10 + 25, 0.01);

    // Pictures: frames of 90 % of the width by 1028, centred; the first made by the build.
    for (const char* name : {"help01", "help02"}) {
        SCOPED_TRACE(name);
        // The frame (help.image) and the picture in it (help.picture) are separate objects. The
        // frame has its place and size whether or not the picture's file could be read.
        Bounds f = box(*h, std::string("help.image.") + name);
        EXPECT_NEAR(f.width(), 0.9f * w, 0.01);
        EXPECT_NEAR(f.height(), 1028, 0.01);
        EXPECT_NEAR((f.xMin + f.xMax) / 2, w / 2, 0.01);
    }
    // The running position goes 10 past the text, and the picture stands another 10 below it.
    EXPECT_NEAR(box(*h, "help.image.help01").yMin, box(*h, "help.text1").yMax + 10 + 10, 0.5);
    const HelpScene::Picture* first = picture(*page, "help01");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->file, "images/help_en/help01_en.png");
    EXPECT_TRUE(first->loaded) << "the build makes help01";
    // At this width the frame is 0.9 * 1280 = 1152 wide, the picture's own width, so the picture
    // fills the frame exactly.
    expectBox(*h, "help.picture.help01", w / 2, (box(*h, "help.image.help01").yMin + box(*h, "help.image.help01").yMax) / 2,
              1152, 1028);

    // The transparent square 500 below the end (text 3 ends the running position at its
    // bottom: its top is 10 below y, and y grows by its height and 10).
    auto* end = dynamic_cast<Rect*>(h->find("help.end"));
    ASSERT_NE(end, nullptr);
    // The square has no visible fill; it is there to make the page longer, so that the last text
    // can be scrolled well up the screen.
    EXPECT_FLOAT_EQ(end->fill().a, 0);
    EXPECT_FLOAT_EQ(end->width(), 100);
    EXPECT_NEAR((box(*h, "help.end").yMin + box(*h, "help.end").yMax) / 2, box(*h, "help.text3").yMax + 500, 0.5);
    // y() is the centre of the square, which is 100 wide, so the page ends 50 further down. Both
    // values are positions in the page, so nothing is subtracted.
    EXPECT_NEAR(scroll->contentHeight(), end->y() + 50, 0.5) << "the page scrolls on to the square";

    // The hint stays where it is while the page scrolls.
    expectBox(*h, "help.scrollHint", 20, hgt / 2, 35, 0.7f * hgt);
    // Kept from before the scroll. Afterwards the text must have moved up by more than 100 while
    // the hint and the back button are still at the same place on the screen.
    const float textTop = box(*h, "help.text1").yMin;
    h->scroll(640, 400, -10);
    h->stepMs(600);
    EXPECT_GT(scroll->scrollY(), 100);
    EXPECT_LT(box(*h, "help.text1").yMin, textTop - 100);
    expectBox(*h, "help.scrollHint", 20, hgt / 2, 35, 0.7f * hgt);
    expectBox(*h, "help.back", 80, 30, 150, 48);

    // Back goes to the index, which discards the page.
    ASSERT_TRUE(h->tapObject("help.back"));
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "help_menu");
    EXPECT_FALSE(h->scenes().isAlive("help"));
}

TEST(HelpPage, ScenePlacesTheLibrarysEightPicturesByTheRunningPositionInItalian) {
    auto h = helpIndex(Screen("it"));
    ASSERT_TRUE(h->ok());
    HelpScene* page = openTopic(*h, 3);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->pictures().size(), 8u);
    const char* names[] = {"help05", "help20", "help21", "help22", "help23", "help24", "help25", "help26"};
    // Updated to the lower edge of each frame in the loop, so each gap is measured from the
    // picture before. A wrong gap then fails for one picture and not for all those below it.
    float bottom = box(*h, "help.text1").yMax + 10;  // the running position after text 1
    for (int k = 0; k < 8; ++k) {
        const HelpScene::Picture& p = page->pictures()[static_cast<size_t>(k)];
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(p.name, names[k]);
        EXPECT_EQ(p.file, std::string("images/help_it/") + names[k] + "_it.png");
        Bounds f = box(*h, std::string("help.image.") + names[k]);
        // The first gap is 10 because the 10 after the text is already in bottom. help20 stands 20
        // below help05, and the later ones are 10 apart.
        EXPECT_NEAR(f.yMin - bottom, k == 0 ? 10 : (k == 1 ? 20 : 10), 0.5);
        EXPECT_NEAR(f.height(), 1028, 0.01);
        bottom = f.yMax;
    }
    auto* t = dynamic_cast<Text*>(h->find("help.text1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text().rfind(text("FileLib", "it") + "\n", 0), 0u);
    EXPECT_NE(t->text().find("The MIDI Library manages"), std::string::npos) << "the sentence stays English";
    EXPECT_EQ(h->find("help.text2"), nullptr);
}

// Both topics use the same scene name, "help". Showing the Rotator the second time depends on the
// index having discarded the first page; a page kept alive would still hold the Sequencer's
// content.
TEST(HelpPage, OpeningTheSequencerGoingBackAndOpeningTheRotatorShowsTheRotator) {
    auto h = helpIndex();
    ASSERT_TRUE(h->ok());
    HelpScene* seq = openTopic(*h, 4);
    ASSERT_NE(seq, nullptr);
    EXPECT_NE(h->find("help.image.help03"), nullptr);
    ASSERT_TRUE(h->tapObject("help.back"));
    h->stepMs(450);
    ASSERT_EQ(h->scenes().currentId(), "help_menu");
    HelpScene* rot = openTopic(*h, 6);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->topic(), 6);
    // help03 belongs to the Sequencer, so its absence shows that no object of the first page is
    // left.
    EXPECT_EQ(h->find("help.image.help03"), nullptr);
    for (const char* name : {"help.image.help08", "help.image.help09", "help.image.help10"})
        EXPECT_NE(h->find(name), nullptr) << name;
    auto* t3 = dynamic_cast<Text*>(h->find("help.text3"));
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(t3->text().rfind("Play the Rotator\n", 0), 0u);
}

TEST(HelpPage, TheMetronomePageHasOneTextAndOnePicture) {
    auto h = helpIndex();
    ASSERT_TRUE(h->ok());
    HelpScene* page = openTopic(*h, 2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dynamic_cast<Text*>(h->find("help.text1"))->text(), "Metronome");
    EXPECT_EQ(h->find("help.text2"), nullptr);
    ASSERT_EQ(page->pictures().size(), 1u);
    EXPECT_EQ(page->pictures()[0].name, "help07");
}

// A resource folder of the test's own: the build's, with the English help pictures replaced.
struct OwnResources {
    // Filled before the constructor body runs, so the links below already have a folder to go
    // into.
    std::string path = makeTemporaryFolder("harmolin-help-");
    OwnResources() {
        const fs::path real = HARMOLIN_RESOURCES;
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "images") fs::create_directory_symlink(e.path(), fs::path(path) / e.path().filename());
        // help_en is a real, empty folder and not a link. Files written there stay in the
        // temporary folder; through a link they would overwrite the build's own pictures.
        fs::create_directories(fs::path(path) / "images/help_en");
        for (const auto& e : fs::directory_iterator(real / "images")) {
            if (e.path().filename() == "help_en") continue;
            fs::path to = fs::path(path) / "images" / e.path().filename();
            if (e.is_directory()) fs::create_directory_symlink(e.path(), to);
            else fs::create_symlink(e.path(), to);
        }
    }
    ~OwnResources() {
        // The form of remove_all that takes an error code reports a failure there and does not
        // throw for it, as a destructor should not. It removes the links themselves and does not
        // follow them, so the build's resources stay.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // rel has to lie in images/help_en: the other folders are links, and a file written below them
    // would land in the build's resources. Binary mode keeps the bytes as they are, line ends
    // included.
    void write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(fs::path(path) / rel, std::ios::binary) << bytes;
    }
};

TEST(HelpPage, AMissingOrDamagedPictureIsToldInItsFrameAndThePageWorks) {
    // Declared before the harness and so destroyed after it: the folder is there for as long as
    // the scenes may read from it.
    OwnResources res;
    // help01 is damaged (a PNG header and then nothing that decodes); help02 is missing.
    res.write("images/help_en/help01_en.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not a picture");
    auto h = helpIndex(Screen("en", 1280, 800, res.path));
    ASSERT_TRUE(h->ok());
    HelpScene* page = openTopic(*h, 1);
    ASSERT_NE(page, nullptr);
    for (const char* name : {"help01", "help02"}) {
        SCOPED_TRACE(name);
        const HelpScene::Picture* p = picture(*page, name);
        ASSERT_NE(p, nullptr);
        // A file that does not decode and a file that is not there end in the same state: missing
        // is set, loaded is not, and a message stands in the frame with no picture object.
        EXPECT_TRUE(p->missing);
        EXPECT_FALSE(p->loaded);
        auto* msg = dynamic_cast<Text*>(h->find(std::string("help.missing.") + name));
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->text(), missingHelpPictureText(helpImageFile(name, "en"), "en"));
        EXPECT_NE(msg->text().find(std::string("images/help_en/") + name + "_en.png"), std::string::npos);
        EXPECT_EQ(h->find(std::string("help.picture.") + name), nullptr);
    }
    // The message of the first picture can be read without scrolling.
    EXPECT_TRUE(h->isVisible("help.missing.help01"));
    // The frame is 1028 high and begins below the first text, so it runs past the bottom of the
    // 800 high screen. The message has to stand high enough in it to be seen whole.
    EXPECT_LT(box(*h, "help.missing.help01").yMax, 800);
    // The page goes on working: it scrolls, and Back leaves it.
    h->scroll(640, 400, -10);
    h->stepMs(600);
    EXPECT_GT(page->scrollView()->scrollY(), 100);
    ASSERT_TRUE(h->tapObject("help.back"));
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "help_menu");
}

TEST(HelpPage, PicturesAreLoadedAsTheyComeNearTheWindow) {
    auto h = helpIndex();
    ASSERT_TRUE(h->ok());
    HelpScene* page = openTopic(*h, 3);
    ASSERT_NE(page, nullptr);
    auto settled = [&] {
        int n = 0;
        // Counts the pictures whose loading is over, whichever way it ended; the condition adds 1
        // or 0.
        for (const auto& p : page->pictures()) n += p.loaded || p.missing;
        return n;
    };
    EXPECT_GE(settled(), 1);
    EXPECT_LE(settled(), 2) << "only the pictures near the window are loaded when the page opens";
    // Jumps straight to the end and gives the page two frames to notice which pictures are now
    // near the window. The last of the eight must then have been tried.
    page->scrollView()->scrollTo(page->scrollView()->maxScroll());
    h->step(2);
    EXPECT_TRUE(page->pictures().back().loaded || page->pictures().back().missing);
}

// On a 3:2 screen the drawing area is 1200 wide: the frame is 1080 by 1028 and the picture,
// made for 1152 by 1028, is scaled down evenly and centred in it.
TEST(HelpPage, OnAnotherScreenShapeThePictureIsNotStretched) {
    auto h = helpIndex(Screen("en", 1200, 800));
    ASSERT_TRUE(h->ok());
    // The expected sizes below are worked out for this width, so the test stops here if the
    // drawing area has another one.
    ASSERT_EQ(h->display().contentWidth(), 1200);
    HelpScene* page = openTopic(*h, 1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(picture(*page, "help01")->loaded);
    Bounds f = box(*h, "help.image.help01");
    EXPECT_NEAR(f.width(), 1080, 0.01);
    EXPECT_NEAR(f.height(), 1028, 0.01);
    Bounds p = box(*h, "help.picture.help01");
    EXPECT_NEAR(p.width(), 1080, 0.01);
    // The width shrinks from 1152 to 1080, and the height by the same share: 1028 * 1080 / 1152 =
    // 963.75. That leaves about 32 free above and below the picture in its frame.
    EXPECT_NEAR(p.height(), 1028 * 1080.0 / 1152, 0.01);
    EXPECT_NEAR((p.yMin + p.yMax) / 2, (f.yMin + f.yMax) / 2, 0.01);
}

TEST(HelpPage, EscapeGoesBackOneScreenAtATime) {
    auto h = helpIndex();
    ASSERT_TRUE(h->ok());
    // The returned page is not needed; openTopic has already checked that the help scene is
    // showing.
    openTopic(*h, 5);
    h->pressKey("Escape");
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "help_menu");
    // The second press is sent after the first change of scene has ended, so it acts on the index
    // and leads to the menu.
    h->pressKey("Escape");
    h->stepMs(450);
    EXPECT_EQ(h->scenes().currentId(), "menu");
}

}  // namespace
}  // namespace hm
