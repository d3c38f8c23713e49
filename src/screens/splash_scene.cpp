#include "screens/splash_scene.h"

#include <algorithm>

#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "platform/ui/display.h"
#include "core/folders.h"
#include "state/scene_ids.h"

namespace hm {

namespace {
constexpr Color kPromptColor{0.976f, 0.031f, 0.031f, 1};
constexpr Color kSubtitleColor{0.92f, 0.86f, 0.74f, 0.85f};
// The picture's shape (the generated one is 1920 x 1200).
constexpr float kPictureW = 1920, kPictureH = 1200;
}

void SplashScene::create(const SceneParams&) {
    AppContext& c = ctx();
    if (c.audio && c.folders) intro_ = c.audio->load(c.folders->resource("audio/intro.mp3"));

    const float w = static_cast<float>(display().contentWidth());
    const float h = static_cast<float>(display().contentHeight());
    // The picture covers the screen at its own proportions; on a screen of another shape its
    // sides (or top and bottom) fall outside.
    const float scale = std::max(w / kPictureW, h / kPictureH);
    const float pw = kPictureW * scale, ph = kPictureH * scale;
    picture_ = view().addImage("images/vibeSplash.jpg", w / 2, h / 2, pw, ph);
    picture_->setName("splash.picture");
    // The painted name stands at 22 % of the picture's height; the subtitle goes under it.
    TextStyle sub;
    sub.size = std::max(18.0f, ph * 0.032f);
    sub.color = kSubtitleColor;
    Text* subtitle = view().addText(text("SplashSubtitle", c.myapp->language), w / 2, h / 2 + ph * (0.22f + 0.11f - 0.5f), sub);
    subtitle->setName("splash.subtitle");

    TextStyle style;
    style.size = 48;
    style.color = kPromptColor;
    prompt_ = view().addText(text("Touch", c.myapp->language), w / 2, h / 2, style);
    prompt_->setName("splash.prompt");
    prompt_->setOpacity(0);
}

void SplashScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    if (intro_ != 0 && ctx().audio) {
        PlayOptions opts;
        // The engine may report the end after the scene is gone.
        opts.onComplete = [this, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) introEnded();
        };
        introVoice_ = ctx().audio->play(intro_, opts);
    }
    picture_->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) touched();
        return true;
    });
    prompt_->fadeTo(1, kPromptFadeMs);
}

void SplashScene::hide(ScenePhase phase) {
    if (phase == ScenePhase::Will && picture_) picture_->setTouchHandler({});
}

void SplashScene::destroy() {
    // The scene may go before either way out ran (the menu discards it).
    leaving_ = true;
    alive_.reset();
    releaseIntro();
}

void SplashScene::touched() {
    if (leaving_) return;
    // The stop fades the tune out over a few milliseconds; releasing it now would cut that fade
    // short with a click, so it goes when the scene does.
    if (ctx().audio) ctx().audio->stopAll();
    goToMenu();
}

void SplashScene::introEnded() {
    // A tune stopped by the touch does not count as played to its end.
    if (leaving_) return;
    releaseIntro();
    goToMenu();
}

void SplashScene::goToMenu() {
    leaving_ = true;
    scenes().gotoScene(scene::kMenu, Transition::CrossFade, kToMenuMs);
}

void SplashScene::releaseIntro() {
    if (intro_ != 0 && ctx().audio) ctx().audio->release(intro_);
    intro_ = 0;
    introVoice_ = 0;
}

}  // namespace hm
