#include "platform/store/build_settings_file.h"

#include <cstdlib>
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
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "settings file is not a JSON object: " + path;
        return s;
    }
    auto take = [&](const char* key, std::string& field) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    take("appStore", s.appStore);
    take("productUrlApple", s.productUrlApple);
    take("productUrlGoogle", s.productUrlGoogle);
    take("productUrlAmazon", s.productUrlAmazon);
    take("appleStoreHost", s.appleStoreHost);
    take("appleStoreId", s.appleStoreId);
    take("androidPackageId", s.androidPackageId);
    take("appleMailStoreUrl", s.appleMailStoreUrl);
    take("facebookPageUrl", s.facebookPageUrl);
    take("supportMail", s.supportMail);
    take("twitterAccount", s.twitterAccount);
    take("twitterConsumerKey", s.twitterConsumerKey);
    take("twitterConsumerSecret", s.twitterConsumerSecret);
    take("twitterCallbackUrl", s.twitterCallbackUrl);
    take("twitterApiUrl", s.twitterApiUrl);
    take("twitterUploadUrl", s.twitterUploadUrl);
    take("twitterAuthorizeUrl", s.twitterAuthorizeUrl);
    take("facebookAppId", s.facebookAppId);
    take("facebookAuthorizeUrl", s.facebookAuthorizeUrl);
    take("facebookGraphUrl", s.facebookGraphUrl);
    take("facebookRedirectUrl", s.facebookRedirectUrl);
    take("facebookScope", s.facebookScope);
    if (error) error->clear();
    return s;
}

}  // namespace hm

namespace hm {
std::string buildSettingsPath(const std::string& resourceDir) {
    if (const char* p = std::getenv("HARMOLIN_SETTINGS"); p && *p) return p;
    return resourceDir + "/settings.json";
}
}  // namespace hm
