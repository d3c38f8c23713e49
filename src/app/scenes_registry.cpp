// Every scene id the app knows. Each module adds its registration call here.
#include "charts/scene/progression_scene.h"
#include "keyboard/coach_scene.h"
#include "library/library_scenes.h"
#include "practice/scene/drill_scene.h"
#include "rhythm/metronome/metronome_scene.h"
#include "sequencer/scene/sequencer_scene.h"
#include "app/application.h"
#include "platform/ui/scene.h"
#include "rhythm/beatbox/beatbox_scene.h"
#include "rotator/rotator_overlay.h"
#include "screens/screens.h"

namespace hm {

void registerAllScenes(SceneManager& scenes) {
    // Modules: a later registration of an id replaces an earlier one.
    registerScreenScenes(scenes);
    registerKeyboardScenes(scenes);
    registerSequencerScene(scenes);
    registerMetronomeScene(scenes);
    registerLibraryScenes(scenes);
    registerRhythmScenes(scenes);
    registerRotatorScenes(scenes);
    registerProgressionScene(scenes);
    registerDrillScenes(scenes);
}

}  // namespace hm
