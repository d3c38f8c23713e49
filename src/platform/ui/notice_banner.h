#pragma once
// Plain-words messages about problems the app works around (a missing sound, settings that
// cannot be saved): a banner along the bottom of the screen above everything, which lets
// touches through and fades away by itself. Several messages stack, newest at the bottom.
#include <string>

namespace hm {

class Display;

struct NoticeBannerStyle {
    static constexpr double kShowMs = 8000, kFadeMs = 600;
    static constexpr float kWidthFraction = 0.8f, kTextSize = 22, kPad = 12;
};

// Shows text on the display's popup layer; returns the banner's name ("notice.1", ...).
std::string showNoticeBanner(Display& display, const std::string& text, double nowMs);
// How many banners show now.
int noticeBannerCount(Display& display);

}  // namespace hm
