#pragma once
// Build settings for outside services: addresses, ids and credentials, chosen with the build
// and read from a settings file (platform/store/build_settings_file.h), never constants of
// the code.
#include <string>

namespace hm {

struct BuildSettings {
    std::string appStore = "google";  // "apple", "google", anything else = Amazon
    std::string productUrlApple;      // product page per store
    std::string productUrlGoogle;
    std::string productUrlAmazon;
    std::string appleStoreHost = "https://itunes.apple.com";  // web host of the rating page
    std::string appleStoreId;
    std::string androidPackageId;
    std::string appleMailStoreUrl;    // store page named in the tell-a-friend mail
    std::string facebookPageUrl;
    std::string supportMail;
    std::string twitterAccount;       // with its leading at-sign
    std::string twitterConsumerKey;
    std::string twitterConsumerSecret;
    std::string twitterCallbackUrl;
    std::string facebookAppId;

    // Product page of the store the build serves.
    const std::string& productUrl() const;
    // Rating page of the store the build serves.
    std::string rateUrl() const;
};

}  // namespace hm
