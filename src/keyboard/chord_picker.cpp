#include "keyboard/chord_picker.h"

#include "app/settings.h"
#include "app/translations.h"
#include "rotator/presets.h"

namespace hm {

ChordPicker::ChordPicker(AppState& app, PreferenceStore* store, PickerPopup& popup,
                         PickerKeys keys, LineWriter writeLine)
    : app_(app), store_(store), popup_(popup), keys_(std::move(keys)),
      writeLine_(std::move(writeLine)) {}

const ChordMap& ChordPicker::map() const { return chordsmap(app_.language); }

void ChordPicker::set(int family, int type, int disposition) {
    const ChordMap& m = map();
    family_ = m.family(family) ? family : 2;
    type_ = m.type(family_, type) ? type : 1;
    disposition_ = m.disposition(family_, type_, disposition) ? disposition : 1;
}

std::string ChordPicker::buttonLabel(int column) const {
    static const char* keys[] = {"Families", "Types", "Disp"};
    if (column < 1 || column > 3) return {};
    return text(keys[column - 1], app_.language);
}

std::string ChordPicker::selectionLine() const {
    if (family_ == kFamilyRotator) return selectedPresetText(app_);
    const ChordMap& m = map();
    const Family* f = m.family(family_);
    const ChordType* t = m.type(family_, type_);
    const Disposition* d = m.disposition(family_, type_, disposition_);
    if (!f || !t || !d) return {};
    return f->name + "   " + t->name + "   " + d->name;
}

void ChordPicker::press(int column) {
    if (open_ == 0) {
        if (column >= 1 && column <= 3) openColumn(column);
        return;
    }
    reopen_ = !(column == open_ || column == kCloseImage);
    int reopenColumn = column;
    apply();
    deletePopPicker(reopenColumn);
}

void ChordPicker::closeApplied(int causeId) {
    if (open_ == 0) return;
    reopen_ = false;
    apply();
    deletePopPicker(causeId);
}

void ChordPicker::removeWithoutApplying() {
    if (open_ == 0) return;
    reopen_ = false;
    for (int c = 1; c <= 3; ++c) popup_.setButtonLabel(c, buttonLabel(c));
    open_ = 0;
    deletePopPicker(0);
}

void ChordPicker::openColumn(int column) {
    static const char* titles[] = {"ChordFam", "Types", "Disp"};
    const ChordMap& m = map();
    open_ = column;
    std::vector<std::string> labels;
    int start = 1;
    switch (column) {
    case 1: labels = m.familyNames(); start = family_; break;
    case 2: labels = m.typeNames(family_); start = type_; break;
    default: labels = m.dispositionNames(family_, type_); start = disposition_; break;
    }
    popup_.setButtonLabel(column, text("Close", app_.language));
    popup_.open(column, text(titles[column - 1], app_.language), labels, start, !reopen_);
}

void ChordPicker::apply() {
    const int index = popup_.chosenIndex();
    const std::string label = popup_.chosenLabel();
    const ChordMap& m = map();
    switch (open_) {
    case 1:
        if (label != lastFamily_ && m.family(index)) {
            family_ = index;
            type_ = 1;
            disposition_ = 1;
            lastFamily_ = label;
        }
        break;
    case 2:
        if (label != lastType_ && m.type(family_, index)) {
            type_ = index;
            disposition_ = 1;
            lastType_ = label;
        }
        break;
    case 3:
        if (m.disposition(family_, type_, index)) disposition_ = index;
        break;
    default: break;
    }
    for (int c = 1; c <= 3; ++c) popup_.setButtonLabel(c, buttonLabel(c));
    if (family_ == kFamilyRotator) fillWorkingPreset(app_);
    if (writeLine_) writeLine_(selectionLine());
    open_ = 0;
    if (store_) {
        writeWhole(*store_, keys_.family, family_);
        writeWhole(*store_, keys_.type, type_);
        writeWhole(*store_, keys_.disposition, disposition_);
    }
}

void ChordPicker::deletePopPicker(int causeId) {
    if (family_ == kFamilyRotator) app_.rotorCnt = 0;
    popup_.remove();
    if (reopen_ && causeId >= 1 && causeId <= 3) openColumn(causeId);
}

}  // namespace hm
