#pragma once
// The file name editor (overlay "filenamedit"): asks for the name under which the Sequencer
// saves its recording. The typed name (at most 23 bytes) goes to the opener's save operation
// when the player presses Return; the close button never saves.
#include <memory>
#include <optional>
#include <string>

#include "library/handover.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm {

class OverlayPanel;

class FileNameScene : public SceneWith<library::FileNameHandover> {
public:
    static constexpr const char* kId = scene::kFileNameEdit;
    static constexpr size_t kMaxNameBytes = 23;
    static constexpr float kLift = 100;  // how far the panel rises while the field has the focus
    static constexpr float kPanelW = 600, kPanelH = 200;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;
    void destroy() override { alive_.reset(); }

    // The last text that passed the length test; none until one did.
    const std::optional<std::string>& acceptedName() const { return accepted_; }
    bool warningShown() const;
    bool lifted() const;
    TextField* field() const { return field_; }

    void pressClose();

private:
    void onField(const TextFieldEvent& e);
    void rest();
    void submit();

    std::shared_ptr<bool> alive_;  // what the display runs later checks it first
    std::optional<std::string> accepted_;
    bool closing_ = false;
    bool listening_ = false;
    OverlayPanel* panel_ = nullptr;
    TextField* field_ = nullptr;
    float fieldRestY_ = 0;
    Text* warning_ = nullptr;
};

}  // namespace hm
