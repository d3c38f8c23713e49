/*
 * Builds the background and Back button that the information screens have in common, adding both
 * to the view of the scene passed in.
 */
#include "screens/info_screen.h"

#include "looks/button_styles.h"
#include "state/context.h"
#include "state/myapp.h"
#include "text/translations.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"

namespace hm {

Image* addInfoBackground(Scene& scene, const std::string& file, float opacity) {
    const float w = static_cast<float>(scene.display().contentWidth());
    const float h = static_cast<float>(scene.display().contentHeight());
    Image* bg = scene.view().addImage(file, w / 2, h / 2, w, h);
    bg->setName(scene.id() + ".background");
    bg->setOpacity(opacity);
    return bg;
}

Button* addInfoBackButton(Scene& scene, const std::string& name, std::function<void()> action) {
    const AppState& app = *scene.ctx().myapp;
    ButtonStyle style = buttonStyles(app).back;
    // `style` is a copy, so the larger font affects this button alone.
    style.fontSize = 24;
    return scene.view().add<Button>(style, name, text("Back", app.language), 80, 30, 150, 48,
                                    [action = std::move(action)](Button&) {
                                        // Calling an empty std::function would throw, so a button
                                        // given no action simply does nothing.
                                        if (action) action();
                                    });
}

}  // namespace hm
