#pragma once
namespace hm {
class SceneManager;
// Registers the overlays "filelist" and "filenamedit".
void registerLibraryScenes(SceneManager& scenes);
}  // namespace hm
