#pragma once
// Build settings for outside services: addresses, ids and credentials, chosen with the build
// and read from a settings file (platform/store/build_settings_file.h), never constants of
// the code.
#include <string>
#include <vector>

namespace hm {

// One cover of the second credits screen: a card picture in images/credits/ (a plain file
// name) and the page it opens.
struct CreditCover {
    std::string image;
    std::string url;
};

struct BuildSettings {
    std::string appStore = "google";  // "apple", "google", anything else = Amazon
    std::string productUrlApple;      // product page per store
    std::string productUrlGoogle;
    std::string productUrlAmazon;
    std::string appleStoreHost = "https://itunes.apple.com";  // web host of the rating page
    std::string appleStoreId;
    std::string androidPackageId;
    std::string appleMailStoreUrl;    // store page named in the tell-a-friend mail
    // Credits: the project's address, the maker's web site, the maker's page in each store
    // (Amazon: the product page of the rate button) and the six covers with their links.
    std::string projectUrl;
    std::string makerUrl;
    std::string makerStoreUrlApple;
    std::string makerStoreUrlGoogle;
    std::vector<CreditCover> creditCovers;
    // The maker's page in the store the build serves.
    const std::string& makerStoreUrl() const;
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
