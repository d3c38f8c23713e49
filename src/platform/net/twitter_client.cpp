/*
 * Logs the player in to Twitter and posts a picture with a text. A login without a stored token,
 * and a post refused with 401, both go through startAuthorisation, which gets a request token,
 * shows the page and passes the verifier to exchange; finish then closes the attempt and answers
 * the callers queued in waiters_. Requests are signed before the work goes to core_.call, whose
 * first function does the HTTP and whose second acts on the result. The id from core_.begin lets
 * late results of an ended attempt be dropped. init has to come first, as login and tweet need the
 * key and secret.
 */
#include "platform/net/twitter_client.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/build_settings.h"
#include "core/log.h"
#include "platform/net/crypto.h"

namespace hm::net {

namespace {
// A request's outcome as the client's steps need it.
struct Step {
    bool ok = false;
    bool refused = false;  // the service refused the credentials
    std::string a, b, c;   // the step's values (tokens, ids)
};

// Without an answer there is no status to show, so the transport's error text is used; an answered
// request gives, for example, "HTTP 401".
std::string describe(const HttpResponse& r) {
    if (!r.answered()) return r.error;
    return "HTTP " + std::to_string(r.status);
}

// A signed POST to one of the token endpoints; they answer form-encoded (worker thread).
HttpResponse postForTokens(const ClientCore& core, const std::string& url, const std::string& auth, Params* answer) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = {auth};
    r.contentType = "application/x-www-form-urlencoded";
    HttpResponse res = core.http(r);
    *answer = parseForm(res.body);
    // The body is parsed even after an error status, so callers check res.ok() as well as the
    // values they find.
    return res;
}
}  // namespace

DesktopTwitterClient::DesktopTwitterClient(SocialEnv env)
    : expectedToken_(std::make_shared<std::string>()),
      expectedMutex_(std::make_shared<std::mutex>()),
      core_(std::move(env)) {}

DesktopTwitterClient::~DesktopTwitterClient() = default;

void DesktopTwitterClient::init(const std::string& consumerKey, const std::string& consumerSecret,
                                const std::string& callbackUrl) {
    key_ = consumerKey;
    secret_ = consumerSecret;
    callback_ = callbackUrl;
}

bool DesktopTwitterClient::isSetUp() const { return !key_.empty() && !secret_.empty(); }

// exchange() stores under this value and credentials() looks it up again, so both must keep using
// this one method or a stored login would not be found.
std::string DesktopTwitterClient::owner() const {
    return AuthStore::ownerOf(key_, core_.env().settings ? core_.env().settings->twitterApiUrl : "");
}

// An empty token in the result means "not logged in", which login() and attempt() test for. The
// request-token leg passes false, since it is signed with the consumer key and secret alone.
OAuthCredentials DesktopTwitterClient::credentials(bool withToken) const {
    OAuthCredentials c{key_, secret_, "", ""};
    if (withToken && core_.env().store) {
        if (auto a = core_.env().store->get(kService, owner())) {
            c.token = a->token;
            c.tokenSecret = a->secret;
        }
    }
    return c;
}

std::string DesktopTwitterClient::authorise(const std::string& method, const std::string& url, const Params& form,
                                            const OAuthCredentials& creds, const Params& extra) const {
    // A fresh nonce and time for each header: a header serves one request, and a repeated request
    // needs a new call here.
    const std::string nonce = randomToken(24);
    const std::string ts = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    return "Authorization: " + authorizationHeader(signedOAuthParams(method, url, form, creds, extra, nonce, ts));
}

void DesktopTwitterClient::login(std::function<void()> onSuccess, std::function<void()> onFailure) {
    if (!isSetUp()) {
        logLine("twitter: no consumer key and secret in this build");
        core_.onUi(std::move(onFailure));
        return;
    }
    // A stored token counts as a login without asking the service. If it has been withdrawn, that
    // shows at the next post, where a 401 makes attempt() authorise again.
    if (!credentials(true).token.empty()) {
        core_.onUi(std::move(onSuccess));
        return;
    }
    startAuthorisation(std::move(onSuccess), std::move(onFailure));
}

void DesktopTwitterClient::startAuthorisation(std::function<void()> ok, std::function<void()> fail) {
    // Queued before the test below, so a second login made while a page is open is still answered:
    // one finish() then calls both waiters.
    waiters_.push_back({std::move(ok), std::move(fail)});
    if (core_.active()) return;  // one page at a time; this login shares its outcome
    const BuildSettings* s = core_.env().settings;
    if (!s) {
        finish(false);
        return;
    }
    const uint64_t id = core_.begin();
    {
        // The listener starts before the request token is known, because its address goes into the
        // request for that token. The cleared string makes it turn every callback away until then.
        std::lock_guard<std::mutex> lock(*expectedMutex_);
        expectedToken_->clear();
    }
    // The callback, or a code typed in when nothing can listen for it.
    std::string callback = "oob";
    if (callback_ != "oob") {
        std::string why;
        // The listener's test holds its own references to the token and the mutex, so it does not
        // reach them through the client.
        auto token = expectedToken_;
        auto mutex = expectedMutex_;
        auto accept = [token, mutex](const Params& q) {
            std::lock_guard<std::mutex> lock(*mutex);
            // Must come first: with no token expected yet, a query lacking "denied" would compare
            // empty with empty below and pass.
            if (token->empty()) return false;
            std::string t = paramValue(q, "oauth_token"), denied = paramValue(q, "denied");
            // For the token abc, "oauth_token=abc&oauth_verifier=x" and "denied=abc" are accepted;
            // "oauth_token=abc" alone is not, as there would be nothing to exchange.
            return (t == *token && !paramValue(q, "oauth_verifier").empty()) || denied == *token;
        };
        auto outcome = [this, id](const LoopbackListener::Outcome& o) {
            if (o.timedOut) {
                logLine("twitter: the authorisation page timed out");
                finish(false);
            } else if (!paramValue(o.query, "denied").empty()) {
                logLine("twitter: the player refused access");
                finish(false);
            } else {
                exchange(id, paramValue(o.query, "oauth_verifier"));
            }
        };
        callback = core_.listen(callback_, accept, outcome, &why);
        if (callback.empty()) {
            logLine("twitter: " + why + "; the player types the code instead");
            callback = "oob";
        }
    }
    // Taken from the final value, so it covers both a client set up with "oob" and a listener that
    // could not start.
    const bool byCode = callback == "oob";
    const std::string url = s->twitterApiUrl + "/oauth/request_token";
    // The callback travels among the signed OAuth parameters in the header; the POST itself has no
    // body.
    const std::string auth = authorise("POST", url, {}, credentials(false), {{"oauth_callback", callback}});
    core_.call<std::pair<Step, std::string>>(
        [this, url, auth] {
            Params p;
            HttpResponse res = postForTokens(core_, url, auth, &p);
            Step st;
            // A token alone is not enough: under OAuth 1.0a the service must also confirm that it
            // took the callback.
            st.ok = res.ok() && !paramValue(p, "oauth_token").empty() &&
                    paramValue(p, "oauth_callback_confirmed") == "true";
            st.refused = res.status == 401;
            st.a = paramValue(p, "oauth_token");
            st.b = paramValue(p, "oauth_token_secret");
            return std::make_pair(st, describe(res));
        },
        [this, id, byCode, s](std::pair<Step, std::string> r) {
            // The attempt may have ended while the request ran. Going on would call finish() on
            // waiters that belong to a later attempt.
            if (!core_.current(id)) return;
            const Step& st = r.first;
            if (!st.ok) {
                logLine("twitter: no request token (" + r.second + ")");
                finish(false);
                return;
            }
            {
                // Set before the page is shown, so that even a very quick callback finds the token
                // it is compared with.
                std::lock_guard<std::mutex> lock(*expectedMutex_);
                *expectedToken_ = st.a;
            }
            requestToken_ = st.a;
            requestSecret_ = st.b;
            const std::string page = s->twitterAuthorizeUrl + "?oauth_token=" + percentEncode(st.a);
            // Both functions test the id, since the player may still cancel or type a code after
            // the attempt has ended another way.
            bool shown = core_.showPage(
                page, AuthorisationInfo{"Twitter", byCode},
                [this, id] {
                    if (!core_.current(id)) return;
                    logLine("twitter: the player cancelled the authorisation");
                    finish(false);
                },
                [this, id](const std::string& code) {
                    if (core_.current(id)) exchange(id, code);
                });
            // With no page nothing else would end the attempt, and its waiters would be left
            // without an answer.
            if (!shown) finish(false);
        });
}

// Trades the verifier, caught by the listener or typed in, for the access token. It has to run
// before finish(), which clears the request token and secret read here.
void DesktopTwitterClient::exchange(uint64_t id, const std::string& verifier) {
    const BuildSettings* s = core_.env().settings;
    // The request token and its secret sign the exchange.
    OAuthCredentials creds{key_, secret_, requestToken_, requestSecret_};
    const std::string url = s->twitterApiUrl + "/oauth/access_token";
    const std::string auth = authorise("POST", url, {}, creds, {{"oauth_verifier", verifier}});
    AuthStore* store = core_.env().store;
    // The owner is worked out in the capture, before the hand-over, so the worker does not read
    // key_ for it.
    core_.call<std::pair<Step, std::string>>(
        [this, url, auth, store, owner = owner()] {
            Params p;
            HttpResponse res = postForTokens(core_, url, auth, &p);
            Step st;
            st.a = paramValue(p, "oauth_token");
            st.b = paramValue(p, "oauth_token_secret");
            st.ok = res.ok() && !st.a.empty() && !st.b.empty();
            std::string why = describe(res);
            // Kept for the run even when the file cannot be written.
            std::string stored;
            if (st.ok && store && !store->put(kService, owner, {st.a, st.b, paramValue(p, "screen_name")}, &stored)) {
                logLine("twitter: the authorisation could not be stored: " + stored);
                tellPlayer("LoginNotSaved", {"Twitter", stored});
            }
            return std::make_pair(st, why);
        },
        [this, id](std::pair<Step, std::string> r) {
            if (!core_.current(id)) return;
            if (!r.first.ok) {
                logLine("twitter: no access token (" + r.second + ")");
                finish(false);
                return;
            }
            finish(true);
        });
}

// Ends the attempt and gives each waiter one answer, ok or fail. The attempt is closed before any
// waiter runs, so a login started from a callback opens a new attempt instead of joining this one.
void DesktopTwitterClient::finish(bool ok) {
    core_.end();
    requestToken_.clear();
    requestSecret_.clear();
    // Moved to a local list because a callback may call startAuthorisation(), which appends to
    // waiters_ and would upset a loop running over it.
    std::vector<Waiter> waiting;
    waiting.swap(waiters_);
    for (Waiter& w : waiting) {
        if (ok && w.ok) w.ok();
        if (!ok && w.fail) w.fail();
    }
}

void DesktopTwitterClient::tweet(const std::string& text, const std::string& image,
                                 std::function<void(const TweetResult&)> onResult) {
    attempt(text, core_.resolveImage(image), std::move(onResult), false);
}

// Uploads the picture, then posts the text with its media id. A 401 on the first try leads to a
// new authorisation and one more try with retried set; a second 401 ends it. An empty id in the
// result tells the caller that nothing was posted.
void DesktopTwitterClient::attempt(const std::string& text, const std::string& imagePath,
                                   std::function<void(const TweetResult&)> onResult, bool retried) {
    const BuildSettings* s = core_.env().settings;
    // Read anew on each try, so the second one signs with the token that exchange() has just
    // stored.
    OAuthCredentials creds = credentials(true);
    if (!isSetUp() || creds.token.empty() || !s) {
        logLine("twitter: not logged in; nothing posted");
        core_.onUi([onResult, text] { onResult({text, ""}); });
        return;
    }
    std::error_code ec;
    // The error_code form returns false instead of throwing, so an empty or unreadable path ends
    // here as well.
    if (!std::filesystem::is_regular_file(imagePath, ec)) {
        logLine("twitter: no picture at " + imagePath + "; nothing posted");
        core_.onUi([onResult, text] { onResult({text, ""}); });
        return;
    }
    const std::string uploadUrl = s->twitterUploadUrl + "/1.1/media/upload.json";
    const std::string postUrl = s->twitterApiUrl + "/2/tweets";
    // Both signatures now, on the UI thread; multipart and JSON bodies are not signed.
    const std::string uploadAuth = authorise("POST", uploadUrl, {}, creds, {});
    const std::string postAuth = authorise("POST", postUrl, {}, creds, {});
    AuthStore* store = core_.env().store;
    core_.call<std::pair<Step, std::string>>(
        [this, uploadUrl, postUrl, uploadAuth, postAuth, imagePath, text, store] {
            // The stored authorisation is no longer good: forget it (the login then runs again).
            auto refused = [store](Step st) {
                if (st.refused && store) store->forget(kService);
                return st;
            };
            Step st;
            HttpRequest up;
            up.method = "POST";
            up.url = uploadUrl;
            up.headers = {uploadAuth};
            up.parts = {HttpPart{"media", "", imagePath, ""}};
            HttpResponse ur = core_.http(up);
            std::string mediaId = jsonText(ur.body, {"media_id_string"});
            // An answer without a media id counts as a failure even with a good status, since the
            // post would have no picture to name.
            if (!ur.ok() || mediaId.empty()) {
                st.refused = ur.status == 401;
                return std::make_pair(refused(st), "upload: " + describe(ur));
            }
            // The innermost braces make an array of one: text "Hi" and id "710" give
            // {"media":{"media_ids":["710"]},"text":"Hi"}.
            nlohmann::json body{{"text", text}, {"media", {{"media_ids", {mediaId}}}}};
            HttpRequest post;
            post.method = "POST";
            post.url = postUrl;
            post.headers = {postAuth};
            post.contentType = "application/json";
            // By default dump() throws on text that is not valid UTF-8; with replace, bad bytes
            // become the replacement character and the post goes out.
            post.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            HttpResponse pr = core_.http(post);
            st.a = jsonText(pr.body, {"data", "id"});
            st.ok = pr.ok() && !st.a.empty();
            st.refused = pr.status == 401;
            return std::make_pair(refused(st), "post: " + describe(pr));
        },
        [this, text, imagePath, onResult, retried](std::pair<Step, std::string> r) {
            if (r.first.ok) {
                onResult({text, r.first.a});
                return;
            }
            logLine("twitter: nothing posted (" + r.second + ")");
            if (r.first.refused && !retried) {
                // The second try waits as an ordinary waiter and starts from finish(true). It
                // uploads the picture again, as the media id of the first try is not kept.
                startAuthorisation([this, text, imagePath, onResult] { attempt(text, imagePath, onResult, true); },
                                   [onResult, text] { onResult({text, ""}); });
                return;
            }
            onResult({text, ""});
        });
}

}  // namespace hm::net
