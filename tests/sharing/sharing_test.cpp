// The posting flows of the Coach and the menu through the headless harness: the real app
// and the real clients against the fake service on 127.0.0.1, the test playing the browser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/build_settings.h"
#include "fake_service.h"
#include "platform/ui/controls/text_field.h"
#include "keyboard/coach_world.h"
#include "platform/net/auth_store.h"
#include "screens/sharing/auth_panel.h"
#include "screens/sharing/sharing.h"

namespace hm {
namespace {

namespace fs = std::filesystem;
using test::FakeSocialService;

KeyEvent key(const char* name) {
    KeyEvent e;
    e.key = name;
    return e;
}
TextEvent typed(const char* text) {
    TextEvent e;
    e.text = text;
    return e;
}
// Bar indexes as tapBar() and PlayInput::bar take them. The tests also use kC + 5, which is bar
// 13, when they need a chord other than the one on bar 8.
constexpr int kC = 8, kF = 1;

// The order apple, google, amazon is shared with the stores[] array of the product page test,
// which pairs the two by index. Tests that leave appStore alone expect kProduct[1], the google
// page.
const char* kProduct[] = {"https://apps.example/apple/harmolin", "https://apps.example/google/harmolin",
                          "https://apps.example/amazon/harmolin"};

// A made-up build whose services are the fake.
void fakeBuild(BuildSettings& s, const FakeSocialService& f, const std::string& callback) {
    s.productUrlApple = kProduct[0];
    s.productUrlGoogle = kProduct[1];
    s.productUrlAmazon = kProduct[2];
    s.twitterAccount = "@harmolin_test";
    s.twitterConsumerKey = FakeSocialService::kConsumerKey;
    s.twitterConsumerSecret = FakeSocialService::kConsumerSecret;
    s.twitterCallbackUrl = callback;
    // Twitter's API and uploads sit at the root of the fake and Facebook's graph under /fb.
    // storeAuthorisations() builds its owner strings from the same addresses, so a change here has
    // to be made there too.
    s.twitterApiUrl = f.url();
    s.twitterUploadUrl = f.url();
    s.twitterAuthorizeUrl = f.url() + "/oauth/authorize";
    s.facebookAppId = FakeSocialService::kAppId;
    s.facebookGraphUrl = f.url() + "/fb";
    s.facebookAuthorizeUrl = f.url() + "/fb/dialog/oauth";
}

// One test's whole world: the fake service, and the app wired to it through the build settings.
// The fake is declared before w, so it is constructed first and destroyed last, and the app does
// not outlive the service it talks to.
struct SharingWorld {
    FakeSocialService fake;
    std::unique_ptr<test::CoachWorld> w;

    struct Setup {
        // Passed on as twitterCallbackUrl. The value "oob" in its place makes the login panel ask
        // for a typed code.
        std::string callback = "http://127.0.0.1:0/twitter-callback";
        SocialTimeouts timeouts{2000, 5000, 5000};
        bool credentials = true;
    };
    // This cannot be folded into a default argument Setup() on the constructor below: the default
    // member initialisers of a nested struct are not usable there until the enclosing class is
    // complete, and GCC and Clang reject it.
    SharingWorld() : SharingWorld(Setup()) {}
    explicit SharingWorld(Setup s) {
        HarnessOptions o;
        // Few pixels: the tests read texts and files, not the window, and draw fast.
        o.windowWidth = 600;
        o.windowHeight = 400;
        o.socialTimeouts = s.timeouts;
        // The setup is captured by value, so the callback does not depend on the constructor's
        // parameter staying alive. The fake is reached through this, which ties the callback to
        // this object's address.
        o.settings = [this, s](BuildSettings& b) {
            fakeBuild(b, fake, s.callback);
            // Just the credentials go; the addresses still lead to the fake, so a request sent
            // without credentials would show up in fake.requests().
            if (!s.credentials) {
                b.twitterConsumerKey.clear();
                b.twitterConsumerSecret.clear();
                b.facebookAppId.clear();
            }
        };
        w = std::make_unique<test::CoachWorld>(o);
    }
    Harness& h() { return w->h; }
    std::string picturePath() { return h().documentsDir() + "/" + kChordPicture; }
    std::string authFile() { return h().configDir() + "/harmolin/" + net::AuthStore::kFileName; }

    // As if the player had authorised the app in an earlier run.
    void storeAuthorisations() {
        // A second store object on the app's own configuration directory writes the file that the
        // app reads.
        net::AuthStore store(h().configDir() + "/harmolin");
        // The owner joins the consumer key or application id with the service's address, so both
        // parts have to match what fakeBuild() sets. An ASSERT in a void helper like this one
        // leaves the helper but not the test, which runs on with the failure recorded.
        ASSERT_TRUE(store.put("twitter", net::AuthStore::ownerOf(FakeSocialService::kConsumerKey, fake.url()),
                              {FakeSocialService::kAccessToken, FakeSocialService::kAccessSecret, "player"}));
        // Facebook's entry carries a token alone; its other two fields stay empty.
        ASSERT_TRUE(store.put("facebook", net::AuthStore::ownerOf(FakeSocialService::kAppId, fake.url() + "/fb"),
                              {FakeSocialService::kFbToken, "", ""}));
    }
    // Authorised earlier, a chord held, and the service set to answer with `status` after
    // `delayMs` (0: at once, as usual).
    void readyToPost(int status, int delayMs) {
        storeAuthorisations();
        holdChord();
        fake.postStatus = status;
        fake.postDelayMs = delayMs;
    }
    // The Coach with Hold on and a chord (Major, Chord 1) held on bar `bar`; returns its name.
    std::string holdChord(int bar = kC) {
        // The selection is made just when the Coach is opened here. If a test has opened it
        // already, its present selection stays, and the returned name follows from that.
        if (!w->coach()) {
            w->openCoach();
            w->coach()->panel()->setSelection(3, 1, 1);
        }
        // The button is a toggle, so it is tapped only while Hold is off; a tap with Hold already
        // on would switch it off and no chord would stay held.
        if (!w->coach()->hold()) w->tap("coach.hold");
        w->tapBar(bar);
        w->frame();
        return w->textOf("coach.chordLine");
    }
    Alert* alert() { return currentAlert(w->display); }
    // Joins title and message with " | ", so a single comparison covers both. An empty message
    // leaves the separator at the end, as in "Tweet this chord on Twitter? | ". With no alert up,
    // the placeholder makes the comparison fail readably instead of dereferencing null.
    std::string alertText() {
        Alert* a = alert();
        return a ? a->options().title + " | " + a->options().message : "<no alert>";
    }
    // Buttons count from 1: on the confirmation, 1 is OK and 2 is Cancel.
    void answer(int button) {
        ASSERT_NE(alert(), nullptr);
        h().stepMs(200);  // the alert fades in before it takes touches
        ASSERT_TRUE(h().tapObject("alert.button" + std::to_string(button)));
        h().step(2);
    }
    // Steps frames (the virtual clock) in real time until pred holds.
    bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
        // The limit is in real time because the service answers over a real socket, while step()
        // moves the app's virtual clock. The short sleep leaves the network work time to run
        // between frames. With a predicate that is always false, the function serves as a plain
        // wait during which frames go on, and its result is ignored.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            h().step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A last look, for a condition that came true during the final step or sleep.
        return pred();
    }
    bool waitForAlert(int ms = 5000) { return waitFor([&] { return alert() != nullptr; }, ms); }
    bool waitForPage() {
        // After an earlier login in the same world the list of URLs is no longer empty, so the
        // visible panel is what tells that a new login has begun.
        return waitFor([&] { return !h().services().urls.empty() && h().isVisible("auth.panel"); });
    }
    // Call it after waitForPage() has succeeded: back() on an empty list is undefined.
    std::string page() { return h().services().urls.back(); }
    // Presses a social button, answers OK, and plays the browser when the page opens.
    void post(const char* button, bool browser) {
        // Covers the Coach's buttons, which ask for confirmation first. The menu's button asks
        // nothing, so answer(1) would fail there. The helper returns without waiting for the
        // outcome; the caller waits for the alert or for the service's record.
        w->tap(button);
        w->frame();
        answer(1);
        if (browser) {
            ASSERT_TRUE(waitForPage());
            EXPECT_EQ(FakeSocialService::playBrowser(page()), 200);
        }
    }
};

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600. A missing file
    // gives 0, which cannot pass for the expected 0600.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(ChordPosting, WithHoldOffTheWarningComesAndNothingIsContacted) {
    SharingWorld s;
    s.w->openCoach();
    // A tap with Hold off leaves no chord behind, which the empty chord line confirms before the
    // buttons are tried.
    s.w->tapBar(kC);
    s.w->frame();
    ASSERT_EQ(s.w->textOf("coach.chordLine"), "");
    for (const char* button : {"coach.twitter", "coach.facebook"}) {
        SCOPED_TRACE(button);
        s.w->tap(button);
        s.w->frame();
        ASSERT_NE(s.alert(), nullptr);
        EXPECT_EQ(s.alertText(), "Play a chord with HOLD ON | to share the chord on your social wall!");
        EXPECT_EQ(s.alert()->options().buttons, std::vector<std::string>{"OK"});
        s.answer(1);
        EXPECT_EQ(s.alert(), nullptr);
    }
    EXPECT_TRUE(s.h().services().captures.empty());
    EXPECT_EQ(s.fake.requests(), 0);
}

TEST(ChordPosting, CancelOnTheConfirmationWritesNoPictureAndContactsNoService) {
    SharingWorld s;
    s.holdChord();
    for (auto [button, title] : {std::pair{"coach.twitter", "Tweet this chord on Twitter?"},
                                 std::pair{"coach.facebook", "Post this chord on Facebook?"}}) {
        SCOPED_TRACE(button);
        s.w->tap(button);
        s.w->frame();
        ASSERT_NE(s.alert(), nullptr);
        EXPECT_EQ(s.alertText(), std::string(title) + " | ");
        EXPECT_EQ(s.alert()->options().buttons, (std::vector<std::string>{"OK", "Cancel"}));
        s.answer(2);
        // Gives a capture or a request started in spite of Cancel some frames in which to show
        // itself before the checks below.
        s.h().stepMs(300);
        EXPECT_EQ(s.alert(), nullptr);
    }
    EXPECT_FALSE(fs::exists(s.picturePath()));
    EXPECT_TRUE(s.h().services().captures.empty());
    EXPECT_TRUE(s.h().services().urls.empty());
    EXPECT_EQ(s.fake.requests(), 0);
}

// The picture cannot be written (the capture fails, or the documents folder will not take the
// file): the player is told so in plain words, and no service is contacted.
TEST(ChordPosting, APictureThatCannotBeWrittenIsToldAndNothingIsPosted) {
    SharingWorld s;
    // With authorisations stored, a missing login cannot be the reason why nothing is posted.
    s.storeAuthorisations();
    s.holdChord();
    struct Case {
        const char* what;
        const char* button;
        const char* reason;  // told to the player
        std::function<void()> breakIt;
    };
    // The order matters: the first case fails before any file exists, which leaves the picture's
    // path free for the directory that the second case puts there.
    const Case cases[] = {
        {"the capture fails", "coach.twitter", "no screen",
         [&] { s.h().services().capture = [](const std::string&) { return ServiceResult::failure("no screen"); }; }},
        {"the file cannot take its place", "coach.facebook", kChordPicture,
         [&] {
             // Takes away the first case's failing capture, so that this case gets as far as
             // writing the file.
             s.h().services().capture = {};
             // A directory with something in it now stands at the picture's own path, and a file
             // cannot be renamed over that. The reason shown to the player then has to contain the
             // file name.
             fs::create_directories(s.picturePath() + "/in the way");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        s.post(c.button, false);
        ASSERT_TRUE(s.waitForAlert(1000));
        const std::string text = s.alertText();
        // rfind(prefix, 0) can match at position 0 or not at all, so a result of 0 means "starts
        // with". The button is wrapped in std::string to compare characters, not pointers.
        EXPECT_EQ(text.rfind(std::string(c.button) == std::string("coach.twitter") ? "Twitter | " : "Facebook | ", 0), 0u)
            << text;
        EXPECT_NE(text.find("The picture of the chord could not be saved"), std::string::npos) << text;
        EXPECT_NE(text.find("nothing was posted"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        s.answer(1);
    }
    EXPECT_EQ(s.fake.requests(), 0);
}

TEST(ChordPosting, TheFirstTweetRunsThePageThenTheStoredAuthorisationPostsWithoutIt) {
    SharingWorld s;
    const std::string first = s.holdChord(kC);
    ASSERT_FALSE(first.empty());
    // The browser is left out here so that the test can look at the open panel and play another
    // chord before it completes the login.
    s.post("coach.twitter", false);
    ASSERT_TRUE(s.waitForPage());
    EXPECT_EQ(s.page().rfind(s.fake.url() + "/oauth/authorize?oauth_token=", 0), 0u);
    EXPECT_EQ(s.h().textOf("auth.title"), "Twitter");
    // The picture was taken before the login, of the Coach alone.
    ASSERT_TRUE(fs::exists(s.picturePath()));
    const std::string picture = *readWholeFile(s.picturePath());
    // The bytes that a JPEG file starts with.
    EXPECT_EQ(picture.substr(0, 3), "\xFF\xD8\xFF");
    // While the login runs, the player plays another chord: the post names it.
    PlayInput in;
    in.bar = kF;
    s.w->coach()->panel()->play(in);
    // The same input with its phase changed to Ended releases the bar; Hold keeps the chord on the
    // line.
    in.phase = TouchPhase::Ended;
    s.w->coach()->panel()->play(in);
    const std::string newer = s.w->textOf("coach.chordLine");
    ASSERT_FALSE(newer.empty());

    EXPECT_EQ(FakeSocialService::playBrowser(s.page()), 200);
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Twitter | Thanks for the tweet!");
    EXPECT_FALSE(s.h().isVisible("auth.panel"));
    ASSERT_EQ(s.fake.tweets().size(), 1u);
    // Text and picture come from different moments: the text is made after the login and names the
    // newer chord, while the picture is still the one saved before it.
    EXPECT_EQ(s.fake.tweets()[0].text, "I'm playing " + newer + " with @harmolin_test " + kProduct[1]);
    EXPECT_EQ(s.fake.tweets()[0].picture, picture);
    EXPECT_TRUE(s.fake.signatureFailures().empty());
    // The file holds access tokens, so its owner alone may read and write it.
    EXPECT_EQ(modeOf(s.authFile()), 0600u);
    s.answer(1);

    // The second post: no page, and a new picture replaces the first.
    s.w->tap("coach.hold");
    const std::string second = s.holdChord(kC + 5);
    s.post("coach.twitter", false);
    // Both conditions are needed: the fake records the tweet before its answer has reached the
    // app, so the count alone could hold while the alert is still to come.
    ASSERT_TRUE(s.waitFor([&] { return s.fake.tweets().size() == 2 && s.alert(); }));
    // Still the one page from the first post, so the second used the stored authorisation.
    EXPECT_EQ(s.h().services().urls.size(), 1u);
    EXPECT_EQ(s.fake.tweets()[1].text, "I'm playing " + second + " with @harmolin_test " + kProduct[1]);
    const std::string replaced = *readWholeFile(s.picturePath());
    EXPECT_NE(replaced, picture);
    EXPECT_EQ(s.fake.tweets()[1].picture, replaced);
    // Only the one picture: no temporaries are left.
    int files = 0;
    for (const auto& e : fs::directory_iterator(s.h().documentsDir()))
        if (e.path().extension() == ".jpg") ++files;
    EXPECT_EQ(files, 1);
}

TEST(ChordPosting, TheFacebookLoginRunsInTheBrowserThenThePhotoIsPosted) {
    SharingWorld s;
    const std::string chord = s.holdChord();
    s.post("coach.facebook", true);
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Thanks for sharing! | Harmolin posted.");
    ASSERT_EQ(s.fake.photos().size(), 1u);
    EXPECT_EQ(s.fake.photos()[0].text, "I'm playing " + chord + " with Harmolin! " + kProduct[1]);
    EXPECT_EQ(s.fake.photos()[0].picture, *readWholeFile(s.picturePath()));
    EXPECT_EQ(modeOf(s.authFile()), 0600u);
}

// The Rotator's chord name line is only its step ("1"); a post names the chord by its notes.
TEST(ChordPosting, ARotatorChordIsPostedWithItsNotes) {
    SharingWorld s;
    s.storeAuthorisations();
    // The Coach is opened directly because holdChord() would select family 3 and so leave the
    // Rotator, which is family 2.
    s.w->openCoach();
    ASSERT_EQ(s.w->coach()->picker()->family(), 2) << "the Rotator, as on a first visit";
    s.w->tap("coach.hold");
    s.w->tapBar(kC);
    s.w->frame();
    ASSERT_EQ(s.w->textOf("coach.chordLine"), "1");
    ASSERT_EQ(s.w->textOf("coach.notesLine"), "C - E - D - G");
    s.post("coach.twitter", false);
    ASSERT_TRUE(s.waitFor([&] { return s.fake.tweets().size() == 1 && s.alert(); }));
    EXPECT_EQ(s.fake.tweets()[0].text,
              std::string("I'm playing the Rotator chord C - E - D - G with @harmolin_test ") + kProduct[1]);
    // The outcome has to be dismissed before the next post, whose confirmation and outcome are
    // looked up through the same currentAlert().
    s.answer(1);
    s.post("coach.facebook", false);
    ASSERT_TRUE(s.waitFor([&] { return s.fake.photos().size() == 1 && s.alert(); }));
    EXPECT_EQ(s.fake.photos()[0].text,
              std::string("I'm playing the Rotator chord C - E - D - G with Harmolin! ") + kProduct[1]);
}

TEST(Posting, TheTextsEndWithTheProductPageOfEachStore) {
    SharingWorld s;
    s.storeAuthorisations();
    const std::string chord = s.holdChord();
    const char* stores[] = {"apple", "google", "amazon"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(stores[i]);
        // Set on the running app between posts, so the product page has to be chosen at posting
        // time, not at start.
        s.w->app.appStore = stores[i];
        s.post("coach.twitter", false);
        // The lists grow by one a round: i = 0 expects one tweet and one photo, i = 2 expects
        // three of each.
        ASSERT_TRUE(s.waitFor([&] { return s.fake.tweets().size() == static_cast<size_t>(i + 1) && s.alert(); }));
        EXPECT_EQ(s.fake.tweets().back().text, "I'm playing " + chord + " with @harmolin_test " + kProduct[i]);
        s.answer(1);
        s.post("coach.facebook", false);
        ASSERT_TRUE(s.waitFor([&] { return s.fake.photos().size() == static_cast<size_t>(i + 1) && s.alert(); }));
        EXPECT_EQ(s.fake.photos().back().text, "I'm playing " + chord + " with Harmolin! " + kProduct[i]);
        s.answer(1);
    }
    // The menu's tweet of the app, with its icon.
    const std::string icon = *readWholeFile(std::string(HARMOLIN_RESOURCES) + "/" + kAppTweetImage);
    s.h().scenes().gotoScene("menu", Transition::None);
    s.h().step(2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(stores[i]);
        s.w->app.appStore = stores[i];
        // Pressed directly and not through post(), since no confirmation comes up in the menu.
        ASSERT_TRUE(s.h().tapObject("menu.twitter"));
        // Three tweets are there from the Coach, so the menu's rounds expect 4, 5 and 6.
        ASSERT_TRUE(s.waitFor([&] { return s.fake.tweets().size() == static_cast<size_t>(4 + i) && s.alert(); }));
        EXPECT_EQ(s.alertText(), "Twitter | Thanks for the tweet!");
        EXPECT_EQ(s.fake.tweets().back().text, std::string("Harmolin " HARMOLIN_PROJECT_VERSION_SHORT " is out and fully renewed! Download NOW ") + kProduct[i]);
        EXPECT_EQ(s.fake.tweets().back().picture, icon);
        s.answer(1);
    }
    EXPECT_TRUE(s.h().services().urls.empty());  // every post used the stored authorisations
}

TEST(Posting, ACancelledRefusedOrTimedOutTwitterLoginEndsInTheLoginAlert) {
    enum class How { CancelButton, Escape, Refuse, TimeOut };
    SharingWorld::Setup setup;
    // Short enough for the TimeOut case to end well within waitForAlert()'s 5 seconds. It holds
    // for the other three cases too, so they have to act as soon as the page is open.
    setup.timeouts.authorisationMs = 400;
    SharingWorld s(setup);
    s.holdChord();
    for (How how : {How::CancelButton, How::Escape, How::Refuse, How::TimeOut}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Assigned in every round, so that a refusal does not carry over to the round after it.
        s.fake.denyOnPage = how == How::Refuse;
        s.post("coach.twitter", false);
        ASSERT_TRUE(s.waitForPage());
        if (how == How::CancelButton) {
            ASSERT_TRUE(s.h().tapObject("auth.cancel"));
        }
        if (how == How::Escape) s.h().app().injectKey(key("Escape"));
        // The TimeOut case has no action of its own: nobody answers the page and the wait below
        // outlasts the limit.
        if (how == How::Refuse) FakeSocialService::playBrowser(s.page());
        ASSERT_TRUE(s.waitForAlert());
        EXPECT_EQ(s.alertText(), "Twitter | Twitter login attempt failed or was cancelled by user.");
        EXPECT_FALSE(s.h().isVisible("auth.panel"));
        EXPECT_TRUE(s.fake.tweets().empty());
        EXPECT_TRUE(fs::exists(s.picturePath()));  // the picture stays after a failure
        EXPECT_EQ(s.h().scenes().currentId(), "vibe");  // Escape closed the panel only
        s.answer(1);
    }
    // None of the four endings got as far as asking for an access token.
    EXPECT_EQ(s.fake.requestsTo("/oauth/access_token"), 0);
}

TEST(Posting, AFailedPostEndsInItsAlertAndAFailedFacebookLoginInNone) {
    {
        SharingWorld s;
        // Both services get the 503, and the stored authorisations make sure that the failure
        // comes from the post and not from a login.
        s.readyToPost(503, 0);
        s.post("coach.twitter", false);
        ASSERT_TRUE(s.waitForAlert());
        EXPECT_EQ(s.alertText(), "Twitter | Oh Oh... Something was wrong!");
        s.answer(1);
        s.post("coach.facebook", false);
        ASSERT_TRUE(s.waitForAlert());
        // The two blanks are right: the title itself is "ERROR " with a blank at its end, and
        // alertText() adds " | ".
        EXPECT_EQ(s.alertText(), "ERROR  | Post Failed");
    }
    {
        // A fresh world without stored authorisations, so that Facebook has to go through its
        // login.
        SharingWorld s;
        s.holdChord();
        s.post("coach.facebook", false);
        ASSERT_TRUE(s.waitForPage());
        ASSERT_TRUE(s.h().tapObject("auth.cancel"));
        // Since no alert is expected there is nothing to wait for; 300 ms of running frames give a
        // wrong one the chance to appear.
        s.waitFor([] { return false; }, 300);
        EXPECT_EQ(s.alert(), nullptr);
        EXPECT_FALSE(s.h().isVisible("auth.panel"));
        s.fake.denyOnPage = true;
        // The refusing page also answers 200, which post() checks when it plays the browser.
        s.post("coach.facebook", true);
        s.waitFor([] { return false; }, 300);
        EXPECT_EQ(s.alert(), nullptr);
        EXPECT_TRUE(s.fake.photos().empty());
    }
}

TEST(Posting, ABuildWithoutCredentialsSaysSoAndContactsNoService) {
    SharingWorld::Setup setup;
    setup.credentials = false;
    SharingWorld s(setup);
    s.holdChord();
    // The confirmation still comes first and post() answers it; the missing credentials are told
    // after OK.
    s.post("coach.twitter", false);
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Twitter | This build of Harmolin has no Twitter credentials (consumer key and secret), "
                             "so it cannot post to Twitter.");
    s.answer(1);
    s.post("coach.facebook", false);
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Facebook | This build of Harmolin has no Facebook application id, so it cannot post to "
                             "Facebook.");
    EXPECT_EQ(s.fake.requests(), 0);
    EXPECT_TRUE(s.h().services().urls.empty());
}

TEST(Posting, TheCodeTypedIntoThePanelIsTheFallback) {
    SharingWorld::Setup setup;
    // The out-of-band value of OAuth 1.0a: there is no callback to return to, so the page shows a
    // code which the player carries over by hand.
    setup.callback = "oob";
    SharingWorld s(setup);
    s.holdChord();
    s.post("coach.twitter", false);
    ASSERT_TRUE(s.waitForPage());
    ASSERT_TRUE(s.h().isVisible("auth.code"));
    std::string body;
    ASSERT_EQ(FakeSocialService::playBrowser(s.page(), &body), 200);
    ASSERT_NE(body.find(FakeSocialService::kPin), std::string::npos);
    // Typed as the player types: a stray character, a correction, a blank, then Return.
    s.h().app().injectText(typed("47x"));
    // Takes the x off again, leaving 47. The second piece then brings a blank with it, yet the
    // field's text has to equal the code exactly.
    s.h().app().injectKey(key("Backspace"));
    s.h().app().injectText(typed("1 1"));
    auto* field = dynamic_cast<TextField*>(s.h().find("auth.code"));
    // Null if no such object exists or if it is not a TextField; the check has to stand before the
    // field is used.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), FakeSocialService::kPin);
    s.h().app().injectKey(key("Return"));
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Twitter | Thanks for the tweet!");
    EXPECT_EQ(s.fake.tweets().size(), 1u);
}

// The menu's tweet asks nothing before it goes, and nothing shows until the service answers:
// a second press meanwhile (the player unsure the first one took) must not post it twice.
TEST(Posting, TheMenusTweetIsPostedOnceWhilePressesComeDuringIt) {
    SharingWorld s;
    s.storeAuthorisations();
    // Long enough to keep the first tweet open during the second press; releasePost() ends the
    // wait early, so the test does not take the full 3 seconds.
    s.fake.postDelayMs = 3000;
    s.h().scenes().gotoScene("menu", Transition::None);
    s.h().step(2);
    ASSERT_TRUE(s.h().tapObject("menu.twitter"));
    // The second press proves something only if it falls while the first post is with the service,
    // so the test waits for that state first.
    ASSERT_TRUE(s.waitFor([&] { return s.fake.postInFlight(); }));
    ASSERT_TRUE(s.h().tapObject("menu.twitter"));
    // Time for a second post, if the press had started one, to get under way before the first is
    // let go.
    s.waitFor([] { return false; }, 200);
    s.fake.releasePost();
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Twitter | Thanks for the tweet!");
    s.answer(1);
    // A queued second post would arrive or raise its alert after the first outcome is dismissed,
    // hence this further wait before counting.
    s.waitFor([] { return false; }, 500);
    EXPECT_EQ(s.fake.tweets().size(), 1u);
    EXPECT_EQ(s.alert(), nullptr) << "no second outcome";

    // Once the answer has come, the button posts again.
    s.fake.postDelayMs = 0;
    ASSERT_TRUE(s.h().tapObject("menu.twitter"));
    ASSERT_TRUE(s.waitForAlert());
    // Exactly two: the first tweet and this one, with nothing added late by the press in between.
    EXPECT_EQ(s.fake.tweets().size(), 2u);
}

TEST(Posting, FramesKeepComingWhileAPostIsSlow) {
    SharingWorld s;
    // Status 0 keeps the service's usual successful answer, so only the delay is unusual.
    s.readyToPost(0, 2000);
    s.post("coach.twitter", false);
    ASSERT_TRUE(s.waitFor([&] { return s.fake.postInFlight(); }));
    // The service holds the post for 2 s; the app goes on drawing frames meanwhile.
    const uint64_t before = s.h().app().frames().frameCount();
    for (int i = 0; i < 60; ++i) s.h().step(1);
    // Checked after the 60 frames: had the app waited for the answer inside a frame, the post
    // would be over by now. The frame count by itself would not show that.
    EXPECT_TRUE(s.fake.postInFlight());
    EXPECT_EQ(s.h().app().frames().frameCount() - before, 60u);
    EXPECT_EQ(s.alert(), nullptr);
    // Lets the post finish at once, to show that it still ends in the normal outcome.
    s.fake.releasePost();
    ASSERT_TRUE(s.waitForAlert());
    EXPECT_EQ(s.alertText(), "Twitter | Thanks for the tweet!");
}

}  // namespace
}  // namespace hm
