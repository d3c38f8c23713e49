// Problems the app works around are told on the screen, once, in plain words, and the app
// goes on: here, a resource folder that is not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/log.h"
#include "harness/harness.h"
#include "platform/ui/display.h"
#include "platform/ui/notice_banner.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

std::string bannerTexts(Harness& h) {
    std::string all;
    for (int i = 1; i < 100; ++i) {
        const std::string name = "notice." + std::to_string(i) + ".text";
        if (h.exists(name)) all += h.textOf(name) + "\n";
    }
    return all;
}

TEST(Notices, AMissingResourceFolderIsToldOnTheScreenOnceAndTheCoachStillOpens) {
    takePlayerMessages();
    fs::path nowhere = fs::temp_directory_path() / "hm_no_such_resources";
    fs::remove_all(nowhere);
    HarnessOptions o;
    o.resourceDir = nowhere.string();
    o.firstScene = "vibe";
    Harness h(o);
    ASSERT_TRUE(h.ok()) << h.error();
    h.step(30);
    const std::string told = bannerTexts(h);
    EXPECT_NE(told.find("were not found in " + nowhere.string()), std::string::npos) << told;
    EXPECT_NE(told.find("drum sounds could not be loaded"), std::string::npos) << told;
    EXPECT_EQ(h.scenes().currentId(), "vibe");
    // Banners let touches through and go away by themselves.
    const int shown = noticeBannerCount(h.display());
    EXPECT_GE(shown, 2);
    h.stepMs(NoticeBannerStyle::kShowMs + NoticeBannerStyle::kFadeMs + 500);
    EXPECT_EQ(noticeBannerCount(h.display()), 0);
}

}  // namespace
}  // namespace hm
