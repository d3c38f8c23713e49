#pragma once
// The video tutorials (scene "exercise"): four buttons, each playing its video full screen in
// the app's own player, and Back to the menu. When a video ends or is closed the screen is as
// it was; a video that is missing or cannot be played is told in an alert.
#include <array>
#include <memory>
#include <string>

#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm {

class VideoPlayer;

struct Tutorial {
    int id;
    const char* labelKey;  // text table key of the button's label
    const char* video;     // in the resource folder
};
// The four tutorials, by id 1 to 4.
const std::array<Tutorial, 4>& tutorials();

class ExerciseScene : public Scene {
public:
    static constexpr const char* kId = scene::kTutorials;
    static constexpr double kTransitionMs = 400;

    void create(const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override;
    bool onBack() override;

    // A tutorial button's release: plays tutorial `id` (1 to 4).
    void playTutorial(int id);
    void pressBack();
    // The player showing a tutorial now, or nullptr.
    VideoPlayer* player() const;

private:
    void closePlayer();
    void tell(const std::string& message);
    std::weak_ptr<class DisplayObject> player_;
};

}  // namespace hm
