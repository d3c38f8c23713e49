#pragma once
// Registers the screens of this folder: "splash", "menu", the help ("help_menu", "help"), the
// credits ("crediti", "crediti_more"), the video tutorials "exercise", and stand-ins for the
// screens the menu opens that are not built yet ("vibe_midi"). A stand-in is registered only
// while no real scene holds its id, so the real one wins whatever the order of registration.
namespace hm {
class SceneManager;
void registerScreenScenes(SceneManager& scenes);
}  // namespace hm
