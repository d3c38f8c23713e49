/*
 * Ties scene ids to factories, so a scene object is made when a factory is called, not at
 * registration, and a removed scene can be built anew.
 */
#include "screens/screens.h"

#include <memory>

#include "platform/ui/scene.h"
#include "screens/credits_scene.h"
#include "screens/exercise_scene.h"
#include "screens/help_scene.h"
#include "screens/menu_scene.h"
#include "screens/splash_scene.h"

namespace hm {

// The ids must match the strings given to gotoScene(), such as the menu's "crediti"; a mistyped
// one would not lead to its scene.
void registerScreenScenes(SceneManager& scenes) {
    scenes.registerScene("splash", [] { return std::make_unique<SplashScene>(); });
    scenes.registerScene("menu", [] { return std::make_unique<MenuScene>(); });
    scenes.registerScene(ExerciseScene::kId, [] { return std::make_unique<ExerciseScene>(); });
    scenes.registerScene("help_menu", [] { return std::make_unique<HelpMenuScene>(); });
    scenes.registerScene("help", [] { return std::make_unique<HelpScene>(); });
    scenes.registerScene("crediti", [] { return std::make_unique<CreditsScene>(); });
    scenes.registerScene("crediti_more", [] { return std::make_unique<CreditsMoreScene>(); });
}

}  // namespace hm
