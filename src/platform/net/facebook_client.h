#pragma once
// The desktop Facebook client: the OAuth 2 login in the system browser with a loopback
// redirect and PKCE (S256), the code exchanged for a token, then Graph requests such as a
// photo with its caption. Addresses come from the build settings at each request.
#include <functional>
#include <string>

#include "platform/net/social_core.h"
#include "platform/services/social.h"

namespace hm::net {

class DesktopFacebookClient : public FacebookClient {
public:
    static constexpr const char* kService = "facebook";
    explicit DesktopFacebookClient(SocialEnv env);
    ~DesktopFacebookClient() override;

    void init(const std::string& appId) override { appId_ = appId; }
    bool isSetUp() const override { return !appId_.empty(); }
    void login(std::function<void(const FacebookEvent&)> listener) override;
    void request(const FacebookRequest& request) override;

    // The PKCE challenge of a verifier: URL-safe Base64 of its SHA-256.
    static std::string challengeOf(const std::string& verifier);
    // Graph paths are plain segments ("me/photos"): nothing the caller passes can change the
    // host or climb out of the API.
    static bool validPath(const std::string& path);

private:
    std::string owner() const;
    std::string token() const;
    void emit(FacebookEvent e);
    void emitSession(const std::string& phase);
    void emitRequest(bool failed, const std::string& response);
    void authorise(std::function<void()> ok, std::function<void(const std::string& phase)> fail);
    void send(const FacebookRequest& request, bool retried);

    std::string appId_;
    std::function<void(const FacebookEvent&)> listener_;
    std::function<void()> authOk_;
    std::function<void(const std::string&)> authFail_;
    ClientCore core_;  // last: its threads stop before the members above go
};

}  // namespace hm::net
