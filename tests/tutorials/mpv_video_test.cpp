// libmpv playing real files through its software renderer: pictures arrive with the file's
// colours, the end is reported once, pause and seek act, files that cannot be played say why,
// and a closed session's thread ends without reporting anything more.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/atomic_file.h"
#include "core/folders.h"
#include "core/post.h"
#include "fakes/queue_poster.h"
#include "midi_jack/jack_server.h"
#include "platform/sdl/mpv_video.h"

namespace hm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string video(const std::string& name) { return std::string(HARMOLIN_TEST_VIDEOS) + "/" + name; }

using test::QueuePoster;  // work posted from libmpv's side runs when the test drains it

struct Seen {
    int opened = 0, frames = 0, ended = 0, failed = 0, progress = 0;
    double duration = -1, position = 0;
    bool paused = false;
    std::string why;
    std::vector<std::string> silent;  // why each time the sound went nowhere
    std::shared_ptr<const PixelFrame> last;
    // The first frame, the opening, the end and a failure are entered here in order of arrival;
    // progress and later frames are left out.
    std::vector<std::string> order;
};

VideoEvents recordInto(Seen& s) {
    VideoEvents e;
    e.opened = [&s](double d) {
        ++s.opened;
        s.duration = d;
        s.order.push_back("opened");
    };
    e.frame = [&s](std::shared_ptr<const PixelFrame> f) {
        if (s.frames++ == 0) s.order.push_back("frame");
        s.last = std::move(f);
    };
    e.progress = [&s](double pos, bool paused) {
        ++s.progress;
        s.position = pos;
        s.paused = paused;
    };
    e.ended = [&s] {
        ++s.ended;
        s.order.push_back("ended");
    };
    e.failed = [&s](const std::string& why) {
        ++s.failed;
        s.why = why;
        s.order.push_back("failed");
    };
    e.silent = [&s](const std::string& why) { s.silent.push_back(why); };
    return e;
}

struct Rig {
    QueuePoster ui;
    MpvVideo mpv;
    explicit Rig(MpvVideo::Config c = MpvVideo::Config{false, 1920, 1200}) : mpv(ui, c) {}
    // Drains the posted work until pred holds or the time is up.
    bool until(const std::function<bool()>& pred, double seconds = 5) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            ui.drain();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui.drain();
        return pred();
    }
    void pass(double seconds) {
        until([] { return false; }, seconds);
    }
    // Opens a file, its events going into s.
    std::unique_ptr<VideoSession> open(const std::string& file, Seen& s) {
        std::string why;
        auto session = mpv.open(file, recordInto(s), &why);
        EXPECT_NE(session, nullptr) << why;
        return session;
    }
};

// The colour in the middle of a picture, as red, green, blue.
std::array<int, 3> middle(const PixelFrame& f) {
    // Four bytes a pixel, stored blue, green, red. For a 160 x 100 picture this is row 50, byte
    // 320.
    const uint8_t* p = f.row(f.height / 2) + static_cast<size_t>(f.width / 2) * 4;
    return {p[2], p[1], p[0]};
}

TEST(MpvVideo, PlaysAFileToItsEndShowingItsPictures) {
    Rig r;
    Seen s;
    auto session = r.open(video("cycleV.mp4"), s);
    ASSERT_NE(session, nullptr);
    // Waiting for a failure too ends the wait at once when the file cannot be played, and the next
    // check then prints the reason.
    ASSERT_TRUE(r.until([&] { return s.ended > 0 || s.failed > 0; })) << "the video never ended";
    EXPECT_EQ(s.failed, 0) << s.why;
    EXPECT_EQ(s.ended, 1);
    EXPECT_EQ(s.order.front(), "opened");
    EXPECT_EQ(s.order.back(), "ended");
    EXPECT_NEAR(s.duration, 1.0, 0.1);
    // One second at 30 frames a second; a picture or two may be skipped, never most of them.
    EXPECT_GE(s.frames, 15);
    ASSERT_NE(s.last, nullptr);
    EXPECT_EQ(s.last->width, 160);
    EXPECT_EQ(s.last->height, 100);
    auto rgb = middle(*s.last);
    // The bounds are loose because lossy coding and the conversion between colour spaces shift
    // pure red a little.
    EXPECT_GT(rgb[0], 230);
    EXPECT_LT(rgb[1], 25);
    EXPECT_LT(rgb[2], 25);
    r.pass(0.2);
    EXPECT_EQ(s.ended, 1) << "the end is told once";
}

TEST(MpvVideo, SeekMovesThePlaceAndPauseHoldsIt) {
    Rig r;
    Seen s;
    auto session = r.open(video("long.mp4"), s);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(r.until([&] { return s.frames > 0; }));
    EXPECT_NEAR(s.duration, 8.0, 0.1);
    session->seekTo(5);
    ASSERT_TRUE(r.until([&] { return s.position >= 4.9; })) << "at " << s.position;
    EXPECT_LT(s.position, 6.5);
    session->setPaused(true);
    ASSERT_TRUE(r.until([&] { return s.paused; }));
    // Read only after the pause has been reported, so playing on before the pause took hold does
    // not count as drift.
    double held = s.position;
    r.pass(0.4);
    EXPECT_NEAR(s.position, held, 0.05);
    session->seekBy(-3);
    // The jump of 3 seconds is checked with half a second to spare: from 5.2 the place has to drop
    // below 2.7.
    ASSERT_TRUE(r.until([&] { return s.position < held - 2.5; })) << "at " << s.position;
    EXPECT_TRUE(s.paused) << "a seek keeps the pause";
    session->setPaused(false);
    // Playing has to carry the place on by itself. With held at 5.2 the seek lands near 2.2, and
    // the wait ends only past 3.0.
    ASSERT_TRUE(r.until([&] { return !s.paused && s.position > held - 2.5 + 0.3; }));
    session->setVolume(0);
    session->setVolume(150);  // clamped, never refused
    r.pass(0.1);
    EXPECT_EQ(s.failed, 0) << s.why;
}

TEST(MpvVideo, ThePlaceMovesOnWhileAPictureStaysStill) {
    Rig r;
    Seen s;
    auto session = r.open(video("still.mp4"), s);
    ASSERT_NE(session, nullptr);
    // Into the still part.
    ASSERT_TRUE(r.until([&] { return s.position > 0.6; }));
    // Both values are taken in the same moment, after the still part has begun, as the base for
    // the comparisons below.
    const int pictures = s.frames;
    const double from = s.position;
    r.pass(1.5);
    EXPECT_EQ(s.frames, pictures) << "no new picture in the still part";
    // A wait of 1.5 seconds has to move the place by between 1 and 2 seconds, which leaves half a
    // second either way for a slow machine.
    EXPECT_GT(s.position, from + 1.0) << "the time shown follows the sound";
    EXPECT_LT(s.position, from + 2.0);
}

TEST(MpvVideo, FilesThatCannotBePlayedSayWhyOnce) {
    std::string dir = makeTemporaryFolder("harmolin-videos-");
    ASSERT_FALSE(dir.empty());
    {
        std::ofstream(dir + "/noise.mp4", std::ios::binary) << std::string(5000, '\x5a') << "noise";
        // Opening the stream is enough to create a file of no bytes. Each of these streams is a
        // temporary, closed at the end of its statement, so the files are complete before they are
        // played.
        std::ofstream(dir + "/empty.mp4", std::ios::binary);
        std::string good = readWholeFile(video("long.mp4")).value_or("");
        std::ofstream(dir + "/cut.mp4", std::ios::binary) << good.substr(0, good.size() / 3);
    }
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/missing.mp4", "the file is missing or cannot be read"},
        {dir + "/noise.mp4", "the file is damaged or is not a video"},
        {dir + "/empty.mp4", "the file is damaged or is not a video"},
        {video("soundonly.mp4"), "the file holds no picture"},
    };
    // One player serves all the cases, so a file that failed must not spoil the next one.
    Rig r;
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        Seen s;
        std::string why;
        auto session = r.mpv.open(file, recordInto(s), &why);
        // Even a missing file gives a session; the reason comes later through the failed event and
        // not through the argument of open().
        ASSERT_NE(session, nullptr) << why;
        ASSERT_TRUE(r.until([&] { return s.failed > 0 || s.ended > 0; }));
        EXPECT_EQ(s.why, reason);
        r.pass(0.1);
        EXPECT_EQ(s.failed, 1);
        EXPECT_EQ(s.ended, 0);
        EXPECT_EQ(s.frames, 0);
    }
    // A file cut short plays what it holds, or says it is damaged; it never hangs or crashes.
    Seen s;
    std::string why;
    auto session = r.mpv.open(dir + "/cut.mp4", recordInto(s), &why);
    // Longer than the usual 5 seconds, since the source lasts 8 and the part that was kept may
    // play for some while.
    ASSERT_TRUE(r.until([&] { return s.failed > 0 || s.ended > 0; }, 12));
    // Exactly one of the two may come, and only once.
    EXPECT_EQ(s.failed + s.ended, 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(MpvVideo, AClosedSessionEndsItsThreadAndTellsNothingMore) {
    Rig r;
    for (int i = 0; i < 3; ++i) {
        Seen s;
        std::string why;
        auto session = r.mpv.open(video("long.mp4"), recordInto(s), &why);
        ASSERT_NE(session, nullptr) << why;
        ASSERT_TRUE(r.until([&] { return s.frames > 0; }));
        session.reset();
        // Copied right after closing, so anything still delivered by the drains below shows up as
        // a difference from it.
        Seen after = s;
        // The thread may still be running when reset() returns, so its end is waited for.
        ASSERT_TRUE(r.until([&] { return r.mpv.runningThreads() == 0; }, 5));
        r.pass(0.1);
        EXPECT_EQ(s.frames, after.frames);
        EXPECT_EQ(s.progress, after.progress);
        // Closing counts neither as reaching the end nor as a failure.
        EXPECT_EQ(s.ended + s.failed, 0);
    }
    // Closed before it even opened.
    Seen s;
    std::string why;
    // Nothing is drained between opening and closing, so events posted in that moment are still in
    // the queue and must be dropped when it is drained.
    r.mpv.open(video("long.mp4"), recordInto(s), &why).reset();
    ASSERT_TRUE(r.until([&] { return r.mpv.runningThreads() == 0; }, 5));
    r.pass(0.1);
    EXPECT_EQ(s.opened + s.frames + s.ended + s.failed, 0);
}

// The sound goes to the sound system the app's own sound goes to: libmpv's output for SDL's
// driver. Where it can go nowhere, or the app has no sound output, the player is told, once,
// and the pictures play on. A JACK server of the test's own (dummy driver) takes the sound;
// ALSA finds no sound card here.
TEST(MpvVideo, ItsSoundGoesWhereTheAppsDoesOrItIsToldThatItHasNone) {
    struct Output {
        const char* sdlDriver;
        const char* output;
    } outputs[] = {{"pulseaudio", "pulse"}, {"pipewire", "pipewire"}, {"alsa", "alsa"}, {"jack", "jack"},
                   {"dsp", "oss"},         {"dummy", ""},           {"disk", ""},     {"", ""}};
    for (const Output& o : outputs) EXPECT_EQ(mpvAudioOutputFor(o.sdlDriver), o.output) << o.sdlDriver;

    test::JackServer jack;
    ASSERT_TRUE(jack.ok()) << jack.error();
    struct Case {
        const char* what;
        bool appHasSound;
        const char* output;
        const char* file;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"to JACK", true, "jack", "cycleV.mp4", {}},
        {"to ALSA, which has no card here", true, "alsa", "cycleV.mp4",
         {"no sound output could be opened for it (alsa)"}},
        {"the app has no sound output", false, "jack", "cycleV.mp4", {"Harmolin has no sound output"}},
        {"a file without sound says nothing", false, "jack", "mute.mp4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MpvVideo::Config config;
        config.audio = c.appHasSound;
        config.audioOutput = c.output;
        Seen s;
        Rig r(config);
        auto session = r.open(video(c.file), s);
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(r.until([&] { return s.ended > 0 || s.failed > 0; })) << "the video never ended";
        EXPECT_EQ(s.failed, 0) << s.why;
        EXPECT_GE(s.frames, 15) << "the pictures play on";
        r.pass(0.2);
        EXPECT_EQ(s.silent, c.told);
    }
}

}  // namespace
}  // namespace hm
