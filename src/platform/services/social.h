#pragma once
// The two social clients the app posts through, and the panel the player sees while granting
// the app access in the browser. The desktop clients (platform/net) speak HTTPS to the
// services; every action and event they take runs later, on the UI thread, so the app never
// waits for the network.
#include <functional>
#include <map>
#include <string>

namespace hm {

// What the player sees while a service's authorisation page is open in the browser: a
// full-screen panel with a Cancel button, and a field for a code where the service gives one
// to type in instead of sending the player back to the app.
struct AuthorisationInfo {
    std::string service;     // "Twitter", "Facebook"
    bool acceptsCode = false;
};

class AuthorisationPrompt {
public:
    virtual ~AuthorisationPrompt() = default;
    // Called on the UI thread. onCancel runs when the player cancels; onCode with a code the
    // player typed (only when acceptsCode).
    virtual void open(const AuthorisationInfo& info, std::function<void()> onCancel,
                      std::function<void(const std::string& code)> onCode) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// How long the clients wait. The defaults suit the real services; tests shorten them.
struct SocialTimeouts {
    int connectMs = 10000;
    int requestMs = 60000;         // a whole request, the picture's upload included
    int authorisationMs = 300000;  // the player's time on the authorisation page
};

class TwitterClient {
public:
    virtual ~TwitterClient() = default;
    // Set up once at start-up with the build's credentials and callback address. Without a
    // key and a secret the client is not set up and every login fails.
    virtual void init(const std::string& consumerKey, const std::string& consumerSecret,
                      const std::string& callbackUrl) = 0;
    virtual bool isSetUp() const = 0;
    // With an authorisation stored from an earlier use, onSuccess runs at once; otherwise the
    // authorisation page opens, and onSuccess runs when the player has granted access (the
    // authorisation is then stored). onFailure runs when the client is not set up, the
    // service refuses, the page times out or the player cancels.
    virtual void login(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;
    struct TweetResult {
        std::string text;  // the text that was posted
        std::string id;    // the new tweet's id; empty when the post failed
    };
    // Posts text with an image: a full file path, or a file name in the resource folder. An
    // authorisation the service refuses is forgotten, and the login runs once more.
    virtual void tweet(const std::string& text, const std::string& image,
                       std::function<void(const TweetResult&)> onResult) = 0;
};

// What the Facebook client reports to the listener given at login.
struct FacebookEvent {
    std::string name = "fbconnect";
    std::string type;        // "session" for the login, "request" for a request's result
    std::string phase;       // session: "login", "loginFailed" or "loginCancelled"
    bool isError = false;
    std::string response;    // request: the service's answer (never a token)
};

struct FacebookRequest {
    std::string path;                           // e.g. "me/photos"
    std::string method = "POST";
    std::map<std::string, std::string> params;  // e.g. "message"
    std::string sourcePath;                     // a file sent as the "source" (a photo); may be empty
};

class FacebookClient {
public:
    virtual ~FacebookClient() = default;
    // Without an application id the client is not set up.
    virtual void init(const std::string& appId) = 0;
    virtual bool isSetUp() const = 0;
    // Keeps the listener for this login and the requests after it. With a stored
    // authorisation the listener hears phase "login" at once; otherwise after the player has
    // granted access in the browser.
    virtual void login(std::function<void(const FacebookEvent&)> listener) = 0;
    // The listener hears the result (type "request"). An authorisation the service refuses is
    // forgotten, and the login runs once more before the request is retried.
    virtual void request(const FacebookRequest& request) = 0;
};

}  // namespace hm
