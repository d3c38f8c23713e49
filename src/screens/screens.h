#pragma once
// Registers the screens of this folder: "splash", "menu", the help ("help_menu", "help"), the
// credits ("crediti", "crediti_more") and the video tutorials "exercise".
namespace hm {
class SceneManager;
void registerScreenScenes(SceneManager& scenes);
}  // namespace hm
