// Every scene id the app knows. Each module adds its registration call here.
#include <memory>

#include "keyboard/coach_scene.h"
#include "platform/application.h"
#include "platform/display.h"
#include "platform/scene.h"
#include "screens/screens.h"

namespace hm {

namespace {
// Stands in for "splash" while no module registers a real one: black, the name centred.
class PlaceholderSplash : public Scene {
public:
    void create(const SceneParams&) override {
        Display& d = display();
        float w = static_cast<float>(d.contentWidth()), h = static_cast<float>(d.contentHeight());
        auto* bg = view().addRect(w / 2, h / 2, w, h, Color{0, 0, 0, 1});
        bg->setName("splash.background");
        TextStyle st;
        st.font = "systemBold";
        st.size = 72;
        st.color = Color{1, 1, 1, 1};
        view().addText("Harmolin", w / 2, h / 2, st)->setName("splash.title");
    }
};
}  // namespace

void registerAllScenes(SceneManager& scenes) {
    // Modules: a later registration of an id replaces an earlier one.
    registerScreenScenes(scenes);
    registerKeyboardScenes(scenes);
}

}  // namespace hm
