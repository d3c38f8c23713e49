#pragma once
// The first screen: a full-screen picture, the intro tune and a "touch" prompt fading in.
// A touch or the end of the tune leads to the menu, once.
#include <memory>

#include "platform/audio/audio.h"
#include "platform/ui/scene.h"

namespace hm {

class Image;
class Text;

class SplashScene : public Scene {
public:
    static constexpr double kPromptFadeMs = 2000;
    static constexpr double kToMenuMs = 1200;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;

    bool leaving() const { return leaving_; }

private:
    void touched();
    void introEnded();
    void goToMenu();
    void releaseIntro();

    Image* picture_ = nullptr;
    Text* prompt_ = nullptr;
    SampleId intro_ = 0;
    VoiceId introVoice_ = 0;
    bool leaving_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace hm
