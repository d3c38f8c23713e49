#pragma once
// The keyboard panel: the playable keyboard with its view, the chord picker and its popup
// layer, the three text lines (chord name, notes, and the bottom line: the Coach's selection
// line, the Sequencer's status line), the screen-wide release and this keyboard's Rotator
// installed as myapp.playRotor. The Coach and the Sequencer each build one with their own
// options and add their own buttons around it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "state/look.h"
#include "keyboard/chord_picker.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/keyboard_view.h"
#include "instrument/bar_surface.h"
#include "instrument/sounded.h"
#include "keyboard/picker_popup.h"
#include "platform/ui/display.h"
#include "platform/ui/scene.h"
#include "platform/ui/widgets.h"

namespace hm {

struct PanelLine {
    std::string name;  // display object name
    std::string text;  // shown at start
    float x = 0, y = 0;
    TextStyle style;
    // Wider than this, the line is drawn smaller until it fits (0: any width).
    float maxWidth = 0;
};

struct KeyboardPanelOptions {
    KeyboardMode mode = KeyboardMode::Coach;
    std::string keyboardName;    // the group of the 37 bars
    std::string malletsName;     // the group of the four mallets; empty = no mallets
    std::string popupLayerName;  // the picker's popup layer
    PanelLine chordLine, notesLine, bottomLine;
    // Under the notes line: what the Coach says of a strike the chord map has no entry for
    // (the nearest entry); no name: no such line.
    PanelLine nearestLine;
    PickerKeys pickerKeys;
    std::string pickerSeparator = "   ";  // in the bottom line after a picker change
    std::optional<Color> pickerLineColor;  // the bottom line's colour after a picker change
    bool selectionInMyapp = false;         // the selection is myapp.pickIndex, 2, 3
    PopupLook popup;
};

// The Coach's panel: names "coach.*", gold chord name line at 10% of the height, the notes
// line 38 below it, the selection line near the bottom, the keys pickIndex, 2, 3.
KeyboardPanelOptions coachPanelOptions(const LookState& look, float W, float H);
// The Sequencer's panel: the lines noteText, noteText2 and pageText, sharp names only, no
// mallets, no Hold; picker 350 x 300 with its own wheel colour, the keys pickIndexSeq, 2Seq,
// 3Seq, the selection in myapp, the status line white after a picker change.
KeyboardPanelOptions sequencerPanelOptions(const LookState& look, float W, float H);

class KeyboardPanel {
public:
    // Builds into scene.view(), above what is there. Call from the scene's create.
    KeyboardPanel(Scene& scene, KeyboardPanelOptions options);
    ~KeyboardPanel();
    KeyboardPanel(const KeyboardPanel&) = delete;
    KeyboardPanel& operator=(const KeyboardPanel&) = delete;

    // The scene's lifecycle: listen for the screen-wide release while shown (start before the
    // show, stop before the hide); dispose when destroyed (an open popup is removed unapplied,
    // the bars stop listening, the samples are released).
    void startListening();
    void stopListening();
    void dispose();

    // The playing entry: every way of playing (a touch on the bars, which the view brings
    // here, the computer keys and the MIDI controllers through PlaySources, the listener's
    // heard strikes) is one BarEvent, from its own input (BarEvent::source), each input with
    // its own touch. A strike that sounds a chord-map entry makes the picker follow it (unless
    // its popup is open), so the next touch plays it.
    void play(const BarEvent& event);
    // The stream the keyboard tells what sounded: the app's (AppContext::sounded), or the
    // panel's own when the app has none. The Sequencer's recorder reads it.
    SoundStream& sounded() { return *stream_; }
    // Every sound stops now (Back): the engine's voices, and what the stream's readers still
    // hold (MIDI out's notes).
    void stopAllSounds();
    // Runs after a screen-wide release cleared the keyboard (the Sequencer's score player).
    void setReleaseOffHook(std::function<void()> hook) { kbd_->onReleaseOff = std::move(hook); }

    // The picker. The scene makes the three buttons and hands them over; their presses and
    // the popup's close image come back through pressPicker.
    void setPickerButtons(std::array<Button*, 3> buttons);
    void pressPicker(int column) { picker_->press(column); }
    void closePicker(int causeId) { picker_->closeApplied(causeId); }  // applied
    void removePicker() { picker_->removeWithoutApplying(); }
    // A selection as loaded (checked column by column, as ChordPicker::set).
    void setSelection(int family, int type, int disposition);
    ChordPicker& picker() { return *picker_; }
    const ChordPicker& picker() const { return *picker_; }
    // The selection line as a screen writes it when it opens (two blanks between the parts).
    std::string openingLine() const { return picker_->selectionLine("  "); }

    // The Coach's switches (the Sequencer's keyboard ignores them).
    void setSwitches(bool hold, bool mallets, bool flats);

    // The lines.
    Text* chordLine() const { return chordLine_; }
    Text* notesLine() const { return notesLine_; }
    Text* bottomLine() const { return bottomLine_; }
    Text* nearestLine() const { return nearestLine_; }
    void setBottomLine(const std::string& text, std::optional<Color> color = {});

    KeyboardController& keyboard() { return *kbd_; }
    const KeyboardController& keyboard() const { return *kbd_; }
    KeyboardView& view() { return *view_; }
    const KeyboardPanelOptions& options() const { return opts_; }

private:
    Text* addLine(const PanelLine& line);
    static void fit(Text* t, const PanelLine& line);
    void sync();
    void pushSelection();
    double now() const;

    Scene& scene_;
    KeyboardPanelOptions opts_;
    SoundStream ownStream_;
    SoundStream* stream_ = &ownStream_;
    std::shared_ptr<KeyboardController> kbd_;
    std::unique_ptr<KeyboardView> view_;
    std::unique_ptr<DisplayPickerPopup> popup_;
    std::unique_ptr<ChordPicker> picker_;
    Text* chordLine_ = nullptr;
    Text* notesLine_ = nullptr;
    Text* bottomLine_ = nullptr;
    Text* nearestLine_ = nullptr;
    int releaseListener_ = 0;
    bool disposed_ = false;
};

}  // namespace hm
