#pragma once
// The chord picker: three buttons (family, chord type, disposition), each opening a popup with
// a one-column wheel. The state machine lives here; the popup's drawing is behind PickerPopup
// so a test drives the picker without a display. The Coach and the Sequencer both use it, with
// their own store keys, their own line for the selection and (the Sequencer) the selection
// kept in myapp as well.
#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "state/look.h"
#include "state/rotator.h"
#include "state/selection.h"
#include "core/store.h"
#include "harmony/chordsmap.h"

namespace hm {

// The popup as the picker sees it.
class PickerPopup {
public:
    virtual ~PickerPopup() = default;
    // Shows the panel, title, close image and wheel (labels, 1-based start row); fade says
    // whether to fade them in (400 ms) or show them at once.
    virtual void open(int column, const std::string& title, const std::vector<std::string>& labels,
                      int startIndex, bool fade) = 0;
    // The wheel's chosen row (1-based) and its label.
    virtual int chosenIndex() const = 0;
    virtual std::string chosenLabel() const = 0;
    // Deletes the panel, title, close image and wheel.
    virtual void remove() = 0;
    // Label of the picker button of a column (1..3).
    virtual void setButtonLabel(int column, const std::string& text) = 0;
};

struct PickerKeys {
    std::string family = "pickIndex";
    std::string type = "pickIndex2";
    std::string disposition = "pickIndex3";
};

struct ChordPickerOptions {
    PickerKeys keys;
    // Between family, chord type and disposition in the line after a picker change.
    std::string separator = "   ";
    // When set, every change of the selection is written to its pickIndex, pickIndex2 and
    // pickIndex3 too (the Sequencer's selection lives there).
    SelectionState* shared = nullptr;
    // Runs as the popup is removed, applied or not (the Sequencer forgets its current bar).
    std::function<void()> onRemove;
};

// The slices the picker uses: the look (language) and the Rotator's (the working preset, the
// step reset, the preset names). Any state made of both (AppState) converts.
struct PickerSlices {
    const LookState& look;
    RotatorState& rotator;
    PickerSlices(const LookState& l, RotatorState& r) : look(l), rotator(r) {}
    template <class State>
        requires std::derived_from<State, LookState> && std::derived_from<State, RotatorState>
    PickerSlices(State& s) : look(s), rotator(s) {}
};

class ChordPicker {
public:
    static constexpr int kCloseImage = 10;  // the popup's close image counts as this button

    // Writes the selection line (the Coach's selection line, the Sequencer's status line).
    using LineWriter = std::function<void(const std::string& line)>;

    ChordPicker(PickerSlices app, PreferenceStore* store, PickerPopup& popup, ChordPickerOptions options,
                LineWriter writeLine);

    // The selection, 1-based. set() takes a selection as loaded; an index outside its list
    // falls back to the default (2, 1, 1) column by column.
    int family() const { return family_; }
    int type() const { return type_; }
    int disposition() const { return disposition_; }
    void set(int family, int type, int disposition);

    // A press of the button of column 1..3, or of the close image (kCloseImage).
    void press(int column);
    // Closes an open popup with its choice applied (the Rotator and sharing buttons); no
    // popup opens afterwards. Nothing happens when no popup is open.
    void closeApplied(int causeId);
    // Removes an open popup without applying its choice (Back).
    void removeWithoutApplying();

    bool isOpen() const { return open_ != 0; }
    int openColumn() const { return open_; }
    bool reopenFlag() const { return reopen_; }
    const std::string& lastFamilyLabel() const { return lastFamily_; }
    const std::string& lastTypeLabel() const { return lastType_; }

    // The selection line after a picker change: parts joined by the separator; for the
    // Rotator family the selected preset text.
    std::string selectionLine() const { return selectionLine(opts_.separator); }
    std::string selectionLine(const std::string& separator) const;
    // The button labels at rest: the texts of Families, Types and Disp.
    std::string buttonLabel(int column) const;

private:
    const ChordMap& map() const;
    void openColumn(int column);
    void apply();
    void deletePopPicker(int causeId);
    void share();

    const LookState& look_;
    RotatorState& rot_;
    PreferenceStore* store_;
    PickerPopup& popup_;
    ChordPickerOptions opts_;
    LineWriter writeLine_;
    int family_ = 2, type_ = 1, disposition_ = 1;
    std::string lastFamily_, lastType_;
    int open_ = 0;
    bool reopen_ = false;
};

}  // namespace hm
