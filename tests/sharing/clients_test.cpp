// The desktop Twitter and Facebook clients against the fake service on 127.0.0.1: the
// browser authorisation (the test plays the browser), the code typed in as the fallback,
// stored authorisations, refusals, time-outs and failed posts, and logs without secrets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/atomic_file.h"
#include "core/build_settings.h"
#include "core/log.h"
#include "fake_service.h"
#include "fakes/queue_poster.h"
#include "platform/net/facebook_client.h"
#include "platform/net/twitter_client.h"
#include "platform/services/recording_services.h"
#include "text/translations.h"

namespace hm::net {
namespace {

namespace fs = std::filesystem;
using test::FakeSocialService;

using test::QueuePoster;  // the UI thread of these tests

// Stands in for the dialog the player would see. The client hands over two callbacks in open(),
// and a test ends the login by calling cancel() or code() itself. The counters keep rising across
// logins, so opened == 2 shows that a page was asked for again after the first one had closed.
struct TestPrompt : AuthorisationPrompt {
    AuthorisationInfo info;
    std::function<void()> cancel;
    std::function<void(const std::string&)> code;
    int opened = 0, closed = 0;
    bool open_ = false;
    void open(const AuthorisationInfo& i, std::function<void()> onCancel,
              std::function<void(const std::string&)> onCode) override {
        info = i;
        cancel = std::move(onCancel);
        code = std::move(onCode);
        ++opened;
        open_ = true;
    }
    void close() override {
        ++closed;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
};

// One complete set-up per test: the fake service, a temporary folder, and both clients wired to
// them. The clients get pointers into this object, so its address has to stay fixed; the
// unique_ptr members and the declared destructor rule out copying and moving it.
struct World {
    FakeSocialService fake;
    std::string dir;
    BuildSettings settings;
    RecordingServices services;
    QueuePoster ui;
    TestPrompt prompt;
    std::unique_ptr<AuthStore> store;
    std::unique_ptr<DesktopTwitterClient> tw;
    std::unique_ptr<DesktopFacebookClient> fb;
    std::string picture;

    // Port 0 in the callback leaves the choice of a free port to the system, so tests that run
    // side by side do not collide. Tests that wait for a time-out pass shorter times than these
    // defaults.
    explicit World(const std::string& callback = "http://127.0.0.1:0/twitter-callback", SocialTimeouts t = {2000, 3000, 3000}) {
        std::string tmpl = (fs::temp_directory_path() / "harmolin-clients-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, which is why tmpl is a writable
        // string and is read again after the call.
        dir = mkdtemp(tmpl.data()) ? tmpl : "";
        settings.twitterApiUrl = fake.url();
        settings.twitterUploadUrl = fake.url();
        settings.twitterAuthorizeUrl = fake.url() + "/oauth/authorize";
        settings.facebookGraphUrl = fake.url() + "/fb";
        settings.facebookAuthorizeUrl = fake.url() + "/fb/dialog/oauth";
        store = std::make_unique<AuthStore>(dir + "/config");
        // The settings go in by address. A test can therefore change w.settings after
        // construction, as the no-network case and the Facebook scope do, and the client sees the
        // change at its next login.
        SocialEnv env{&settings, &services, &ui, &prompt, store.get(), dir, t};
        tw = std::make_unique<DesktopTwitterClient>(env);
        fb = std::make_unique<DesktopFacebookClient>(env);
        tw->init(FakeSocialService::kConsumerKey, FakeSocialService::kConsumerSecret, callback);
        fb->init(FakeSocialService::kAppId);
        picture = dir + "/chord.jpg";
        writeFileAtomically(picture, std::string("\xFF\xD8\xFF\xE0 a picture \xFF\xD9", 16));
    }
    // The clients go first, while the store, the prompt and the UI queue they point to still
    // exist, and before the folder they write to is deleted. The error_code overload keeps a
    // failed removal from throwing out of a destructor, which would end the test program.
    ~World() {
        tw.reset();
        fb.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the UI thread until pred holds (real time: the fake answers on its own threads).
    bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
        // Each round drains the queue before it asks pred, so a callback that has just been posted
        // is counted in the same round. ms is the number of rounds, each with a sleep of at least
        // 1 ms, so 5000 means five seconds or somewhat more. With a pred that stays false, this
        // simply runs the UI for a while.
        for (int i = 0; i < ms; ++i) {
            ui.drain();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The address most recently handed to the system browser, or an empty string if there was
    // none. After a second login it is the second page, so tests fetch it again instead of keeping
    // the first.
    std::string page() const { return services.urls.empty() ? "" : services.urls.back(); }
    // Runs a login to its end, acting as the browser if a page is asked for. With a stored
    // authorisation the prompt may stay closed, so the first wait also accepts ok or failed. The
    // result is false both for a refusal and for a wait that ran out; failures, if given, goes up
    // by one for a reported refusal but not for a time-out.
    bool loginTwitter(int* failures = nullptr) {
        bool ok = false, failed = false;
        tw->login([&] { ok = true; }, [&] { failed = true; });
        waitFor([&] { return ok || failed || prompt.isOpen(); });
        if (prompt.isOpen()) {
            EXPECT_EQ(FakeSocialService::playBrowser(page()), 200);
            waitFor([&] { return ok || failed; });
        }
        if (failures && failed) ++*failures;
        return ok;
    }
    // Posts the World's picture with the text and waits for the result. If the service refuses the
    // stored token, the client opens the page again in the middle of the post; this plays the
    // browser once more and then waits for the same callback.
    TwitterClient::TweetResult tweet(const std::string& text) {
        std::optional<TwitterClient::TweetResult> r;
        tw->tweet(text, picture, [&](const TwitterClient::TweetResult& res) { r = res; });
        EXPECT_TRUE(waitFor([&] { return r.has_value() || prompt.isOpen(); }));
        if (prompt.isOpen()) {
            EXPECT_EQ(FakeSocialService::playBrowser(page()), 200);
            EXPECT_TRUE(waitFor([&] { return r.has_value(); }));
        }
        // If no result came, the placeholder has an empty id, just like a failed post. The
        // expectations on the waits above are what tell the two apart.
        return r.value_or(TwitterClient::TweetResult{"<none>", ""});
    }
};

// Only the permission bits, without the file type. A file that does not exist gives 0, which
// cannot match the 0600 the tests expect.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(TwitterClient, FirstLoginRunsThePageThenTheStoredAuthorisationPostsWithoutIt) {
    World w;
    bool ok = false, failed = false;
    w.tw->login([&] { ok = true; }, [&] { failed = true; });
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    EXPECT_EQ(w.prompt.info.service, "Twitter");
    // With a callback on this machine the browser brings the answer back by itself, so the prompt
    // offers no field for a code.
    EXPECT_FALSE(w.prompt.info.acceptsCode);
    EXPECT_EQ(w.page(), w.fake.url() + "/oauth/authorize?oauth_token=" + FakeSocialService::kRequestToken);
    // rfind(text, 0) looks at position 0 alone, so a result of 0 means "starts with". The port is
    // left out of the comparison because it is picked at run time.
    EXPECT_EQ(w.fake.callback().rfind("http://127.0.0.1:", 0), 0u) << w.fake.callback();
    EXPECT_FALSE(ok);
    EXPECT_EQ(FakeSocialService::playBrowser(w.page()), 200);
    ASSERT_TRUE(w.waitFor([&] { return ok || failed; }));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(w.prompt.isOpen());
    EXPECT_EQ(modeOf(w.store->path()), 0600u);

    // The apostrophe, the @, the spaces and the slashes all have to be encoded for the request,
    // and must still come out unchanged at the service.
    TwitterClient::TweetResult r = w.tweet("I'm playing C7 with @harmolin https://x");
    EXPECT_EQ(r.text, "I'm playing C7 with @harmolin https://x");
    EXPECT_FALSE(r.id.empty());
    ASSERT_EQ(w.fake.tweets().size(), 1u);
    EXPECT_EQ(w.fake.tweets()[0].text, r.text);
    EXPECT_EQ(w.fake.tweets()[0].picture, *readWholeFile(w.picture));
    // The message after << is evaluated only when the check fails, so reading element [0] does not
    // touch an empty list when it passes.
    EXPECT_TRUE(w.fake.signatureFailures().empty()) << w.fake.signatureFailures()[0];

    // A new client (the next run) finds the stored authorisation: no page, no token request.
    w.tw.reset();
    // The Facebook client also points to the old store, so it has to go before the next line
    // replaces that store.
    w.fb.reset();
    w.store = std::make_unique<AuthStore>(w.dir + "/config");
    w.tw = std::make_unique<DesktopTwitterClient>(
        SocialEnv{&w.settings, &w.services, &w.ui, &w.prompt, w.store.get(), w.dir, {}});
    // The callback differs from the first run's on purpose of the check: the stored authorisation
    // is looked up by consumer key and service address, so another callback path still finds it.
    w.tw->init(FakeSocialService::kConsumerKey, FakeSocialService::kConsumerSecret, "http://127.0.0.1:0/cb");
    ok = false;
    w.tw->login([&] { ok = true; }, [&] { failed = true; });
    ASSERT_TRUE(w.waitFor([&] { return ok; }));
    // Still the single page of the first login, and below it the single request token: the second
    // login asked for neither.
    EXPECT_EQ(w.services.urls.size(), 1u);
    EXPECT_EQ(w.fake.requestsTo("/oauth/request_token"), 1);
    EXPECT_FALSE(w.tweet("again").id.empty());
}

// The access token's answer names the account in bytes that are not UTF-8: the login works,
// what is stored is well formed, and the store keeps writing afterwards.
TEST(TwitterClient, AnAccountNameThatIsNotUtf8IsStoredWellFormed) {
    struct Case {
        const char* wire;     // screen_name as the service sends it
        const char* stored;   // what the store keeps
    };
    // EF BF BD is U+FFFD, the replacement character. One is expected per ill-formed piece, not per
    // name: C0 and AF can never belong together, so they give two, while E2 82 is a valid
    // beginning that lacks its last byte and gives one. ED may not be followed by A0, so the
    // surrogate's three bytes give three.
    const Case cases[] = {
        {"%FF", "\xEF\xBF\xBD"},
        {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // an overlong "/"
        {"ab%E2%82", "ab\xEF\xBF\xBD"},                // cut short
        {"%ED%A0%80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // a surrogate
        {"Zo%C3%AB", "Zo\xC3\xAB"},                    // well formed: kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        World w;
        w.fake.setScreenName(c.wire);
        // Empties the list of messages to the player, so that the check at the end of the loop
        // sees only what this case produced.
        takePlayerMessages();
        ASSERT_TRUE(w.loginTwitter());
        // An authorisation is filed under the service's name and this owner, which is made from
        // the consumer key and the service's address.
        const std::string owner = AuthStore::ownerOf(FakeSocialService::kConsumerKey, w.fake.url());
        ASSERT_TRUE(w.store->get("twitter", owner));
        EXPECT_EQ(w.store->get("twitter", owner)->account, c.stored);
        EXPECT_FALSE(w.tweet("after").id.empty());
        // The next run reads the file, and later writes still reach it.
        AuthStore again(w.dir + "/config");
        ASSERT_TRUE(again.get("twitter", owner));
        EXPECT_EQ(again.get("twitter", owner)->account, c.stored);
        EXPECT_EQ(again.get("twitter", owner)->token, FakeSocialService::kAccessToken);
        std::string why;
        // A write for the other service goes into the same file as the odd account name. A fresh
        // AuthStore on the next line then reads it back from disk, so an entry held only in memory
        // would not pass.
        EXPECT_TRUE(w.store->put("facebook", "o", {"t", "", ""}, &why)) << why;
        EXPECT_TRUE(AuthStore(w.dir + "/config").get("facebook", "o"));
        EXPECT_TRUE(takePlayerMessages().empty());
    }
}

// The authorisation cannot be written: the login works for the run and the player is told.
TEST(TwitterClient, AnAuthorisationThatCannotBeSavedIsToldAndKeptForTheRun) {
    World w;
    fs::remove_all(w.dir + "/config");
    // A regular file now has the folder's name, so nothing can be created beneath it. Unlike
    // removing write permission, this also stops a test run as root.
    ASSERT_TRUE(writeFileAtomically(w.dir + "/config", "a file where the folder should be"));
    // Fixes the language, since the check below searches for an English phrase.
    setPlayerTexts(textsIn("en"));
    takePlayerMessages();
    ASSERT_TRUE(w.loginTwitter());
    // The file could not be written, so this post relies on the authorisation held in memory.
    EXPECT_FALSE(w.tweet("for the run").id.empty());
    const std::vector<std::string> told = takePlayerMessages();
    // Exactly one message: the login and the post that follows it do not each complain.
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("could not save your Twitter login"), std::string::npos) << told[0];
}

TEST(TwitterClient, ACodeTypedInIsTheFallback) {
    // "oob" by setting, or a callback port that something else already holds.
    FakeSocialService other;
    // The second address names the port on which the other fake service is listening. That service
    // lives until the loop is over, so the client cannot bind the port and has to fall back to the
    // code.
    for (std::string callback : {std::string("oob"), "http://127.0.0.1:" + std::to_string(other.port()) + "/cb"}) {
        SCOPED_TRACE(callback);
        World w(callback);
        bool ok = false, failed = false;
        w.tw->login([&] { ok = true; }, [&] { failed = true; });
        ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
        EXPECT_TRUE(w.prompt.info.acceptsCode);
        std::string body;
        ASSERT_EQ(FakeSocialService::playBrowser(w.page(), &body), 200);
        EXPECT_NE(body.find(FakeSocialService::kPin), std::string::npos);
        w.prompt.code("0000");  // a wrong code is refused by the service
        ASSERT_TRUE(w.waitFor([&] { return ok || failed; }));
        // A wrong code ends this login instead of asking again. The second attempt below is a new
        // login with a page of its own.
        EXPECT_TRUE(failed);
        failed = false;
        w.tw->login([&] { ok = true; }, [&] { failed = true; });
        ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
        FakeSocialService::playBrowser(w.page());
        // In this mode the browser sends nothing back to the app; the login continues only once
        // the code is passed in here.
        w.prompt.code(FakeSocialService::kPin);
        ASSERT_TRUE(w.waitFor([&] { return ok || failed; }));
        EXPECT_TRUE(ok);
        EXPECT_FALSE(w.tweet("by code").id.empty());
    }
}

// Five ways for a login to end without an authorisation. Each must call the failure callback,
// leave the prompt closed and store nothing.
TEST(TwitterClient, CancelRefusalTimeOutAndNoNetworkEndInFailure) {
    enum class How { Cancel, Refuse, TimeOut, NoNetwork, NoCredentials };
    for (How how : {How::Cancel, How::Refuse, How::TimeOut, How::NoNetwork, How::NoCredentials}) {
        SCOPED_TRACE(static_cast<int>(how));
        // The last value, 300, is kept small so that the case in which nobody answers the page
        // ends quickly.
        World w("http://127.0.0.1:0/twitter-callback", SocialTimeouts{500, 1000, 300});
        if (how == How::NoNetwork) w.settings.twitterApiUrl = "http://127.0.0.1:1";  // nothing listens there
        // A second init replaces the credentials the World has set.
        if (how == How::NoCredentials) w.tw->init("", "", "oob");
        if (how == How::Refuse) w.fake.denyOnPage = true;
        bool ok = false, failed = false;
        w.tw->login([&] { ok = true; }, [&] { failed = true; });
        // These three get as far as the page. Without a network or credentials there is no request
        // token to build its address from, so waiting for the prompt would just run out.
        if (how == How::Cancel || how == How::Refuse || how == How::TimeOut) {
            ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
        }
        if (how == How::Cancel) w.prompt.cancel();
        if (how == How::Refuse) FakeSocialService::playBrowser(w.page());
        ASSERT_TRUE(w.waitFor([&] { return ok || failed; }));
        EXPECT_TRUE(failed);
        EXPECT_FALSE(w.prompt.isOpen());
        EXPECT_FALSE(w.store->get("twitter", AuthStore::ownerOf(FakeSocialService::kConsumerKey, w.fake.url())));
        // The exchange for an access token must not be attempted in any of these cases; without
        // credentials not even the request token is asked for.
        EXPECT_EQ(w.fake.requestsTo("/oauth/access_token"), 0);
        if (how == How::NoCredentials) {
            EXPECT_EQ(w.fake.requests(), 0);
        }
    }
}

TEST(TwitterClient, AForgedCallbackIsRefusedAndTheRealOneStillWorks) {
    World w;
    bool ok = false, failed = false;
    w.tw->login([&] { ok = true; }, [&] { failed = true; });
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    std::string cb = w.fake.callback();
    std::string rest = cb.substr(7);
    httplib::Client c("http://" + rest.substr(0, rest.find('/')));
    auto res = c.Get((rest.substr(rest.find('/')) + "?oauth_token=someone-elses&oauth_verifier=x").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    // The predicate stays false, so this runs the UI for about 20 ms. A result wrongly produced by
    // the forged callback would have time to arrive before the next line checks for it.
    w.waitFor([] { return false; }, 20);
    EXPECT_FALSE(ok || failed);
    EXPECT_EQ(FakeSocialService::playBrowser(w.page()), 200);
    ASSERT_TRUE(w.waitFor([&] { return ok || failed; }));
    EXPECT_TRUE(ok);
}

TEST(TwitterClient, ARefusedAuthorisationIsForgottenAndTheLoginRunsAgain) {
    World w;
    ASSERT_TRUE(w.loginTwitter());
    w.fake.refuseTokens = true;  // e.g. the player revoked the app's access
    TwitterClient::TweetResult r = w.tweet("after revoking");
    EXPECT_FALSE(r.id.empty());
    // One page for the first login and one after the refusal. The single tweet below shows that
    // the refused attempt left nothing at the service and that the retry posted once.
    EXPECT_EQ(w.prompt.opened, 2);
    EXPECT_EQ(w.fake.tweets().size(), 1u);
}

TEST(TwitterClient, AFailedOrTimedOutPostGivesAnEmptyId) {
    struct Case {
        int status, delayMs;
    };
    // Two error statuses and one answer that comes too late: its delay of 3000 ms is well beyond
    // the 600 set below. The 403 is a failed post here and not a revoked login, so it must not
    // bring up the page.
    for (Case c : {Case{503, 0}, Case{403, 0}, Case{0, 3000}}) {
        SCOPED_TRACE(c.status);
        World w("http://127.0.0.1:0/twitter-callback", SocialTimeouts{500, 600, 3000});
        ASSERT_TRUE(w.loginTwitter());
        w.fake.postStatus = c.status;
        w.fake.postDelayMs = c.delayMs;
        TwitterClient::TweetResult r = w.tweet("nope");
        // The text is returned on failure too; the empty id alone marks the post as not made.
        EXPECT_EQ(r.text, "nope");
        EXPECT_TRUE(r.id.empty());
        EXPECT_EQ(w.prompt.opened, 1);  // a failure that is not a refusal asks nothing again
        w.fake.releasePost();
    }
}

TEST(TwitterClient, ImagesWithoutAFolderComeFromTheResources) {
    World w;
    ASSERT_TRUE(w.loginTwitter());
    fs::create_directories(w.dir + "/images");
    // The tweet below names the picture by a relative path. It is found because w.dir is the
    // folder given to the client in SocialEnv.
    writeFileAtomically(w.dir + "/images/icon.png", "\x89PNG icon");
    std::optional<TwitterClient::TweetResult> r;
    // Calls the client directly, because World::tweet sends the World's own picture.
    w.tw->tweet("icon", "images/icon.png", [&](const TwitterClient::TweetResult& res) { r = res; });
    ASSERT_TRUE(w.waitFor([&] { return r.has_value(); }));
    EXPECT_FALSE(r->id.empty());
    EXPECT_EQ(w.fake.tweets().at(0).picture, "\x89PNG icon");
    r.reset();
    // A picture that cannot be found must still end in the callback, with an empty id, and not in
    // silence.
    w.tw->tweet("none", "images/missing.png", [&](const TwitterClient::TweetResult& res) { r = res; });
    ASSERT_TRUE(w.waitFor([&] { return r.has_value(); }));
    EXPECT_TRUE(r->id.empty());
}

// Collects what the Facebook client reports. Its listener refers to this object, so the object has
// to stay in place while the client may still call it.
struct Events {
    std::vector<FacebookEvent> all;
    std::function<void(const FacebookEvent&)> listener() {
        return [this](const FacebookEvent& e) { all.push_back(e); };
    }
    // Sums up the events in order as one line, such as "login,request-ok". A request is shown by
    // its outcome and any other event by its phase, so one comparison checks number, order and
    // result together.
    std::string phases() const {
        std::string s;
        for (const auto& e : all) s += (s.empty() ? "" : ",") + (e.type == "request" ? std::string(e.isError ? "request-failed" : "request-ok") : e.phase);
        return s;
    }
};

FacebookRequest photo(const World& w, const std::string& message) {
    FacebookRequest r;
    r.path = "me/photos";
    r.params["message"] = message;
    r.sourcePath = w.picture;
    return r;
}

TEST(FacebookClient, LoginInTheBrowserWithPkceThenThePhotoWithItsCaption) {
    World w;
    // The comma must appear as %2C in the page's address, which is checked below.
    w.settings.facebookScope = "publish_photos,public_profile";
    Events ev;
    w.fb->login(ev.listener());
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    EXPECT_EQ(w.prompt.info.service, "Facebook");
    EXPECT_NE(w.page().find("&scope=publish_photos%2Cpublic_profile"), std::string::npos) << w.page();
    EXPECT_EQ(w.page().rfind(w.fake.url() + "/fb/dialog/oauth?client_id=1234567890&redirect_uri=http%3A%2F%2F127.0.0.1%3A", 0), 0u)
        << w.page();
    EXPECT_EQ(FakeSocialService::playBrowser(w.page()), 200);
    ASSERT_TRUE(w.waitFor([&] { return !ev.all.empty(); }));
    EXPECT_EQ(ev.phases(), "login");
    EXPECT_EQ(ev.all[0].name, "fbconnect");
    EXPECT_FALSE(w.prompt.isOpen());
    EXPECT_EQ(modeOf(w.store->path()), 0600u);

    w.fb->request(photo(w, "I'm playing C7 with Harmolin! https://x"));
    // Waits for the total number of events, since ev also still holds the login.
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 2; }));
    EXPECT_EQ(ev.phases(), "login,request-ok");
    ASSERT_EQ(w.fake.photos().size(), 1u);
    EXPECT_EQ(w.fake.photos()[0].text, "I'm playing C7 with Harmolin! https://x");
    EXPECT_EQ(w.fake.photos()[0].picture, *readWholeFile(w.picture));

    // Stored: the next login needs no page.
    w.fb->login(ev.listener());
    // A login from the store reports the same event as one through the browser; only the prompt's
    // counter, still at 1, shows that no page was opened.
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 3; }));
    EXPECT_EQ(ev.phases(), "login,request-ok,login");
    EXPECT_EQ(w.prompt.opened, 1);
}

TEST(FacebookClient, CancelRefusalAndTimeOutAreLoginOutcomes) {
    struct Case {
        const char* what;
        const char* phase;
    };
    // Stopping the login in the app and refusing on the page both count as the player's decision,
    // loginCancelled. Running out of time and a missing app id are loginFailed.
    for (Case c : {Case{"cancel", "loginCancelled"}, Case{"refuse", "loginCancelled"}, Case{"time-out", "loginFailed"},
                   Case{"no id", "loginFailed"}}) {
        SCOPED_TRACE(c.what);
        World w("oob", SocialTimeouts{500, 1000, 300});
        Events ev;
        // A std::string, so that the comparisons below look at the characters and not at the
        // addresses of two literals.
        std::string what = c.what;
        if (what == "refuse") w.fake.denyOnPage = true;
        if (what == "no id") w.fb->init("");
        w.fb->login(ev.listener());
        if (what != "no id") {
            ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
        }
        if (what == "cancel") w.prompt.cancel();
        if (what == "refuse") FakeSocialService::playBrowser(w.page());
        ASSERT_TRUE(w.waitFor([&] { return !ev.all.empty(); }));
        EXPECT_EQ(ev.phases(), c.phase);
        EXPECT_FALSE(w.prompt.isOpen());
        EXPECT_EQ(w.fake.requestsTo("/fb/oauth/access_token"), 0);
    }
}

// The login's callback carries the state the app put in the page's address: a callback with
// another state, or none, is refused, exchanges no code, and the real one still logs in.
TEST(FacebookClient, ACallbackWithoutTheLoginsStateIsRefused) {
    World w;
    Events ev;
    w.fb->login(ev.listener());
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    // Parses the page's query to get the decoded redirect address and the state, just as the real
    // service would receive them.
    const Params page = parseForm(w.page().substr(w.page().find('?') + 1));
    const std::string redirect = paramValue(page, "redirect_uri"), state = paramValue(page, "state");
    ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u) << redirect;
    ASSERT_GE(state.size(), 16u);
    const std::string rest = redirect.substr(7);
    httplib::Client c("http://" + rest.substr(0, rest.find('/')));
    const std::string path = rest.substr(rest.find('/'));
    // No state at all, the right one with a character in front, the right one without its first
    // character, and a made-up one. The two near misses catch a comparison that accepts a part of
    // the state. The last query reports a refusal, so it also checks that a stranger cannot cancel
    // the login.
    for (const std::string& query : {std::string("code=") + FakeSocialService::kFbCode,
                                     std::string("code=") + FakeSocialService::kFbCode + "&state=x" + state,
                                     std::string("code=") + FakeSocialService::kFbCode + "&state=" + state.substr(1),
                                     std::string("error=access_denied&state=guess")}) {
        SCOPED_TRACE(query);
        auto res = c.Get((path + "?" + query).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    w.waitFor([] { return false; }, 20);
    EXPECT_TRUE(ev.all.empty()) << ev.phases();
    EXPECT_EQ(w.fake.requestsTo("/fb/oauth/access_token"), 0);
    // The listener has to survive four refused callbacks and still take the genuine one.
    EXPECT_EQ(FakeSocialService::playBrowser(w.page()), 200);
    ASSERT_TRUE(w.waitFor([&] { return !ev.all.empty(); }));
    EXPECT_EQ(ev.phases(), "login");
}

TEST(FacebookClient, ARefusedTokenIsForgottenAndTheLoginRunsAgainBeforeTheRetry) {
    World w;
    Events ev;
    w.fb->login(ev.listener());
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    FakeSocialService::playBrowser(w.page());
    ASSERT_TRUE(w.waitFor([&] { return !ev.all.empty(); }));
    w.fake.refuseTokens = true;
    w.fb->request(photo(w, "again"));
    // The photo request itself leads to the page here; the test does not call login() a second
    // time.
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    EXPECT_EQ(FakeSocialService::playBrowser(w.page()), 200);
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 2; }));
    EXPECT_EQ(ev.phases(), "login,request-ok");  // no second login event: the photo is posted once
    EXPECT_EQ(w.fake.photos().size(), 1u);

    // A server error is not a refused token: the request ends as failed, without another login.
    w.fake.postStatus = 500;
    w.fb->request(photo(w, "fails"));
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 3; }));
    EXPECT_EQ(ev.phases(), "login,request-ok,request-failed");
}

// Only the service's JSON of a created post is a success: a page that answers 200 in its
// place (a captive portal, a proxy's notice) or JSON without the post's id is a failure.
TEST(FacebookClient, ASuccessIsTheJsonOfTheCreatedPost) {
    struct Case {
        const char* what;
        int status;
        const char* body;
        const char* type;
    };
    const Case cases[] = {
        {"an HTML page", 200, "<html><body>Welcome to the hotel network</body></html>", "text/html"},
        {"nothing", 200, "", "text/plain"},
        {"an empty object", 200, "{}", "application/json"},
        {"no id", 200, R"({"success":true})", "application/json"},
        {"an empty id", 200, R"({"id":""})", "application/json"},
        {"a list", 200, R"([{"id":"1"}])", "application/json"},
        {"an error with 200", 200, R"({"id":"1","error":{"message":"x","code":1}})", "application/json"},
        {"HTML as JSON", 200, "<html></html>", "application/json"},
    };
    // All the cases share one login. If one of these answers made the client drop its token, the
    // next request would open the page and its wait would run out.
    World w;
    Events ev;
    w.fb->login(ev.listener());
    ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
    FakeSocialService::playBrowser(w.page());
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.fake.answerPhotosWith(c.status, c.body, c.type);
        // The events add up over the cases, so each one waits for exactly one more than before.
        const size_t before = ev.all.size();
        w.fb->request(photo(w, "caption"));
        ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == before + 1; }));
        EXPECT_EQ(ev.all.back().type, "request");
        EXPECT_TRUE(ev.all.back().isError);
    }
    // Status 0 puts the fake's own answer back. Its list then holds one photo, since the prepared
    // answers above recorded none.
    w.fake.answerPhotosWith(0, "", "");
    const size_t before = ev.all.size();
    w.fb->request(photo(w, "caption"));
    ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == before + 1; }));
    EXPECT_FALSE(ev.all.back().isError) << "the real answer is still a success";
    EXPECT_EQ(w.fake.photos().size(), 1u);
}

TEST(SocialClients, NoTokenOrSecretReachesTheLog) {
    // Switched on before the World exists, so that its whole life is logged.
    setDebugOutput(true);
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the World before the log is read, so whatever the clients write
        // while shutting down is searched too.
        World w;
        w.fake.refuseTokens = false;
        EXPECT_TRUE(w.loginTwitter());
        EXPECT_FALSE(w.tweet("logged").id.empty());
        // Stays in force for the photo further down as well, so the log covers failed posts of
        // both clients along with the successful ones.
        w.fake.postStatus = 500;
        EXPECT_TRUE(w.tweet("fails").id.empty());
        Events ev;
        w.fb->login(ev.listener());
        ASSERT_TRUE(w.waitFor([&] { return w.prompt.isOpen(); }));
        FakeSocialService::playBrowser(w.page());
        ASSERT_TRUE(w.waitFor([&] { return !ev.all.empty(); }));
        w.fb->request(photo(w, "x"));
        ASSERT_TRUE(w.waitFor([&] { return ev.all.size() == 2; }));
    }
    std::string log = testing::internal::GetCapturedStderr();
    setDebugOutput(false);
    // Without this check the search for secrets would also pass on an empty log.
    EXPECT_NE(log.find("twitter: nothing posted"), std::string::npos) << log;  // the log is on
    for (const char* secret : {FakeSocialService::kConsumerSecret, FakeSocialService::kRequestToken,
                               FakeSocialService::kRequestSecret, FakeSocialService::kVerifier,
                               FakeSocialService::kAccessToken, FakeSocialService::kAccessSecret,
                               FakeSocialService::kFbCode, FakeSocialService::kFbToken})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace hm::net
