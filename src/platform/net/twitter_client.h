#pragma once
// The desktop Twitter client: OAuth 1.0a in three legs (request token, the authorisation page
// in the system browser, access token), the callback caught on the loopback or a code typed
// into the panel, then the picture's upload and the post. Addresses come from the build
// settings at the moment of each request.
#include <string>
#include <vector>

#include "platform/net/social_core.h"
#include "platform/services/social.h"

namespace hm::net {

class DesktopTwitterClient : public TwitterClient {
public:
    static constexpr const char* kService = "twitter";
    explicit DesktopTwitterClient(SocialEnv env);
    ~DesktopTwitterClient() override;

    void init(const std::string& consumerKey, const std::string& consumerSecret,
              const std::string& callbackUrl) override;
    bool isSetUp() const override;
    void login(std::function<void()> onSuccess, std::function<void()> onFailure) override;
    void tweet(const std::string& text, const std::string& image,
               std::function<void(const TweetResult&)> onResult) override;

private:
    struct Waiter {
        std::function<void()> ok, fail;
    };
    std::string owner() const;
    OAuthCredentials credentials(bool withToken) const;
    std::string authorise(const std::string& method, const std::string& url, const Params& form,
                          const OAuthCredentials& creds, const Params& extra) const;
    void startAuthorisation(std::function<void()> ok, std::function<void()> fail);
    void exchange(uint64_t id, const std::string& verifier);
    void finish(bool ok);
    void attempt(const std::string& text, const std::string& imagePath,
                 std::function<void(const TweetResult&)> onResult, bool retried);

    std::string key_, secret_, callback_;
    std::vector<Waiter> waiters_;
    std::string requestToken_, requestSecret_;    // of the authorisation under way
    std::shared_ptr<std::string> expectedToken_;  // the callback's token, read by the listener
    std::shared_ptr<std::mutex> expectedMutex_;
    ClientCore core_;  // last: its threads stop before the members above go
};

}  // namespace hm::net
