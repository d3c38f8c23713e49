#include "screens/screens.h"

#include <memory>

#include "app/context.h"
#include "app/myapp.h"
#include "app/translations.h"
#include "platform/ui/scene.h"
#include "screens/credits_scene.h"
#include "screens/exercise_scene.h"
#include "screens/help_scene.h"
#include "screens/menu_scene.h"
#include "screens/placeholder_scene.h"
#include "screens/splash_scene.h"

namespace hm {

namespace {

std::string instrumentName(int kbdType) {
    switch (kbdType) {
        case 2: return "Gold Vibe";
        case 3: return "Marimba";
        default: return "Silver Vibe";
    }
}

void standIn(SceneManager& scenes, const std::string& id,
             std::function<std::string(const AppContext&)> title) {
    if (scenes.isRegistered(id)) return;
    scenes.registerScene(id, [title] { return std::make_unique<PlaceholderScene>(title); });
}

}  // namespace

void registerScreenScenes(SceneManager& scenes) {
    scenes.registerScene("splash", [] { return std::make_unique<SplashScene>(); });
    scenes.registerScene("menu", [] { return std::make_unique<MenuScene>(); });
    scenes.registerScene(ExerciseScene::kId, [] { return std::make_unique<ExerciseScene>(); });
    scenes.registerScene("help_menu", [] { return std::make_unique<HelpMenuScene>(); });
    scenes.registerScene("help", [] { return std::make_unique<HelpScene>(); });
    scenes.registerScene("crediti", [] { return std::make_unique<CreditsScene>(); });
    scenes.registerScene("crediti_more", [] { return std::make_unique<CreditsMoreScene>(); });
    standIn(scenes, "vibe_midi",
            [](const AppContext& c) { return instrumentName(c.myapp->kbdType) + " Sequencer"; });
}

}  // namespace hm
