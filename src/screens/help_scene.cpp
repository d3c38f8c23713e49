/*
 * Draws the help index and the page of one topic. The index passes the chosen id in a handover;
 * the page takes its texts and positions from the help content functions and puts them in a scroll
 * view. Texts are drawn at once, while pictures start as empty frames that are filled as scrolling
 * brings them near the window. The index removes the page scene once it is shown itself, so the
 * next topic goes through create again.
 */
#include "screens/help_scene.h"

#include <algorithm>

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "core/log.h"
#include "platform/ui/controls/scroll_view.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"
#include "screens/help_content.h"
#include "screens/info_screen.h"
#include "state/scene_ids.h"
#include "core/version.h"

namespace hm {

namespace {

constexpr float kTopicWidth = 380, kTopicHeight = 64;
constexpr float kTopicColumnX = 270;
constexpr float kTopicRowY[3] = {200, 360, 520};
constexpr float kTextSize = 26;
constexpr float kInitialScrollHeight = 2500;
constexpr float kViewInset = 10;
// Pictures are loaded while their frame lies within this many window heights of the window.
constexpr float kLoadAheadScreens = 1;

const Color kMissingFill{0.12f, 0.12f, 0.12f, 0.85f};
const Color kMissingBorder{1, 0.5f, 0.1f, 1};

}  // namespace

std::string missingHelpPictureText(const std::string& file, const std::string& lang) {
    return textWith("HelpPictureMissing", lang, {file});
}

// ---- the index ----

void HelpMenuScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const float w = static_cast<float>(display().contentWidth());
    addInfoBackground(*this, "images/helpBckgnd.png", 0.6f);

    TextStyle ts;
    ts.size = 28;
    view().addText(textWith("TitleWithVersion", app.language, {kVersionShort, text("HelpMenu", app.language)}), w / 2, 50,
                   ts)
        ->setName("help_menu.title");

    addInfoBackButton(*this, "help_menu.back",
                      [this] { scenes().gotoScene(scene::kMenu, Transition::CrossFade, kTransitionMs); });

    const ButtonStyle style = buttonStyles(app).redTopic;
    // The right column mirrors the left one, at w - 270. Row 2, for example, lies at y 360.
    for (const HelpTopicButton& t : helpTopicButtons(app.language)) {
        const float x = t.right ? w - kTopicColumnX : kTopicColumnX;
        const int id = t.id;
        view().add<Button>(style, "help_menu.topic" + std::to_string(id), t.label, x, kTopicRowY[t.row - 1],
                           kTopicWidth, kTopicHeight, [this, id](Button&) { openTopic(id); });
    }
}

// HelpScene reads its topic in create and nowhere else, so a page kept from an earlier visit would
// go on showing the old topic.
void HelpMenuScene::show(ScenePhase phase, const SceneParams&) {
    // Each topic builds its page afresh.
    if (phase == ScenePhase::Did) scenes().removeScene(scene::kHelp);
}

bool HelpMenuScene::onBack() {
    return scenes().gotoScene(scene::kMenu, Transition::CrossFade, kTransitionMs);
}

void HelpMenuScene::openTopic(int id) {
    scenes().gotoScene(kHelpScene, HelpHandover{id}, Transition::CrossFade, kTransitionMs);
}

// ---- a page ----

void HelpScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const std::string& lang = app.language;
    const float w = static_cast<float>(display().contentWidth());
    const float h = static_cast<float>(display().contentHeight());
    topic_ = handover().topic;
    // An id outside 1 to 6 becomes 1 here too, so topic() agrees with the page that helpPage
    // returns for it.
    if (topic_ < 1 || topic_ > kHelpTopics) topic_ = 1;

    addInfoBackground(*this, "images/menuBackgnd2.png", 0.6f);

    ScrollViewOptions so;
    so.name = "help.scroll";
    // The view starts 10 in from the left and top and, being 10 smaller than the screen, ends
    // exactly at the right and bottom edges.
    so.left = kViewInset;
    so.top = kViewInset;
    so.width = w - kViewInset;
    so.height = h - kViewInset;
    so.scrollHeight = kInitialScrollHeight;
    so.onScroll = [this](ScrollView&) { loadNearbyPictures(); };
    scroll_ = view().add<ScrollView>(std::move(so));
    Group& content = scroll_->content();
    // Content x of the screen's centre line.
    const float cx = w / 2 - kViewInset;

    TextStyle ts;
    ts.size = kTextSize;
    ts.color = kInfoTextColor;
    ts.wrapWidth = 0.8f * w;
    ts.align = TextAlign::Center;
    const HelpPage page = helpPage(topic_, lang);
    // Each text is measured with a temporary Text in the same style it is drawn with below. If the
    // two styles differed, the items would overlap or drift apart.
    const HelpLayout layout = placeHelpPage(page, [&](const std::string& s) { return Text(s, ts).height(); });

    const float frameW = 0.9f * w;
    int texts = 0;
    for (const PlacedHelpItem& item : layout.items) {
        if (item.block.kind == HelpBlock::Kind::Text) {
            Text* tx = content.addText(item.block.value, cx, item.top, ts);
            // The layout gives tops, not centres, so the text hangs from its top edge.
            tx->setAnchor(0.5f, 0);
            tx->setName("help.text" + std::to_string(++texts));
            continue;
        }
        Group* frame = content.addGroup();
        frame->setName("help.image." + item.block.value);
        // The frame is placed by its top-left corner in content coordinates, so loadNearbyPictures
        // can compare its y directly with the scroll position.
        frame->setPosition(cx - frameW / 2, item.top);
        frame->setSize(frameW, item.height);
        pictures_.push_back({item.block.value, helpImageFile(item.block.value, lang), frame});
    }
    Rect* end = content.addRect(cx, layout.endSquareCentreY, kHelpEndSquare, kHelpEndSquare, Color{0, 0, 0, 0});
    end->setName("help.end");

    // The hint stays where it is while the page scrolls.
    Image* hint = view().addImage("images/arrowsUpDown.png", 20, h / 2, 35, 0.7f * h);
    hint->setName("help.scrollHint");

    addInfoBackButton(*this, "help.back",
                      [this] { scenes().gotoScene(scene::kHelpMenu, Transition::CrossFade, kTransitionMs); });
    // Nothing has scrolled yet, so the pictures visible on opening must be asked for here.
    loadNearbyPictures();
}

bool HelpScene::onBack() {
    return scenes().gotoScene(scene::kHelpMenu, Transition::CrossFade, kTransitionMs);
}

// Loads the frames that touch the window widened by one window height above and below. With a view
// 758 high at scroll 0 the range is -758 to 1516: a frame from 1193 to 2221 is loaded, and one
// starting at 2231 waits.
void HelpScene::loadNearbyPictures() {
    // The scroll callback is handed over before scroll_ is assigned, so a call may find it still
    // null.
    if (!scroll_) return;
    const float margin = kLoadAheadScreens * scroll_->viewHeight();
    const float top = scroll_->scrollY() - margin, bottom = scroll_->scrollY() + scroll_->viewHeight() + margin;
    for (Picture& p : pictures_) {
        // Both outcomes are final. Without this test each scroll would add another picture or
        // message to the frame and repeat the log line.
        if (p.loaded || p.missing) continue;
        const float y0 = p.frame->y(), y1 = y0 + p.frame->height();
        if (y1 >= top && y0 <= bottom) loadPicture(p);
    }
}

// Fills one frame with its picture or, when no size can be had, with a message. A size of zero
// stands for failure, and it also results when there is no media service. The caller must not pass
// a frame that is already filled.
void HelpScene::loadPicture(Picture& p) {
    const float fw = p.frame->width(), fh = p.frame->height();
    Point natural{0, 0};
    if (MediaInfo* media = mediaInfo()) natural = media->imageSize(p.file, Folder::Resource);
    if (natural.x > 0 && natural.y > 0) {
        // The picture fills its frame without being stretched: on a screen of another shape than
        // the one it was made for, it is scaled down evenly and centred.
        const float k = std::min(fw / natural.x, fh / natural.y);
        // A picture of 1800 x 1028 in a frame of 900 x 1028 gets k = min(0.5, 1) = 0.5 and is
        // drawn 900 x 514 in the middle.
        Image* img = p.frame->addImage(p.file, fw / 2, fh / 2, natural.x * k, natural.y * k);
        img->setName("help.picture." + p.name);
        p.loaded = true;
        return;
    }
    p.missing = true;
    logLine("help picture not shown: " + p.file);
    RoundedRect* box = p.frame->addRoundedRect(fw / 2, fh / 2, fw, fh, 16, kMissingFill);
    box->setStroke(kMissingBorder, 3);
    TextStyle ts;
    ts.size = kTextSize;
    ts.color = kInfoTextColor;
    ts.wrapWidth = 0.8f * fw;
    // Near the frame's top, where it is read without scrolling.
    Text* msg = p.frame->addText(missingHelpPictureText(p.file, ctx().myapp->language), fw / 2, 60, ts);
    msg->setAnchor(0.5f, 0);
    msg->setName("help.missing." + p.name);
}

}  // namespace hm
