/*
 * Runs an httplib server on its own thread and carries each login from step to step by remembering
 * what the last one said. A signed token request leaves the callback address that the
 * authorisation page and the access token exchange then read; a Facebook dialog leaves the
 * challenge and redirect address that its exchange compares. Uploaded pictures wait under an id
 * until a tweet names one. Handlers run on the server's threads while the test reads from its own,
 * so strings and containers are guarded by mutex_, and the switches a test flips are atomics.
 */
#pragma once
// A fake of the two social services on 127.0.0.1 (plain HTTP, a free port), started and
// stopped by each test: Twitter's OAuth 1.0a endpoints (it checks every signature with the
// credentials it issued), the authorisation page, the picture upload and the post; Facebook's
// login dialog (PKCE checked), its token exchange and the photo post. It records what was
// posted, and can refuse, fail or stall on request. playBrowser() plays the browser: it opens
// the authorisation page and follows its redirect back to the app.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/crypto.h"
#include "platform/net/oauth1.h"

namespace hm::test {

// The handlers capture this, so the object has to stay where it was built until its server has
// stopped.
class FakeSocialService {
public:
    // The made-up build's credentials the fake accepts.
    static constexpr const char* kConsumerKey = "cKey0123456789abcdef";
    // Never sent or compared as such: it only goes into the HMAC key with which signedBy()
    // recomputes a signature.
    static constexpr const char* kConsumerSecret = "cSecret0123456789abcdef0123456789abcdefgh";
    static constexpr const char* kAppId = "1234567890";
    // What the fake hands out (secrets a test looks for in the logs).
    static constexpr const char* kRequestToken = "reqTok-111";
    // Signs the access token exchange only; uploads and tweets are signed with kAccessSecret.
    static constexpr const char* kRequestSecret = "reqSecret-222";
    static constexpr const char* kVerifier = "verif-333";
    // Takes the place of kVerifier when the callback is "oob": the page shows it instead of
    // redirecting, and the exchange then accepts this value alone.
    static constexpr const char* kPin = "4711";
    static constexpr const char* kAccessToken = "accTok-444";
    static constexpr const char* kAccessSecret = "accSecret-555";
    static constexpr const char* kFbCode = "fbCode-666";
    static constexpr const char* kFbToken = "fbToken-777";

    // The picture and its name stay empty when a post brings no picture, or names a media id that
    // was not uploaded.
    struct Post {
        std::string text;       // tweet text / Facebook message
        std::string picture;    // the picture's bytes
        std::string pictureName;
    };

    // How the fake behaves; set before the request it concerns.
    std::atomic<bool> denyOnPage{false};     // the player refuses on the authorisation page
    // Shared by both services, and cleared by a successful token exchange of either one. The
    // Facebook photo post reports it as status 400 with code 190 in the body, not as 401.
    std::atomic<bool> refuseTokens{false};   // the access token is no longer good (401)
    // Looked at after the token check, so a refused token wins over it. It stays in force until
    // set back to zero, and picture uploads ignore it.
    std::atomic<int> postStatus{0};          // non-zero: the post answers with this status
    std::atomic<int> postDelayMs{0};         // the post waits this long before answering

    // The account name the access token answer gives, as it goes on the wire (form-encoded).
    void setScreenName(const std::string& encoded) {
        // The value goes into the answer's body untouched, so the caller encodes it: "a%26b"
        // arrives as one name, while a bare "&" would start another field.
        std::lock_guard<std::mutex> lock(mutex_);
        screenName_ = encoded;
    }

    // The Facebook photo post answers with this instead of creating a post (status 0: not).
    void answerPhotosWith(int status, const std::string& body, const std::string& type) {
        // Stays in force for later photo posts until a status of 0 is set; a refused token or a
        // non-zero postStatus is answered first.
        std::lock_guard<std::mutex> lock(mutex_);
        photoAnswer_ = {status, body, type};
    }

    FakeSocialService() {
        routes();
        // Binding before the thread starts means port_ is written once, before any handler can
        // read it, and so needs no lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most about a second (200 times 5 ms) for the accept loop, so that a test's
        // first request meets a running server.
        for (int i = 0; i < 200 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FakeSocialService() {
        // Comes before stop(): a handler still waiting in hold() would otherwise keep the server
        // thread, and the join below, busy until its delay ran out.
        releasePost();
        server_.stop();
        // A std::thread destroyed while joinable ends the program. The join also makes sure the
        // server loop is over before the members it uses go away.
        if (thread_.joinable()) thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    // Counts refused requests too, but only those that reach one of the registered routes.
    int requests() const { return requests_; }
    // The path is given without its query: a visit to "/oauth/authorize?oauth_token=x" counts
    // under "/oauth/authorize".
    int requestsTo(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    // Returns a copy, so the test can look through it while a handler appends another post.
    std::vector<Post> tweets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tweets_;
    }
    std::vector<Post> photos() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return photos_;
    }
    std::vector<std::string> signatureFailures() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return badSignatures_;
    }
    // The callback address the app asked Twitter to send the browser back to.
    std::string callback() const {
        // Empty until a correctly signed token request has come in.
        std::lock_guard<std::mutex> lock(mutex_);
        return callback_;
    }
    // True while a post is held by postDelayMs.
    bool postInFlight() const { return inFlight_; }
    void releasePost() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

    // Opens the page like a browser and follows the redirect back to the app; returns the
    // status of the last answer (the app's "done" page gives 200).
    static int playBrowser(const std::string& pageUrl, std::string* body = nullptr) {
        std::string rest = pageUrl.substr(pageUrl.find("://") + 3);
        size_t slash = rest.find('/');
        httplib::Client c("http://" + rest.substr(0, slash));
        c.set_follow_location(true);
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(5, 0);
        auto res = c.Get(rest.substr(slash).c_str());
        // 0 means that no answer came, for instance because nothing listens at the address; body
        // is then left as it was.
        if (!res) return 0;
        if (body) *body = res->body;
        return res->status;
    }

private:
    void hit(const httplib::Request& req) {
        ++requests_;
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[req.path];
    }

    // Checks the request's OAuth 1.0a signature with the secrets the fake issued.
    bool signedBy(const httplib::Request& req, const std::string& tokenSecret, net::Params* oauthOut = nullptr) {
        // Reads the header's parameters, rebuilds the base string from what arrived and signs it
        // again with the same secrets; the request passes only if both signatures are equal. Each
        // refusal is noted through fail().
        std::string header = req.get_header_value("Authorization");
        if (header.rfind("OAuth ", 0) != 0) return fail(req, "no OAuth header");
        net::Params oauth;
        std::string rest = header.substr(6);
        size_t pos = 0;
        // Takes one name="value" pair per turn. With oauth_nonce="a%2Bb", oauth_token="t" the
        // first turn yields oauth_nonce and a+b and stops behind the closing quote; the second
        // name is then cut out as ", oauth_token", and its leading comma and blank are stripped. A
        // broken pair ends the loop, and the checks below judge what was read.
        while (pos < rest.size()) {
            size_t eq = rest.find('=', pos);
            if (eq == std::string::npos) break;
            std::string key = rest.substr(pos, eq - pos);
            while (!key.empty() && (key.front() == ' ' || key.front() == ',')) key.erase(0, 1);
            size_t q1 = rest.find('"', eq), q2 = rest.find('"', q1 + 1);
            if (q1 == std::string::npos || q2 == std::string::npos) break;
            oauth.emplace_back(net::percentDecode(key, false), net::percentDecode(rest.substr(q1 + 1, q2 - q1 - 1), false));
            pos = q2 + 1;
        }
        if (net::paramValue(oauth, "oauth_consumer_key") != kConsumerKey) return fail(req, "wrong consumer key");
        // OAuth 1.0a signs the fields of a form body along with the header's parameters, but not a
        // JSON or multipart body, so tweets and uploads are signed over the header alone. The list
        // still holds oauth_signature, which signatureBaseString() leaves out.
        net::Params all = oauth;
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            for (auto& [k, v] : net::parseForm(req.body)) all.emplace_back(k, v);
        // req.path carries no query, so a client that signs query parameters does not match here.
        std::string base = net::signatureBaseString(req.method, url() + req.path, all);
        std::string expected = net::hmacSha1Signature(base, kConsumerSecret, tokenSecret);
        if (net::paramValue(oauth, "oauth_signature") != expected) return fail(req, "bad signature");
        // Filled only on success; after a refusal the caller's list is unchanged.
        if (oauthOut) *oauthOut = oauth;
        return true;
    }
    // Returns false so that a check can end with "return fail(...)". It locks mutex_, which is not
    // recursive, so signedBy() must not be called with that lock held. An entry reads like
    // "/2/tweets: bad signature".
    bool fail(const httplib::Request& req, const std::string& why) {
        std::lock_guard<std::mutex> lock(mutex_);
        badSignatures_.push_back(req.path + ": " + why);
        return false;
    }

    void routes() {
        // ---- Twitter
        server_.Post("/oauth/request_token", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            net::Params oauth;
            // No token exists yet at this step, so the token half of the signing key is empty.
            if (!signedBy(req, "", &oauth)) {
                res.status = 401;
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                callback_ = net::paramValue(oauth, "oauth_callback");
            }
            res.set_content(std::string("oauth_token=") + kRequestToken + "&oauth_token_secret=" + kRequestSecret +
                                "&oauth_callback_confirmed=true",
                            "application/x-www-form-urlencoded");
        });
        server_.Get("/oauth/authorize", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            std::string cb;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                cb = callback_;
            }
            if (req.get_param_value("oauth_token") != kRequestToken) {
                res.status = 400;
                return;
            }
            if (cb == "oob") {
                res.set_content(std::string("<html><body>Your code: <b id=pin>") + kPin + "</b></body></html>", "text/html");
                return;
            }
            std::string q = denyOnPage ? std::string("?denied=") + kRequestToken
                                       : std::string("?oauth_token=") + kRequestToken + "&oauth_verifier=" + kVerifier;
            res.set_redirect(cb + q);
        });
        server_.Post("/oauth/access_token", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            net::Params oauth;
            std::string verifier;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                verifier = callback_ == "oob" ? kPin : kVerifier;
            }
            // signedBy() has to come first, as it fills the list the other two comparisons read. A
            // wrong token or verifier gives 401 without an entry in signatureFailures().
            if (!signedBy(req, kRequestSecret, &oauth) || net::paramValue(oauth, "oauth_token") != kRequestToken ||
                net::paramValue(oauth, "oauth_verifier") != verifier) {
                res.status = 401;
                return;
            }
            refuseTokens = false;  // a fresh authorisation is good again
            std::string name;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                name = screenName_;
            }
            res.set_content(std::string("oauth_token=") + kAccessToken + "&oauth_token_secret=" + kAccessSecret +
                                "&user_id=42&screen_name=" + name,
                            "application/x-www-form-urlencoded");
        });
        server_.Post("/1.1/media/upload.json", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            // With refuseTokens set the signature is not looked at, so a deliberate refusal leaves
            // no entry in signatureFailures().
            if (refuseTokens || !signedBy(req, kAccessSecret) || !req.has_file("media")) {
                res.status = 401;
                res.set_content(R"({"errors":[{"code":89,"message":"Invalid or expired token."}]})", "application/json");
                return;
            }
            auto media = req.get_file_value("media");
            std::lock_guard<std::mutex> lock(mutex_);
            // Ids count up from "1", and since entries are never removed none is used twice. After
            // the insertion size() equals the new id, which is what the answer below sends.
            media_[std::to_string(media_.size() + 1)] = {media.content, media.filename};
            res.set_content(R"({"media_id":)" + std::to_string(media_.size()) + R"(,"media_id_string":")" +
                                std::to_string(media_.size()) + "\"}",
                            "application/json");
        });
        server_.Post("/2/tweets", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            // The wait comes before the checks, so a setting changed while the post is held still
            // decides its answer.
            hold();
            if (refuseTokens || !signedBy(req, kAccessSecret)) {
                res.status = 401;
                return;
            }
            if (int s = postStatus.load()) {
                res.status = s;
                res.set_content(R"({"title":"Service Unavailable"})", "application/json");
                return;
            }
            // Parsing without exceptions turns bad JSON into a value that is not an object; text
            // and media then stay empty.
            auto body = nlohmann::json::parse(req.body, nullptr, false);
            std::string text, media;
            if (body.is_object() && body.contains("text")) text = body["text"].get<std::string>();
            if (body.is_object() && body.contains("media")) media = body["media"]["media_ids"][0].get<std::string>();
            std::lock_guard<std::mutex> lock(mutex_);
            Post p{text, "", ""};
            // A tweet without a picture has an empty media id, which is not found, and so is
            // recorded as text only.
            if (auto it = media_.find(media); it != media_.end()) {
                p.picture = it->second.first;
                p.pictureName = it->second.second;
            }
            tweets_.push_back(p);
            res.status = 201;
            // The number of tweets is put behind "17": the first gets the id "171", the second
            // "172".
            res.set_content(R"({"data":{"id":"17)" + std::to_string(tweets_.size()) + R"(","text":"ok"}})",
                            "application/json");
        });
        // ---- Facebook
        server_.Get("/fb/dialog/oauth", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            if (req.get_param_value("client_id") != kAppId || req.get_param_value("code_challenge_method") != "S256" ||
                req.get_param_value("response_type") != "code") {
                res.status = 400;
                return;
            }
            std::string redirect = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
            {
                // The challenge can only be checked once the verifier arrives with the exchange,
                // so it is kept until then, with the address that the exchange must repeat.
                std::lock_guard<std::mutex> lock(mutex_);
                challenge_ = req.get_param_value("code_challenge");
                redirect_ = redirect;
            }
            // The state goes back in both outcomes, so the app can match a refusal to its own
            // login too. It was decoded on arrival and has to be encoded again.
            std::string q = denyOnPage ? "?error=access_denied&state=" + net::percentEncode(state)
                                       : std::string("?code=") + kFbCode + "&state=" + net::percentEncode(state);
            res.set_redirect(redirect + q);
        });
        server_.Post("/fb/oauth/access_token", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            std::string challenge, redirect;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                challenge = challenge_;
                redirect = redirect_;
            }
            const std::string verifier = req.get_param_value("code_verifier");
            // PKCE: the hash of the verifier, in base64url, has to equal the challenge sent to the
            // dialog, which ties the exchange to the app that opened it. 43 characters is the
            // shortest verifier the standard allows.
            if (req.get_param_value("client_id") != kAppId || req.get_param_value("code") != kFbCode ||
                req.get_param_value("redirect_uri") != redirect || verifier.size() < 43 ||
                net::base64Url(net::sha256(verifier)) != challenge) {
                res.status = 400;
                res.set_content(R"({"error":{"message":"bad code","code":100}})", "application/json");
                return;
            }
            refuseTokens = false;
            res.set_content(std::string(R"({"access_token":")") + kFbToken + R"(","token_type":"bearer"})",
                            "application/json");
        });
        server_.Post("/fb/me/photos", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            hold();
            // Facebook requests carry the token itself instead of a signature. The status is 400,
            // as for a bad code, so a client has to tell a dead token by the code in the body.
            if (refuseTokens || req.get_header_value("Authorization") != std::string("Bearer ") + kFbToken) {
                res.status = 400;
                res.set_content(R"({"error":{"message":"Invalid OAuth access token.","type":"OAuthException","code":190}})",
                                "application/json");
                return;
            }
            if (int s = postStatus.load()) {
                res.status = s;
                res.set_content(R"({"error":{"message":"Try later","code":2}})", "application/json");
                return;
            }
            {
                // The braces end this lock before the same mutex is locked again below; without
                // them the handler would block itself.
                std::lock_guard<std::mutex> lock(mutex_);
                if (photoAnswer_.status) {
                    res.status = photoAnswer_.status;
                    res.set_content(photoAnswer_.body, photoAnswer_.type.c_str());
                    return;
                }
            }
            Post p;
            if (req.has_file("message")) p.text = req.get_file_value("message").content;
            if (req.has_file("source")) {
                p.picture = req.get_file_value("source").content;
                p.pictureName = req.get_file_value("source").filename;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            photos_.push_back(p);
            // Ids are "90" followed by the count, so the first photo gets "901"; the post_id is
            // the same for all.
            res.set_content(R"({"id":"90)" + std::to_string(photos_.size()) + R"(","post_id":"1_90"})", "application/json");
        });
    }

    // Holds a post for postDelayMs, or until released.
    void hold() {
        int ms = postDelayMs.load();
        if (ms <= 0) return;
        inFlight_ = true;
        std::unique_lock<std::mutex> lock(mutex_);
        // Drops a release left over from an earlier post, so that this one really waits.
        released_ = false;
        // Waiting gives up mutex_, so other requests and the test's getters go on while a post is
        // held. Time-out and release end alike: the handler carries on with the post.
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return released_; });
        // Cleared before the post is checked and recorded, so false does not yet mean that it
        // shows up in tweets() or photos().
        inFlight_ = false;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::atomic<bool> inFlight_{false};
    std::map<std::string, int> hits_;
    // One value each, overwritten by the next login, so only one login per service can be under
    // way at a time.
    std::string callback_, challenge_, redirect_;
    std::string screenName_ = "player";
    // A status of 0 means that no answer is set and photo posts are recorded as usual.
    struct Answer {
        int status = 0;
        std::string body, type;
    } photoAnswer_;
    // Media id to the picture's bytes and file name, in that order.
    std::map<std::string, std::pair<std::string, std::string>> media_;
    std::vector<Post> tweets_, photos_;
    std::vector<std::string> badSignatures_;
};

}  // namespace hm::test
