#pragma once
// Build settings for outside services: read from a settings file (resources/settings.json,
// overridable by $HARMOLIN_SETTINGS), never constants in the code.
#include <string>

namespace hm {

struct BuildSettings {
    std::string appStore = "google";  // "apple", "google", anything else = Amazon
    std::string appStoreUrl;          // product page per store
    std::string googlePlayUrl;
    std::string amazonUrl;
    std::string rateAppleUrl;
    std::string rateGoogleUrl;
    std::string rateAmazonUrl;
    std::string facebookPageUrl;
    std::string supportMail;
    std::string twitterConsumerKey;
    std::string twitterConsumerSecret;
    std::string twitterCallbackUrl;
    std::string facebookAppId;
};

// Reads the JSON settings file; missing keys keep their defaults; an unreadable or malformed
// file gives the defaults and sets error to a one-line reason.
BuildSettings loadBuildSettings(const std::string& path, std::string* error = nullptr);

}  // namespace hm
