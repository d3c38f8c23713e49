#include "library/file_name_scene.h"

#include "text/translations.h"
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
    panel_ = view().addGroup();
    panel_->setName("filenamedit.group");
    RoundedRect* bg = panel_->addRoundedRect(cx, cy, kPanelW, kPanelH, 24, Color{70 / 255.f, 70 / 255.f, 70 / 255.f, 0.8f});
    bg->setStroke(Color{200 / 255.f, 200 / 255.f, 200 / 255.f, 1}, 8);
    bg->setName("filenamedit.panel");
    TextStyle ts;
    ts.size = 28;
    panel_->addText(text("Filename", language), cx, cy - 75, ts)->setName("filenamedit.title");
    panel_->addRoundedRect(cx, cy, 500, 100, 24, Color{0, 0, 0, 0.8f})->setName("filenamedit.backdrop");
    TextStyle ws = ts;
    ws.color = Color{1, 200 / 255.f, 0, 1};
    warning_ = panel_->addText("File name max 23 chars!", cx, cy + 70, ws);
    warning_->setName("filenamedit.warning");
    warning_->setVisible(false);
    closeBtn_ = panel_->addImage("images/closebtn.png", cx + kPanelW / 2 - 5, cy - kPanelH / 2 + 5, 44, 44);
    closeBtn_->setName("filenamedit.close");
    closeBtn_->setTouchHandler([this](DisplayObject&, const TouchEvent& e) {
        if (listening_ && e.phase == TouchPhase::Began) pressClose();
        return true;
    });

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
