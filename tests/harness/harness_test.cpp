/*
 * Tests the harness together with the display, widgets, alerts, scenes, sound and storage of the
 * running app. Most cases share a fixture that boots into a scene defined here; that scene writes
 * what happens to it into static logs, which the tests compare with the exact sequence expected.
 * The fixture clears those logs before booting, since the scene is created during start-up. The
 * window and lifetime cases build their own harness, because they vary its options or watch it
 * being destroyed. Touches are dispatched at once, whereas animations and deferred answers need
 * stepped frames.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "state/myapp.h"
#include "harness/harness.h"
#include "core/store.h"
#include "platform/ui/widgets.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// A short 48 kHz mono 16-bit WAV tone, written by the test.
void writeTone(const std::string& path, int frames) {
    std::ofstream f(path, std::ios::binary);
    // Both writers copy the number's bytes as they lie in memory. WAV fields are little-endian, so
    // this relies on a little-endian host.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus two bytes per
    // frame. 4800 frames give 9600 data bytes and a size of 9636.
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, followed by one channel, the sample rate, the bytes per second (48000
    // * 2), the bytes per frame and the bits per sample.
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(frames * 2);
    // A square wave that changes sign every 50 samples, so a period is 100 samples, or 480 Hz at
    // this rate. It starts at -8000, which the two casts turn into its 16-bit pattern.
    for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * ((i / 50) % 2 ? 1 : -1))));
}

// The test's own scene: a button, a wheel, a pad that sounds, a pad under everything, and
// hooks to open an alert and an overlay.
class ProbeScene : public Scene {
public:
    // Static because the scene manager creates the scenes and the tests hold no instance of their
    // own. The values outlive a scene and are shared by all the ids registered with this class, so
    // SetUp has to reset them.
    static inline int releases = 0;
    static inline std::vector<std::string> events;
    static inline std::vector<std::string> lifecycle;
    static inline std::vector<int> alertResults;
    static inline std::string soundPath;
    static inline std::string endedOverlay;

    void create(const SceneParams&) override {
        lifecycle.push_back(id() + ":create");
        float W = static_cast<float>(display().contentWidth()), H = static_cast<float>(display().contentHeight());
        // Covers the whole content area and is added first, so the controls added later lie over
        // it. It logs just the touches that none of them took.
        auto* under = view().addRect(W / 2, H / 2, W, H, Color{0.1f, 0.1f, 0.3f, 1});
        under->setName(id() + ".under");
        under->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            events.push_back(id() + ".under:" + phaseName(e.phase));
            // Returning true consumes the touch.
            return true;
        });
        ButtonOptions bo;
        bo.name = id() + ".button";
        bo.x = 200;
        bo.y = 100;
        bo.width = 200;
        bo.height = 60;
        bo.label = "Press";
        bo.fontSize = 24;
        bo.labelDefault = Color{1, 1, 1, 1};
        bo.labelOver = Color{0, 0, 0, 1};
        bo.onRelease = [](Button&) { ++releases; };
        // Logs the phases the button reports, marking those where the finger is outside it.
        // Releases are counted separately, so a test can tell a lift from an accepted press.
        bo.onEvent = [](Button&, const ButtonEvent& e) {
            events.push_back(std::string("button:") + phaseName(e.phase) + (e.inside ? "" : ":outside"));
        };
        view().add<Button>(bo);

        PickerOptions po;
        po.name = id() + ".wheel";
        po.x = 700;
        po.y = 400;
        po.rowHeight = 30;
        // Labels and indices both count from 1, so startIndex 2 selects "Row 2".
        for (int i = 1; i <= 12; ++i) po.labels.push_back("Row " + std::to_string(i));
        po.startIndex = 2;
        po.onChange = [](PickerWheel&, int i) { events.push_back("wheel:" + std::to_string(i)); };
        view().add<PickerWheel>(po);

        auto* pad = view().addRect(200, 600, 200, 100, Color{0.8f, 0.2f, 0.2f, 1});
        pad->setName(id() + ".pad");
        // The path is read while the scene is being created, so soundPath has to be set before the
        // harness boots.
        sample_ = ctx().audio->load(soundPath);
        pad->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            // Only the start of a touch plays and stores, so a tap gives one sound and one saved
            // count. The later phases are consumed without effect.
            if (e.phase == TouchPhase::Began) {
                PlayOptions o;
                o.channel = 3;
                ctx().audio->play(sample_, o);
                // The count is raised before it is saved, so the first tap stores 1. It belongs to
                // this scene instance and starts again at 0 in a new one.
                ctx().store->save("probeTaps", Value(++taps_));
            }
            return true;
        });
    }
    // The manager calls this twice, before and after the transition; the suffix keeps the two
    // apart in the log. hide() does the same.
    void show(ScenePhase ph, const SceneParams&) override {
        lifecycle.push_back(id() + (ph == ScenePhase::Will ? ":show:will" : ":show:did"));
    }
    void hide(ScenePhase ph) override { lifecycle.push_back(id() + (ph == ScenePhase::Will ? ":hide:will" : ":hide:did")); }
    void destroy() override { lifecycle.push_back(id() + ":destroy"); }
    // Called on the scene beneath when its overlay is hidden, with the overlay's id as the name.
    void overlayEnded(const std::string& name) override { endedOverlay = name; }

    SampleId sample_ = 0;
    int64_t taps_ = 0;
};

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeScene::releases = 0;
        ProbeScene::events.clear();
        ProbeScene::lifecycle.clear();
        ProbeScene::alertResults.clear();
        ProbeScene::endedOverlay.clear();
        // The process id in the name keeps test processes that run at the same time from sharing,
        // or deleting, each other's tone.
        tone_ = (fs::temp_directory_path() / ("harmolin-tone-" + std::to_string(::getpid()) + ".wav")).string();
        // 4800 frames are a tenth of a second.
        writeTone(tone_, 4800);
        ProbeScene::soundPath = tone_;
        HarnessOptions o;
        o.firstScene = "probe";
        // One class serves three ids. Names and log entries start with id(), which is how the
        // tests tell the scenes apart.
        o.registerScenes = [](SceneManager& s) {
            for (const char* id : {"probe", "probe2", "probeOverlay"})
                s.registerScene(id, [] { return std::make_unique<ProbeScene>(); });
        };
        h_ = std::make_unique<Harness>(o);
        ASSERT_TRUE(h_->ok()) << h_->error();
        // 30 frames are 500 ms. Tests that look at the clock or at sound positions count on this
        // starting point.
        h_->step(30);  // past the opening fade
    }
    void TearDown() override {
        // The harness is shut down before the file its scene loaded is deleted.
        h_.reset();
        std::error_code ec;
        fs::remove(tone_, ec);
    }
    Harness& h() { return *h_; }
    std::unique_ptr<Harness> h_;
    std::string tone_;
};

TEST_F(HarnessTest, BootsTheRealAppIntoTheFirstScene) {
    EXPECT_EQ(h().scenes().currentId(), "probe");
    EXPECT_EQ(h().display().contentWidth(), 1280);
    EXPECT_EQ(h().display().contentHeight(), 800);
    // Nothing but the stepping in SetUp has moved the clock, so time and frame count must agree:
    // 30 frames, 500 ms.
    EXPECT_NEAR(h().nowMs(), 30 * Harness::kFrameMs, 1e-6);
    EXPECT_EQ(h().app().frames().frameCount(), 30u);
    EXPECT_TRUE(fs::is_directory(h().documentsDir()));
    EXPECT_EQ(h().myapp().language, "en");  // start-up ran with the fake locale
}

TEST_F(HarnessTest, ButtonShowsItsPressedLookAndReleasesOnlyInside) {
    // The cast gives null both when the object is missing and when it is not a Button, so the
    // assertion covers both.
    auto* b = dynamic_cast<Button*>(h().find("probe.button"));
    ASSERT_NE(b, nullptr);
    h().touch(200, 100, TouchPhase::Began);
    h().step();
    EXPECT_TRUE(b->pressed());
    // The label's red part tells the two looks apart: 0 in the pressed colour, 1 in the default
    // one.
    EXPECT_FLOAT_EQ(h().colorOf("probe.button.label")->r, 0);  // pressed label colour
    h().touch(600, 300, TouchPhase::Moved);  // slides off: not pressed, still its touch
    EXPECT_FALSE(b->pressed());
    h().touch(600, 300, TouchPhase::Ended);
    EXPECT_EQ(ProbeScene::releases, 0);
    // The button spans 100 to 300 across and 70 to 130 down, so this point is inside although off
    // centre, while (600, 300) was outside.
    h().tap(210, 110);
    EXPECT_EQ(ProbeScene::releases, 1);
    EXPECT_FLOAT_EQ(h().colorOf("probe.button.label")->r, 1);
    // The first touch still reports to the button after leaving it, yet its lift releases nothing.
    // Only the second began and ended pair counts.
    EXPECT_EQ(ProbeScene::events,
              (std::vector<std::string>{"button:began", "button:moved:outside", "button:ended:outside", "button:began",
                                        "button:ended"}));
    EXPECT_EQ(h().textOf("probe.button.label"), "Press");
}

TEST_F(HarnessTest, TouchSlidingOffAnObjectOntoAnotherGivesItMoved) {
    // The pad consumes only its own began; sliding off it onto the background.
    h().touch(200, 600, TouchPhase::Began);
    // Unlike a button, the pad does not hold on to its touch: the move goes to whatever lies under
    // the new position.
    h().touch(900, 700, TouchPhase::Moved);
    h().touch(900, 700, TouchPhase::Ended);
    EXPECT_EQ(ProbeScene::events, (std::vector<std::string>{"probe.under:moved", "probe.under:ended"}));
}

TEST_F(HarnessTest, PickerWheelSpinsSnapsAndReports) {
    auto* w = dynamic_cast<PickerWheel*>(h().find("probe.wheel"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->selectedIndex(), 2);
    EXPECT_EQ(w->selectedLabel(), "Row 2");
    // A slow drag up by three rows (90 units), resting before lifting: no throw.
    std::vector<Point> path;
    // Ten points from y 400 to 310. Moving up raises the index, and 90 units at 30 per row take it
    // from 2 to 5.
    for (int i = 0; i <= 9; ++i) path.push_back({700, 400.0f - 10.0f * i});
    // About 133 ms without movement, so no speed is left at the lift.
    for (int i = 0; i < 8; ++i) path.push_back(path.back());  // holds still for eight frames
    h().drag(path);
    h().step(60);
    EXPECT_FALSE(w->spinning());
    EXPECT_EQ(w->selectedIndex(), 5);
    // The change is reported once, for the row the wheel settles on, and not for the rows passed
    // on the way.
    EXPECT_EQ(ProbeScene::events, (std::vector<std::string>{"wheel:5"}));

    // A quick flick of the same length coasts further.
    ProbeScene::events.clear();
    w->setSelectedIndex(2);
    // The finger covers 45 units in each of two moves and lifts at the same clock time as the
    // second, so it is still moving when it lets go.
    h().touch(700, 400, TouchPhase::Began);
    h().step();
    h().touch(700, 355, TouchPhase::Moved);
    h().step();
    h().touch(700, 310, TouchPhase::Moved);
    h().touch(700, 310, TouchPhase::Ended);
    h().stepUntil([&] { return !w->spinning(); });
    // The drag alone would end on row 5, so anything beyond that comes from coasting. The last row
    // is the limit.
    EXPECT_GT(w->selectedIndex(), 5);
    EXPECT_LE(w->selectedIndex(), 12);

    // The test can set it; out of range is clamped.
    w->setSelectedIndex(40);
    EXPECT_EQ(w->selectedLabel(), "Row 12");
    w->setSelectedIndex(1);
    EXPECT_EQ(w->selectedLabel(), "Row 1");
}

TEST_F(HarnessTest, PickerWheelTapOnARowSpinsToIt) {
    auto* w = dynamic_cast<PickerWheel*>(h().find("probe.wheel"));
    ASSERT_NE(w, nullptr);
    // 60 units below the middle at 30 per row is two rows, so the wheel goes from 2 to 4.
    h().tap(700, 460);  // two rows below the middle
    h().step(40);
    EXPECT_EQ(w->selectedIndex(), 4);
}

TEST_F(HarnessTest, AlertIsModalAndAnswersAsynchronously) {
    AlertOptions ao;
    ao.title = "Delete?";
    ao.message = "The file goes for good.";
    ao.buttons = {"YES", "NO"};
    ao.onResult = [](int i) { ProbeScene::alertResults.push_back(i); };
    Alert::show(h().display(), ao);
    h().step(20);
    EXPECT_EQ(h().textOf("alert.title"), "Delete?");
    EXPECT_EQ(currentAlert(h().display()) != nullptr, true);
    // The alert has to take touches outside its panel too, or this one would reach the button and
    // its log.
    h().tap(200, 100);  // the scene's button beneath: blocked
    EXPECT_EQ(ProbeScene::releases, 0);
    EXPECT_TRUE(ProbeScene::events.empty());

    ASSERT_TRUE(h().exists("alert.button2"));
    Bounds b = h().find("alert.button2")->stageBounds();
    float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    // Both events go in without a frame between them, so the check that follows can show that the
    // answer is still waiting.
    h().touch(x, y, TouchPhase::Began);
    h().touch(x, y, TouchPhase::Ended);
    EXPECT_TRUE(ProbeScene::alertResults.empty());  // not inside the touch
    h().step();
    // Answers count from 1 in the order of the labels, so "NO" is 2. The alert has gone by the
    // time the answer is in.
    EXPECT_EQ(ProbeScene::alertResults, (std::vector<int>{2}));
    EXPECT_FALSE(h().exists("alert"));
    // With the alert closed, the same tap reaches the scene again.
    h().tap(200, 100);
    EXPECT_EQ(ProbeScene::releases, 1);
}

// One to three buttons stand side by side inside the panel, none over another, and each
// answers with its own number.
TEST_F(HarnessTest, AnAlertsButtonsStandApartInsideItsPanel) {
    const std::vector<std::vector<std::string>> sets = {{"OK"}, {"YES", "NO"}, {"YES", "NO", "MusicXML"}};
    for (const auto& buttons : sets) {
        // Each button of a set gets an alert of its own, since pressing one closes it: 1 + 2 + 3,
        // six alerts in all.
        for (size_t pick = 1; pick <= buttons.size(); ++pick) {
            SCOPED_TRACE(std::to_string(buttons.size()) + " buttons, pressing " + std::to_string(pick));
            // All rounds run in one test, so the answers of the previous one have to be cleared
            // here and not in SetUp.
            ProbeScene::alertResults.clear();
            AlertOptions ao;
            ao.title = "Share?";
            ao.buttons = buttons;
            ao.onResult = [](int i) { ProbeScene::alertResults.push_back(i); };
            Alert::show(h().display(), ao);
            h().step(20);
            const Bounds panel = h().find("alert.panel")->stageBounds();
            std::vector<Bounds> placed;
            for (size_t i = 1; i <= buttons.size(); ++i) {
                const std::string name = "alert.button" + std::to_string(i);
                ASSERT_TRUE(h().exists(name));
                const Bounds b = h().find(name)->stageBounds();
                EXPECT_GE(b.xMin, panel.xMin);
                EXPECT_LE(b.xMax, panel.xMax);
                // Two buttons are apart if one begins at or after the other's right edge, or ends
                // at or before its left edge. Touching edges are allowed.
                for (const Bounds& o : placed) EXPECT_TRUE(b.xMin >= o.xMax || b.xMax <= o.xMin) << name;
                placed.push_back(b);
            }
            // One number past the last must not exist; a button left over from a larger alert
            // would show up here.
            EXPECT_FALSE(h().exists("alert.button" + std::to_string(buttons.size() + 1)));
            const Bounds b = placed[pick - 1];
            h().tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            h().step(2);
            EXPECT_EQ(ProbeScene::alertResults, (std::vector<int>{static_cast<int>(pick)}));
            EXPECT_FALSE(h().exists("alert"));
        }
    }
}

TEST_F(HarnessTest, WhatSoundedAndWhatWasStored) {
    h().clearSounds();
    h().tap(200, 600);
    h().step(2);
    // The expected position is 500 ms * 48 = 24000 engine frames. The tolerance of three display
    // frames is 2400, as each one holds 800.
    auto s = h().sounded();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].channel, 3);
    EXPECT_GT(s[0].sample, 0);
    // The touch came at frame 30's time; it sounds within a frame or two of it (offline
    // engine: 48 frames per ms).
    EXPECT_NEAR(static_cast<double>(s[0].frame), 30 * Harness::kFrameMs * 48, 3 * Harness::kFrameMs * 48);
    ASSERT_TRUE(h().stored("probeTaps").has_value());
    // The scene saves a 64-bit integer, so the expected value is built from the same type.
    EXPECT_EQ(*h().stored("probeTaps"), Value(int64_t{1}));
    EXPECT_TRUE(fs::exists(h().documentsDir() + "/preferences.sqlite3"));
}

TEST_F(HarnessTest, OverlayBlocksBeneathAndHandsOverWhenItHides) {
    // The overlay's own full-screen background is its "under"; hide its button first so a
    // tap at the parent's button spot lands on nothing of the overlay but the blocker.
    ASSERT_TRUE(h().scenes().showOverlay("probeOverlay", Transition::Fade, 400));
    // 500 ms, longer than the 400 ms fade, so the overlay is fully shown before it is touched.
    h().step(30);
    h().find("probeOverlay.under")->setVisible(false);
    h().find("probeOverlay.button")->setVisible(false);
    h().tap(200, 100);
    EXPECT_EQ(ProbeScene::releases, 0);
    EXPECT_TRUE(ProbeScene::events.empty());

    h().scenes().hideOverlay(Transition::Fade, 400);
    // The parent is told as soon as hiding begins, before the fade has run a single frame.
    EXPECT_EQ(ProbeScene::endedOverlay, "probeOverlay");
    EXPECT_TRUE(h().isVisible("probeOverlay.wheel"));  // still fading out
    h().step(30);
    EXPECT_FALSE(h().isVisible("probeOverlay.wheel"));
    // Once the fade is over the blocker no longer takes touches, and the parent's button works
    // again.
    h().tap(200, 100);
    EXPECT_EQ(ProbeScene::releases, 1);
}

TEST_F(HarnessTest, SceneChangeRunsTheLifecycleOverFrames) {
    // Drops the entries from start-up, so only the scene change is compared.
    ProbeScene::lifecycle.clear();
    h().scenes().gotoScene("probe2", Transition::SlideFromBottom, 400);
    // 12 frames are 200 ms, half of the 400 ms slide. The wide limits on y check that the scene is
    // on its way without fixing the easing curve.
    h().step(12);
    EXPECT_TRUE(h().scenes().inTransition());
    float midY = h().find("probe2")->y();
    EXPECT_GT(midY, 50);
    EXPECT_LT(midY, 750);
    // Now 26 frames, about 433 ms, which is past the end of the slide.
    h().step(14);
    EXPECT_FALSE(h().scenes().inTransition());
    EXPECT_EQ(ProbeScene::lifecycle, (std::vector<std::string>{"probe2:create", "probe:hide:will", "probe2:show:will",
                                                               "probe:hide:did", "probe2:show:did"}));
    // A scene that has been left stays alive: no destroy was logged by the change itself, and it
    // comes only with the removal.
    h().scenes().removeScene("probe");
    EXPECT_EQ(ProbeScene::lifecycle.back(), "probe:destroy");
}

TEST_F(HarnessTest, ScreenshotIsAPng) {
    std::string path = h().documentsDir() + "/shot.png";
    ASSERT_TRUE(h().screenshot(path));
    std::ifstream f(path, std::ios::binary);
    // Zeroed first, so a file that is too short fails the comparison instead of matching leftover
    // bytes.
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_GT(fs::file_size(path), 1000u);
    // The capture service writes a real JPEG.
    std::string jpg = h().documentsDir() + "/shot.jpg";
    ASSERT_TRUE(h().services().captureJpeg(jpg));
    std::ifstream j(jpg, std::ios::binary);
    // Unsigned, because 0xFF held in a signed char would compare as -1. FF D8 is the marker that
    // opens a JPEG.
    unsigned char soi[2] = {};
    j.read(reinterpret_cast<char*>(soi), 2);
    EXPECT_EQ(soi[0], 0xFF);
    EXPECT_EQ(soi[1], 0xD8);
}

TEST_F(HarnessTest, MissingImagesAndFontsDrawNothingAndDoNotStopTheFrame) {
    Group& v = h().scenes().current()->view();
    Image* img = v.addImage("images/no-such-picture.png", 100, 100);
    TextStyle st;
    st.font = "NoSuchFont";
    Text* t = v.addText("still readable", 600, 700, st);
    h().step(3);
    // A picture that cannot be loaded still yields an object, with no width, so the pointer can be
    // used.
    EXPECT_FLOAT_EQ(img->width(), 0);
    EXPECT_GT(t->width(), 0);  // drawn with the fallback font
    EXPECT_TRUE(h().screenshot(h().documentsDir() + "/missing.png"));
}

// A picture whose "@2x" sibling is three times its size shows which file was taken.
TEST(HarnessWindow, DoubleResolutionImagesFromOnePointThreePixelsPerUnit) {
    std::string res = (fs::temp_directory_path() / ("harmolin-res-" + std::to_string(::getpid()))).string();
    fs::create_directories(res + "/images");
    // SDL is up here just to make the pictures and is shut down again before the first harness
    // boots.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // An ordinary double-size sibling would be 20 pixels and measure 10 units, just like the plain
    // file. At 30 pixels it measures 15, so the width gives away the file.
    for (auto [name, px] : {std::pair{"pic.png", 10}, std::pair{"pic@2x.png", 30}}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px, px, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 50, 50, 255));
        ASSERT_EQ(IMG_SavePNG(s, (res + "/images/" + name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    SDL_Quit();
    struct Case {
        int w, h;
        float logical;  // the picture's natural size in units
    };
    // The four windows have 1, 1.25, 1.3 and 2 pixels per unit. The third sits exactly on the
    // threshold and must already take the larger file.
    for (Case c : {Case{1280, 800, 10}, Case{1600, 1000, 10}, Case{1664, 1040, 15}, Case{2560, 1600, 15}}) {
        HarnessOptions o;
        // No scene and no start-up: the temporary resource folder holds nothing but the two
        // pictures.
        o.firstScene = "";
        o.runStartUp = false;
        o.resourceDir = res;
        o.windowWidth = c.w;
        o.windowHeight = c.h;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        Image* img = h.display().sceneLayer().addImage("images/pic.png", 50, 50);
        EXPECT_FLOAT_EQ(img->width(), c.logical) << c.w << " px wide, " << h.display().pixelsPerUnit() << " px/unit";
    }
    fs::remove_all(res);
}

TEST(HarnessWindow, LogicalSizeFollowsTheWindow) {
    struct Case {
        int w, h, lw, lh;
    };
    // The content is at least 1200 by 800 units and grows along one side to match the window's
    // shape. 1920x1080 has 1080 / 800 = 1.35 pixels per unit, and 1920 / 1.35 = 1422.2 is rounded
    // up to 1423. 2048x1536 is limited by its width instead: 2048 / 1200 = 1.7067, which makes the
    // height 900.
    for (Case c : {Case{2048, 1536, 1200, 900}, Case{1920, 1080, 1423, 800}, Case{960, 640, 1200, 800}}) {
        HarnessOptions o;
        o.firstScene = "";
        o.windowWidth = c.w;
        o.windowHeight = c.h;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        EXPECT_EQ(h.display().contentWidth(), c.lw) << c.w << "x" << c.h;
        EXPECT_EQ(h.display().contentHeight(), c.lh) << c.w << "x" << c.h;
    }
}

TEST(HarnessWindow, CapturesAtWindowSizesWhoseScaleDoesNotDivideEvenly) {
    // 1024x768 scales the 1200x900 drawing area by 0.8533...; the capture once wrote past its
    // buffer there. The picture is the letterboxed drawing area, at most the window's size.
    struct Case {
        int w, h;
    };
    for (Case c : {Case{1024, 768}, Case{1366, 768}, Case{1000, 700}, Case{1280, 800}, Case{801, 601}}) {
        HarnessOptions o;
        o.firstScene = "menu";
        o.windowWidth = c.w;
        o.windowHeight = c.h;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        // Lets the scene run a few frames before it is captured.
        h.step(3);
        std::string png = h.documentsDir() + "/shot.png";
        ASSERT_TRUE(h.screenshot(png)) << c.w << "x" << c.h;
        ASSERT_TRUE(h.services().captureJpeg(h.documentsDir() + "/shot.jpg")) << c.w << "x" << c.h;
        // Read back while the harness still exists, because its documents folder, with the picture
        // in it, is removed at the end of each round.
        SDL_Surface* img = IMG_Load(png.c_str());
        ASSERT_NE(img, nullptr);
        EXPECT_LE(img->w, c.w);
        EXPECT_LE(img->h, c.h);
        // Rounding the scaled size may cost a pixel, so one side has to come within one pixel of
        // the window; the other may be shorter.
        EXPECT_TRUE(img->w >= c.w - 1 || img->h >= c.h - 1) << "the picture fills one side of the window";
        SDL_FreeSurface(img);
    }
}

TEST(HarnessLifetime, TheTemporaryDocumentsFolderIsRemoved) {
    std::string dir;
    {
        HarnessOptions o;
        o.firstScene = "splash";
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        h.step(10);
        EXPECT_EQ(h.scenes().currentId(), "splash");
        // A copy, since documentsDir() returns a reference into the harness, which is gone when
        // the path is checked again below.
        dir = h.documentsDir();
        EXPECT_TRUE(fs::exists(dir));
    }
    // The inner block has ended, so the destructor has already run.
    EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace hm
