#include "screens/credits_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "core/build_settings.h"
#include "core/log.h"
#include "platform/services/services.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/scroll_view.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"
#include "screens/credits_content.h"
#include "screens/info_screen.h"
#include "state/scene_ids.h"

namespace hm {

namespace {

constexpr float kViewInset = 10;
constexpr float kTextSize = 24;
constexpr float kPictureSize = 150, kPictureX = 85, kPhotoY = 145;
constexpr float kAboutWrap = 780, kMakerWrap = 840, kThanksWrap = 930;
constexpr float kMoreWidth = 350, kMoreHeight = 48, kMoreFromRight = 300;
constexpr float kCoverRowY[2] = {300, 570};
// A line's box carries some space above its letters; this much of it may lie beside a button.
constexpr float kLineSlack = 2;

// Only web pages: an address of the settings file never becomes anything else for the system.
bool webAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

void openLink(AppContext& ctx, const std::string& url) {
    if (!ctx.services || url.empty()) return;
    if (!webAddress(url)) {
        logLine("not a web address, not opened: " + url);
        return;
    }
    if (ServiceResult r = ctx.services->openURL(url); !r) logLine("could not open " + url + ": " + r.reason);
}

// A touch listener for a picture in a scroll view that opens a page: a touch that began on it
// and ends (or is cancelled) opens it; one that turns into a vertical drag scrolls the page
// instead and opens nothing.
TouchHandler linkTouch(std::function<void()> open) {
    auto began = std::make_shared<bool>(false);
    return [open = std::move(open), began](DisplayObject& target, const TouchEvent& e) {
        switch (e.phase) {
        case TouchPhase::Began:
            *began = true;
            return true;
        case TouchPhase::Moved: {
            const float dx = e.x - e.xStart, dy = e.y - e.yStart;
            if (*began && std::hypot(dx, dy) >= Control::kTapSlop) {
                if (DragTaker* taker = enclosingDragTaker(target); taker && taker->takesDrag(dx, dy)) {
                    *began = false;
                    taker->takeOverTouch(e);
                }
            }
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (*began) {
                *began = false;
                open();
            }
            return true;
        }
        return true;
    };
}

ScrollView* addPageScroll(Scene& s, float scrollHeight) {
    ScrollViewOptions so;
    so.name = s.id() + ".scroll";
    so.left = kViewInset;
    so.top = kViewInset;
    so.width = static_cast<float>(s.display().contentWidth()) - kViewInset;
    so.height = static_cast<float>(s.display().contentHeight()) - kViewInset;
    so.scrollHeight = scrollHeight;
    return s.view().add<ScrollView>(std::move(so));
}

TextStyle creditStyle(float wrap) {
    TextStyle ts;
    ts.size = kTextSize;
    ts.color = kInfoTextColor;
    ts.wrapWidth = wrap;
    ts.align = TextAlign::Center;
    return ts;
}

// A picture at its natural size, or, when it cannot be loaded, a framed message of the same
// place saying which file is missing.
DisplayObject* addPictureOrMessage(Group& parent, const std::string& file, float x, float y, float w, float h,
                                   const std::string& name, const std::string& lang) {
    Point natural{0, 0};
    if (MediaInfo* media = mediaInfo()) natural = media->imageSize(file, Folder::Resource);
    if (natural.x > 0 && natural.y > 0) {
        Image* img = parent.addImage(file, x, y, w > 0 ? w : natural.x, h > 0 ? h : natural.y);
        img->setName(name);
        return img;
    }
    logLine("credits picture not shown: " + file);
    const float bw = w > 0 ? w : 240, bh = h > 0 ? h : 240;
    Group* g = parent.addGroup();
    g->setName(name);
    g->setPosition(x - bw / 2, y - bh / 2);
    g->setSize(bw, bh);
    g->addRoundedRect(bw / 2, bh / 2, bw, bh, 12, Color{0.12f, 0.12f, 0.12f, 0.85f})->setStroke(kInfoTextColor, 2);
    TextStyle ts = creditStyle(bw - 16);
    ts.size = 14;
    g->addText(textWith("CreditsPictureMissing", lang, {file}), bw / 2, bh / 2, ts)->setName(name + ".missing");
    return g;
}

}  // namespace

CoverPlace creditCoverPlace(int k, float width) {
    const float w = width / 3;
    return {w / 2 - 50 + static_cast<float>(k % 3) * w, kCoverRowY[k / 3 ? 1 : 0]};
}

// ---- crediti ----

void CreditsScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const std::string& lang = app.language;
    const BuildSettings none;
    const BuildSettings& settings = ctx().settings ? *ctx().settings : none;
    const float w = static_cast<float>(display().contentWidth());
    const float cx = w / 2 - kViewInset;  // the screen's centre line, in the page's coordinates

    addInfoBackground(*this, "images/menuBackgnd2.png", 0.6f);
    ScrollView* scroll = addPageScroll(*this, 1500);
    Group& page = scroll->content();

    addPictureOrMessage(page, kCreditsPhotoFile, kPictureX, kPhotoY, kPictureSize, kPictureSize, "crediti.photo", lang);
    Text* about = page.addText(creditsAboutText(settings, lang), cx, kPhotoY, creditStyle(kAboutWrap));
    about->setName("crediti.about");

    const ButtonStyles styles = buttonStyles(app);
    float y = about->y() + about->height() + 40;
    page.add<Button>(styles.blackRed, "crediti.more1", text("More1", lang), w - kMoreFromRight, y, kMoreWidth,
                     kMoreHeight, [this](Button&) {
                         scenes().gotoScene(scene::kCreditsMore, Transition::CrossFade, kTransitionMs);
                     });

    const float more1Bottom = y + kMoreHeight / 2, more1Left = w - kMoreFromRight - kMoreWidth / 2;
    y += 50;
    // Centred there, only the maker's name may stand beside More1. Lines that wrap more (in
    // Italian, on a narrower screen) would run under the button: the block and its logo go
    // down until they clear it, the whole block when even the name does not fit beside it.
    const std::string makerText = creditsMakerText(settings, lang);
    const TextStyle makerStyle = creditStyle(kMakerWrap);
    const float makerH = Text(makerText, makerStyle).height();
    TextStyle oneLine = makerStyle;
    oneLine.wrapWidth = 0;  // a wrapped text is as wide as its wrap
    const Text name(makerText.substr(0, makerText.find('\n')), oneLine);
    const bool nameFits = cx + name.width() / 2 < more1Left;
    y = std::max(y, more1Bottom - kLineSlack + makerH / 2 - (nameFits ? name.height() : 0));
    DisplayObject* logo =
        addPictureOrMessage(page, kCreditsLogoFile, kPictureX, y, kPictureSize, kPictureSize, "crediti.logo", lang);
    logo_ = logo->kind() == ObjectKind::Image ? static_cast<Image*>(logo) : nullptr;
    Text* maker = page.addText(makerText, cx, y, makerStyle);
    maker->setName("crediti.maker");

    y += maker->height() + 50;
    page.add<Button>(styles.blackRed, "crediti.more2", text("More2", lang), w - kMoreFromRight, y, kMoreWidth,
                     kMoreHeight, [this](Button&) { openMakerStorePage(); });

    // The list of free software runs down from here: centred on y, its upper half would cover
    // the maker's lines and the button above.
    y += 50;
    Text* thanks = page.addText(creditsThanksText(), cx, y, creditStyle(kThanksWrap));
    thanks->setAnchor(0.5f, 0);
    thanks->setName("crediti.thanks");

    addInfoBackButton(*this, "crediti.back",
                      [this] { scenes().gotoScene(scene::kMenu, Transition::CrossFade, kTransitionMs); });
}

void CreditsScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) {
        if (logo_) logo_->setTouchHandler(linkTouch([this] { openMakerSite(); }));
        return;
    }
    scenes().removeScene(scene::kCreditsMore);
}

void CreditsScene::hide(ScenePhase phase) {
    if (phase == ScenePhase::Will && logo_) logo_->setTouchHandler({});
}

bool CreditsScene::onBack() { return scenes().gotoScene(scene::kMenu, Transition::CrossFade, kTransitionMs); }

void CreditsScene::openMakerStorePage() {
    if (!ctx().settings) return;
    BuildSettings s = *ctx().settings;
    // myapp.appStore is the one switch of the store; the settings hold every store's pages.
    if (ctx().myapp) s.appStore = ctx().myapp->appStore;
    openLink(ctx(), s.makerStoreUrl());
}

void CreditsScene::openMakerSite() {
    if (ctx().settings) openLink(ctx(), ctx().settings->makerUrl);
}

// ---- crediti_more ----

void CreditsMoreScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const float w = static_cast<float>(display().contentWidth());
    const float cx = w / 2 - kViewInset;

    addInfoBackground(*this, "images/menuBackgnd2.png", 0.6f);
    ScrollView* scroll = addPageScroll(*this, 1000);
    Group& page = scroll->content();

    TextStyle ts;
    ts.size = 36;
    page.addText(text("More3", app.language), cx, 50, ts)->setName("crediti_more.title");

    const std::vector<CreditCover> none;
    const std::vector<CreditCover>& list = ctx().settings ? ctx().settings->creditCovers : none;
    for (size_t k = 0; k < list.size() && k < 6; ++k) {
        const CoverPlace at = creditCoverPlace(static_cast<int>(k), w);
        DisplayObject* o = addPictureOrMessage(page, creditCoverFile(list[k].image), at.x, at.y, 0, 0,
                                               "crediti_more.cover" + std::to_string(k + 1), app.language);
        covers_.push_back({o, list[k].url});
    }

    addInfoBackButton(*this, "crediti_more.back",
                      [this] { scenes().gotoScene(scene::kCredits, Transition::CrossFade, kTransitionMs); });
}

void CreditsMoreScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    for (const Cover& c : covers_) {
        const std::string url = c.url;
        c.object->setTouchHandler(linkTouch([this, url] { openLink(ctx(), url); }));
    }
}

void CreditsMoreScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    for (const Cover& c : covers_) c.object->setTouchHandler({});
}

bool CreditsMoreScene::onBack() {
    return scenes().gotoScene(scene::kCredits, Transition::CrossFade, kTransitionMs);
}

}  // namespace hm
