/*
 * Runs the three-column chord selection as a state machine over one popup. A press with nothing
 * open opens a column; a press with a popup open applies the wheel's choice, removes the popup
 * and, for another column's button, opens that column. Applying hands the selection to the shared
 * state, the line writer and the store. The choice must be read before the popup is removed.
 */
#include "keyboard/chord_picker.h"

#include "state/settings.h"
#include "text/translations.h"
#include "rotator/presets.h"

namespace hm {

ChordPicker::ChordPicker(PickerSlices app, PreferenceStore* store, PickerPopup& popup,
                         ChordPickerOptions options, LineWriter writeLine)
    : look_(app.look), rot_(app.rotator), store_(store), popup_(popup), opts_(std::move(options)),
      writeLine_(std::move(writeLine)) {
    // set() also writes back, so an out-of-range shared index is replaced by its fallback there
    // too.
    if (opts_.shared) set(opts_.shared->pickIndex, opts_.shared->pickIndex2, opts_.shared->pickIndex3);
}

const ChordMap& ChordPicker::map() const { return chordsmap(look_.language); }

void ChordPicker::share() {
    if (!opts_.shared) return;
    opts_.shared->pickIndex = family_;
    opts_.shared->pickIndex2 = type_;
    opts_.shared->pickIndex3 = disposition_;
}

void ChordPicker::set(int family, int type, int disposition) {
    const ChordMap& m = map();
    // The order matters: each index is checked in the list chosen by those before it. An invalid
    // family becomes 2, and the type is then looked up in family 2.
    family_ = m.family(family) ? family : 2;
    type_ = m.type(family_, type) ? type : 1;
    disposition_ = m.disposition(family_, type_, disposition) ? disposition : 1;
    share();
}

std::string ChordPicker::buttonLabel(int column) const {
    static const char* keys[] = {"Families", "Types", "Disp"};
    if (column < 1 || column > 3) return {};
    return text(keys[column - 1], look_.language);
}

std::string ChordPicker::selectionLine(const std::string& separator) const {
    if (family_ == kFamilyRotator) return selectedPresetText(rot_);
    const ChordMap& m = map();
    const Family* f = m.family(family_);
    const ChordType* t = m.type(family_, type_);
    const Disposition* d = m.disposition(family_, type_, disposition_);
    if (!f || !t || !d) return {};
    return f->name + separator + t->name + separator + d->name;
}

void ChordPicker::press(int column) {
    if (open_ == 0) {
        if (column >= 1 && column <= 3) openColumn(column);
        return;
    }
    // With column 1 open, pressing 2 applies the family and opens the types, while pressing 1 or
    // kCloseImage only closes.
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
    // Puts back the resting label on the button that openColumn() set to "Close".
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
    popup_.setButtonLabel(column, text("Close", look_.language));
    // reopen_ is still true when one column replaces another, so that popup appears at once
    // instead of fading in.
    popup_.open(column, text(titles[column - 1], look_.language), labels, start, !reopen_);
}

void ChordPicker::apply() {
    const int index = popup_.chosenIndex();
    const std::string label = popup_.chosenLabel();
    const ChordMap& m = map();
    switch (open_) {
    case 1:
        // A new family restarts type and disposition at 1, because the old indices counted rows of
        // another family's lists.
        if (label != lastFamily_ && m.family(index)) {
            family_ = index;
            type_ = 1;
            disposition_ = 1;
            lastFamily_ = label;
            // The type was reset, so the type last applied no longer stands: choosing it again
            // in the new family is a change.
            lastType_.clear();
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
        // No label check is needed here: no later column depends on the disposition.
        if (m.disposition(family_, type_, index)) disposition_ = index;
        break;
    default: break;
    }
    for (int c = 1; c <= 3; ++c) popup_.setButtonLabel(c, buttonLabel(c));
    share();
    if (family_ == kFamilyRotator) fillWorkingPreset(rot_);
    if (writeLine_) writeLine_(selectionLine());
    // Cleared only after the switch above has used it to tell which column the choice belongs to.
    open_ = 0;
    if (store_) {
        writeWhole(*store_, opts_.keys.family, family_);
        writeWhole(*store_, opts_.keys.type, type_);
        writeWhole(*store_, opts_.keys.disposition, disposition_);
    }
}

void ChordPicker::deletePopPicker(int causeId) {
    if (family_ == kFamilyRotator) rot_.rotorCnt = 0;
    popup_.remove();
    if (opts_.onRemove) opts_.onRemove();
    // Comes last, once the old popup is gone; a cause of 0 or kCloseImage opens nothing.
    if (reopen_ && causeId >= 1 && causeId <= 3) openColumn(causeId);
}

}  // namespace hm
