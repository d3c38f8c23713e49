/*
 * Picks store addresses by an exact, case-sensitive match on the store name, so "Apple" falls
 * through to Amazon. The page getters return references into the settings object, valid only as
 * long as it lives, while rateUrl returns a string of its own because it joins parts.
 */
#include "core/build_settings.h"

namespace hm {

const std::string& BuildSettings::productUrl() const { return productUrlFor(appStore); }

const std::string& BuildSettings::productUrlFor(const std::string& store) const {
    if (store == "apple") return productUrlApple;
    if (store == "google") return productUrlGoogle;
    return productUrlAmazon;
}

const std::string& BuildSettings::makerStoreUrl() const {
    if (appStore == "apple") return makerStoreUrlApple;
    if (appStore == "google") return makerStoreUrlGoogle;
    return productUrlAmazon;
}

std::string BuildSettings::rateUrl() const {
    if (appStore == "apple")
        return appleStoreHost + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + appleStoreId +
               "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8";
    if (appStore == "google") return "market://details?id=" + androidPackageId;
    return productUrlAmazon;
}

}  // namespace hm
