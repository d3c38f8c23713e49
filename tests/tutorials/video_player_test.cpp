// The full-screen player over a scripted video service: what its controls and keys ask of the
// video, what it shows of the video's progress, and how it goes when the video ends, is
// closed or fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/slider.h"
#include "platform/ui/display.h"
#include "platform/ui/video_player.h"
#include "platform/ui/widgets.h"

namespace hm {
namespace {

// A video service whose sessions record what they were asked and whose events the test fires.
struct FakeVideo : VideoOut {
    // The player's own callbacks, taken over in open(). Calling one plays the part of the video;
    // they are empty until an open has succeeded.
    VideoEvents events;
    // One entry per request, in order. It lives in the service and not in the session, so it can
    // still be read after the player has let the session go.
    std::vector<std::string> log;
    std::string opened;
    // Sessions now in existence: the constructor adds one and the destructor takes it away, so 0
    // proves that the player has released its session.
    int live = 0;
    // Has to be set before Rig::start(), because the answer is given while the player opens.
    bool refuse = false;

    struct Session : VideoSession {
        FakeVideo& v;
        explicit Session(FakeVideo& video) : v(video) { ++v.live; }
        ~Session() override {
            --v.live;
            v.log.push_back("closed");
        }
        void setPaused(bool p) override { v.log.push_back(std::string("pause ") + (p ? "on" : "off")); }
        // Seconds are logged as whole tenths, so 15 s reads "seekTo 150" and the comparisons need
        // no floating-point text.
        void seekTo(double s) override { v.log.push_back("seekTo " + std::to_string(static_cast<int>(s * 10))); }
        void seekBy(double s) override { v.log.push_back("seekBy " + std::to_string(static_cast<int>(s * 10))); }
        void setVolume(int vol) override { v.log.push_back("volume " + std::to_string(vol)); }
    };

    std::unique_ptr<VideoSession> open(const std::string& path, VideoEvents ev, std::string* why) override {
        // A refusal leaves `opened` and `events` as they were; the caller gets only the null
        // session and the reason.
        if (refuse) {
            *why = "no video here";
            return nullptr;
        }
        opened = path;
        events = std::move(ev);
        return std::make_unique<Session>(*this);
    }
    std::string last() const { return log.empty() ? "" : log.back(); }
};

struct Rig;
Slider* slider(Rig& r, const std::string& name);

struct Rig {
    FakeVideo video;  // outlives the display, whose player holds a session of it
    Display display{1280, 800};
    VideoPlayer* player = nullptr;
    std::vector<std::string> closed;  // what onClosed was told
    // The clock in milliseconds that display.update() is given. Only frame() moves it, so the
    // tests run on simulated time and never wait.
    double now = 0;

    // Pass false to change the fake service first and call start() afterwards.
    explicit Rig(bool open = true) {
        if (open) start();
    }
    void start() {
        VideoPlayerOptions o;
        o.path = "/videos/lesson.mp4";
        o.title = "Lesson";
        // Filled by position, so the order of these words must match the order of the fields.
        o.texts = {"Play", "Pause", "Volume", "Close", "No sound output"};
        // An ordinary close reports an empty text, stored as "(closed)" so that it stands out from
        // a failure. The callback holds `this`, so the Rig must stay where it was built.
        o.onClosed = [this](const std::string& failure) { closed.push_back(failure.empty() ? "(closed)" : failure); };
        player = VideoPlayer::open(display, video, std::move(o));
        frame();
    }
    void frame(double ms = 1000.0 / 60) {
        now += ms;
        display.update(now);
    }
    // Runs whole frames until at least totalMs have passed: 40 ms takes three frames and moves the
    // clock by 50.
    void frames(double totalMs) {
        for (double t = 0; t < totalMs; t += 1000.0 / 60) frame();
    }
    // Sends the press and, after it, the release. The result tells whether a player was open
    // beforehand, not whether it used the key.
    bool key(const char* name, bool down = true) {
        KeyEvent e;
        e.key = name;
        e.down = down;
        // Asked before the dispatch, since the key itself may close the player.
        bool before = currentVideoPlayer(display) != nullptr;
        display.dispatchKey(e);
        if (down) {
            KeyEvent up = e;
            up.down = false;
            display.dispatchKey(up);
        }
        return before;
    }
    Point centre(const std::string& name) {
        DisplayObject* o = display.find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        Bounds b = o->stageBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void touch(Point p, TouchPhase phase) {
        TouchEvent e;
        e.phase = phase;
        e.x = p.x;
        e.y = p.y;
        display.dispatchTouch(e);
    }
    // Lets a frame pass after the touch and another after the release, so the display is updated
    // between the two.
    void tap(Point p) {
        touch(p, TouchPhase::Began);
        frame();
        touch(p, TouchPhase::Ended);
        frame();
    }
    // Gives "(none)" both when nothing has that name and when the object is not a Text, so a wrong
    // name shows up as a failed comparison.
    std::string text(const std::string& name) {
        auto* t = dynamic_cast<Text*>(display.find(name));
        return t ? t->text() : "(none)";
    }
    std::string label(const std::string& name) {
        auto* b = dynamic_cast<Button*>(display.find(name));
        return b ? b->label() : "(none)";
    }
};

Slider* slider(Rig& r, const std::string& name) {
    auto* s = dynamic_cast<Slider*>(r.display.find(name));
    EXPECT_NE(s, nullptr) << name;
    return s;
}

TEST(VideoPlayer, OpensOverEverythingWithTheKeyFocusAndStartsTheFileAtFullVolume) {
    Rig r;
    ASSERT_NE(r.player, nullptr);
    EXPECT_EQ(currentVideoPlayer(r.display), r.player);
    EXPECT_EQ(r.player->parent(), &r.display.popupLayer());
    EXPECT_EQ(r.display.keyFocus(), r.player);
    EXPECT_EQ(r.video.opened, "/videos/lesson.mp4");
    // Comparing the whole log shows that the volume is the only thing asked for on opening.
    EXPECT_EQ(r.video.log, std::vector<std::string>{"volume 100"});
    EXPECT_EQ(r.text("video.title"), "Lesson");
    // No opened event has been fired yet, so the length still reads as zero.
    EXPECT_EQ(r.text("video.time"), "0:00 / 0:00");
    // The button names what a press would do, so it says "Pause" while the video plays.
    EXPECT_EQ(r.label("video.play"), "Pause");
    EXPECT_TRUE(r.player->controlsShown());
    // The whole screen is the player's: a touch anywhere goes no further.
    Bounds b = r.display.find("video.background")->stageBounds();
    EXPECT_EQ(b.width(), 1280);
    EXPECT_EQ(b.height(), 800);
}

TEST(VideoPlayer, ShowsWhereTheVideoStandsAndWhetherItIsPaused) {
    Rig r;
    r.video.events.opened(75.4);
    r.video.events.progress(12.6, false);
    EXPECT_EQ(r.text("video.time"), "0:12 / 1:15");
    EXPECT_EQ(r.label("video.play"), "Pause");
    // 12.6 of 75.4 s is 16.7 hundredths, rounded to 17, whereas the time text above cuts 12.6 down
    // to 0:12.
    EXPECT_EQ(slider(r, "video.seek")->value(), 17);  // hundredths of the video
    r.video.events.progress(61, true);
    EXPECT_EQ(r.text("video.time"), "1:01 / 1:15");
    EXPECT_EQ(r.label("video.play"), "Play");
    EXPECT_TRUE(r.player->paused());
}

TEST(VideoPlayer, KeysPlayPauseSeekChangeTheVolumeAndClose) {
    struct Case {
        const char* key;
        double at;          // position before the key
        const char* asked;  // what the video is asked
    };
    // The arrows move by 5 s and stay within the video: 3 - 5 stops at 0, and 58 + 5 stops at the
    // length of 60. The volume goes in tens and stops at 100.
    const Case cases[] = {
        {"Space", 10, "pause on"},   {"Right", 10, "seekTo 150"}, {"Left", 10, "seekTo 50"},
        {"Left", 3, "seekTo 0"},     {"Right", 58, "seekTo 600"}, {"Down", 10, "volume 90"},
        {"Up", 10, "volume 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.at));
        // A new player for each case, so that volume and position do not carry over from the one
        // before.
        Rig r;
        r.video.events.opened(60);
        r.video.events.progress(c.at, false);
        r.key(c.key);
        EXPECT_EQ(r.video.last(), c.asked);
        EXPECT_NE(currentVideoPlayer(r.display), nullptr);
    }
    Rig r;
    r.key("Space");
    r.key("space");  // names compare without regard to case
    EXPECT_EQ(r.video.last(), "pause off");
    // Ten presses already bring 100 down to 0; the last two must not take it below.
    for (int i = 0; i < 12; ++i) r.key("Down");
    EXPECT_EQ(r.player->volume(), 0);
    EXPECT_EQ(r.video.last(), "volume 0");
    // Keys the player does not use go on to the rest of the app.
    KeyEvent a;
    a.key = "A";
    r.display.dispatchKey(a);
    EXPECT_EQ(r.video.last(), "volume 0");
}

TEST(VideoPlayer, EscapeTheCloseButtonAndTheEndEachCloseItOnceAndTellTheOpener) {
    for (const char* how : {"Escape", "Close", "end"}) {
        SCOPED_TRACE(how);
        Rig r;
        r.video.events.opened(30);
        if (std::string(how) == "Escape")
            r.key("Escape");
        else if (std::string(how) == "Close")
            r.tap(r.centre("video.close"));
        else
            r.video.events.ended();
        // The checks come after one more frame, so a close that is finished during an update
        // counts too.
        r.frame();
        EXPECT_EQ(currentVideoPlayer(r.display), nullptr);
        EXPECT_EQ(r.video.live, 0) << "the video is stopped";
        // Exactly one entry: the opener is told, and told once.
        EXPECT_EQ(r.closed, std::vector<std::string>{"(closed)"});
        EXPECT_EQ(r.display.keyFocus(), nullptr);
        EXPECT_EQ(r.display.find("video"), nullptr);
    }
}

TEST(VideoPlayer, AVideoThatCannotBePlayedClosesThePlayerAndSaysWhy) {
    Rig r;
    // The failure text must reach the opener word for word.
    r.video.events.failed("the file is damaged or is not a video");
    r.frame();
    EXPECT_EQ(currentVideoPlayer(r.display), nullptr);
    EXPECT_EQ(r.closed, std::vector<std::string>{"the file is damaged or is not a video"});

    // Here the service refuses at once and no session ever exists; the reason still has to arrive
    // through onClosed.
    Rig refused(false);
    refused.video.refuse = true;
    refused.start();
    refused.frame();
    EXPECT_EQ(currentVideoPlayer(refused.display), nullptr);
    EXPECT_EQ(refused.closed, std::vector<std::string>{"no video here"});
}

// Each picture is shown whole and in the middle: of the screen once the controls have gone,
// of what their bands leave while they show, so that they cover nothing of it (a lesson's
// caption along its bottom edge stays readable), following them as they fade.
TEST(VideoPlayer, EachPictureIsShownWholeInTheMiddleOfWhatTheControlsLeave) {
    struct Case {
        int w, h;
        float shownW, shownH;  // over the whole screen
        float betweenW, betweenH;  // between the bands (56 at the top, 80 at the bottom)
    };
    // The bands leave 800 - 56 - 80 = 664 units of height. 320x200 grows 4 times on the whole
    // screen but only 664 / 200 = 3.32 times between the bands, giving 1062.4 x 664. 1920x800 is
    // limited by its width, 1280 / 1920, so its 533.33 fits both ways and it keeps its size.
    const Case cases[] = {{320, 200, 1280, 800, 1062.4f, 664},
                          {160, 120, 1066.67f, 800, 885.33f, 664},
                          {1920, 800, 1280, 533.33f, 1280, 533.33f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Rig r;
        EXPECT_FALSE(r.player->hasPicture());
        auto f = std::make_shared<PixelFrame>();
        f->resize(c.w, c.h);
        r.video.events.frame(f);
        ASSERT_TRUE(r.player->hasPicture());
        auto* pic = static_cast<PixelImage*>(r.display.find("video.picture"));
        // The picture shows the very buffer that was delivered, not a copy of it.
        EXPECT_EQ(pic->frame().get(), f.get());

        ASSERT_TRUE(r.player->controlsShown());
        ASSERT_NE(r.display.find("video.topBand"), nullptr);
        ASSERT_NE(r.display.find("video.bottomBand"), nullptr);
        const Bounds top = r.display.find("video.topBand")->stageBounds();
        const Bounds bottom = r.display.find("video.bottomBand")->stageBounds();
        Bounds b = pic->stageBounds();
        EXPECT_NEAR(b.width(), c.betweenW, 0.05);
        EXPECT_NEAR(b.height(), c.betweenH, 0.05);
        EXPECT_NEAR((b.xMin + b.xMax) / 2, 640, 0.05);
        // With bands of 56 and 80 the middle lies at (56 + 720) / 2 = 388, above the screen's own
        // middle of 400.
        EXPECT_NEAR((b.yMin + b.yMax) / 2, (top.yMax + bottom.yMin) / 2, 0.05);
        EXPECT_GE(b.yMin, top.yMax - 0.05) << "the title band covers none of the picture";
        EXPECT_LE(b.yMax, bottom.yMin + 0.05) << "the controls cover none of the picture";

        // Halfway through their fade the picture is growing; once they are gone it fills.
        r.frames(VideoPlayer::kHideControlsMs + VideoPlayer::kFadeMs / 2);
        const float growing = pic->stageBounds().height();
        // The wide picture has the same size with and without the controls, so there is no growth
        // to look for.
        if (c.betweenH < c.shownH) {
            EXPECT_GT(growing, c.betweenH + 1);
            EXPECT_LT(growing, c.shownH - 1);
        }
        r.frames(VideoPlayer::kFadeMs + 100);
        ASSERT_FALSE(r.player->controlsShown());
        b = pic->stageBounds();
        EXPECT_NEAR(b.width(), c.shownW, 0.05);
        EXPECT_NEAR(b.height(), c.shownH, 0.05);
        EXPECT_NEAR((b.xMin + b.xMax) / 2, 640, 0.05);
        EXPECT_NEAR((b.yMin + b.yMax) / 2, 400, 0.05);
        // A touch brings the controls back, and the picture draws back between them.
        r.tap({640, 400});
        ASSERT_TRUE(r.player->controlsShown());
        EXPECT_NEAR(pic->stageBounds().height(), c.betweenH, 0.05);
        uint64_t before = pic->serial();
        r.video.events.frame(f);
        // The serial has to rise although the pointer is the same, because the pixels behind it
        // may have been redrawn.
        EXPECT_GT(pic->serial(), before) << "the same buffer drawn again is a new picture";
    }
}

TEST(VideoPlayer, TheControlsHideAfterThreeSecondsOfPlayingUntouchedAndComeBackAtATouchOrAKey) {
    Rig r;
    // Stops 100 ms short of the limit; the next run goes 100 ms past it and through the whole
    // fade.
    r.frames(VideoPlayer::kHideControlsMs - 100);
    EXPECT_TRUE(r.player->controlsShown());
    r.frames(200 + VideoPlayer::kFadeMs);
    EXPECT_FALSE(r.player->controlsShown());
    // A touch on the picture brings them back, and does nothing else.
    size_t asked = r.video.log.size();
    r.tap({640, 400});
    EXPECT_TRUE(r.player->controlsShown());
    // An unchanged log shows that the touch neither paused nor sought.
    EXPECT_EQ(r.video.log.size(), asked);
    r.frames(VideoPlayer::kHideControlsMs + VideoPlayer::kFadeMs + 100);
    EXPECT_FALSE(r.player->controlsShown());
    r.key("Up");
    EXPECT_TRUE(r.player->controlsShown());
    // Paused, they stay.
    r.key("Space");
    // Twice the hiding time, which would have been ample had the video been playing.
    r.frames(2 * VideoPlayer::kHideControlsMs);
    EXPECT_TRUE(r.player->controlsShown());
}

TEST(VideoPlayer, TheSeekBarFollowsTheFingerAndTheVolumeBarSetsTheVolume) {
    Rig r;
    r.video.events.opened(40);
    Slider* seek = slider(r, "video.seek");
    r.touch(seek->pointOf(25), TouchPhase::Began);
    // The bar counts in hundredths: 25 of a 40 s video is 10 s, logged as 100 tenths.
    EXPECT_EQ(r.video.last(), "seekTo 100");
    r.frame();
    // What the video reports while the finger is down does not move the bar under it.
    r.video.events.progress(2, false);
    // The time shown follows the finger as well, not the 2 s just reported.
    EXPECT_EQ(r.text("video.time"), "0:10 / 0:40");
    EXPECT_EQ(seek->value(), 25);
    Point off = seek->pointOf(75);
    // 100 units below the bar only the horizontal position counts: 75 hundredths of 40 s is 30 s.
    r.touch({off.x, off.y + 100}, TouchPhase::Moved);  // off the bar, still held
    EXPECT_EQ(r.video.last(), "seekTo 300");
    Point beyond = seek->pointOf(100);
    // Let go 50 units past the end, the value stops at 100, which is the full 40 s.
    r.touch({beyond.x + 50, beyond.y}, TouchPhase::Ended);
    EXPECT_EQ(r.video.last(), "seekTo 400");
    EXPECT_EQ(r.text("video.time"), "0:40 / 0:40");
    r.video.events.progress(39.5, false);
    EXPECT_EQ(r.text("video.time"), "0:39 / 0:40");
    // With the finger up, reports move the bar again: 39.5 / 40 is 98.75 hundredths, rounded to
    // 99.
    EXPECT_EQ(seek->value(), 99);
    EXPECT_EQ(r.display.keyFocus(), r.player) << "the keys stay the player's";

    Slider* vol = slider(r, "video.volume");
    EXPECT_EQ(vol->value(), 100);
    r.tap(vol->pointOf(0));
    EXPECT_EQ(r.video.last(), "volume 0");
    r.tap(vol->pointOf(50));
    EXPECT_EQ(r.player->volume(), 50);
    r.key("Up");
    // The key adds ten to the 50 set by the tap, and the bar has to follow.
    EXPECT_EQ(vol->value(), 60);
    r.tap(r.centre("video.play"));
    EXPECT_EQ(r.video.last(), "pause on");
    EXPECT_EQ(r.label("video.play"), "Play");
}

// A video whose sound goes nowhere says so with its controls, which come back to show it; the
// pictures play on.
TEST(VideoPlayer, AVideoWithoutASoundOutputSaysSo) {
    Rig r;
    // The note is there from the start but hidden; the silent event brings it out.
    EXPECT_FALSE(r.display.find("video.sound")->visible());
    r.frames(VideoPlayer::kHideControlsMs + VideoPlayer::kFadeMs + 100);
    ASSERT_FALSE(r.player->controlsShown());
    r.video.events.silent("no sound output could be opened for it (sdl)");
    EXPECT_TRUE(r.player->controlsShown());
    DisplayObject* note = r.display.find("video.sound");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->effectivelyVisible());
    // The reader sees the player's own wording from its options, not the technical reason passed
    // with the event.
    EXPECT_EQ(r.text("video.sound"), "No sound output");
    const Bounds title = r.display.find("video.topBand")->stageBounds(), b = note->stageBounds();
    EXPECT_GE(b.yMin, title.yMin);
    EXPECT_LE(b.yMax, title.yMax) << "in the title band";
    EXPECT_TRUE(r.closed.empty()) << "the video plays on";
}

TEST(VideoPlayer, TimesReadAsMinutesAndSeconds) {
    // Seconds are cut off, not rounded, and minutes run on past 59 with no hours. A negative or
    // infinite time reads as 0:00.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},     {9.99, "0:09"},   {60, "1:00"},
                                                    {75.4, "1:15"},  {3600, "60:00"}, {-3, "0:00"},
                                                    {1.0 / 0.0, "0:00"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(videoTimeText(s), text) << s;
}

}  // namespace
}  // namespace hm
