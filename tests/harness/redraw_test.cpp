// Frames are drawn only when something changed: counted on the real renderer through the
// harness, on the Coach and on the display's own fades, with the screenshots still reading the
// frame shown and a group kept as a picture drawing the same pixels as its objects did.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/harness.h"
#include "keyboard/coach_scene.h"
#include "keyboard/keyboard_controller.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/renderer.h"

namespace hm {
namespace {

struct Coach {
    Harness h;
    Renderer& r;
    static HarnessOptions options() {
        HarnessOptions o;
        o.firstScene = "vibe";
        return o;
    }
    Coach() : h(options()), r(*h.app().renderer()) {}
    // Lets the opening fade end and everything come to rest.
    void settle() {
        h.stepUntil([&] { return !h.scenes().inTransition(); });
        h.step(10);
    }
    uint64_t presented() const { return r.stats().presented; }
    Point barPoint(int bar) {
        auto* coach = dynamic_cast<CoachScene*>(h.scenes().find("vibe"));
        const BarLayout& b = coach->keyboard()->bar(bar);
        return {static_cast<float>(b.light.x + b.light.w / 2), static_cast<float>(b.bar.y + b.bar.h / 2)};
    }
    void touchBar(int bar, TouchPhase phase) {
        const Point p = barPoint(bar);
        h.touch(p.x, p.y, phase);
    }
    // Frames shown while stepping n frames.
    uint64_t shownIn(int n) {
        const uint64_t before = presented();
        h.step(n);
        return presented() - before;
    }
};

// Each test starts on the Coach at rest.
class Redraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(c.h.ok()) << c.h.error();
        c.settle();
    }
    Coach c;
};

// The pixels of a screenshot, ARGB.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
Shot shot(Harness& h, const std::string& name) {
    Shot s;
    const std::string path = h.documentsDir() + "/" + name + ".png";
    if (!h.screenshot(path)) return s;
    SDL_Surface* img = IMG_Load(path.c_str());
    if (!img) return s;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(img);
    if (!argb) return s;
    s.w = argb->w;
    s.h = argb->h;
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        s.px.insert(s.px.end(), row, row + s.w);
    }
    SDL_FreeSurface(argb);
    return s;
}

// The largest difference of any colour channel between two shots of the same size.
int largestDifference(const Shot& a, const Shot& b) {
    int worst = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
        for (int shift : {0, 8, 16}) {
            int d = std::abs(static_cast<int>((a.px[i] >> shift) & 0xFF) - static_cast<int>((b.px[i] >> shift) & 0xFF));
            worst = std::max(worst, d);
        }
    return worst;
}

TEST_F(Redraw, AnIdleCoachDrawsNothing) {
    const RenderStats before = c.r.stats();
    c.h.step(120);
    const RenderStats after = c.r.stats();
    EXPECT_EQ(after.presented, before.presented);
    EXPECT_EQ(after.treeDraws, before.treeDraws);
    EXPECT_EQ(after.skipped, before.skipped + 120);
}

TEST_F(Redraw, ATouchOnABarDrawsTheFramesItChangesAndNoMore) {
    c.touchBar(8, TouchPhase::Began);
    EXPECT_EQ(c.shownIn(1), 1u) << "the chord lights up";
    EXPECT_TRUE(c.h.isVisible("bar.8.light") && c.h.opacityOf("bar.8.light") > 0);
    EXPECT_EQ(c.shownIn(30), 0u) << "held still";
    c.touchBar(8, TouchPhase::Moved);
    EXPECT_EQ(c.shownIn(1), 0u) << "a wobble on the same bar changes nothing";
    c.touchBar(8, TouchPhase::Ended);
    EXPECT_EQ(c.shownIn(1), 1u) << "the lights go out";
    EXPECT_EQ(c.h.opacityOf("bar.8.light"), 0);
    EXPECT_EQ(c.shownIn(30), 0u);
}

TEST_F(Redraw, AChangeMadeBetweenFramesIsShownOnTheNext) {
    auto* line = dynamic_cast<Text*>(c.h.find("coach.selectionLine"));
    ASSERT_NE(line, nullptr);
    line->setText("changed between frames");
    EXPECT_EQ(c.shownIn(1), 1u);
    // Work posted onto the frame loop runs at the start of a frame, before the drawing.
    c.h.app().frames().post([line] { line->setText("changed by posted work"); });
    EXPECT_EQ(c.shownIn(1), 1u);
    EXPECT_EQ(c.shownIn(5), 0u);
}

TEST_F(Redraw, AFadeDrawsEveryFrameUntilItEnds) {
    Rect* veil = c.h.display().popupLayer().addRect(600, 400, 300, 200, Color{1, 1, 1, 1});
    bool done = false;
    veil->fadeTo(0, 500, [&] { done = true; });
    int frames = 0;
    uint64_t shown = 0;
    while (!done && frames < 120) {
        shown += c.shownIn(1);
        ++frames;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(shown, static_cast<uint64_t>(frames)) << "every frame of the fade is shown";
    EXPECT_GE(frames, 30);  // 500 ms at 60 frames a second
    EXPECT_EQ(c.shownIn(30), 0u) << "nothing once it has ended";
}

TEST_F(Redraw, TheWindowAskingForItDrawsAgain) {
    for (Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(c.shownIn(1), 1u) << "window event " << static_cast<int>(what);
        EXPECT_EQ(c.shownIn(5), 0u);
    }
    c.r.invalidate();
    EXPECT_EQ(c.shownIn(1), 1u);
}

TEST_F(Redraw, AScreenshotAfterSkippedFramesIsTheFrameShown) {
    c.touchBar(12, TouchPhase::Began);
    c.h.step(1);
    const Shot drawn = shot(c.h, "drawn");
    ASSERT_FALSE(drawn.px.empty());
    EXPECT_EQ(c.shownIn(60), 0u);
    const Shot later = shot(c.h, "later");
    ASSERT_EQ(later.px.size(), drawn.px.size());
    EXPECT_EQ(largestDifference(drawn, later), 0);
}

TEST_F(Redraw, TheKeyboardKeptAsAPictureLooksAsItsBarsDid) {
    // On the black backdrop the picture is copied onto the blank frame; on another colour it is
    // blended over what lies beneath.
    for (Color backdrop : {Color{0, 0, 0, 1}, Color{0.2f, 0.4f, 0.6f, 1}}) {
        auto* background = dynamic_cast<Rect*>(c.h.find("coach.background"));
        auto* line = dynamic_cast<Text*>(c.h.find("coach.selectionLine"));
        Group* bars = dynamic_cast<Group*>(c.h.find("keyboard.bars"));
        ASSERT_TRUE(background && line && bars);
        background->setFill(backdrop);
        const float shade = backdrop.b;
        // A change among the bars: their picture goes and they are drawn one by one.
        bars->child(0)->setOpacity(0.5f);
        c.h.step(1);
        bars->child(0)->setOpacity(1);
        line->setText("A");
        c.h.step(1);
        const Shot direct = shot(c.h, "direct");
        EXPECT_EQ(c.r.stats().cachedGroups, 0u);
        // A few more frames with only the text changing: then the bars are one picture, made
        // a band of rows per frame.
        const uint64_t builds = c.r.stats().cacheBuilds;
        int frames = 0;
        while (c.r.stats().cacheBuilds == builds && frames < 8) {
            line->setText(frames % 2 ? "A" : "B");
            c.h.step(1);
            ++frames;
        }
        EXPECT_GT(frames, 2) << "the bars' picture takes more than one frame to make";
        line->setText("A");
        c.h.step(1);
        EXPECT_EQ(c.r.stats().cacheBuilds, builds + 1) << "backdrop " << shade;
        EXPECT_EQ(c.r.stats().cachedGroups, 1u) << "backdrop " << shade;
        const Shot kept = shot(c.h, "kept");
        ASSERT_FALSE(kept.px.empty());
        ASSERT_EQ(kept.px.size(), direct.px.size());
        // The same pixels but for rounding where a bar's edge is partly covered (a few steps
        // of 255; colours left multiplied by their coverage would be off by 30 there).
        EXPECT_LE(largestDifference(direct, kept), 6) << "backdrop " << shade;
    }
}


TEST_F(Redraw, AGroupNotShownYetHasItsPicturesDecodedAheadAndShowsThemWhole) {
    SdlRenderer& r = dynamic_cast<SdlRenderer&>(c.r);
    const std::string file = "images/menuBackgnd2.png";  // 1280 x 800, opaque
    Group* g = c.h.display().popupLayer().addGroup();
    Image* picture = g->addImage(file, 640, 400, 1280, 800);
    g->setOpacity(0);
    const size_t before = r.imagesDecodedAhead();
    c.h.step(1);  // not drawn: its picture goes to the workers
    g->setOpacity(1);
    c.h.step(1);
    EXPECT_EQ(r.imagesDecodedAhead(), before + 1);
    // Shown as the file holds it.
    SDL_Surface* img = IMG_Load(c.h.ctx().folders->resource(file).c_str());
    ASSERT_NE(img, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(img);
    ASSERT_NE(argb, nullptr);
    const Shot s = shot(c.h, "ahead");
    ASSERT_EQ(s.w, argb->w);
    Shot file1{argb->w, argb->h, {}};
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        file1.px.insert(file1.px.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    EXPECT_LE(largestDifference(s, file1), 1);
    g->remove(picture);
}

// A group of ten squares in a row on the popup layer, over the Coach at rest, with the
// screenshots' pixels per unit.
struct Squares {
    Coach& c;
    Group* g = nullptr;
    std::vector<Rect*> sq;
    explicit Squares(Coach& coach, float y = 600) : c(coach) {
        g = c.h.display().popupLayer().addGroup();
        for (int i = 0; i < 10; ++i)
            sq.push_back(g->addRect(100 + 60.0f * static_cast<float>(i), y, 50, 50, Color{0.1f * i, 0.5f, 1, 1}));
    }
    // The colour shown at a point of the stage, from a screenshot.
    uint32_t at(float x, float y) {
        const Shot s = shot(c.h, "at");
        if (s.px.empty()) return 0;
        const float k = static_cast<float>(s.w) / static_cast<float>(c.h.display().contentWidth());
        return s.px[static_cast<size_t>(std::lround(y * k)) * static_cast<size_t>(s.w) +
                    static_cast<size_t>(std::lround(x * k))] & 0xFFFFFF;
    }
    SdlRenderer& renderer() const { return dynamic_cast<SdlRenderer&>(c.r); }
    bool kept() const { return renderer().keptAsPicture(g); }
    // Until the group has a picture of its own: a group above it that holds it in its picture
    // lets go of it once something in it changes (the first square, a shade lighter each time).
    bool stepUntilOwnPicture() {
        for (int round = 0; round < 8; ++round) {
            stepUntilKept();
            if (renderer().hasOwnPicture(g)) return true;
            sq[0]->setFill(Color{0, 0.5f, 1 - 0.01f * static_cast<float>(round + 1), 1});
            c.h.step(1);
        }
        return renderer().hasOwnPicture(g);
    }
    // Frames, something else on the screen changing in each, until the group is drawn as a
    // picture (its own, or one of a group above it).
    bool stepUntilKept(int most = 30) {
        auto* line = dynamic_cast<Text*>(c.h.find("coach.selectionLine"));
        for (int i = 0; i < most && !kept(); ++i) {
            line->setText(i % 2 ? "A" : "B");
            c.h.step(1);
        }
        return kept();
    }
};

uint32_t rgb(Color k) {
    auto u = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return u(k.r) << 16 | u(k.g) << 8 | u(k.b);
}

TEST_F(Redraw, AChildThatKeepsChangingIsDrawnOverThePictureInsteadOfRemakingIt) {
    Squares s(c);
    ASSERT_TRUE(s.stepUntilKept());
    // The fourth square changes: the picture goes once, and the one made next leaves it out.
    s.sq[3]->setFill(Color{1, 0, 0, 1});
    c.h.step(1);
    ASSERT_TRUE(s.stepUntilKept());
    auto toggle = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            s.sq[3]->setFill(i % 2 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
            c.h.step(1);
        }
    };
    toggle(30);  // whatever else on the screen stands still gets its picture meanwhile
    EXPECT_TRUE(s.kept()) << "the changing square does not keep the rest from a picture";
    const uint64_t builds = c.r.stats().cacheBuilds;
    for (int i = 0; i < 30; ++i) {
        toggle(1);
        EXPECT_TRUE(s.kept()) << "frame " << i;
        EXPECT_FALSE(s.renderer().keptAsPicture(s.sq[3])) << "frame " << i;
    }
    EXPECT_EQ(c.r.stats().cacheBuilds, builds) << "a change of the live square makes no new picture";
    // It shows its own colour of the moment, and its neighbours theirs.
    s.sq[3]->setFill(Color{1, 1, 0, 1});
    c.h.step(1);
    EXPECT_EQ(s.at(280, 600), rgb({1, 1, 0, 1}));
    EXPECT_EQ(s.at(220, 600), rgb({0.2f, 0.5f, 1, 1}));
    EXPECT_EQ(c.r.stats().cacheBuilds, builds);
}

TEST_F(Redraw, ALiveChildUnderALaterOneLeavesTheGroupWithoutAPicture) {
    Squares s(c);
    // The last square lies over the fourth: drawn over the picture, the fourth would cover it.
    s.sq[9]->setPosition(290, 600);
    ASSERT_TRUE(s.stepUntilOwnPicture());
    s.sq[3]->setFill(Color{1, 0, 0, 1});
    c.h.step(1);
    for (int i = 0; i < 30; ++i) {
        s.sq[3]->setFill(i % 2 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
        c.h.step(1);
    }
    EXPECT_FALSE(s.renderer().hasOwnPicture(s.g)) << "no picture for the group while the square is covered";
    s.sq[3]->setFill(Color{1, 1, 0, 1});
    c.h.step(1);
    EXPECT_EQ(s.at(300, 600), rgb({0.9f, 0.5f, 1, 1})) << "the later square stays on top";
    EXPECT_EQ(s.at(258, 600), rgb({1, 1, 0, 1}));
}

TEST_F(Redraw, AGroupClippedToANewBoxIsDrawnAgain) {
    Squares s(c);
    s.g->setSize(1280, 800);
    s.g->setClipsChildren(true);
    ASSERT_TRUE(s.stepUntilOwnPicture());
    EXPECT_EQ(s.at(640, 600), rgb({0.9f, 0.5f, 1, 1}));
    // The box now ends left of the last square: its picture must not show it.
    s.g->setSize(600, 800);
    c.h.step(1);
    EXPECT_NE(s.at(640, 600), rgb({0.9f, 0.5f, 1, 1})) << "clipped away";
    EXPECT_EQ(s.at(400, 600), rgb({0.5f, 0.5f, 1, 1}));
}
}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Button faces keep their round corners however narrow the button: the Coach's 40-unit "#"
// button has the same corners, pixel for pixel, as its 170-unit chord type button.
TEST(ButtonFaces, ANarrowButtonKeepsTheCornersOfAWideOne) {
    HarnessOptions o;
    o.firstScene = "vibe";
    o.windowWidth = 1280;  // one pixel per unit
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    h.stepUntil([&] { return !h.scenes().inTransition(); });
    h.step(5);
    Shot s = shot(h, "faces");
    ASSERT_EQ(s.w, 1280);
    auto corner = [&](const std::string& name, bool right) {
        Bounds b = h.find(name)->stageBounds();
        std::vector<uint32_t> px;
        const int x0 = right ? static_cast<int>(std::lround(b.xMax)) - 10 : static_cast<int>(std::lround(b.xMin));
        const int y0 = static_cast<int>(std::lround(b.yMin));
        for (int y = y0; y < y0 + 10; ++y)
            for (int x = x0; x < x0 + 10; ++x) px.push_back(s.px[static_cast<size_t>(y * s.w + x)]);
        return px;
    };
    for (bool right : {false, true}) {
        Shot narrow{10, 10, corner("coach.flats", right)}, wide{10, 10, corner("coach.types", right)};
        EXPECT_LE(largestDifference(narrow, wide), 8) << (right ? "right" : "left") << " corners";
    }
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// 1920 x 1080 pixels show 1423 x 800 units: the picture fills every pixel (no black last row,
// screenshots of the whole 1920 x 1080), also after the window says its size changed, and a
// click on the last pixel is a touch at the far corner of the drawing area.
TEST(ScaledScreen, A1920By1080ScreenIsFilledToItsLastPixel) {
    HarnessOptions o;
    o.firstScene = "";
    o.windowWidth = 1920;
    o.windowHeight = 1080;
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    ASSERT_EQ(h.display().contentWidth(), 1423);
    ASSERT_EQ(h.display().contentHeight(), 800);
    Rect* white = h.display().popupLayer().addRect(1423 / 2.0f, 400, 1423, 800, Color{1, 1, 1, 1});
    std::vector<Point> touches;
    white->setHitTestable(true);
    white->setTouchHandler([&](DisplayObject&, const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) touches.push_back({e.x, e.y});
        return true;
    });
    auto expectFilled = [&](const char* what) {
        h.step(2);
        Shot s = shot(h, what);
        ASSERT_EQ(s.w, 1920) << what;
        ASSERT_EQ(s.h, 1080) << what;
        int dark = 0;
        for (int x = 0; x < s.w; ++x)
            for (int y : {0, s.h - 1})
                if ((s.px[static_cast<size_t>(y * s.w + x)] & 0xFF) < 200) ++dark;
        for (int y = 0; y < s.h; ++y)
            for (int x : {0, s.w - 1})
                if ((s.px[static_cast<size_t>(y * s.w + x)] & 0xFF) < 200) ++dark;
        EXPECT_EQ(dark, 0) << what << ": pixels of the edges not drawn";
    };
    expectFilled("first");
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1920;
    e.window.data2 = 1080;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    expectFilled("after the window's size event");

    for (Point px : {Point{0, 0}, Point{1919, 1079}, Point{960, 540}}) {
        SDL_Event m{};
        m.type = SDL_MOUSEBUTTONDOWN;
        m.button.windowID = SDL_GetWindowID(window);
        m.button.button = SDL_BUTTON_LEFT;
        m.button.state = SDL_PRESSED;
        m.button.x = static_cast<int>(px.x);
        m.button.y = static_cast<int>(px.y);
        ASSERT_EQ(SDL_PushEvent(&m), 1);
        m.type = SDL_MOUSEBUTTONUP;
        m.button.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&m), 1);
        h.step(2);
    }
    ASSERT_EQ(touches.size(), 3u);
    const Point want[] = {{0, 0}, {1919 * 1423 / 1920.0f, 1079 * 800 / 1080.0f}, {1423 / 2.0f, 400}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(touches[i].x, want[i].x, 1.0f) << i;
        EXPECT_NEAR(touches[i].y, want[i].y, 1.0f) << i;
    }
}

// On a screen whose scale is not whole (1920 x 1080 shows 1423 x 800 units at 1.35 pixels a
// unit), the keyboard kept as a picture and the nine-part faces show no gap where their
// pieces meet: down the length of a bar, every pixel is bar, none the black beneath.
TEST(ScaledScreen, PiecesMeetWithoutAGap) {
    HarnessOptions o;
    o.firstScene = "vibe";
    o.windowWidth = 1920;
    o.windowHeight = 1080;
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    h.stepUntil([&] { return !h.scenes().inTransition(); });
    h.step(10);  // long enough for the keyboard to be kept as a picture
    Shot s = shot(h, "scaled");
    ASSERT_GT(s.w, 0);
    const float scale = static_cast<float>(s.w) / static_cast<float>(h.display().contentWidth());
    auto brightness = [&](int x, int y) {
        uint32_t p = s.px[static_cast<size_t>(y * s.w + x)];
        return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
    };
    for (int bar : {2, 8, 20, 35}) {
        Bounds b = h.find("bar." + std::to_string(bar) + ".image")->stageBounds();
        const int x = static_cast<int>((b.xMin + 6) * scale);
        int darkest = 255, at = -1;
        for (int y = static_cast<int>((b.yMin + 12) * scale); y < static_cast<int>((b.yMax - 12) * scale); ++y)
            if (static_cast<int>(brightness(x, y)) < darkest) {
                darkest = static_cast<int>(brightness(x, y));
                at = y;
            }
        EXPECT_GT(darkest, 60) << "bar " << bar << ": a dark row at y = " << at;
    }
    // A narrow face across its middle, between its corners.
    Bounds f = h.find("coach.flats")->stageBounds();
    const int y = static_cast<int>((f.yMin + f.yMax) / 2 * scale) - 8;
    int darkest = 255;
    for (int x = static_cast<int>((f.xMin + 4) * scale); x < static_cast<int>((f.xMax - 4) * scale); ++x)
        darkest = std::min(darkest, static_cast<int>(brightness(x, y)));
    EXPECT_GT(darkest, 12) << "a gap of black across the # button";
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Texts measured in the display font, through the app's real renderer.
class DisplayFont : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        st.font = "Digitalism";
        st.size = 30;
        m = mediaInfo();
        ASSERT_NE(m, nullptr);
    }
    Harness h;
    TextStyle st;
    MediaInfo* m = nullptr;
};

// The segment font's own space is a sliver; words drawn in it keep a character's gap.
TEST_F(DisplayFont, WordsKeepTheirGaps) {
    const float joined = m->measureText("ROTATOR", st).x, spaced = m->measureText("ROTA TOR", st).x;
    const float oneLetter = m->measureText("R", st).x;
    EXPECT_GT(spaced - joined, 0.8f * oneLetter);
}

// The segment font has ASCII only: a name typed with accents shows its letters without them,
// what neither it nor the plain font has a "?", never the font's empty boxes.
TEST_F(DisplayFont, LettersItLacksShowWithoutTheirAccentsOrAsAQuestionMark) {
    st.size = 40;
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Caf\u00e9.mid", "Cafe.mid"},
        {"\u00c0\u00d6\u00dc\u00f1\u00df", "AOUns"},
        {"\u0141\u00f3d\u017a", "Lodz"},
        {"\u65e5\u672c", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Point typed = m->measureText(c.typed, st), shown = m->measureText(c.shown, st);
        EXPECT_GT(shown.x, 0);
        EXPECT_FLOAT_EQ(typed.x, shown.x);
        EXPECT_FLOAT_EQ(typed.y, shown.y);
    }
}

// The segment font has no "#": a sharp in a notes line is the plain font's, not a "?"
// ("C? - G? - C? - F" for C# major).
TEST_F(DisplayFont, SharpsAndSignsItLacksComeFromThePlainFont) {
    TextStyle plain = st;
    plain.font = "systemBold";
    for (const char* sign : {"#", "\u20ac"}) {
        SCOPED_TRACE(sign);
        const Point drawn = m->measureText(sign, st);
        EXPECT_FLOAT_EQ(drawn.x, m->measureText(sign, plain).x);
        EXPECT_NE(drawn.x, m->measureText("?", st).x);
    }
    const float letters = m->measureText("CG", st).x, sharps = m->measureText("C#G#", st).x;
    EXPECT_NEAR(sharps - letters, 2 * m->measureText("#", plain).x, 2.0f);
    EXPECT_GE(m->measureText("C#", st).y, m->measureText("C", st).y);
}

// The segment font's "!" is its blank and its "." a decimal point that takes no room: an "!"
// ("SAVED!") and the dots of a run ("Playing...") are the plain font's, drawn and spaced as
// such; a decimal point ("1.2", "Take1.mid") stays the segment font's.
TEST_F(DisplayFont, ExclamationMarksAndRunsOfDotsAreDrawnFromThePlainFont) {
    TextStyle plain = st;
    plain.font = "systemBold";
    const float bang = m->measureText("!", plain).x, dot = m->measureText(".", plain).x;
    ASSERT_GT(bang, 0);
    ASSERT_GT(dot, 0);
    EXPECT_FLOAT_EQ(m->measureText("!", st).x, bang);
    EXPECT_NEAR(m->measureText("SAVED!", st).x - m->measureText("SAVED", st).x, bang, 2.0f);
    EXPECT_NEAR(m->measureText("...", st).x, 3 * dot, 2.0f);
    EXPECT_NEAR(m->measureText("Playing...", st).x - m->measureText("Playing", st).x, 3 * dot, 2.0f);
    EXPECT_FLOAT_EQ(m->measureText("1.2", st).x, m->measureText("12", st).x) << "a decimal point as before";
    EXPECT_GT(m->measureText("A B", st).x - m->measureText("AB", st).x, 0.8f * m->measureText("A", st).x)
        << "a space keeps its full gap";

    // And the "!" has ink, where the segment font's is blank.
    h.display().popupLayer().addRect(600, 400, 1200, 800, Color{0, 0, 0, 1});
    TextStyle big = st;
    big.size = 120;
    big.color = Color{1, 1, 1, 1};
    Text* t = h.display().popupLayer().addText("!", 600, 400, big);
    h.step(2);
    const Bounds b = t->stageBounds();
    Shot s = shot(h, "bang");
    ASSERT_GT(s.w, 0);
    const float scale = static_cast<float>(s.w) / static_cast<float>(h.display().contentWidth());
    int lit = 0;
    for (int y = static_cast<int>(b.yMin * scale); y < static_cast<int>(b.yMax * scale); ++y)
        for (int x = static_cast<int>(b.xMin * scale); x < static_cast<int>(b.xMax * scale); ++x)
            if ((s.px[static_cast<size_t>(y * s.w + x)] & 0xFF) > 128) ++lit;
    EXPECT_GT(lit, 200) << "pixels of the mark";
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// The pixels the renderer draws for the display as it is now (as a recording gets them).
Shot captured(Harness& h) {
    Shot s;
    PixelFrame f;
    if (!h.app().renderer()->capture(h.display(), f)) return s;
    s.w = f.width;
    s.h = f.height;
    for (int y = 0; y < f.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(f.bytes.data() + static_cast<size_t>(y) * f.stride);
        s.px.insert(s.px.end(), row, row + f.width);
    }
    return s;
}

// A cross-fade from the menu to the Coach and back draws the same pixels whether the faded
// objects are blended onto the window here or by SDL: every frame of both fades, drawn both
// ways, one pixel per unit (copies at their own size) and on 1920 x 1080 (scaled copies).
TEST(CrossFade, BlendedOntoTheWindowItLooksAsSdlDrawsIt) {
    for (int width : {1280, 1920}) {
        HarnessOptions o;
        o.firstScene = "menu";
        o.windowWidth = width;
        o.windowHeight = width == 1280 ? 800 : 1080;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << h.error();
        auto& r = dynamic_cast<SdlRenderer&>(*h.app().renderer());
        h.stepUntil([&] { return !h.scenes().inTransition(); });
        h.step(5);
        int frames = 0;
        uint64_t blended = 0;
        auto compareWhileFading = [&](const char* what) {
            for (int f = 0; f < 120 && h.scenes().inTransition(); ++f) {
                h.step(1);
                const uint64_t before = r.directBlends();
                const Shot ours = captured(h);
                blended += r.directBlends() - before;
                r.setDirectBlending(false);
                const Shot sdl = captured(h);
                r.setDirectBlending(true);
                ASSERT_FALSE(ours.px.empty());
                ASSERT_EQ(ours.px.size(), sdl.px.size());
                // The window has no alpha of its own: colours are compared.
                ASSERT_EQ(largestDifference(ours, sdl), 0) << what << ", " << width << " wide, frame " << f;
                ++frames;
            }
        };
        ASSERT_TRUE(h.tapObject("menu.coach.gold"));
        ASSERT_TRUE(h.scenes().inTransition());
        compareWhileFading("to the Coach");
        ASSERT_EQ(h.scenes().currentId(), "vibe");
        h.step(30);
        ASSERT_TRUE(h.tapObject("coach.back"));
        compareWhileFading("back to the menu");
        EXPECT_EQ(h.scenes().currentId(), "menu");
        EXPECT_GE(frames, 40) << "both fades compared, frame by frame";
        // Most of each frame was blended here: the comparison is of the two ways.
        EXPECT_GT(blended, static_cast<uint64_t>(frames) * 50) << width << " wide";
    }
}

}  // namespace
}  // namespace hm
