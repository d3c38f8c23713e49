/*
 * Shows messages as banners inside one named group on the display's popup layer, which is made on
 * first use and looked up by name afterwards. Showing a message builds a banner, hands it to that
 * group and restacks them all. From then on the banner runs on the times passed to advance: it
 * fades, removes itself and has the rest restacked.
 */
#include "platform/ui/notice_banner.h"

#include <algorithm>

#include "platform/ui/display.h"

namespace hm {

namespace {

constexpr const char* kLayerName = "stage.notices";

Group& noticeLayer(Display& d) {
    if (auto* g = dynamic_cast<Group*>(d.popupLayer().find(kLayerName))) return *g;
    Group* g = d.popupLayer().addGroup();
    g->setName(kLayerName);
    return *g;
}

// Stacks the banners from the bottom edge up, newest lowest.
void layout(Display& d, Group& layer) {
    // With a content height of 720 and banners 40 high, the newest is centred at 680 and the one
    // above it at 632.
    float bottom = static_cast<float>(d.contentHeight()) - 20;
    const auto& kids = layer.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        DisplayObject& b = **it;
        b.setPosition(static_cast<float>(d.contentWidth()) / 2, bottom - b.height() / 2);
        bottom -= b.height() + 8;
    }
}

// Holds for a while after it appears, then fades out and goes.
class Banner : public Group {
public:
    Banner(Display& d, double shownMs) : display_(d), fadeAtMs_(shownMs + NoticeBannerStyle::kShowMs) {}
    void advance(double nowMs) override {
        Group::advance(nowMs);
        // The flag makes the fade start once, though advance keeps being called while it runs.
        if (fading_ || nowMs < fadeAtMs_) return;
        fading_ = true;
        Display& d = display_;
        fadeTo(0, NoticeBannerStyle::kFadeMs, [this, &d] {
            // The layer is fetched before removeSelf, because leaving it may release this banner;
            // no member is used after that.
            Group& l = noticeLayer(d);
            removeSelf();
            layout(d, l);
        });
    }

private:
    Display& display_;
    double fadeAtMs_;
    bool fading_ = false;
};

}  // namespace

std::string showNoticeBanner(Display& display, const std::string& text, double nowMs) {
    static int counter = 0;
    Group& layer = noticeLayer(display);
    const float W = static_cast<float>(display.contentWidth()) * NoticeBannerStyle::kWidthFraction;
    TextStyle style;
    style.size = NoticeBannerStyle::kTextSize;
    style.color = Color{1, 1, 1, 1};
    style.wrapWidth = W - 2 * NoticeBannerStyle::kPad;
    style.align = TextAlign::Center;

    auto banner = std::make_shared<Banner>(display, nowMs);
    const std::string name = "notice." + std::to_string(++counter);
    banner->setName(name);
    // Only measures the wrapped text: a height of 60 gives a banner of 84 with padding, and short
    // texts still get 40.
    Text probe(text, style);
    const float h = std::max(40.0f, probe.height() + 2 * NoticeBannerStyle::kPad);
    banner->setSize(W, h);
    banner->setAnchor(0.5f, 0.5f);
    banner->addRoundedRect(W / 2, h / 2, W, h, 12, Color{0.12f, 0.12f, 0.12f, 0.92f})
        ->setStroke(Color{1, 0.5f, 0.1f, 1}, 2);
    banner->addText(text, W / 2, h / 2, style)->setName(name + ".text");
    layer.insert(std::move(banner));
    layout(display, layer);
    return name;
}

int noticeBannerCount(Display& display) {
    return static_cast<int>(noticeLayer(display).numChildren());
}

}  // namespace hm
