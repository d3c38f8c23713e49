/*
 * Shows a black screen with a title and a button that fades back to the menu. The title function
 * is stored at construction and called in create(), where the context can be read. Object names
 * start with the scene's id, which keeps those of different placeholders apart.
 */
#include "screens/placeholder_scene.h"

#include "app/button_styles.h"
#include "app/context.h"
#include "app/myapp.h"
#include "app/translations.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"

namespace hm {

PlaceholderScene::PlaceholderScene(std::function<std::string(const AppContext&)> title)
    : title_(std::move(title)) {}

void PlaceholderScene::create(const SceneParams&) {
    const AppState& app = *ctx().myapp;
    const float w = static_cast<float>(display().contentWidth());
    const float h = static_cast<float>(display().contentHeight());
    view().addRect(w / 2, h / 2, w, h, Color{0, 0, 0, 1})->setName(id() + ".background");

    TextStyle ts;
    ts.size = 40;
    ts.color = app.pickerColor;
    // Without a title function the id is shown instead, since calling an empty std::function would
    // throw.
    view().addText(title_ ? title_(ctx()) : id(), w / 2, h / 2 - 60, ts)->setName(id() + ".title");

    ButtonOptions back;
    back.name = id() + ".back";
    back.x = w / 2;
    back.y = h / 2 + 60;
    back.width = 210;
    back.height = 52;
    back.defaultFile = app.defButtonRedFileName;
    back.overFile = app.overButtonRedFileName;
    back.faceCapInset = kLargeFaceCorner;
    back.label = text("Back", app.language);
    back.fontSize = 24;
    back.labelDefault = Color{1, 1, 1, 1};
    back.labelOver = Color{0.784f, 0.784f, 0.784f, 1};
    back.onRelease = [this](Button&) { scenes().gotoScene("menu", Transition::CrossFade, 400); };
    view().add<Button>(std::move(back));
}

}  // namespace hm
