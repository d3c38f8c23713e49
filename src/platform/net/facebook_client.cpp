/*
 * Logs the player in to Facebook through a web page and sends Graph requests with the token
 * gained. A login listens on a loopback address, shows the page, then exchanges the code that
 * comes back for a token, which goes into the store; each request reads it from there again. In
 * each core_.call the first function does the network and store work and the second acts on the
 * result. Callers joining a login under way share its outcome through authOk_ and authFail_, and
 * results reach the player's side through the one listener given to login().
 */
#include "platform/net/facebook_client.h"

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/build_settings.h"
#include "core/log.h"
#include "platform/net/crypto.h"

namespace hm::net {

namespace {
struct Answer {
    bool ok = false;
    bool refused = false;
    std::string value;     // the token, or the request's answer
    std::string describe;  // for the log: status or error, never a body
};

std::string describe(const HttpResponse& r) {
    if (!r.answered()) return r.error;
    return "HTTP " + std::to_string(r.status);
}

// Graph refuses a token with 401, or with error code 190 in its answer.
bool refusedToken(const HttpResponse& r) {
    // jsonNumber gives -1 for a body that is not JSON, so an error page with another status is not
    // taken for a refused token.
    return r.status == 401 || jsonNumber(r.body, {"error", "code"}) == 190;
}
}  // namespace

DesktopFacebookClient::DesktopFacebookClient(SocialEnv env) : core_(std::move(env)) {}
DesktopFacebookClient::~DesktopFacebookClient() = default;

// The page's address carries only this hash; the verifier itself follows with the code, which
// shows that both come from the same client. The 32 hashed bytes make 43 characters without
// padding.
std::string DesktopFacebookClient::challengeOf(const std::string& verifier) { return base64Url(sha256(verifier)); }

// Keeps a request below the Graph address and free of a query of its own: "me/photos" passes,
// while "/me", "a/../b" and "me?x=1" do not.
bool DesktopFacebookClient::validPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return false;
    for (char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// With another application id or Graph address the owner differs, so a token stored earlier is no
// longer found and a new login is needed.
std::string DesktopFacebookClient::owner() const {
    return AuthStore::ownerOf(appId_, core_.env().settings ? core_.env().settings->facebookGraphUrl : "");
}

// Empty stands alike for no store, nothing stored and an entry of another owner; callers treat all
// three as not logged in.
std::string DesktopFacebookClient::token() const {
    if (!core_.env().store) return "";
    auto a = core_.env().store->get(kService, owner());
    return a ? a->token : "";
}

void DesktopFacebookClient::emit(FacebookEvent e) {
    // Until login() has set a listener, events are dropped.
    if (listener_) listener_(e);
}

void DesktopFacebookClient::emitSession(const std::string& phase) {
    FacebookEvent e;
    e.type = "session";
    e.phase = phase;
    e.isError = phase != "login";
    emit(e);
}

void DesktopFacebookClient::emitRequest(bool failed, const std::string& response) {
    FacebookEvent e;
    e.type = "request";
    e.isError = failed;
    e.response = response;
    emit(e);
}

void DesktopFacebookClient::login(std::function<void(const FacebookEvent&)> listener) {
    // Set before anything else, because every outcome below is reported through it. It stays in
    // place afterwards and receives the request events too.
    listener_ = std::move(listener);
    if (!isSetUp()) {
        logLine("facebook: no application id in this build");
        core_.onUi([this] { emitSession("loginFailed"); });
        return;
    }
    // A stored token is accepted without asking the service. One that has been revoked shows up
    // only when a request is refused.
    if (!token().empty()) {
        core_.onUi([this] { emitSession("login"); });
        return;
    }
    authorise([this] { emitSession("login"); }, [this](const std::string& phase) { emitSession(phase); });
}

// Serves both login() and the retry of a refused request. One of ok and fail is called when the
// attempt ends, and the token is not passed along: it is read from the store.
void DesktopFacebookClient::authorise(std::function<void()> ok, std::function<void(const std::string&)> fail) {
    const BuildSettings* s = core_.env().settings;
    if (core_.active()) {
        // A login is under way already: its outcome serves this one too.
        auto prevOk = authOk_;
        auto prevFail = authFail_;
        // The earlier callbacks run first. If a refused request joins a login, for example, the
        // login event goes out and then the request is sent again.
        authOk_ = [prevOk, ok] { if (prevOk) prevOk(); if (ok) ok(); };
        authFail_ = [prevFail, fail](const std::string& p) { if (prevFail) prevFail(p); if (fail) fail(p); };
        return;
    }
    authOk_ = std::move(ok);
    authFail_ = std::move(fail);
    auto finish = [this](bool good, const std::string& phase) {
        core_.end();
        // The attempt is ended and the callbacks are moved out before either runs, because a
        // listener may start a new login from inside its event. That login must find no active
        // attempt, and the callbacks it sets must not be cleared here.
        auto okFn = std::move(authOk_);
        auto failFn = std::move(authFail_);
        authOk_ = nullptr;
        authFail_ = nullptr;
        if (good && okFn) okFn();
        if (!good && failFn) failFn(phase);
    };
    if (!s) {
        finish(false, "loginFailed");
        return;
    }
    // Names this attempt, so that a late answer or a closed window can be told from the attempt
    // running by then.
    const uint64_t id = core_.begin();
    const std::string state = randomToken(24);
    const std::string verifier = randomToken(48);  // 64 characters of the allowed set
    if (state.empty() || verifier.empty()) {
        logLine("facebook: no random numbers for the login");
        finish(false, "loginFailed");
        return;
    }
    // The loopback address can be reached by other programs and pages, so a query counts only if
    // it brings back this attempt's state along with a code or an error.
    auto accept = [state](const Params& q) {
        return paramValue(q, "state") == state &&
               (!paramValue(q, "code").empty() || !paramValue(q, "error").empty());
    };
    // Shared because outcome is built before listen() returns the address it needs. The token
    // request must name the same redirect address as the page did.
    auto redirect = std::make_shared<std::string>();
    auto outcome = [this, id, verifier, redirect, finish](const LoopbackListener::Outcome& o) {
        if (o.timedOut) {
            logLine("facebook: the login page timed out");
            finish(false, "loginFailed");
            return;
        }
        if (std::string err = paramValue(o.query, "error"); !err.empty()) {
            logLine("facebook: the login was not granted (" + err + ")");
            // access_denied is OAuth's code for a player who said no, which is reported as a
            // cancellation; other errors count as failures.
            finish(false, err == "access_denied" ? "loginCancelled" : "loginFailed");
            return;
        }
        const BuildSettings* st = core_.env().settings;
        const std::string code = paramValue(o.query, "code");
        HttpRequest r;
        r.method = "POST";
        r.url = st->facebookGraphUrl + "/oauth/access_token";
        r.contentType = "application/x-www-form-urlencoded";
        r.body = formEncode({{"client_id", appId_}, {"redirect_uri", *redirect}, {"code_verifier", verifier}, {"code", code}});
        AuthStore* store = core_.env().store;
        // The owner is worked out here and carried by value, so the token is stored for the
        // settings in force when the exchange began.
        core_.call<Answer>(
            [this, r, store, owner = owner()] {
                HttpResponse res = core_.http(r);
                Answer a;
                a.value = jsonText(res.body, {"access_token"});
                // A success status without an access_token is still a failed login.
                a.ok = res.ok() && !a.value.empty();
                a.describe = describe(res);
                std::string why;
                // Kept for the run even when the file cannot be written.
                if (a.ok && store && !store->put(kService, owner, {a.value, "", ""}, &why)) {
                    logLine("facebook: the authorisation could not be stored: " + why);
                    tellPlayer("LoginNotSaved", {"Facebook", why});
                }
                // The token is in the store by now, so it is not carried on with the result.
                a.value.clear();
                return a;
            },
            [this, id, finish](Answer a) {
                // If the attempt was cancelled meanwhile, finish has already run. Running it again
                // would end a newer attempt and use up its callbacks.
                if (!core_.current(id)) return;
                if (!a.ok) {
                    logLine("facebook: no access token (" + a.describe + ")");
                    finish(false, "loginFailed");
                    return;
                }
                finish(true, "login");
            });
    };
    std::string why;
    *redirect = core_.listen(s->facebookRedirectUrl, accept, outcome, &why);
    if (redirect->empty()) {
        logLine("facebook: " + why);
        finish(false, "loginFailed");
        return;
    }
    Params query{{"client_id", appId_},
                 {"redirect_uri", *redirect},
                 {"state", state},
                 {"response_type", "code"},
                 {"code_challenge", challengeOf(verifier)},
                 {"code_challenge_method", "S256"}};
    // With no scope configured the parameter is left out instead of being sent empty.
    if (!s->facebookScope.empty()) query.emplace_back("scope", s->facebookScope);
    const std::string page = s->facebookAuthorizeUrl + "?" + formEncode(query);
    // The page comes after the listener, since its address must contain the redirect that listen()
    // chose.
    bool shown = core_.showPage(page, AuthorisationInfo{"Facebook", false},
                                [this, id, finish] {
                                    // Closing the window once the attempt is over must not report
                                    // a cancellation.
                                    if (!core_.current(id)) return;
                                    logLine("facebook: the player cancelled the login");
                                    finish(false, "loginCancelled");
                                },
                                {});
    // Ends the attempt when no page could be shown; otherwise it would stay active and later
    // logins would join it and wait.
    if (!shown) finish(false, "loginFailed");
}

void DesktopFacebookClient::request(const FacebookRequest& request) { send(request, false); }

// retried allows a single new login per request: a refusal with false logs in and sends again with
// true, and a second refusal is reported as a failure.
void DesktopFacebookClient::send(const FacebookRequest& req, bool retried) {
    const BuildSettings* s = core_.env().settings;
    const std::string tok = token();
    // Whatever cannot be sent still produces a failed request event, with an empty response, so
    // the listener is not left waiting.
    if (!s || tok.empty() || !validPath(req.path) || (req.method != "POST" && req.method != "GET")) {
        logLine("facebook: request not sent (not logged in, or not a Graph request)");
        core_.onUi([this] { emitRequest(true, ""); });
        return;
    }
    std::error_code ec;
    if (!req.sourcePath.empty() && !std::filesystem::is_regular_file(req.sourcePath, ec)) {
        logLine("facebook: no photo at " + req.sourcePath);
        core_.onUi([this] { emitRequest(true, ""); });
        return;
    }
    HttpRequest r;
    r.method = req.method;
    r.url = s->facebookGraphUrl + "/" + req.path;
    // The token travels in a header, never in an address that could be logged.
    r.headers = {"Authorization: Bearer " + tok};
    if (req.method == "POST") {
        // A POST sends each parameter as a form part, with the photo as a further part named
        // "source". A GET puts the parameters in the address and ignores sourcePath.
        for (const auto& [k, v] : req.params) r.parts.push_back(HttpPart{k, v, "", ""});
        if (!req.sourcePath.empty()) r.parts.push_back(HttpPart{"source", "", req.sourcePath, "image/jpeg"});
    } else {
        Params q(req.params.begin(), req.params.end());
        if (!q.empty()) r.url += "?" + formEncode(q);
    }
    AuthStore* store = core_.env().store;
    core_.call<Answer>(
        [this, r, store] {
            HttpResponse res = core_.http(r);
            Answer a;
            // Something in the service's place (a captive portal, a proxy's notice) may answer
            // 200 with a page of its own: that posted nothing.
            a.ok = res.answered() && graphCarriedOut(r.method, res.status, res.body);
            a.refused = refusedToken(res);
            // A token the service refuses is forgotten; the login then runs again.
            if (a.refused && store) store->forget(kService);
            a.value = res.body;
            a.describe = describe(res);
            return a;
        },
        [this, req, retried](Answer a) {
            if (a.ok) {
                emitRequest(false, a.value);
                return;
            }
            // A failure with status 200 can only come from the body, so the log says so.
            logLine("facebook: request failed (" + a.describe + (a.describe == "HTTP 200" ? ", not the service's answer)" : ")"));
            if (a.refused && !retried) {
                // The retry goes through send() again instead of reusing the built request,
                // because its header holds the refused token. If the login fails, the listener
                // gets a failed request event and no session event.
                authorise([this, req] { send(req, true); }, [this](const std::string&) { emitRequest(true, ""); });
                return;
            }
            emitRequest(true, a.value);
        });
}

}  // namespace hm::net
