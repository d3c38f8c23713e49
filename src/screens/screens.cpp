#include "screens/screens.h"

#include <memory>

#include "app/context.h"
#include "app/myapp.h"
#include "app/translations.h"
#include "platform/ui/scene.h"
#include "screens/exercise_scene.h"
#include "screens/menu_scene.h"
#include "screens/placeholder_scene.h"
#include "screens/splash_scene.h"

namespace hm {

namespace {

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
    auto keyed = [](const char* key) {
        return [key](const AppContext& c) { return text(key, c.myapp->language); };
    };
    standIn(scenes, "help_menu", keyed("Help"));
    standIn(scenes, "crediti", keyed("Credits"));
}

}  // namespace hm
