#pragma once
// Authorisations the player granted, kept between runs in one file that only its owner can
// read (mode 0600, in a folder of mode 0700): the user's config folder, authorisations.json.
// Each is tied to the build's credential and the service's address it was granted for, so a
// build with another key, or a test's fake service, never uses it. Tokens are never logged.
// The file is read once; a write that fails keeps the change for the run. Only well-formed
// UTF-8 is kept: what a service sends is stored with its malformed bytes replaced by U+FFFD.
// Never throws; safe from any thread (the clients write from their worker, off the UI thread).
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace hm::net {

struct StoredAuthorisation {
    std::string token;
    std::string secret;   // empty where the service has none (Facebook)
    std::string account;  // the account's name or id, for the player's information
};

class AuthStore {
public:
    explicit AuthStore(std::string folder);
    ~AuthStore();
    static constexpr const char* kFileName = "authorisations.json";
    std::string path() const;

    // `owner` says which build and service address it belongs to (see ownerOf).
    std::optional<StoredAuthorisation> get(const std::string& service, const std::string& owner) const;
    bool put(const std::string& service, const std::string& owner, const StoredAuthorisation& auth,
             std::string* why = nullptr);
    void forget(const std::string& service);

    static std::string ownerOf(const std::string& credential, const std::string& serviceUrl);
    // Text as it is stored: malformed UTF-8 replaced by U+FFFD, everything else as it is.
    static std::string storable(const std::string& text);

private:
    nlohmann::json& all() const;  // the file's contents, read on first use (mutex held)
    bool save(std::string* why);  // mutex held
    std::string folder_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<nlohmann::json> cache_;
};

}  // namespace hm::net
