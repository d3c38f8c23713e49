/*
 * Reads the build's store links, contact address and service keys from a JSON file, keeping the
 * defaults for whatever it cannot read.
 */
#include "app/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace hm {

BuildSettings loadBuildSettings(const std::string& path, std::string* error) {
    BuildSettings s;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "settings file not found: " + path;
        return s;
    }
    // With exceptions off, a syntax error comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "settings file is not a JSON object: " + path;
        return s;
    }
    auto take = [&](const char* key, std::string& field) {
        // A missing key or a value that is not a string leaves the field's default and counts as
        // no error.
        if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    take("appStore", s.appStore);
    take("appStoreUrl", s.appStoreUrl);
    take("googlePlayUrl", s.googlePlayUrl);
    take("amazonUrl", s.amazonUrl);
    take("rateAppleUrl", s.rateAppleUrl);
    take("rateGoogleUrl", s.rateGoogleUrl);
    take("rateAmazonUrl", s.rateAmazonUrl);
    take("facebookPageUrl", s.facebookPageUrl);
    take("supportMail", s.supportMail);
    take("twitterConsumerKey", s.twitterConsumerKey);
    take("twitterConsumerSecret", s.twitterConsumerSecret);
    take("twitterCallbackUrl", s.twitterCallbackUrl);
    take("facebookAppId", s.facebookAppId);
    // Clears a message left from an earlier call, so after success the caller finds no error text.
    if (error) error->clear();
    return s;
}

}  // namespace hm
