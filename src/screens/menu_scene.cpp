/*
 * Builds the main menu from the content size and the settings in myapp, then turns each press into
 * a scene change, a mail, a visit to a store or social page, or a tweet. create() lays out the
 * background, the grid of buttons and the bottom band; texts and button pictures are fixed at that
 * moment. The band leaves badge_ behind, and show() and hide() switch its touch handler on and
 * off, so create() has to run before show(). Once the menu is up, show() also drops the scenes
 * that must start afresh next time.
 */
#include "screens/menu_scene.h"

#include <sstream>

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"
#include "screens/menu_actions.h"
#include "screens/sharing/sharing.h"
#include "state/scene_ids.h"

namespace hm {

namespace {

constexpr float kSideColumnX = 220;                    // from each side
// Rows are 160 apart. The side columns use all four; the middle column uses the first three, puts
// the drill button between the first two and hangs the title under the third.
constexpr float kRowY[4] = {90, 250, 410, 570};
// A side button reaches 140 either way from its centre at 220, so it spans 80 to 360. The middle
// buttons reach 105 from the centre, so the columns stay apart as long as the content is wider
// than 930.
constexpr float kSideWidth = 280, kMiddleWidth = 210, kButtonHeight = 52;
constexpr float kRateWidth = 480;
constexpr float kSocialSize = 64;
const Color kLabelNormal{1, 1, 1, 1};
const Color kLabelPressed{0.784f, 0.784f, 0.784f, 1};
const char* kBlueFace = "widget_ios/button/blueLarge/default.png";
const char* kBlueFaceOver = "widget_ios/button/blueLarge/over.png";

// The stream's default format keeps six significant digits and drops trailing zeros, so 1.10 shows
// as "1.1".
std::string versionText(double v) {
    std::ostringstream out;
    out << v;  // 1.2 -> "1.2", 1 -> "1"
    return out.str();
}

}  // namespace

// The list is built on the first call and then shared, so the returned reference stays valid. The
// menu's own id must stay out of it, as show() removes every scene listed here while the menu is
// on screen.
const std::vector<std::string>& MenuScene::discardedScenes() {
    static const std::vector<std::string> ids{scene::kCoach,     scene::kSequencer, scene::kBeatBox,  scene::kSplash,
                                              scene::kTutorials, scene::kCredits,   scene::kHelpMenu, scene::kDrill,
                                              scene::kDrillProgress};
    return ids;
}

float menuBandMargin(const std::string& device) { return device == "iPad" ? 160.0f : 120.0f; }

// Any store other than "apple" or "google", an empty name included, gets the Amazon badge. The
// language goes into the file name unchanged, so each store needs a picture for each interface
// language. Heights differ per store, and buildBand() stacks by them.
BadgeSpec storeBadge(const std::string& appStore, const std::string& language) {
    if (appStore == "apple") return {"badges/appstore_" + language + ".png", 180, 62};
    if (appStore == "google") return {"badges/google-play-badge-" + language + ".png", 180, 59};
    return {"badges/amazon-badge-" + language + ".png", 180, 61};
}

// Must fall back in the same way as storeBadge(), or the button and the badge would name different
// stores.
std::string rateTextKey(const std::string& appStore) {
    if (appStore == "apple") return "RateApple";
    if (appStore == "google") return "RateGoogle";
    return "RateAmazon";
}

void MenuScene::create(const SceneParams&) {
    const float w = static_cast<float>(display().contentWidth());
    const float h = static_cast<float>(display().contentHeight());
    Image* bg = view().addImage("images/menuBackgnd2.png", w / 2, h / 2, w, h);
    bg->setName("menu.background");
    bg->setOpacity(0.6f);
    buildGrid(w);
    buildBand(w, h);
}

void MenuScene::buildGrid(float w) {
    const AppState& app = *ctx().myapp;
    const std::string& lang = app.language;
    // Gives the grid's buttons their shared look. It captures locals by reference, which holds
    // because it is called only inside buildGrid(); the release handlers live longer, so they
    // capture this and copies instead.
    auto addButton = [&](const std::string& name, const std::string& label, float x, float y, float bw,
                         std::function<void(Button&)> onRelease) {
        ButtonOptions o;
        o.name = name;
        o.x = x;
        o.y = y;
        o.width = bw;
        o.height = kButtonHeight;
        o.defaultFile = app.defButtonRedFileName;
        o.overFile = app.overButtonRedFileName;
        o.faceCapInset = kLargeFaceCorner;
        o.label = label;
        o.fontSize = 24;
        o.labelDefault = kLabelNormal;
        o.labelOver = kLabelPressed;
        o.onRelease = std::move(onRelease);
        return view().add<Button>(std::move(o));
    };
    const float left = kSideColumnX, mid = w / 2, right = w - kSideColumnX;

    struct Instrument {
        const char* name;
        const char* labelKey;
        float x, y;
        int id;
        bool sequencer;
    };
    const Instrument instruments[] = {
        {"menu.seq.gold", "GoldSequencer", left, kRowY[0], 3, true},
        {"menu.seq.silver", "SilverSequencer", left, kRowY[1], 2, true},
        {"menu.seq.marimba", "MarimbaSequencer", left, kRowY[2], 4, true},
        {"menu.coach.gold", "GoldCoach", right, kRowY[0], 3, false},
        {"menu.coach.silver", "SilverCoach", right, kRowY[1], 2, false},
        {"menu.coach.marimba", "MarimbaCoach", right, kRowY[2], 4, false},
    };
    for (const Instrument& in : instruments) {
        // Copied for the handler, since the table and the loop variable are gone by the time a
        // button is pressed.
        const bool seq = in.sequencer;
        // The id is read back from the button: the six buttons share one handler.
        Button* b = addButton(in.name, text(in.labelKey, lang), in.x, in.y, kSideWidth,
                              [this, seq](Button& btn) { onInstrument(btn.tag, seq); });
        b->tag = in.id;
    }

    addButton("menu.help", text("Help", lang), mid, kRowY[0], kMiddleWidth, [this](Button&) { go(scene::kHelpMenu); });
    // Between the first two rows of the middle column, clear of them at every drawing area.
    addButton("menu.drill", text("DrillBtn", lang), mid, (kRowY[0] + kRowY[1]) / 2, kMiddleWidth,
              [this](Button&) { go(scene::kDrill); });
    addButton("menu.credits", text("Credits", lang), mid, kRowY[1], kMiddleWidth,
              [this](Button&) { go(scene::kCredits); });
    // Kept because the title below is placed relative to this button.
    Button* support = addButton("menu.support", text("Support", lang), mid, kRowY[2], kMiddleWidth,
                                [this](Button&) { sendSupportMail(ctx(), display()); });
    addButton("menu.friend", text("Friend", lang), left, kRowY[3], kSideWidth,
              [this](Button&) { sendTellAFriendMail(ctx(), display()); });
    addButton("menu.practice", text("Practice", lang), right, kRowY[3], kSideWidth,
              [this](Button&) { go(scene::kTutorials); });

    TextStyle ts;
    ts.size = 28;
    Text* title = view().addText(textWith("AppTitle", lang, {versionText(app.version)}), mid, 0, ts);
    title->setName("menu.title");
    title->setAnchor(0.5f, 0);
    // The anchor puts y at the title's top edge, so it starts 10 below the button: 410 + 26 + 10 =
    // 446.
    title->setY(support->y() + kButtonHeight / 2 + 10);
}

void MenuScene::buildBand(float w, float h) {
    const AppState& app = *ctx().myapp;
    const float mid = w / 2;
    // The band is stacked upwards from this line: the rate and social buttons are centred on it,
    // the badge sits above them and the caption above the badge.
    const float base = h - menuBandMargin(app.device);

    ButtonOptions rate;
    rate.name = "menu.rate";
    rate.x = mid;
    rate.y = base;
    rate.width = kRateWidth;
    rate.height = kButtonHeight;
    rate.defaultFile = kBlueFace;
    rate.overFile = kBlueFaceOver;
    rate.faceCapInset = kLargeFaceCorner;
    rate.label = text(rateTextKey(app.appStore), app.language);
    rate.fontSize = 24;
    rate.labelDefault = kLabelNormal;
    rate.labelOver = kLabelPressed;
    rate.onRelease = [this](Button&) { gotoRate(ctx(), display()); };
    view().add<Button>(std::move(rate));

    const BadgeSpec spec = storeBadge(app.appStore, app.language);
    // With the 62 high Apple badge, the badge's bottom is at base - 36, its centre at base - 67
    // and its top at base - 98; the caption is centred 20 above that, at base - 118.
    const float badgeBottom = base - kButtonHeight / 2 - 10;
    badge_ = view().addImage(spec.file, mid, badgeBottom - spec.height / 2, spec.width, spec.height);
    badge_->setName("menu.badge");

    TextStyle ts;
    ts.size = 28;
    Text* get = view().addText(text("Scarica", app.language), mid, badgeBottom - spec.height - 20, ts);
    get->setName("menu.scarica");

    view().add<ImageButton>("menu.facebook", app.fbDef, app.fbOver, kSideColumnX, base, kSocialSize, kSocialSize,
                            [this](Button&) { gotoFBpage(ctx(), display()); });
    view().add<ImageButton>("menu.twitter", app.twDef, app.twOver, w - kSideColumnX, base, kSocialSize,
                            kSocialSize, [this](Button&) { tweetApp(); });
}

void MenuScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) {
        // The badge is a plain image, so it acts as soon as the touch begins. The handler returns
        // true for the later phases too, so the whole touch counts as handled.
        badge_->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
            if (e.phase == TouchPhase::Began) gotoAppStore(ctx(), display());
            return true;
        });
        return;
    }
    // Left until the phase after Will, because scenes change with a cross-fade and the one just
    // left may still be in view before that. All the ids are passed, whether or not the player has
    // visited them.
    for (const std::string& id : discardedScenes()) scenes().removeScene(id);
}

void MenuScene::hide(ScenePhase phase) {
    // Taking the handler off before the menu fades out keeps a late touch from opening the store;
    // the next show() puts it back.
    if (phase == ScenePhase::Will && badge_) badge_->setTouchHandler({});
}

void MenuScene::tweetApp() {
    // Nothing shows until the service answers; a second press meanwhile would post it twice.
    if (*tweeting_) return;
    *tweeting_ = true;
    // The flag has to be set before this call: without credentials postApp() runs the callback
    // before it returns, and setting the flag afterwards would block the button for good. The
    // callback holds its own share of the flag and never touches the scene.
    postApp(ctx(), display(), [busy = tweeting_] { *busy = false; });
}

void MenuScene::onInstrument(int id, bool sequencer) {
    // Unknown ids keep the instrument as it is rather than picking an invalid one.
    if (id >= 2 && id <= 4) ctx().myapp->kbdType = id - 1;
    // kbdType is stored before the change of scene so that the next screen finds the new choice.
    // It is one less than the button's id: 2, 3 and 4 become 1, 2 and 3.
    go(sequencer ? scene::kSequencer : scene::kCoach);
}

void MenuScene::go(const std::string& id) { scenes().gotoScene(id, Transition::CrossFade, kTransitionMs); }

}  // namespace hm
