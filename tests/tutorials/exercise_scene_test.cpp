// The tutorials screen in the headless harness with libmpv playing small test videos (a plain
// colour each): its layout, each button playing its own video and coming back to the screen
// as it was, and missing or damaged videos told on the screen while the app goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "state/myapp.h"
#include "text/translations.h"
#include "core/folders.h"
#include "harness/harness.h"
#include "platform/ui/renderer.h"
#include "platform/ui/video_player.h"
#include "platform/ui/widgets.h"
#include "screens/exercise_scene.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// The build's resource folder with the test videos in place of the tutorials: `video` maps a
// tutorial's file name to a test video, "" for none, "noise" for a damaged file.
struct Resources {
    // Made before the constructor body runs and deleted by the destructor, so the object owns this
    // folder. A harness built on it must be gone first; the tests ensure that by declaring the
    // Resources ahead of the harness, since locals are destroyed in reverse order.
    std::string dir = makeTemporaryFolder("harmolin-resources-");
    explicit Resources(const std::map<std::string, std::string>& video = {}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(HARMOLIN_RESOURCES, ec)) {
            // The folder's own video entry is left out because a real directory of that name is
            // made below. If it were linked like the rest, the test videos would be written
            // through the link into the build's resources.
            if (e.path().filename() == "video") continue;
            fs::create_symlink(e.path(), fs::path(dir) / e.path().filename(), ec);
        }
        fs::create_directories(dir + "/video");
        std::map<std::string, std::string> files{{"cycleV.mp4", "cycleV.mp4"},
                                                 {"3dimProg.mp4", "3dimProg.mp4"},
                                                 {"chromatic.mp4", "chromatic.mp4"},
                                                 {"StickIdeas.mp4", "StickIdeas.mp4"}};
        // Entries given by the test replace the defaults one by one. With {"cycleV.mp4", ""} the
        // first video is left out, while the other three still link to the test video of their own
        // name.
        for (const auto& [k, v] : video) files[k] = v;
        for (const auto& [name, from] : files) {
            const std::string to = dir + "/video/" + name;
            // A damaged file is written here as 4096 equal bytes. An empty source matches neither
            // branch, so nothing is created under that name.
            if (from == "noise")
                std::ofstream(to, std::ios::binary) << std::string(4096, '\x33');
            else if (!from.empty())
                fs::create_symlink(std::string(HARMOLIN_TEST_VIDEOS) + "/" + from, to, ec);
        }
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the build's
    // resources and the test videos stay. The error_code form keeps a filesystem error from being
    // thrown out of the destructor.
    ~Resources() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Returns the harness even when it failed to start, having recorded the failure but not opened the
// scene. Callers therefore assert ok() before they use it. Only the folder's path is handed on, so
// res has to outlive the result.
std::unique_ptr<Harness> tutorialsHarness(const Resources& res, const std::string& language = "en") {
    HarnessOptions o;
    o.firstScene = "";
    o.language = language;
    o.resourceDir = res.dir;
    auto h = std::make_unique<Harness>(o);
    EXPECT_TRUE(h->ok()) << h->error();
    if (!h->ok()) return h;
    h->scenes().gotoScene("exercise", Transition::None);
    h->step(2);
    return h;
}

// Steps frames in real time (the video plays on the wall clock) until pred holds.
bool playUntil(Harness& h, const std::function<bool()>& pred, double seconds = 6) {
    // The deadline uses the steady clock, so a change of the system time cannot shorten or stretch
    // the wait. The condition is tested before each step, so one that already holds costs no
    // frame.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        h.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // The last step may have made the condition true just as the time ran out, so it is asked once
    // more before giving up.
    return pred();
}

// A missing object is recorded as a failure and gives a default point, so callers that compare
// coordinates carry on instead of dereferencing null.
Point centre(Harness& h, const std::string& name) {
    DisplayObject* o = h.find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return {};
    Bounds b = o->stageBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// Everything the screen shows, object by object: name, place, size, visibility and text.
std::vector<std::string> snapshot(Harness& h) {
    std::vector<std::string> out;
    // A std::function rather than auto, because the lambda calls itself for the children of a
    // group.
    std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
        Bounds b = o.stageBounds();
        // Coordinates are cut to whole numbers, so a move from 220.2 to 220.7 leaves the line
        // unchanged, while one from 220 to 221 shows.
        std::string line = o.name() + " " + std::to_string(static_cast<int>(b.xMin)) + "," +
                           std::to_string(static_cast<int>(b.yMin)) + " " + std::to_string(static_cast<int>(b.width())) +
                           "x" + std::to_string(static_cast<int>(b.height())) + (o.visible() ? " shown " : " hidden ") +
                           std::to_string(o.opacity());
        if (o.kind() == ObjectKind::Text) line += " \"" + static_cast<const Text&>(o).text() + "\"";
        if (o.kind() == ObjectKind::Image) line += " " + static_cast<const Image&>(o).file();
        out.push_back(line);
        // A parent is listed before its children and the children in their order, so comparing two
        // snapshots also catches objects that were added, removed or reordered.
        if (o.kind() == ObjectKind::Group)
            for (const auto& c : static_cast<const Group&>(o).children()) walk(*c);
    };
    // Only what hangs below this scene's view is listed, and the scene must already exist. The
    // tests look for a remaining player or alert separately.
    walk(h.scenes().find("exercise")->view());
    return out;
}

// The colour in the middle of the screen as drawn, red, green and blue.
std::array<int, 3> drawnMiddle(Harness& h) {
    PixelFrame f;
    ServiceResult r = h.app().renderer()->capture(h.display(), f);
    EXPECT_TRUE(r) << r.reason;
    // No real component is negative. Although -1 lies within the caller's tolerance of 0, each
    // expected colour also has a component of 255, so this result cannot pass for a picture.
    if (!r || f.empty()) return {-1, -1, -1};
    // Pixels take four bytes with blue first, hence the reversed order on return. In a frame 1280
    // wide the middle pixel is number 640, which starts at byte 2560 of its row.
    const uint8_t* p = f.row(f.height / 2) + static_cast<size_t>(f.width / 2) * 4;
    return {p[2], p[1], p[0]};
}

TEST(PixelImage, TheRendererDrawsEachNewPictureStretchedOverItsBox) {
    HarnessOptions o;
    o.firstScene = "";
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    // Builds a 4 by 2 picture whose left two columns have one colour and right two the other. Each
    // call allocates a new PixelFrame.
    auto picture = [](std::array<uint8_t, 3> left, std::array<uint8_t, 3> right) {
        auto f = std::make_shared<PixelFrame>();
        f->resize(4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const auto& c = x < 2 ? left : right;
                uint8_t* p = f->row(y) + x * 4;
                p[0] = c[2];
                p[1] = c[1];
                p[2] = c[0];
                p[3] = 0;  // unused: the picture is opaque whatever it holds
            }
        return f;
    };
    // The box is centred on its position, so it spans x 320 to 960 and y 200 to 600. Each of the
    // four picture columns becomes 160 wide, and the points read below, 400 and 880, are the
    // middles of the first and last columns, far from the border where the colours could blend.
    auto* img = h.display().popupLayer().add<PixelImage>(640, 400);
    img->setPosition(640, 400);
    img->setFrame(picture({255, 0, 0}, {0, 0, 255}));
    // Captures the display again on each call, so a reading reflects the latest frame, opacity or
    // removal without stepping the harness.
    auto at = [&](int x, int y) {
        PixelFrame f;
        EXPECT_TRUE(h.app().renderer()->capture(h.display(), f));
        const uint8_t* p = f.row(y) + static_cast<size_t>(x) * 4;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(at(400, 400), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(880, 400), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(100, 100), (std::array<int, 3>{0, 0, 0})) << "outside its box";
    // The same buffer filled anew and handed over again is drawn anew.
    auto next = picture({0, 255, 0}, {0, 255, 0});
    // Both halves are green now, so the point that read red before shows whether the new picture
    // replaced the first.
    img->setFrame(next);
    EXPECT_EQ(at(400, 400), (std::array<int, 3>{0, 255, 0}));
    img->setOpacity(0.5f);
    // Half of 255 over the black background is 127.5; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(at(400, 400)[1], 128, 2);
    img->removeSelf();
    EXPECT_EQ(at(400, 400), (std::array<int, 3>{0, 0, 0}));
}

TEST(Tutorials, TheScreenHasItsBackgroundTitleFourRedButtonsAndBack) {
    for (const char* lang : {"en", "it"}) {
        SCOPED_TRACE(lang);
        Resources res;
        auto h = tutorialsHarness(res, lang);
        ASSERT_TRUE(h->ok());
        const float W = static_cast<float>(h->display().contentWidth());
        const float H = static_cast<float>(h->display().contentHeight());
        auto* bg = dynamic_cast<Image*>(h->find("exercise.background"));
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->file(), "images/practiceBckgnd.png");
        Bounds bb = bg->stageBounds();
        EXPECT_EQ(bb.width(), W);
        EXPECT_EQ(bb.height(), H);

        auto* title = dynamic_cast<Text*>(h->find("exercise.title"));
        ASSERT_NE(title, nullptr);
        // The version macro is joined to its neighbours as a string literal at compile time. It
        // stands last in Italian but in the middle in English, so each language needs its own
        // whole expression.
        EXPECT_EQ(title->text(), std::string(lang) == "it" ? "Video tutorial di Harmolin " HARMOLIN_PROJECT_VERSION_SHORT
                                                           : "Harmolin " HARMOLIN_PROJECT_VERSION_SHORT " Video Tutorials");
        EXPECT_EQ(title->style().size, 28);
        // The centre is checked rather than an edge, because the title's width changes with the
        // language.
        EXPECT_NEAR(centre(*h, "exercise.title").x, W / 2, 0.5);
        EXPECT_NEAR(centre(*h, "exercise.title").y, 50, 0.5);

        struct Spot {
            int id;
            const char* key;
            float x, y;
        };
        // The first three buttons form a column 130 apart. The fourth is measured from the right
        // edge, so on a screen 1280 wide its centre would be at x 1060.
        const Spot spots[] = {{1, "Cycle", 220, 200}, {2, "3Prog", 220, 330}, {3, "Method", 220, 460},
                              {4, "StickIdeas", W - 220, 200}};
        for (const Spot& s : spots) {
            const std::string name = "exercise.tutorial" + std::to_string(s.id);
            auto* b = dynamic_cast<Button*>(h->find(name));
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->label(), text(s.key, lang));
            EXPECT_EQ(b->options().defaultFile, h->myapp().defButtonRedFileName);
            EXPECT_EQ(b->options().overFile, h->myapp().overButtonRedFileName);
            EXPECT_EQ(b->options().fontSize, 24);
            EXPECT_EQ(b->width(), 290);
            EXPECT_EQ(b->height(), 52);
            EXPECT_NEAR(centre(*h, name).x, s.x, 0.5);
            EXPECT_NEAR(centre(*h, name).y, s.y, 0.5);
        }
        auto* back = dynamic_cast<Button*>(h->find("exercise.back"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->label(), text("Back", lang));
        EXPECT_EQ(back->options().defaultFile, h->myapp().defButtonFileName);
        // Back turns red when pressed over: its over image is the one the tutorial buttons use as
        // their normal image.
        EXPECT_EQ(back->options().overFile, h->myapp().defButtonRedFileName);
        EXPECT_EQ(back->width(), 150);
        EXPECT_EQ(back->height(), 48);
        EXPECT_NEAR(centre(*h, "exercise.back").x, 80, 0.5);
        EXPECT_NEAR(centre(*h, "exercise.back").y, 30, 0.5);
    }
}

TEST(Tutorials, EachButtonPlaysItsOwnVideoAndTheScreenIsAsItWasAfterwards) {
    struct Case {
        int id;
        const char* file;
        std::array<int, 3> colour;  // of its test video
        const char* leave;           // how the video ends
    };
    // Each row pairs a button with a distinct colour and a distinct way of leaving, so a button
    // wired to another's video fails on both the file name and the drawn picture.
    const Case cases[] = {{1, "cycleV.mp4", {255, 0, 0}, "end"},
                          {2, "3dimProg.mp4", {0, 255, 0}, "Escape"},
                          {3, "chromatic.mp4", {0, 0, 255}, "Close"},
                          {4, "StickIdeas.mp4", {255, 255, 0}, "space then end"}};
    Resources res;
    auto h = tutorialsHarness(res);
    ASSERT_TRUE(h->ok());
    // Taken once and compared after every video, so small changes that add up from round to round
    // are caught too.
    const std::vector<std::string> before = snapshot(*h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(h->tapObject("exercise.tutorial" + std::to_string(c.id)));
        VideoPlayer* p = currentVideoPlayer(h->display());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(fs::path(p->path()).filename(), c.file);
        // Decoding runs in real time, so the first picture comes after an unknown number of frames
        // and has to be waited for.
        ASSERT_TRUE(playUntil(*h, [&] { return p->hasPicture(); })) << "no picture came";
        h->step(1);
        auto rgb = drawnMiddle(*h);
        // The tolerance allows for the small colour shifts of video compression and conversion.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.colour[k], 20) << "component " << k;

        const std::string leave = c.leave;
        // The row marked "end" matches none of these branches: nothing is pressed and the player
        // must go by itself when the file finishes.
        if (leave == "Escape") {
            h->pressKey("Escape");
        } else if (leave == "Close") {
            h->tap(centre(*h, "video.close").x, centre(*h, "video.close").y);
        } else if (leave == "space then end") {
            h->pressKey("Space");
            // The pause is waited for before the second press, so that press is known to resume a
            // paused video. Without resuming, the video would never end and the wait below would
            // time out.
            ASSERT_TRUE(playUntil(*h, [&] { return p->paused(); }));
            h->pressKey("Space");
        }
        // Asks the display for its player instead of using p, which may point to a destroyed
        // object once the player closes.
        ASSERT_TRUE(playUntil(*h, [&] { return currentVideoPlayer(h->display()) == nullptr; }))
            << "the player did not go";
        h->step(2);
        EXPECT_EQ(h->scenes().currentId(), "exercise");
        EXPECT_EQ(currentAlert(h->display()), nullptr);
        EXPECT_EQ(snapshot(*h), before);
    }
}

TEST(Tutorials, InItalianThePlayerAndItsAlertsSpeakItalian) {
    Resources res(std::map<std::string, std::string>{{"cycleV.mp4", ""}});
    auto h = tutorialsHarness(res, "it");
    ASSERT_TRUE(h->ok());
    ASSERT_TRUE(h->tapObject("exercise.tutorial1"));
    ASSERT_TRUE(playUntil(*h, [&] { return currentAlert(h->display()) != nullptr; })) << "nothing was told";
    Alert* a = currentAlert(h->display());
    EXPECT_EQ(a->options().message,
              "Il video \"Ciclo delle Quinte\" manca: video/cycleV.mp4 non è tra le risorse dell'app.");
    // Pressed directly rather than by a tap on the screen, so there is no need to wait for the
    // alert to fade in.
    a->press(1);
    h->step(2);

    ASSERT_TRUE(h->tapObject("exercise.tutorial2"));
    VideoPlayer* p = currentVideoPlayer(h->display());
    ASSERT_NE(p, nullptr);
    auto label = [&](const char* name) {
        auto* b = dynamic_cast<Button*>(h->find(name));
        return b ? b->label() : std::string("<none>");
    };
    EXPECT_EQ(label("video.play"), "Pausa");
    EXPECT_EQ(label("video.close"), "Chiudi");
    h->pressKey("Space");
    ASSERT_TRUE(playUntil(*h, [&] { return p->paused(); }));
    // The button names what a press would do next: "Pausa" while the video plays, "Riproduci" once
    // it is paused.
    EXPECT_EQ(label("video.play"), "Riproduci");
    EXPECT_EQ(h->textOf("video.sound"), "Nessuna uscita audio");
    h->pressKey("Escape");
    ASSERT_TRUE(playUntil(*h, [&] { return currentVideoPlayer(h->display()) == nullptr; }));
}

TEST(Tutorials, AMissingOrDamagedVideoIsToldAndTheAppGoesOn) {
    // Three different failures: no file, a file of noise, and a file with sound but no picture.
    // The fourth tutorial keeps its default video for the check at the end.
    Resources res({{"cycleV.mp4", ""}, {"3dimProg.mp4", "noise"}, {"chromatic.mp4", "soundonly.mp4"}});
    auto h = tutorialsHarness(res);
    ASSERT_TRUE(h->ok());
    const std::vector<std::string> before = snapshot(*h);
    // The messages give the path inside the resources, not the temporary folder. The third names
    // chromatic.mp4 although that link leads to soundonly.mp4.
    const std::pair<int, std::string> cases[] = {
        {1, "The video \"Cycle of Fifths\" is missing: video/cycleV.mp4 is not in the app's resources."},
        {2, "The video \"Three Progressions\" cannot be played: the file is damaged or is not a video "
            "(video/3dimProg.mp4)."},
        {3, "The video \"Chromatic Method\" cannot be played: the file holds no picture (video/chromatic.mp4)."},
    };
    for (const auto& [id, message] : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(h->tapObject("exercise.tutorial" + std::to_string(id)));
        ASSERT_TRUE(playUntil(*h, [&] { return currentAlert(h->display()) != nullptr; })) << "nothing was told";
        Alert* a = currentAlert(h->display());
        EXPECT_EQ(a->options().title, "Video");
        EXPECT_EQ(a->options().message, message);
        // The player must already be gone while the alert is up, so that closing the alert leads
        // straight back to the screen.
        EXPECT_EQ(currentVideoPlayer(h->display()), nullptr);
        h->stepMs(200);  // the alert fades in
        ASSERT_TRUE(h->tapObject("alert.button1"));
        h->step(3);
        EXPECT_EQ(currentAlert(h->display()), nullptr);
        EXPECT_EQ(h->scenes().currentId(), "exercise");
        EXPECT_EQ(snapshot(*h), before);
    }
    // The good one still plays.
    ASSERT_TRUE(h->tapObject("exercise.tutorial4"));
    VideoPlayer* p = currentVideoPlayer(h->display());
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(playUntil(*h, [&] { return p->hasPicture(); }));
    h->pressKey("Escape");
    h->step(2);
    EXPECT_EQ(currentVideoPlayer(h->display()), nullptr);
}

TEST(Tutorials, BackAndEscapeGoToTheMenuAndEscapeDuringAVideoOnlyClosesIt) {
    Resources res;
    auto h = tutorialsHarness(res);
    ASSERT_TRUE(h->ok());
    // Escape follows at once, without waiting for a picture, so this also covers closing a player
    // that may still be opening its file.
    ASSERT_TRUE(h->tapObject("exercise.tutorial1"));
    ASSERT_NE(currentVideoPlayer(h->display()), nullptr);
    h->pressKey("Escape");
    // Thirty frames give a wrongly started change of scene time to show before the current scene
    // is checked.
    h->step(30);
    EXPECT_EQ(currentVideoPlayer(h->display()), nullptr);
    EXPECT_EQ(h->scenes().currentId(), "exercise");
    // With no player left, the same key now reaches the screen itself and leads to the menu.
    h->pressKey("Escape");
    h->stepMs(500);
    EXPECT_EQ(h->scenes().currentId(), "menu");
    // Coming back through the menu checks that the screen can be entered again and that its Back
    // button works on that second visit.
    ASSERT_TRUE(h->tapObject("menu.practice"));
    h->stepMs(500);
    ASSERT_EQ(h->scenes().currentId(), "exercise");
    ASSERT_TRUE(h->tapObject("exercise.back"));
    h->stepMs(500);
    EXPECT_EQ(h->scenes().currentId(), "menu");
}

}  // namespace
}  // namespace hm
