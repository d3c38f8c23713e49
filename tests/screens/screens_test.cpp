// The splash, the main menu and the menu's outside operations, through the headless harness:
// the real application with the offline audio engine, a virtual clock and recording services.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "state/myapp.h"
#include "core/build_settings.h"
#include "text/translations.h"
#include "harness/harness.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"
#include "screens/menu_actions.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Addresses of a made-up build, so the expected texts do not hang on the shipped settings.
void fillSettings(BuildSettings& s) {
    // These values overwrite what the harness loaded, and two tests fill a BuildSettings of their
    // own through this same function, so the expected addresses and the ones the app opens come
    // from one place.
    s.productUrlApple = "https://apps.example/apple/harmolin";
    s.productUrlGoogle = "https://apps.example/google/harmolin";
    s.productUrlAmazon = "https://apps.example/amazon/harmolin";
    // Host and id end up in one rating address: the host goes straight before "/WebObjects/...",
    // so it carries no slash at its end, and the id follows "id=".
    s.appleStoreHost = "https://itunes.apple.com";
    s.appleStoreId = "123456789";
    s.androidPackageId = "org.example.harmolin";
    // This differs from productUrlApple by "?from=mail", which lets the tell-a-friend test see
    // which of the two addresses went into the mail.
    s.appleMailStoreUrl = "https://apps.example/apple/harmolin?from=mail";
    s.facebookPageUrl = "https://social.example/harmolin";
    s.supportMail = "help@harmolin.example";
}

// What a test may choose about the menu. Language, device, resource folder and scene registration
// are handed to the harness when it is constructed; the store is written into the app's state
// afterwards, before the menu is entered.
struct MenuSetup {
    std::string language = "en";
    std::string device = "PC";
    std::string appStore = "google";
    std::string resourceDir;  // empty: the build's
    std::function<void(SceneManager&)> registerScenes;
};

// A harness showing the menu, built with the given language, device and store.
std::unique_ptr<Harness> menuHarness(const MenuSetup& m = {}) {
    HarnessOptions o;
    o.firstScene = "";
    o.language = m.language;
    o.device = m.device;
    o.resourceDir = m.resourceDir;
    o.registerScenes = m.registerScenes;
    auto h = std::make_unique<Harness>(o);
    EXPECT_TRUE(h->ok()) << h->error();
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded with
    // EXPECT and the harness is returned early, before its context is touched. The caller still
    // gets a non-null pointer.
    if (!h->ok()) return h;
    // Settings and store have to be in place before the menu is entered, because the badge picture
    // and the rate label depend on the store.
    fillSettings(*h->ctx().settings);
    h->myapp().appStore = m.appStore;
    // Without a transition one step is enough: the menu is current and its objects can be found by
    // name as soon as the harness is returned.
    h->scenes().gotoScene("menu", Transition::None);
    h->step(1);
    return h;
}

// A name that is not found fails the test and gives default bounds, so the caller goes on with
// harmless numbers and no null pointer is followed.
Bounds boundsOf(Harness& h, const std::string& name) {
    DisplayObject* o = h.find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->stageBounds() : Bounds{};
}
float centreY(Harness& h, const std::string& name) {
    Bounds b = boundsOf(h, name);
    return (b.yMin + b.yMax) / 2;
}
// Sends one phase of a touch to the centre of the object and lets one step pass, so a test can
// look at the result between press and release. The bounds are read anew on each call, which keeps
// the point right if the object has moved.
void touchObject(Harness& h, const std::string& name, TouchPhase phase) {
    Bounds b = boundsOf(h, name);
    h.touch((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, phase);
    h.step(1);
}
// ASSERT leaves this helper, not the test that called it: after a failed tap the test is marked as
// failed but still runs on.
void tapNamed(Harness& h, const std::string& name) { ASSERT_TRUE(h.tapObject(name)) << name; }

// Largest absolute sample of the rendered output from frame `from` on.
float peakFrom(Harness& h, int64_t from) {
    // The output holds two samples per frame, and its first frame has the number outputStart().
    // With outputStart 200, frame 1000 begins at sample (1000 - 200) * 2 = 1600. A frame before
    // the start is clamped to sample 0, and a start beyond the end gives a peak of 0.
    const auto& out = h.audio().output();
    int64_t start = std::max<int64_t>(0, (from - h.audio().outputStart()) * 2);
    float peak = 0;
    for (size_t i = static_cast<size_t>(start); i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

// Counts exact matches in the scene manager's log, whose entries read scene, event and moment, as
// in "menu:show:will". A count of 1 shows that a change was neither missed nor repeated.
int countOf(Harness& h, const std::string& call) {
    const auto& log = h.scenes().lifecycleLog();
    return static_cast<int>(std::count(log.begin(), log.end(), call));
}

// ---- splash ----------------------------------------------------------------------------

TEST(Splash, TouchBeforeThePromptHasFadedInGoesToTheMenuOnceAndSilencesTheIntro) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    // After 500 ms of a two-second fade the prompt is well below half opacity, and the splash must
    // accept a touch even so.
    h.stepMs(500);
    ASSERT_EQ(h.scenes().currentId(), "splash");
    EXPECT_LT(h.find("splash.prompt")->opacity(), 0.5f) << "the prompt is still fading in";
    ASSERT_EQ(h.sounded().size(), 1u) << "the intro plays once";
    EXPECT_GT(peakFrom(h, 0), 0.01f) << "the intro sounds";

    h.tap(600, 400);
    // Taken right after the tap, so that the silence check further down counts from the touch and
    // not from the start of the run.
    const int64_t afterTouch = h.audio().framesRendered();
    // The engine reports the stopped intro as ended; that is not its end, so the one
    // cross-fade of 1200 ms runs undisturbed.
    h.stepMs(1000);
    // 1000 of the 1200 ms have passed, so the second tap falls inside the cross-fade and must not
    // start another change. The 400 ms after it bring the total to 1400 ms, past the end of the
    // one fade.
    EXPECT_TRUE(h.scenes().inTransition());
    h.tap(600, 400);
    h.stepMs(400);
    EXPECT_FALSE(h.scenes().inTransition());
    EXPECT_EQ(h.scenes().currentId(), "menu");
    EXPECT_EQ(countOf(h, "menu:show:will"), 1);
    // The first 1600 frames after the touch are left out, which gives the stopped tune room for
    // its short fade; from there on each sample must be exactly zero.
    EXPECT_EQ(peakFrom(h, afterTouch + 2 * 800), 0.0f) << "the intro stops at once";
    EXPECT_EQ(h.sounded().size(), 1u);
    EXPECT_FALSE(h.scenes().isAlive("splash")) << "the menu discards the splash";
}

// The app's first screen fades in from black; nothing is leaving, so a player who touches it
// at once is not ignored.
TEST(Splash, ATouchWhileTheSplashFadesInGoesToTheMenu) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    // Three steps are far too few for the opening fade to finish, and the assertion below makes
    // sure of it; otherwise the tap would test the ordinary case again.
    h.step(3);
    ASSERT_TRUE(h.scenes().inTransition()) << "the splash is still fading in";
    h.tap(600, 400);
    // 1400 ms outlast the 1200 ms cross-fade, so a touch that was taken has brought the menu up
    // completely by now.
    h.stepMs(1400);
    EXPECT_FALSE(h.scenes().inTransition());
    EXPECT_EQ(h.scenes().currentId(), "menu");
    EXPECT_EQ(countOf(h, "menu:show:will"), 1);
}

// The largest jump between two neighbouring samples of the rendered output in [from, to).
float largestStep(Harness& h, int64_t from, int64_t to) {
    const auto& out = h.audio().output();
    const int64_t base = h.audio().outputStart();
    float step = 0;
    // Starts one frame after the first one kept, since each sample is compared with the frame
    // before it, and ends at `to` or at the last whole frame, whichever comes first. With base 100
    // and from 0 the first frame is 101, whose left sample is index 2 and is compared with index
    // 0.
    for (int64_t f = std::max(from, base + 1); f < to && (f - base) * 2 + 1 < static_cast<int64_t>(out.size()); ++f)
        for (int c = 0; c < 2; ++c) {
            const size_t i = static_cast<size_t>((f - base) * 2 + c);
            // Two places back is the same channel of the previous frame; one place back would
            // compare left with right and report stereo width as a jump.
            step = std::max(step, std::fabs(out[i] - out[i - 2]));
        }
    return step;
}

// The touch stops the tune at once, but as a player's damper does: a few milliseconds of fade,
// never a click. (A cut from full level to silence is a jump many times the tune's own.)
TEST(Splash, TheIntroStoppedByATouchFadesOutWithoutAClick) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.stepMs(1000);
    const int64_t touchedAt = h.audio().framesRendered();
    // The tune must be sounding just before the touch. If it were in a quiet passage, even a hard
    // cut would make no jump and the test would prove nothing.
    ASSERT_GT(peakFrom(h, touchedAt - 4800), 0.05f) << "the intro rings when it is touched";
    // The tune's own largest jump in the 4800 frames before the touch is the yardstick for the
    // stop.
    const float ownStep = largestStep(h, touchedAt - 4800, touchedAt);
    h.tap(600, 400);
    h.stepMs(300);
    EXPECT_EQ(peakFrom(h, touchedAt + 2 * 800), 0.0f) << "the intro stops at once";
    // The range begins at the touched frame, which is compared with the frame before it, so a cut
    // exactly at the touch is caught as well. A tune whose own largest jump is 0.04 may show at
    // most 0.06 while it stops.
    EXPECT_LE(largestStep(h, touchedAt, h.audio().framesRendered()), ownStep * 1.5f);
}

// A touch that began on one scene never acts on the next: pressed on the splash where the
// menu's Support button will stand, and released over it after the menu is up, in every way
// the release can come (held through the cross-fade, moved about, a second press during the
// cross-fade, the intro ending while the finger is down).
TEST(Splash, APressOnTheSplashReleasedOverAMenuButtonDoesNothing) {
    // Each case is a script of touches, played on a fresh harness at the point where the Support
    // button will stand. The checks after it are the same for each script.
    struct Case {
        const char* what;
        std::function<void(Harness&, Point support)> play;
    };
    const std::vector<Case> cases = {
        {"held through the cross-fade",
         [](Harness& h, Point p) {
             h.touch(p.x, p.y, TouchPhase::Began);
             h.step(2);
             h.touch(p.x, p.y, TouchPhase::Ended);  // the splash leaves on the release
             // A second press, made at once after the release that sent the splash away. It is
             // held for 1500 ms, longer than the 1200 ms cross-fade, then moved slightly and
             // released over the menu that is now up.
             h.touch(p.x, p.y, TouchPhase::Began);
             h.stepMs(1500);
             h.touch(p.x + 3, p.y, TouchPhase::Moved);
             h.touch(p.x, p.y, TouchPhase::Ended);
         }},
        {"pressed during the cross-fade, released after it",
         [](Harness& h, Point p) {
             h.tap(p.x, p.y);
             // Half of the 1200 ms cross-fade: the press comes in the middle of it, and the
             // further 900 ms put the release at 1500 ms, when the menu stands alone.
             h.stepMs(600);
             h.touch(p.x, p.y, TouchPhase::Began);
             h.stepMs(900);
             h.touch(p.x, p.y, TouchPhase::Moved);
             h.step(1);
             h.touch(p.x, p.y, TouchPhase::Ended);
         }},
        {"the intro ends while the finger is down",
         [](Harness& h, Point p) {
             // No release follows here, so the splash is not left by the touch; it is the end of
             // the tune that brings the menu while the finger stays down.
             h.touch(p.x, p.y, TouchPhase::Began);
             h.stepUntil([&] { return h.scenes().currentId() == "menu" && !h.scenes().inTransition(); }, 900);
             h.touch(p.x, p.y, TouchPhase::Moved);
             h.step(1);
             h.touch(p.x, p.y, TouchPhase::Ended);
         }},
    };
    for (const auto& c : cases) {
        // A new harness for each case keeps the recorded mails and calls empty at the start, so
        // nothing carries over from the script before.
        Harness h;
        ASSERT_TRUE(h.ok()) << h.error();
        h.stepMs(500);
        ASSERT_EQ(h.scenes().currentId(), "splash");
        // Where the menu's Support button will be: the middle column, third row.
        const Point support{static_cast<float>(h.display().contentWidth()) / 2, 410};
        c.play(h, support);
        h.stepMs(300);
        ASSERT_EQ(h.scenes().currentId(), "menu") << c.what;
        EXPECT_TRUE(h.services().mails.empty()) << c.what << ": the menu's Support mail opened";
        EXPECT_TRUE(h.services().calls.empty()) << c.what;
        // The button still works for a touch of its own.
        h.tap(support.x, support.y);
        h.step(2);
        // This also guards the checks above: the single mail proves that the point really lies on
        // the Support button, so the empty list before it was not just a touch that missed.
        EXPECT_EQ(h.services().mails.size(), 1u) << c.what;
    }
}

TEST(Splash, TheIntrosEndGoesToTheMenuOnce) {
    Harness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.step(1);
    ASSERT_EQ(h.sounded().size(), 1u);
    // The current id is already "menu" while the cross-fade is still running, so both conditions
    // together catch the beginning of the change. The limit keeps a tune that does not end from
    // hanging the test.
    ASSERT_TRUE(h.stepUntil([&] { return h.scenes().inTransition() && h.scenes().currentId() == "menu"; }, 60 * 60))
        << "the intro never ended";
    // A tune that failed or ended at once would also lead to the menu; the elapsed time tells the
    // two apart.
    EXPECT_GT(h.nowMs(), 1000) << "the tune played before the change";
    // Lets the 1200 ms cross-fade finish, so that both the "will" and the "did" entry of the
    // menu's showing are in the log.
    h.stepMs(1300);
    EXPECT_EQ(h.scenes().currentId(), "menu");
    EXPECT_EQ(countOf(h, "menu:show:will"), 1);
    EXPECT_EQ(countOf(h, "menu:show:did"), 1);
    EXPECT_EQ(h.sounded().size(), 1u);
}

TEST(Splash, PromptIsInTheLanguageRedAndFadesInOverTwoSeconds) {
    HarnessOptions o;
    o.language = "it";
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    auto* prompt = dynamic_cast<Text*>(h.find("splash.prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), text("Touch", "it"));
    EXPECT_FLOAT_EQ(prompt->style().size, 48);
    EXPECT_NEAR(prompt->color().r, 0.976, 1e-6);
    EXPECT_NEAR(prompt->color().g, 0.031, 1e-6);
    EXPECT_NEAR(prompt->color().b, 0.031, 1e-6);
    // Halfway through the two seconds. The wide range from 0.3 to 0.7 accepts a fade that is not
    // exactly linear.
    h.stepMs(1000);
    EXPECT_GT(prompt->opacity(), 0.3f);
    EXPECT_LT(prompt->opacity(), 0.7f);
    // 2100 ms in total, just past the fade, and still without a touch.
    h.stepMs(1100);
    EXPECT_FLOAT_EQ(prompt->opacity(), 1.0f);
    EXPECT_EQ(h.scenes().currentId(), "splash") << "the splash waits for a touch or the intro's end";
}

// The picture keeps its proportions on every screen shape and covers it; its words are text
// in the run's language, not painted into the picture.
TEST(Splash, ThePictureKeepsItsShapeAndTheSubtitleFollowsTheLanguage) {
    struct Case {
        int w, h;
        const char* lang;
    };
    // The picture's shape is 1.6. The three windows are narrower (1024/768 = 1.33), the same
    // (1280/800 = 1.6) and wider (1920/1080 = 1.78), so covering the screen is decided by the
    // height, by both sides, and by the width.
    for (Case c : {Case{1024, 768, "it"}, Case{1280, 800, "en"}, Case{1920, 1080, "en"}}) {
        HarnessOptions o;
        o.windowWidth = c.w;
        o.windowHeight = c.h;
        o.language = c.lang;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        auto* pic = h.find("splash.picture");
        ASSERT_NE(pic, nullptr);
        EXPECT_NEAR(pic->width() / pic->height(), 1.6, 1e-3) << c.w << "x" << c.h;
        // Half a unit of slack absorbs rounding; anything more would leave an uncovered strip at
        // the edge.
        EXPECT_GE(pic->width() + 0.5f, static_cast<float>(h.display().contentWidth()));
        EXPECT_GE(pic->height() + 0.5f, static_cast<float>(h.display().contentHeight()));
        EXPECT_EQ(h.textOf("splash.subtitle"), text("SplashSubtitle", c.lang));
    }
    // Without this, one and the same text for both languages would pass the comparisons in the
    // loop.
    EXPECT_NE(text("SplashSubtitle", "it"), text("SplashSubtitle", "en"));
}

TEST(Splash, WithoutItsPicturesAndTuneATouchStillLeaves) {
    // The process id in the name keeps test programs that run at the same time from deleting each
    // other's folder.
    const fs::path empty = fs::temp_directory_path() / ("hm_screens_empty_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    {
        // The harness lives in a block of its own, so it is gone before the folder it was given is
        // removed.
        HarnessOptions o;
        o.resourceDir = empty.string();
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        h.stepMs(600);
        EXPECT_TRUE(h.sounded().empty());
        h.tap(100, 100);
        h.stepMs(1500);
        EXPECT_EQ(h.scenes().currentId(), "menu");
    }
    fs::remove_all(empty);
}

// ---- menu: instruments and scene changes ------------------------------------------------

TEST(Menu, InstrumentButtonsSetKbdTypeAndOpenTheirScene) {
    struct Case {
        const char* button;
        int kbdType;
        const char* scene;
    };
    // Both the coach and the sequencer button of an instrument set the same kbdType: 1 for silver,
    // 2 for gold, 3 for marimba. What differs between them is the scene they open.
    const Case cases[] = {
        {"menu.coach.gold", 2, "vibe"},      {"menu.coach.silver", 1, "vibe"},
        {"menu.coach.marimba", 3, "vibe"},   {"menu.seq.gold", 2, "vibe_midi"},
        {"menu.seq.silver", 1, "vibe_midi"}, {"menu.seq.marimba", 3, "vibe_midi"},
    };
    auto h = menuHarness();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The value set here differs from the expected one in each row (3 where 1 is expected,
        // otherwise 1), so a button that sets nothing cannot pass on a leftover. The round before
        // ended in a keyboard scene, hence the return to the menu.
        h->myapp().kbdType = c.kbdType == 1 ? 3 : 1;  // another instrument first
        h->scenes().gotoScene("menu", Transition::None);
        h->step(1);
        tapNamed(*h, c.button);
        h->stepMs(500);
        EXPECT_EQ(h->myapp().kbdType, c.kbdType);
        EXPECT_EQ(h->scenes().currentId(), c.scene);
    }
}

TEST(Menu, HelpCreditsAndTutorialsOpenTheirScenesAndBackReturnsToTheSameMenu) {
    const std::pair<const char*, const char*> cases[] = {
        {"menu.help", "help_menu"}, {"menu.credits", "crediti"}, {"menu.practice", "exercise"}};
    auto h = menuHarness();
    for (const auto& [button, scene] : cases) {
        SCOPED_TRACE(button);
        tapNamed(*h, button);
        h->stepMs(500);
        ASSERT_EQ(h->scenes().currentId(), scene);
        // The back button is named after its scene, as in "help_menu.back", so a new row in the
        // table needs a scene that follows this naming.
        tapNamed(*h, std::string(scene) + ".back");
        h->stepMs(500);
        EXPECT_EQ(h->scenes().currentId(), "menu");
    }
    // The three round trips share one harness, so a single "create" shows that the menu was kept
    // and shown again, not rebuilt.
    EXPECT_EQ(countOf(*h, "menu:create"), 1);
}

TEST(Menu, BeingShownDiscardsTheListedScenes) {
    const std::vector<std::string> listed{"vibe",     "vibe_midi", "drumbox2", "splash",
                                          "exercise", "crediti",   "help_menu"};
    MenuSetup m;
    // Empty scenes stand in for the listed ones, except the splash, which stays as the application
    // registers it. "elsewhere" is not on the list and serves as the counterexample.
    m.registerScenes = [listed](SceneManager& s) {
        for (const auto& id : listed)
            if (id != "splash") s.registerScene(id, [] { return std::make_unique<Scene>(); });
        s.registerScene("elsewhere", [] { return std::make_unique<Scene>(); });
    };
    auto h = menuHarness(m);
    for (const auto& id : listed) {
        h->scenes().gotoScene(id, Transition::None);
        h->step(1);
    }
    // Leaving the last listed scene makes "elsewhere" the current one, so the discarding is tested
    // on scenes that are alive but hidden. The assertions below confirm that moving between them
    // has dropped none.
    h->scenes().gotoScene("elsewhere", Transition::None);
    h->step(1);
    for (const auto& id : listed) ASSERT_TRUE(h->scenes().isAlive(id)) << id;

    h->scenes().gotoScene("menu", Transition::CrossFade, 400);
    // 100 ms into a fade of 400 ms the listed scenes must still be there; after 600 ms in total
    // the fade is over and they must be gone.
    h->stepMs(100);
    EXPECT_TRUE(h->scenes().isAlive("vibe")) << "nothing goes before the menu is shown";
    h->stepMs(500);
    for (const auto& id : listed) EXPECT_FALSE(h->scenes().isAlive(id)) << id;
    // The menu discards by its list: a scene that is not on it outlives the menu's showing, even
    // though it was the one just left.
    EXPECT_TRUE(h->scenes().isAlive("elsewhere"));
}

TEST(Menu, KeyboardScenesAreRebuiltWithTheNewInstrument) {
    auto h = menuHarness();
    tapNamed(*h, "menu.coach.marimba");
    h->stepMs(500);
    ASSERT_EQ(h->scenes().currentId(), "vibe");
    h->scenes().gotoScene("menu");
    h->stepMs(500);
    tapNamed(*h, "menu.seq.silver");
    h->stepMs(500);
    EXPECT_EQ(h->myapp().kbdType, 1);
    ASSERT_EQ(h->scenes().currentId(), "vibe_midi");
    // kbdType alone would only prove that the button wrote it. The picture file of a bar shows
    // that the keyboard was built for the silver instrument and not for the marimba chosen first.
    auto* bar = dynamic_cast<Image*>(h->find("bar.1.image"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->file(), "images/keySilver.png");
}

// ---- menu: layout -------------------------------------------------------------------------

TEST(Menu, GridButtonsTitleAndBackground) {
    auto h = menuHarness();
    const float W = static_cast<float>(h->display().contentWidth());
    struct Case {
        const char* name;
        float x, y, width;
    };
    // Columns stand at 220, at the middle, and 220 from the right edge; rows start at 90 and are
    // 160 apart. With a content width of 1280 the columns are at 220, 640 and 1060. The positions
    // are centres, as the checks below compute them.
    const Case cases[] = {
        {"menu.seq.gold", 220, 90, 280},           {"menu.help", W / 2, 90, 210},
        {"menu.coach.gold", W - 220, 90, 280},     {"menu.seq.silver", 220, 250, 280},
        {"menu.credits", W / 2, 250, 210},         {"menu.coach.silver", W - 220, 250, 280},
        {"menu.seq.marimba", 220, 410, 280},       {"menu.support", W / 2, 410, 210},
        {"menu.coach.marimba", W - 220, 410, 280}, {"menu.friend", 220, 570, 280},
        {"menu.practice", W - 220, 570, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = dynamic_cast<Button*>(h->find(c.name));
        ASSERT_NE(b, nullptr);
        Bounds box = b->stageBounds();
        EXPECT_NEAR((box.xMin + box.xMax) / 2, c.x, 0.5);
        EXPECT_NEAR((box.yMin + box.yMax) / 2, c.y, 0.5);
        EXPECT_NEAR(box.width(), c.width, 0.5);
        EXPECT_NEAR(box.height(), 52, 0.5);
        EXPECT_EQ(b->options().defaultFile, "widget_ios/button/redLarge/default.png");
        EXPECT_FLOAT_EQ(b->options().fontSize, 24);
    }
    // The preprocessor joins the two literals, so the version macro has to expand to a quoted
    // string.
    EXPECT_EQ(h->textOf("menu.title"), "Harmolin " HARMOLIN_PROJECT_VERSION_SHORT);
    // 410 is the centre of the Support button and 26 half of its height of 52: its lower edge is
    // at 436 and the title begins at 446.
    EXPECT_NEAR(boundsOf(*h, "menu.title").yMin, 410 + 26 + 10, 0.5) << "10 below the Support button";
    EXPECT_FLOAT_EQ(h->find("menu.background")->opacity(), 0.6f);
}

TEST(Menu, KeyedLabelsFollowTheLanguage) {
    MenuSetup m;
    m.language = "it";
    auto h = menuHarness(m);
    const std::pair<const char*, const char*> cases[] = {{"menu.help", "Help"},     {"menu.credits", "Credits"},
                                                         {"menu.support", "Support"}, {"menu.friend", "Friend"},
                                                         {"menu.practice", "Practice"}};
    for (const auto& [name, key] : cases) {
        auto* b = dynamic_cast<Button*>(h->find(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->label(), text(key, "it")) << name;
    }
    EXPECT_EQ(h->textOf("menu.scarica"), text("Scarica", "it"));
    // The instrument buttons have fixed labels: this one reads the same although the menu was
    // built in Italian.
    EXPECT_EQ(dynamic_cast<Button*>(h->find("menu.coach.gold"))->label(), "Gold Vibe Coach");
}

TEST(Menu, BottomBandSitsFortyHigherOnTheIPad) {
    struct Band {
        float rate, badgeBottom, scarica, facebook, twitter;
    };
    // The badge is measured by its lower edge and the others by their centre, because the badge
    // stands on top of the rate button and its height differs from store to store.
    auto bandOf = [](Harness& h) {
        return Band{centreY(h, "menu.rate"), boundsOf(h, "menu.badge").yMax, centreY(h, "menu.scarica"),
                    centreY(h, "menu.facebook"), centreY(h, "menu.twitter")};
    };
    auto pcH = menuHarness();
    const float H = static_cast<float>(pcH->display().contentHeight());
    Band pc = bandOf(*pcH);
    EXPECT_NEAR(pc.rate, H - 120, 0.5);
    EXPECT_NEAR(pc.facebook, H - 120, 0.5);
    EXPECT_NEAR(pc.twitter, H - 120, 0.5);
    // H - 120 is the centre of the rate button; half of its height (26) and the gap (10) put the
    // lower edge of the badge at H - 156.
    EXPECT_NEAR(pc.badgeBottom, H - 120 - 26 - 10, 0.5) << "10 above the rate button";
    EXPECT_NEAR(pc.scarica, boundsOf(*pcH, "menu.badge").yMin - 20, 0.5) << "20 above the badge";

    MenuSetup m;
    m.device = "iPad";
    auto padH = menuHarness(m);
    // The bands are placed from the bottom, so the two screens can be compared only if their
    // content heights are equal; otherwise the differences below would mix device and height.
    ASSERT_EQ(padH->display().contentHeight(), pcH->display().contentHeight());
    Band pad = bandOf(*padH);
    // y grows downwards, so the higher band has the smaller value: with a height of 800 the rate
    // button is at 680 on the PC and at 640 on the iPad.
    EXPECT_NEAR(pc.rate - pad.rate, 40, 0.5);
    EXPECT_NEAR(pc.badgeBottom - pad.badgeBottom, 40, 0.5);
    EXPECT_NEAR(pc.scarica - pad.scarica, 40, 0.5);
    EXPECT_NEAR(pc.facebook - pad.facebook, 40, 0.5);
    EXPECT_NEAR(pc.twitter - pad.twitter, 40, 0.5);
}

TEST(Menu, BadgeAndRateLabelByStoreAndLanguage) {
    struct Case {
        const char* store;
        const char* lang;
        const char* file;
        float height;
        const char* rateKey;
    };
    // The badges share the width of 180 and differ in height by store, not by language. The
    // language selects the file and the wording of the rate label.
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
        MenuSetup m;
        m.appStore = c.store;
        m.language = c.lang;
        auto h = menuHarness(m);
        auto* badge = dynamic_cast<Image*>(h->find("menu.badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->file(), c.file);
        EXPECT_FLOAT_EQ(badge->width(), 180);
        EXPECT_FLOAT_EQ(badge->height(), c.height);
        auto* rate = dynamic_cast<Button*>(h->find("menu.rate"));
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->label(), text(c.rateKey, c.lang));
        EXPECT_EQ(rate->options().defaultFile, "widget_ios/button/blueLarge/default.png");
        EXPECT_NEAR(rate->stageBounds().width(), 480, 0.5);
        // The file name would match even if the picture were absent, so its presence in the
        // resource folder is checked separately.
        EXPECT_TRUE(fs::exists(h->ctx().folders->resource(c.file))) << "the build ships this badge";
    }
}

// ---- menu operations ------------------------------------------------------------------

TEST(MenuOperations, StoreRateAndFacebookOpenTheStoresAddresses) {
    BuildSettings s;
    fillSettings(s);
    struct Case {
        const char* store;
        std::string product, rate;
    };
    const Case cases[] = {
        {"apple", s.productUrlApple,
         "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=123456789"
         "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8"},
        {"google", s.productUrlGoogle, "market://details?id=org.example.harmolin"},
        {"amazon", s.productUrlAmazon, s.productUrlAmazon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        MenuSetup m;
        m.appStore = c.store;
        auto h = menuHarness(m);
        // A reference into the recording services, so it follows each address as it is opened: the
        // list grows to one with the badge, two with the rate button and three with Facebook.
        auto& urls = h->services().urls;

        // The badge acts on touch-down only.
        touchObject(*h, "menu.badge", TouchPhase::Began);
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0], c.product);
        touchObject(*h, "menu.badge", TouchPhase::Ended);
        EXPECT_EQ(urls.size(), 1u);

        // The rate and Facebook buttons act on release.
        touchObject(*h, "menu.rate", TouchPhase::Began);
        EXPECT_EQ(urls.size(), 1u);
        touchObject(*h, "menu.rate", TouchPhase::Ended);
        ASSERT_EQ(urls.size(), 2u);
        EXPECT_EQ(urls[1], c.rate);

        tapNamed(*h, "menu.facebook");
        ASSERT_EQ(urls.size(), 3u);
        EXPECT_EQ(urls[2], s.facebookPageUrl);
        EXPECT_TRUE(h->services().mails.empty());
        EXPECT_EQ(currentAlert(h->display()), nullptr) << "a page is opened without a word";
    }
}

// On a desktop no program opens "market:" addresses: the rate button then opens the store's
// web page of the app; and where nothing opens a page at all, the player is told.
TEST(MenuOperations, ARatingPageThatDoesNotOpenGivesWayToTheStoresPageAndNothingOpeningIsTold) {
    BuildSettings s;
    fillSettings(s);
    // noProgram lists the schemes that find no program, pagesOpen tells whether anything opens at
    // all, and urls holds each attempt in order, including those that failed.
    struct Case {
        const char* what;
        const char* store;
        std::vector<std::string> noProgram;
        bool pagesOpen;
        std::vector<std::string> urls;  // what was asked, in order
        std::string told;               // the page the alert names, "" when none
    };
    const Case cases[] = {
        {"market: opens", "google", {}, true, {"market://details?id=org.example.harmolin"}, ""},
        {"no program for market:", "google", {"market"}, true,
         {"market://details?id=org.example.harmolin", s.productUrlGoogle}, ""},
        {"nothing opens", "google", {}, false, {"market://details?id=org.example.harmolin", s.productUrlGoogle},
         s.productUrlGoogle},
        {"nothing opens the Amazon page", "amazon", {}, false, {s.productUrlAmazon}, s.productUrlAmazon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuSetup m;
        m.appStore = c.store;
        auto h = menuHarness(m);
        h->services().schemesWithoutProgram = c.noProgram;
        h->services().urlsOpen = c.pagesOpen;
        // The services are set up before the tap. The three steps after it leave time for a failed
        // opening to lead to the second address and then to the alert.
        h->services().poster = &h->app().frames();
        tapNamed(*h, "menu.rate");
        h->step(3);
        // Comparing the whole list also rules out extra attempts: for Amazon the rating page is
        // the store page itself, so it is asked for once and not a second time as its own
        // replacement.
        EXPECT_EQ(h->services().urls, c.urls);
        Alert* a = currentAlert(h->display());
        if (c.told.empty()) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->options().title, "No page opened");
        // rfind with position 0 can match only at the very beginning, so this checks that the
        // message starts with the sentence and leaves the rest of its wording free.
        EXPECT_EQ(a->options().message.rfind("Nothing on this computer opened " + c.told + ".", 0), 0u)
            << a->options().message;
    }
    // The badge and the Facebook button tell it too.
    for (const char* button : {"menu.badge", "menu.facebook"}) {
        SCOPED_TRACE(button);
        auto h = menuHarness();
        h->services().urlsOpen = false;
        h->services().poster = &h->app().frames();
        tapNamed(*h, button);
        h->step(3);
        ASSERT_NE(currentAlert(h->display()), nullptr);
        EXPECT_EQ(currentAlert(h->display())->options().title, "No page opened");
    }
}

TEST(MenuOperations, TheBadgeListensOnlyWhileTheMenuIsShown) {
    auto h = menuHarness();
    tapNamed(*h, "menu.help");
    h->stepMs(500);
    ASSERT_EQ(h->scenes().currentId(), "help_menu");
    // The menu is alive but hidden behind the help scene, so the badge is looked up in the menu's
    // own view. The pointer stays good for the check after the return because the menu is not
    // rebuilt.
    DisplayObject* badge = h->scenes().find("menu")->view().find("menu.badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->hasTouchHandler());
    tapNamed(*h, "help_menu.back");
    h->stepMs(500);
    EXPECT_TRUE(badge->hasTouchHandler());
}

TEST(MenuOperations, SupportMailIsPrefilled) {
    auto h = menuHarness();
    tapNamed(*h, "menu.support");
    ASSERT_EQ(h->services().mails.size(), 1u);
    const MailRequest& m = h->services().mails[0];
    EXPECT_EQ(m.to, std::vector<std::string>{"help@harmolin.example"});
    EXPECT_EQ(m.subject, "Harmolin User Support Request");
    EXPECT_EQ(m.htmlBody,
              "<html><body><b>PLEASE WRITE HERE your question about The Harmolin!</b><br>We will glad to "
              "answer your question.<br><br><br><br>Thank you for using <b>The Harmolin!</b></body></html>");
    EXPECT_EQ(m.attachmentPath, "");
    EXPECT_EQ(currentAlert(h->display()), nullptr);
}

TEST(MenuOperations, TellAFriendMailCarriesTheIconAndTheAppleLinkWhateverTheStore) {
    for (const char* store : {"google", "apple", "amazon"}) {
        SCOPED_TRACE(store);
        MenuSetup setup;
        setup.appStore = store;
        auto h = menuHarness(setup);
        tapNamed(*h, "menu.friend");
        ASSERT_EQ(h->services().mails.size(), 1u);
        const MailRequest& m = h->services().mails[0];
        const std::string url = "https://apps.example/apple/harmolin?from=mail";
        EXPECT_TRUE(m.to.empty());
        EXPECT_EQ(m.subject, "Harmolin MIDI Voicings");
        EXPECT_EQ(m.htmlBody,
                  "<html><body>Hallo!<br>I am playing voicings with  <b>The Harmolin!</b><br>The first voicing "
                  "coach for 4 mallets instruments<br><br>Available on iTunes Store <br><a href='" +
                      url + "'>" + url + "</a><br>Try the <b>The Harmolin NOW!</b></body></html>");
        EXPECT_EQ(m.attachmentPath, h->ctx().folders->resource("images/HLIcon.png"));
        // The path is compared above as text; this makes sure that it leads to a real file which a
        // mail program can attach.
        EXPECT_TRUE(fs::is_regular_file(m.attachmentPath));
    }
}

TEST(MenuOperations, TellAFriendMailWithoutTheIconStillOpens) {
    const fs::path empty = fs::temp_directory_path() / ("hm_screens_noicon_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    {
        MenuSetup setup;
        setup.resourceDir = empty.string();
        auto h = menuHarness(setup);
        tapNamed(*h, "menu.friend");
        ASSERT_EQ(h->services().mails.size(), 1u);
        EXPECT_EQ(h->services().mails[0].subject, "Harmolin MIDI Voicings");
        // With no icon in the folder the path stays empty, so the mail is still composed and names
        // no file that does not exist.
        EXPECT_EQ(h->services().mails[0].attachmentPath, "");
    }
    fs::remove_all(empty);
}

TEST(MenuOperations, NoMailComposerTellsThePlayer) {
    auto h = menuHarness();
    h->services().mailAvailable = false;
    for (const char* button : {"menu.support", "menu.friend"}) {
        SCOPED_TRACE(button);
        tapNamed(*h, button);
        h->step(2);
        Alert* alert = currentAlert(h->display());
        ASSERT_NE(alert, nullptr);
        // The expected words come from the same function the menu's operations are compared
        // against, so a change of wording needs no change here; the search for "mail program"
        // below still pins down what the player must be told.
        const NoComposerMessage expected = noComposerMessage(ServiceResult::failure("no mail composer"), "en");
        EXPECT_EQ(alert->options().title, expected.title);
        EXPECT_EQ(alert->options().message, expected.message);
        EXPECT_NE(alert->options().message.find("mail program"), std::string::npos);
        // The alert has to be closed before the next button of the loop is tried, so that the
        // second round finds an alert of its own.
        tapNamed(*h, "alert.button1");
        h->step(2);
        EXPECT_EQ(currentAlert(h->display()), nullptr);
    }
    EXPECT_EQ(h->scenes().currentId(), "menu");
}

TEST(MenuOperations, TheTwitterButtonOfABuildWithoutCredentialsSaysSo) {
    // The shipped settings carry no consumer key or secret.
    auto h = menuHarness();
    tapNamed(*h, "menu.twitter");
    h->stepMs(500);
    EXPECT_EQ(h->scenes().currentId(), "menu");
    // fillSettings writes no Twitter field, so the credentials are still those of the shipped
    // settings. The button must stop before it reaches a service and stay on the menu.
    EXPECT_TRUE(h->services().calls.empty());
    Alert* alert = currentAlert(h->display());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->options().title, "Twitter");
    EXPECT_NE(alert->options().message.find("no Twitter credentials"), std::string::npos);
}

}  // namespace
}  // namespace hm
