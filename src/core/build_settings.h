#pragma once
// Build settings for outside services: addresses, ids and credentials, chosen with the build
// and read from a settings file (platform/store/build_settings_file.h; the shipped one is
// assets/settings.json), never constants of the code: an address the file does not give is
// empty, and what it serves is not offered.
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
    std::string appleStoreHost;       // web host of the rating page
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
    // Where the service sends the player back after the authorisation page: an address on
    // the loopback (http://127.0.0.1:PORT/PATH; port 0 = any free port) that the app listens
    // on, or "oob" for a code the player types in.
    std::string twitterCallbackUrl = "http://127.0.0.1:0/twitter-callback";
    std::string twitterApiUrl;        // tokens and posts
    std::string twitterUploadUrl;     // pictures
    std::string twitterAuthorizeUrl;  // the page the player grants access on
    std::string facebookAppId;
    std::string facebookAuthorizeUrl;  // the login page
    std::string facebookGraphUrl;      // tokens and posts, with the API's version
    // The loopback address the login page sends the player back to (port 0 = any free port).
    std::string facebookRedirectUrl = "http://127.0.0.1:0/facebook-callback";
    // Permissions the login asks for (comma-separated, as the service names them); empty = none.
    std::string facebookScope;

    // Product page of the store the build serves.
    const std::string& productUrl() const;
    // Product page of a store: "apple", "google", anything else = Amazon.
    const std::string& productUrlFor(const std::string& store) const;
    // Rating page of the store the build serves.
    std::string rateUrl() const;
};

}  // namespace hm
