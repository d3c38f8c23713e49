#pragma once
// The MIDI file list (overlay "filelist"): the MIDI files of the documents folder over the
// Sequencer, from which the player picks a file to play, picks one to send by mail, or
// deletes one. Its results go into myapp (isShared, midiFile2Play, midiFile2Share) and the
// opener acts on them as the overlay hides.
#include <string>
#include <vector>

#include "library/handover.h"
#include "platform/ui/controls/table_view.h"
#include "platform/ui/scene.h"
#include "state/scene_ids.h"

namespace hm {

class FileListScene : public SceneWith<library::FileListHandover> {
public:
    static constexpr const char* kId = scene::kFileList;
    static constexpr float kPanelW = 450, kPanelH = 600, kTableW = 380, kTableH = 480, kRowH = 50;

    void create(const SceneParams& params) override;
    void show(ScenePhase phase, const SceneParams& params) override;
    void hide(ScenePhase phase) override;

    bool shareMode() const { return share_; }
    const std::vector<std::string>& files() const { return files_; }
    const std::string& pendingDeletion() const { return pending_; }
    TableView* table() const { return table_; }

    // What the gestures do, by row (1-based).
    void chooseRow(int index);
    void swipeRowLeft(int index);
    void pressClose();

private:
    const std::string& lang();
    void list();
    void status(const std::string& text, Color color);
    void close();
    void answerShare(int button);
    void answerDelete(int button);

    bool share_ = false;
    bool closing_ = false;
    bool listening_ = false;
    std::vector<std::string> files_;
    std::string pending_;
    TableView* table_ = nullptr;
};

}  // namespace hm
