/*
 * Ties scene ids to factories that make a new scene object on each call, so registering builds no
 * screen by itself. The factories capture nothing and can be kept as long as the manager needs
 * them.
 */
#include "screens/screens.h"

#include <memory>

#include "platform/ui/scene.h"
#include "screens/credits_scene.h"
#include "screens/exercise_scene.h"
#include "screens/help_scene.h"
#include "screens/menu_scene.h"
#include "screens/splash_scene.h"
#include "state/scene_ids.h"

namespace hm {

void registerScreenScenes(SceneManager& scenes) {
    scenes.registerScene(scene::kSplash, [] { return std::make_unique<SplashScene>(); });
    scenes.registerScene(scene::kMenu, [] { return std::make_unique<MenuScene>(); });
    // This id and kHelpScene do not come from the scene namespace, unlike the others here.
    scenes.registerScene(ExerciseScene::kId, [] { return std::make_unique<ExerciseScene>(); });
    scenes.registerScene(scene::kHelpMenu, [] { return std::make_unique<HelpMenuScene>(); });
    scenes.registerScene(kHelpScene, [] { return std::make_unique<HelpScene>(); });
    scenes.registerScene(scene::kCredits, [] { return std::make_unique<CreditsScene>(); });
    scenes.registerScene(scene::kCreditsMore, [] { return std::make_unique<CreditsMoreScene>(); });
}

}  // namespace hm
