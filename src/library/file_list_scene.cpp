/*
 * Lists the MIDI files of the documents folder and turns a row gesture into a choice, a mail
 * request or a deletion. create() builds the panel and table once; each show refills the rows and
 * each hide empties them. Sharing and deleting ask first, and the alert's answer comes back to
 * answerShare() or answerDelete(). Results are written to myapp before close() hides the overlay,
 * because the opener reads them then. closing_ makes gestures and late answers do nothing once the
 * overlay is on its way out.
 */
#include "library/file_list_scene.h"

#include <algorithm>
#include <cmath>

#include "state/context.h"
#include "state/myapp.h"
#include "core/folders.h"
#include "library/midi_library.h"
#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/overlay_panel.h"
#include "platform/ui/display.h"
#include "text/translations.h"

namespace hm {

namespace {
constexpr double kFadeMs = 400;
const Color kRowColor{0.9f, 1, 0.48f, 1};
const Color kRowPressed{0, 0.49f, 0.95f, 1};
const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};
}  // namespace

void FileListScene::create(const SceneParams&) {
    // The mode is read here once; later shows of the same scene keep it.
    share_ = handover().mode == library::ListMode::Share;
    ctx().myapp->isShared = share_;

    const float W = static_cast<float>(display().contentWidth());
    const float H = static_cast<float>(display().contentHeight());
    const float cx = W / 2, cy = H / 2;

    OverlayPanelOptions po;
    po.name = "filelist";
    po.x = cx;
    po.y = cy;
    po.width = kPanelW;
    po.height = kPanelH;
    po.title = text(share_ ? "ListShareTitle" : "ListPlayTitle", lang());
    po.titleY = -250;
    po.onClose = [this] {
        // The close image counts only from the end of show() until close() or hide().
        if (listening_) pressClose();
    };
    OverlayPanel* panel = view().add<OverlayPanel>(std::move(po));

    TableViewOptions to;
    to.name = "filelist.table";
    to.left = cx - kTableW / 2;
    // The table's centre lies 20 below the panel's, so it runs from cy - 220 to cy + 260 within a
    // panel from cy - 300 to cy + 300, leaving more room above for the title.
    to.top = cy + 20 - kTableH / 2;
    to.width = kTableW;
    to.height = kTableH;
    to.background = Color{0.5f, 0.5f, 0.5f, 0.5f};
    to.keepsPressedColor = true;
    to.onRowRender = [](TableView&, TableRow& row) {
        TextStyle rs;
        rs.font = "systemBold";
        rs.size = 24;
        rs.color = Color{0, 0, 0, 1};
        Text* t = row.addText(row.params().isText() ? shownFileName(row.params().asText()) : "", 5, row.rowHeight() / 2,
                              rs);
        t->setAnchor(0, 0.5f);
        // A long name is drawn smaller until it fits, so that its end (what tells two takes
        // apart) stays in the row.
        const float room = kTableW - 10;
        // The room is 370. A name 500 wide at size 24 gives 24 * 370 / 500 = 17.76, floored to 17
        // so that rounding cannot make it too wide. Size 12 is the floor, reached at a width of
        // 740; a longer name can still run past the row.
        if (const float w = t->width(); w > room) t->setFontSize(std::max(12.0f, std::floor(rs.size * room / w)));
        t->setName("filelist.row." + std::to_string(row.index()));
    };
    to.onRowTouch = [this](TableView&, const RowEvent& e) {
        switch (e.phase) {
        case RowEvent::Phase::Tap:
        case RowEvent::Phase::Release: chooseRow(e.index); break;
        case RowEvent::Phase::SwipeLeft: swipeRowLeft(e.index); break;
        default: break;
        }
    };
    table_ = panel->content().add<TableView>(std::move(to));
}

void FileListScene::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Will) return;
    // Reset for each show, since the last close() left it true and every gesture would be ignored.
    closing_ = false;
    list();
    listening_ = true;
}

void FileListScene::hide(ScenePhase phase) {
    if (phase != ScenePhase::Will) return;
    // With no files left, any late row index is out of range and is ignored.
    files_.clear();
    if (table_) table_->deleteAllRows();
    listening_ = false;
}

const std::string& FileListScene::lang() { return ctx().myapp->language; }

// Row i stands for files_[i - 1], so both are rebuilt together. The row carries the real file
// name; shownFileName() is applied just for drawing.
void FileListScene::list() {
    files_ = listMidiFiles(ctx().folders->documentsDir);
    table_->deleteAllRows();
    for (const std::string& name : files_) {
        TableRowOptions ro;
        ro.height = kRowH;
        ro.color = kRowColor;
        ro.pressedColor = kRowPressed;
        ro.params = Value(name);
        table_->insertRow(std::move(ro));
    }
}

void FileListScene::status(const std::string& text, Color color) {
    if (handover().statusLine) handover().statusLine(StatusMessage{text, color});
}

void FileListScene::close() {
    if (closing_) return;
    // Set before hiding, so a second press during the 400 ms fade does not hide the overlay twice.
    closing_ = true;
    listening_ = false;
    scenes().hideOverlay(Transition::Fade, kFadeMs);
}

void FileListScene::chooseRow(int index) {
    if (closing_ || index < 1 || index > static_cast<int>(files_.size())) return;
    const std::string name = files_[static_cast<size_t>(index - 1)];
    AppState& app = *ctx().myapp;
    status(textWith("SelectedFile", lang(), {name}), kGreen);
    if (!share_) {
        app.midiFile2Play = name;
        close();
        return;
    }
    // Stored before the question is answered: Yes just closes and leaves it for the opener, while
    // No and the close image must clear it.
    app.midiFile2Share = name;
    AlertOptions ao;
    ao.title = text("AskShare", lang());
    ao.message = shownFileName(name);
    ao.buttons = {text("Yes", lang()), text("No", lang())};
    ao.onResult = [this](int button) { answerShare(button); };
    Alert::show(display(), std::move(ao));
}

void FileListScene::answerShare(int button) {
    if (closing_) return;
    if (button == 1) {
        close();
    } else if (button == 2) {
        ctx().myapp->midiFile2Share.clear();
        // Wipes the line chooseRow() wrote. The table keeps a pressed row coloured, so the colour
        // has to be cleared by hand as well.
        status("", kGreen);
        table_->clearPressed();
    }
}

// Deleting is offered in play mode alone. The name is kept in pending_, not the row number, until
// the answer comes.
void FileListScene::swipeRowLeft(int index) {
    if (closing_ || share_ || index < 1 || index > static_cast<int>(files_.size())) return;
    pending_ = files_[static_cast<size_t>(index - 1)];
    AlertOptions ao;
    ao.title = text("AskDeleteFile", lang());
    ao.message = shownFileName(pending_);
    ao.buttons = {text("Yes", lang()), text("No", lang())};
    ao.onResult = [this](int button) { answerDelete(button); };
    Alert::show(display(), std::move(ao));
}

void FileListScene::answerDelete(int button) {
    if (closing_ || pending_.empty()) return;
    // Copied because pending_ is emptied before the name is last used; emptying it makes a second
    // answer return at once.
    const std::string name = pending_;
    if (button == 1) {
        pending_.clear();
        // Any result but Deleted leaves the list open, with the red line saying the file was not
        // found.
        if (deleteMidiFile(ctx().folders->documentsDir, name) == DeleteResult::Deleted) {
            status(textWith("FileRemoved", lang(), {name}), kGreen);
            // The opener hears of the deletion before the overlay starts to hide.
            if (handover().deleted) handover().deleted(name);
            close();
        } else {
            status(textWith("FileNotFound", lang(), {name}), kRed);
        }
    } else if (button == 2) {
        pending_.clear();
        status("", kGreen);
        table_->clearPressed();
    }
}

void FileListScene::pressClose() {
    if (closing_) return;
    // Closing without an answer must not leave a file to be mailed. In play mode midiFile2Play
    // keeps whatever it held before.
    if (share_) ctx().myapp->midiFile2Share.clear();
    close();
}

}  // namespace hm
