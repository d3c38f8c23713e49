/*
 * Gives the scene manager a factory for both overlays, under keys typed with the handover that
 * each overlay's opener fills in.
 */
#include "library/library_scenes.h"

#include <memory>

#include "library/file_list_scene.h"
#include "library/file_name_scene.h"

namespace hm {

void registerLibraryScenes(SceneManager& scenes) {
    scenes.registerScene(library::kFileListScene, [] { return std::make_unique<FileListScene>(); });
    scenes.registerScene(library::kFileNameScene, [] { return std::make_unique<FileNameScene>(); });
}

}  // namespace hm
