#include "library/file_name_scene.h"

#include "text/translations.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/display.h"

namespace hm {

namespace {
constexpr double kFadeMs = 400;
}

void FileNameScene::create(const SceneParams&) {
    alive_ = std::make_shared<bool>(true);
    const std::string& language = handover().language;
    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    const float cx = W / 2, cy = H / 2;

    // Everything but the field is one group that rises as a whole; the field rises with it.
    OverlayPanelOptions po;
    po.name = "filenamedit";
    po.x = cx;
    po.y = cy;
    po.width = kPanelW;
    po.height = kPanelH;
    po.fill = Color{70 / 255.f, 70 / 255.f, 70 / 255.f, 0.8f};
    po.border = Color{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
    po.title = text("Filename", language);
    po.titleY = -75;
    po.onClose = [this] {
        if (listening_) pressClose();
    };
    panel_ = view().add<OverlayPanel>(std::move(po));
    Group& content = panel_->content();
    content.addRoundedRect(cx, cy, 500, 100, 24, Color{0, 0, 0, 0.8f})->setName("filenamedit.backdrop");
    TextStyle ws;
    ws.size = 28;
    ws.color = Color{1, 200 / 255.f, 0, 1};
    warning_ = content.addText(text("NameTooLong", language), cx, cy + 70, ws);
    warning_->setName("filenamedit.warning");
    warning_->setVisible(false);

    TextFieldOptions fo;
    fo.name = "filenamedit.field";
    fo.x = cx;
    fo.y = cy;
    fo.width = 400;
    fo.height = 40;
    fo.onEvent = [this](TextField&, const TextFieldEvent& e) {
        if (listening_) onField(e);
    };
    field_ = view().add<TextField>(std::move(fo));
    fieldRestY_ = field_->y();
}

void FileNameScene::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Will) {
        closing_ = false;
        listening_ = true;
    }
    // On a desktop the keyboard is there already: the field takes the focus at once, as the
    // panel begins to fade in, so that a name typed straight after SAVE is not lost.
    if (!closing_ && !field_->hasKeyFocus()) field_->focus();
}

void FileNameScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    listening_ = false;
    if (field_->hasKeyFocus()) field_->blur();
    field_->setVisible(false);
}

bool FileNameScene::warningShown() const { return warning_->visible(); }
bool FileNameScene::lifted() const { return panel_->y() != 0; }

void FileNameScene::rest() {
    panel_->setY(0);
    field_->setY(fieldRestY_);
}

void FileNameScene::onField(const TextFieldEvent& e) {
    switch (e.phase) {
    case TextFieldEvent::Phase::Began:
        panel_->setY(-kLift);
        field_->setY(fieldRestY_ - kLift);
        break;
    case TextFieldEvent::Phase::Editing:
        if (e.text.size() > kMaxNameBytes) {
            field_->setText(accepted_.value_or(""));
            warning_->setVisible(true);
        } else {
            accepted_ = e.text;
            warning_->setVisible(false);
        }
        break;
    case TextFieldEvent::Phase::Ended: {
        // A press elsewhere ends the editing before it reaches what it pressed: the panel
        // goes down after it, so a press on the close button still finds the button there.
        std::weak_ptr<bool> alive = alive_;
        display().post([this, alive] {
            if (alive.lock() && !field_->hasKeyFocus()) rest();
        });
        break;
    }
    case TextFieldEvent::Phase::Submitted: submit(); break;
    }
}

void FileNameScene::submit() {
    if (closing_) return;
    closing_ = true;
    rest();
    if (handover().saveMidiFile) handover().saveMidiFile(accepted_);
    listening_ = false;
    scenes().hideOverlay(Transition::Fade, kFadeMs);
}

void FileNameScene::pressClose() {
    if (closing_) return;
    closing_ = true;
    listening_ = false;
    scenes().hideOverlay(Transition::Fade, kFadeMs);
}

}  // namespace hm
