/*
 * Registers the drill, its settings and its progress under their ids; a scene is built only when
 * its factory is called, so registering creates none.
 */
#include "platform/ui/scene.h"
#include "practice/scene/drill_scene.h"
#include "practice/scene/drill_settings_scene.h"
#include "practice/scene/progress_scene.h"

namespace hm {

void registerDrillScenes(SceneManager& scenes) {
    scenes.registerScene(DrillScene::kId, [] { return std::make_unique<DrillScene>(); });
    scenes.registerScene(DrillSettingsScene::kId, [] { return std::make_unique<DrillSettingsScene>(); });
    scenes.registerScene(ProgressScene::kId, [] { return std::make_unique<ProgressScene>(); });
}

}  // namespace hm
