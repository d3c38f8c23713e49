/*
 * Checks where the program meets the desktop: its command line, scene ids, locale, mails, web
 * addresses, asset names and window size. Much of it compares plain functions with tables of
 * inputs and results. The tests that start mail or address programs change PATH, which the whole
 * process shares, so that small shell scripts or nothing at all are found, and put it back
 * afterwards. Outcomes of those programs are posted to a FrameLoop and reach the callback when the
 * test drains it, so a test that does not drain sees no result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "app/application.h"
#include "platform/ui/display.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/scene.h"
#include "platform/sdl/desktop_services.h"
#include "platform/sdl/media_paths.h"
#include "platform/sdl/sdl_host.h"
#include "core/build_settings.h"
#include "core/folders.h"
#include "screens/menu_actions.h"
#include "sequencer/scene/share_mail.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Puts a program name in front, since argument 0 is not an option. The vector is taken by value,
// so the caller's list stays as it was, and an empty result means the arguments were refused, with
// the reason in err.
std::optional<AppOptions> parse(std::vector<const char*> args, std::string* err = nullptr) {
    args.insert(args.begin(), "harmolin");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), err);
}

TEST(CommandLine, ParsesEveryOption) {
    auto o = parse({"--headless", "--windowed", "--documents", "/tmp/d", "--resources", "/tmp/r", "--scene",
                    "menu", "--frames", "5", "--screenshot", "/tmp/s.png"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->windowed);
    EXPECT_EQ(o->documentsDir, "/tmp/d");
    EXPECT_EQ(o->resourceDir, "/tmp/r");
    EXPECT_EQ(o->firstScene, "menu");
    EXPECT_EQ(o->frames, 5);
    EXPECT_EQ(o->screenshot, "/tmp/s.png");

    // Without arguments the defaults show: frames reads -1 when no count was asked for, while a
    // negative count such as -3 given by hand is refused.
    auto d = parse({});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->firstScene, "splash");
    EXPECT_EQ(d->frames, -1);
    EXPECT_FALSE(d->headless);
    EXPECT_TRUE(parse({"--version"})->showVersion);
    EXPECT_TRUE(parse({"--help"})->showHelp);
    EXPECT_FALSE(d->debug);
    EXPECT_TRUE(parse({"--debug"})->debug);
    // The two literals are joined by the compiler, so the version macro has to be a string literal
    // for this to build.
    EXPECT_EQ(versionText(), "Harmolin " HARMOLIN_PROJECT_VERSION);
    EXPECT_FALSE(d->audioIn);
    // The text is kept as given, whether it names a device or a sound file.
    EXPECT_EQ(parse({"--audio-in", "USB Audio"})->audioIn, "USB Audio");
    EXPECT_EQ(parse({"--headless", "--audio-in", "/tmp/strikes.wav"})->audioIn, "/tmp/strikes.wav");
}

// The ids scripts, the help pictures and --scene name: each is registered under its name.
TEST(CommandLine, EveryDocumentedSceneIdIsRegistered) {
    Display display;
    AppContext ctx;
    SceneManager scenes{display, ctx};
    registerAllScenes(scenes);
    std::vector<std::string> ids = scenes.registeredIds();
    // Both lists are sorted, so the order of registration does not matter. Comparing them whole
    // catches an extra scene as well as a missing one, so a new scene has to be added to this list
    // too.
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> documented = {"splash",  "menu",         "vibe",     "vibe_midi", "drumbox2",
                                           "help_menu", "help",       "crediti",  "crediti_more", "exercise",
                                           "rotator", "metronome",    "filelist", "filenamedit", "progression",
                                           "drill",   "drill_settings", "drill_progress"};
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(ids, documented);
}

TEST(CommandLine, RefusesBadArguments) {
    // Missing and empty values, a count that is no number, negative or followed by a letter, an
    // unknown option, two files, a file together with a scene other than "vibe_midi", and a line
    // break in a device name.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "x"}, {"--frames", "-3"}, {"--frames", "5x"}, {"--scene"},
        {"--documents"}, {"--screenshot", ""}, {"--bogus"}, {"a.mid", "b.mid"}, {"--scene", "vibe", "a.mid"},
        {"--audio-in"}, {"--audio-in", "a\nb"},
    };
    for (const auto& args : bad) {
        std::string err;
        EXPECT_FALSE(parse(args, &err)) << args[0];
        // A refusal has to come with a reason as well as an empty result.
        EXPECT_FALSE(err.empty());
    }
}

TEST(CommandLine, AFileNamedOpensTheSequencerWithIt) {
    struct Case {
        std::vector<const char*> args;
        const char* file;
    };
    const Case cases[] = {
        {{"Song.mid"}, "Song.mid"},
        {{"--windowed", "/home/me/Blues.mid"}, "/home/me/Blues.mid"},
        {{"menu"}, "menu"},  // a word that is no option is a file's name
        {{"--scene", "vibe_midi", "x.mid"}, "x.mid"},
        {{"x.mid", "--scene", "vibe_midi"}, "x.mid"},
        {{"--", "-odd name.mid"}, "-odd name.mid"},  // after "--", a name may start with "-"
    };
    for (const Case& c : cases) {
        std::string err;
        auto o = parse(c.args, &err);
        ASSERT_TRUE(o) << c.file << ": " << err;
        EXPECT_EQ(o->openFile, c.file);
        // Naming a file moves the first scene from "splash" to "vibe_midi". Naming that scene as
        // well is accepted, before or after the file.
        EXPECT_EQ(o->firstScene, "vibe_midi") << c.file;
    }
    auto none = parse({"--windowed"});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->openFile.empty());
    EXPECT_EQ(none->firstScene, "splash");
}

TEST(Locale, LanguageFromLocaleString) {
    // The language is the part before "_", "-" or ".", in lower case. "C" and "POSIX" name no
    // language, and a part that is not all letters, such as "1x", gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"it_IT.UTF-8", "it"}, {"en_US", "en"}, {"de", "de"}, {"fr-CA", "fr"}, {"IT", "it"},
        {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"1x", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(languageFromLocaleString(in), out) << in;
}

TEST(Mail, ArgumentsArePassedAsTheyAreAndUnsafeOnesRefused) {
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    std::string dir = fs::temp_directory_path() / ("harmolin-mail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The space and the semicolon would split the name if it went through a shell. The file has to
    // exist, because a missing attachment is refused.
    std::string att = dir + "/my song; rm -rf.mid";
    std::ofstream(att) << "x";

    MailRequest m;
    m.to = {"friend@example.com"};
    m.subject = "A \"song\" $(x)";
    m.htmlBody = "<b>hi</b>";
    m.attachmentPath = att;
    std::string why;
    auto args = mailCommand(m, &why);
    // One list element for one argument, so quotes, "$(x)" and the odd file name need no escaping.
    // The tags are gone from the body, and the address comes last.
    EXPECT_EQ(args, (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "A \"song\" $(x)", "--body",
                                              "hi", "--attach", att, "friend@example.com"}))
        << "the composer gets the body as plain text";

    MailRequest opt = m;
    // xdg-email would read a recipient that starts with a dash as an option, so the whole mail is
    // refused: the list is empty and the reason is in why.
    opt.to = {"--attach=/etc/passwd"};
    EXPECT_TRUE(mailCommand(opt, &why).empty());
    EXPECT_NE(why.find("not a mail address"), std::string::npos);

    MailRequest missing = m;
    missing.attachmentPath = dir + "/none.mid";
    EXPECT_TRUE(mailCommand(missing, &why).empty());
    fs::remove_all(dir);
}

// xdg-email gives the composer plain text: the app's mails reach it as their reader sees them,
// not as "<b>Harmolin!</b><br>".
TEST(Mail, TheBodiesReachTheComposerAsTheTextTheyShow) {
    // Made-up settings, so the expected texts below depend on these values and not on those of a
    // real build.
    BuildSettings settings;
    settings.supportMail = "help@example.test";
    settings.appleMailStoreUrl = "https://apps.example.test/harmolin";
    Folders folders;
    folders.resourceDir = "/res";
    folders.documentsDir = "/docs";
    struct Case {
        const char* what;
        std::string html, text;
    } cases[] = {
        {"support", supportMail(settings).htmlBody,
         "PLEASE WRITE HERE your question about The Harmolin!\nWe will glad to answer your question.\n\n\n\n"
         "Thank you for using The Harmolin!"},
        {"tell a friend", tellAFriendMail(settings, folders).htmlBody,
         "Hallo!\nI am playing voicings with The Harmolin!\nThe first voicing coach for 4 mallets instruments\n\n"
         "Available on iTunes Store\nhttps://apps.example.test/harmolin\nTry the The Harmolin NOW!"},
        {"a MIDI file", midiShareMail(folders, "a&b <x>.mid").htmlBody,
         "Enjoy your voicing created with Harmolin!\nThe first voicing coach for 4 mallets instruments\n\n"
         "Please find the attached MIDI file a&b <x>.mid to get your voicings.\n\nThank you for using Harmolin!"},
        {"a link with words", "See <a href=\"https://h.test/p?a=1&amp;b=2\">our page</a>.",
         "See our page (https://h.test/p?a=1&b=2)."},
        {"line breaks of every spelling", "one<br/>two<BR />three<p>four</p>five", "one\ntwo\nthree\nfour\nfive"},
        {"white space as HTML shows it", "  a\n  b\t\tc  <br>  d  ", "a b c\nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The conversion is checked by itself first, then again as the argument the mail program
        // would get.
        EXPECT_EQ(plainTextOfHtml(c.html), c.text);
        MailRequest m;
        m.subject = "s";
        m.htmlBody = c.html;
        std::string why;
        const auto args = mailCommand(m, &why);
        // With no recipient and no attachment there are exactly six: the program, --utf8, and the
        // subject and body options with their values. This is an ASSERT because the lines below
        // index up to 5.
        ASSERT_EQ(args.size(), 6u) << why;
        EXPECT_EQ(args[4], "--body");
        EXPECT_EQ(args[5], c.text);
    }
}

// Runs the posted outcomes until one arrives (the outcome comes from a worker thread).
std::optional<ServiceResult> awaitOutcome(FrameLoop& loop, std::optional<ServiceResult>& got, int maxMs) {
    // Waits in real time, since the virtual clock does not move by itself. The callback fills got
    // during drainPosted, on this thread, so got needs no lock. When maxMs has passed it is
    // returned still empty.
    for (int waited = 0; !got && waited < maxMs; waited += 5) {
        loop.drainPosted();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

TEST(Mail, NoComposerIsAFailureWithAReasonDeliveredOnTheUiThread) {
    const char* old = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    // A folder that does not exist, so xdg-email is not found even on a computer that has it.
    setenv("PATH", "/nonexistent", 1);
    VirtualClock clock;
    FrameLoop loop(clock);
    std::optional<ServiceResult> got;
    {
        DesktopServices s(nullptr, loop);
        MailRequest m;
        m.to = {"a@b.c"};
        s.composeMail(m, [&](ServiceResult r) { got = r; });
        // Put back as soon as the call returns; the test relies on the mail program having been
        // looked up by then.
        setenv("PATH", saved.c_str(), 1);
        EXPECT_FALSE(got.has_value()) << "the outcome must come through the frame loop, not inside the call";
        awaitOutcome(loop, got, 1000);
        // The services were built with a null screen, so there is no picture to capture and the
        // call reports failure.
        EXPECT_FALSE(s.captureJpeg("/tmp/x.jpg").ok);  // no screen
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->reason.find("xdg-email"), std::string::npos);
}

// A stand-in mail program that runs until the test lets it go: composeMail must return while
// it still runs, and its outcome arrives later.
TEST(Mail, ComposerReturnsAtOnceWhileTheMailProgramRuns) {
    fs::path dir = fs::temp_directory_path() / ("hm_mail_" + std::to_string(::getpid()));
    // Process ids are used again, and a "release" file left by an earlier run would let the script
    // finish too soon.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Two files serve as signals: the script creates the first once it runs, and the test creates
    // the second to let it end.
    const fs::path started = dir / "started", release = dir / "release";
    {
        std::ofstream sh(dir / "xdg-email");
        // The script makes its "started" file, then looks for "release" every hundredth of a
        // second and ends with success once it is there.
        sh << "#!/bin/sh\n: > '" << started.string() << "'\n"
           << "while [ ! -e '" << release.string() << "' ]; do sleep 0.01; done\nexit 0\n";
    }
    // A newly written file is not executable, and without this the script could not be started.
    fs::permissions(dir / "xdg-email", fs::perms::owner_all);
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    // In front, so this xdg-email is found before an installed one. The rest of PATH stays,
    // because the script needs sleep.
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    VirtualClock clock;
    FrameLoop loop(clock);
    std::optional<ServiceResult> got;
    {
        DesktopServices s(nullptr, loop);
        MailRequest m;
        m.subject = "hello";
        s.composeMail(m, [&](ServiceResult r) { got = r; });
        setenv("PATH", saved.c_str(), 1);
        // The call is back; the program has not been let go, so it cannot have finished.
        for (int i = 0; i < 200 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(started)) << "the mail program was started";
        // Draining here makes the check below mean something: an outcome posted too early would be
        // delivered now.
        loop.drainPosted();
        EXPECT_FALSE(got.has_value());
        // Opening the file creates it, and the temporary stream closes it again at the end of the
        // statement.
        std::ofstream(release.string()) << "";
        awaitOutcome(loop, got, 3000);
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok) << got->reason;
    fs::remove_all(dir);
}

// Addresses open through xdg-open, watched: one of a scheme no program is registered for
// (market: on a desktop) fails at once without it, one that xdg-open cannot open fails, and
// web pages need no registration. Stand-ins for xdg-mime and xdg-open on PATH.
TEST(Urls, AnAddressNothingOpensIsAFailureToldOnTheUiThread) {
    fs::path dir = fs::temp_directory_path() / ("hm_urls_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path opened = dir / "opened";
    {
        // The third argument names the scheme's handler. The script succeeds either way, so
        // printing nothing is what says that no program is registered.
        std::ofstream mime(dir / "xdg-mime");
        // Only "harmolin-test:" has a program.
        mime << "#!/bin/sh\n[ \"$3\" = x-scheme-handler/harmolin-test ] && echo harmolin-test.desktop\nexit 0\n";
        std::ofstream open(dir / "xdg-open");
        // Records what it was given; refuses "https://refused.test/...", as with no browser.
        open << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n"
             << "case \"$1\" in https://refused.test/*) exit 3;; esac\nexit 0\n";
    }
    fs::permissions(dir / "xdg-mime", fs::perms::owner_all);
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
    struct Case {
        // Success and reaching xdg-open are separate: the refused address is handed over and fails
        // afterwards, while "market:" and "--help" fail without xdg-open being run.
        std::string url;
        bool ok;
        bool reachesXdgOpen;
        std::string why;  // part of the reason of a failure
    } cases[] = {
        {"market://details?id=org.example", false, false, "no program on this computer opens market: addresses"},
        {"harmolin-test://page", true, true, ""},
        {"https://example.test/app", true, true, ""},
        {"https://refused.test/app", false, true, "no program could open https://refused.test/app"},
        {"--help", false, false, "not an address"},
    };
    VirtualClock clock;
    FrameLoop loop(clock);
    {
        DesktopServices s(nullptr, loop);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.url);
            // Removed for each case, so the first line read below belongs to this address and not
            // to an earlier one.
            fs::remove(opened);
            // A new, empty result for each case, so the outcome of the one before cannot pass for
            // this one.
            std::optional<ServiceResult> got;
            s.openURLThen(c.url, [&](ServiceResult r) { got = r; });
            EXPECT_FALSE(got.has_value()) << "told through the frame loop";
            awaitOutcome(loop, got, 3000);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->ok, c.ok) << got->reason;
            if (!c.ok) EXPECT_NE(got->reason.find(c.why), std::string::npos) << got->reason;
            std::ifstream log(opened);
            std::string line;
            std::getline(log, line);
            // If xdg-open was not run there is no file, reading it leaves line empty, and that
            // matches the "" expected.
            EXPECT_EQ(line, c.reachesXdgOpen ? c.url : "") << "what xdg-open was given";
        }
    }
    // Restored after the loop rather than after the first call, because each address needs the
    // scripts again.
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}

TEST(Assets, DoubleResolutionNames) {
    EXPECT_EQ(doubleResolutionPath("images/bar.png"), "images/bar@2x.png");
    // The dot in the folder's name is not taken for the start of an extension; the mark goes
    // before the last part's own ".jpg".
    EXPECT_EQ(doubleResolutionPath("/r/a.b/c.jpg"), "/r/a.b/c@2x.jpg");
    // With no extension in the last part, the mark goes at the end.
    EXPECT_EQ(doubleResolutionPath("/r/a.b/noext"), "/r/a.b/noext@2x");
}

TEST(Assets, FontNamesMapToFilesAndNeverLeaveTheFontsFolder) {
    auto sys = fontCandidates("system", "/res");
    // Candidates come in order of preference, so the first one shows where a name leads: "system"
    // to a bundled font, other names to a file of that name, with ".ttf" added if it is not there
    // already.
    EXPECT_EQ(sys.front(), "/res/fonts/DejaVuSans.ttf");
    EXPECT_EQ(fontCandidates("systemBold", "/res").front(), "/res/fonts/DejaVuSans-Bold.ttf");
    EXPECT_EQ(fontCandidates("Digitalism", "/res").front(), "/res/fonts/Digitalism.ttf");
    EXPECT_EQ(fontCandidates("LL_Record.ttf", "/res").front(), "/res/fonts/LL_Record.ttf");
    // A name with a separator only gets the system fallback.
    auto evil = fontCandidates("../../etc/passwd", "/res");
    for (const auto& c : evil) EXPECT_EQ(c.find(".."), std::string::npos) << c;
    // The last candidate is a system font outside the resources, and it is a fixed path that takes
    // nothing from the name asked for.
    EXPECT_EQ(evil.back(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// A window asked for at 1280 x 800 fits the screen it opens on: on a 1024 x 768 screen it is
// scaled down with its shape kept, so Back and the social buttons stay on screen.
TEST(Window, FitsTheScreensUsableArea) {
    struct Case {
        int usableW, usableH, w, h;
    };
    // The tighter side decides. On 1024 x 740 it is the width: 972 of 1280 and 608 of 800 are both
    // about 0.76. On 1280 x 770 it is the height, with a scale of about 0.87. The 800 x 560 screen
    // gets its full width, without the margin left in those two. A usable area of 0 x 0 leaves the
    // size as asked.
    for (Case c : {Case{1920, 1050, 1280, 800}, Case{1024, 740, 972, 608}, Case{1280, 770, 1108, 693},
                   Case{800, 560, 800, 500}, Case{0, 0, 1280, 800}}) {
        WindowSize s = fitWindow(1280, 800, c.usableW, c.usableH);
        EXPECT_EQ(s.w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.h, c.h) << c.usableW << "x" << c.usableH;
        // Leaves out the row with no usable area, where 1280 x 800 is kept and could not be within
        // 0 x 0.
        if (c.usableW >= 1000) {
            EXPECT_LE(s.w, c.usableW);
            EXPECT_LE(s.h, c.usableH);
        }
    }
}

}  // namespace
}  // namespace hm
