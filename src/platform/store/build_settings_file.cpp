/*
 * Turns the JSON settings file into a BuildSettings that starts from its defaults and is
 * overwritten key by key. A file that cannot be opened or parsed returns those defaults early,
 * with the reason in error. Otherwise each text setting goes through one small copier, and the
 * cover list through its own filter. A value of the wrong JSON kind is passed over without being
 * reported.
 */
#include "platform/store/build_settings_file.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hm {

namespace {
// A cover names a plain file of images/credits/: no folders, so a settings file cannot point
// the credits at another file. Entries that are not {"image": NAME, "url": ADDRESS} are left out.
bool plainFileName(const std::string& name) {
    // "cover.png" passes; "", "..", "a/b.png" and "a\b.png" do not. Both separators are refused
    // whatever the platform.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

void takeCovers(const nlohmann::json& j, std::vector<CreditCover>& out) {
    auto it = j.find("creditCovers");
    if (it == j.end() || !it->is_array()) return;
    // Cleared only once the key is known to hold an array: a missing or mistyped key keeps the
    // default covers, while [] leaves none.
    out.clear();
    for (const auto& e : *it) {
        if (!e.is_object()) continue;
        auto image = e.find("image"), url = e.find("url");
        // The kind checks come before get, which throws on a mismatch; one bad entry costs only
        // itself.
        if (image == e.end() || url == e.end() || !image->is_string() || !url->is_string()) continue;
        CreditCover c{image->get<std::string>(), url->get<std::string>()};
        if (plainFileName(c.image)) out.push_back(std::move(c));
    }
}
}  // namespace

BuildSettings loadBuildSettings(const std::string& path, std::string* error) {
    BuildSettings s;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "settings file not found: " + path;
        return s;
    }
    // With exceptions off, malformed text yields a discarded value, which the next test turns into
    // an error.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "settings file is not a JSON object: " + path;
        return s;
    }
    // Copies a key only when it holds a string, so a number or null leaves the default, but ""
    // does replace it.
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
    take("projectUrl", s.projectUrl);
    take("makerUrl", s.makerUrl);
    take("makerStoreUrlApple", s.makerStoreUrlApple);
    take("makerStoreUrlGoogle", s.makerStoreUrlGoogle);
    takeCovers(j, s.creditCovers);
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
    // A variable that is set but empty counts as unset.
    if (const char* p = std::getenv("HARMOLIN_SETTINGS"); p && *p) return p;
    return resourceDir + "/settings.json";
}
}  // namespace hm
