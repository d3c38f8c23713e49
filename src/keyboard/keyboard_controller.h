#pragma once
// The keyboard's behaviour without drawing: bar lights, the current bar, the chord-note list,
// the four mallets, the chord name and notes lines, and the handling of each playing event.
// A view draws this state after every change (onChange); a test drives it directly.
// The Coach's keyboard and the Sequencer's differ (KeyboardMode): the Sequencer's has sharp
// names only, no mallets, no Hold, its own chord name line, and its screen-wide release also
// darkens what the score player lit (onReleaseOff).
#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/look.h"
#include "state/rotator.h"
#include "state/selection.h"
#include "core/folders.h"
#include "core/input.h"
#include "harmony/chordsmap.h"
#include "harmony/notes.h"
#include "instrument/instruments.h"
#include "instrument/note_surface.h"
#include "platform/audio/audio.h"
#include "rotator/generator.h"

namespace hm {

// Bar and mallet placement as the view needs them. (The harmony geometry types stay out of this
// header: their names clash with the display's, and views include both.)
struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, content units
    double centerX() const { return x + w / 2; }
};
struct BarLayout {
    Box bar;
    Box light;
    bool isSharp = false;
};
struct MalletState {
    bool visible = false;
    double x = 0, y = 0;  // head
    int rotation = 0;     // degrees, clockwise
};

enum class KeyboardMode { Coach, Sequencer };

// The slices the keyboard uses: the look (language, device), the selection (kbdType, and
// keyWidth, which the Coach's keyboard writes) and the Rotator's (step, working preset,
// playRotor). Any state made of all three (AppState) converts.
struct KeyboardSlices {
    const LookState& look;
    SelectionState& selection;
    RotatorState& rotator;
    KeyboardSlices(const LookState& l, SelectionState& s, RotatorState& r)
        : look(l), selection(s), rotator(r) {}
    template <class State>
        requires std::derived_from<State, LookState> && std::derived_from<State, SelectionState> &&
                 std::derived_from<State, RotatorState>
    KeyboardSlices(State& st) : look(st), selection(st), rotator(st) {}
};

// What the touch handling reads from its scene at every event. The Sequencer's keyboard
// ignores hold, mallets and flats.
struct KeyboardInputs {
    int family = 2, type = 1, disposition = 1;  // the picker's selection
    bool hold = false;
    bool mallets = true;
    bool flats = false;
};

class KeyboardController : public RotorKeyboard {
public:
    // Loads the instrument's 37 samples at once (a missing file leaves its bar silent and is
    // reported once). W and H: the content size the geometry is built for.
    KeyboardController(KeyboardSlices app, AudioOut* audio, const Folders* folders, double W, double H,
                       KeyboardMode mode = KeyboardMode::Coach);
    ~KeyboardController() override;
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // Releases the 37 samples; the keyboard then plays nothing. Safe to call twice.
    void dispose();

    KeyboardInputs& inputs() { return in_; }
    const KeyboardInputs& inputs() const { return in_; }

    KeyboardMode mode() const { return mode_; }
    // The effective switches: always off on the Sequencer's keyboard.
    bool holdOn() const { return mode_ == KeyboardMode::Coach && in_.hold; }
    bool malletsOn() const { return mode_ == KeyboardMode::Coach && in_.mallets; }
    bool flatsOn() const { return mode_ == KeyboardMode::Coach && in_.flats; }

    // The one entry for every way of playing (touches, MIDI notes, computer keys).
    void play(const PlayInput& input);

    // The note surface: told every note the keyboard sounds (nullptr = nobody). The listener
    // must outlive the controller or be unset first.
    void setNoteListener(NoteListener* listener) { listener_ = listener; }
    // The note the playing sounds now (0 = none) and its chord-note slots.
    int noteBar() const { return noteBar_; }
    const ChordNoteSlots& noteSlots() const { return slots_; }
    // Forgets the current bar and the chord-note slots, darkening them; a sounding note is
    // told as released off the keyboard. The Sequencer's picker does this when it closes.
    void dropNote(double timeMs);
    // Called after a screen-wide release has cleared the keyboard (the Sequencer darkens the
    // bars its score player lit).
    std::function<void()> onReleaseOff;

    // Clear the lit bars, optionally given a bar b (0 = none).
    void clearLit(int b = 0);
    // Every light off; the mallets hidden when the Mallets switch is on.
    void unlightAll();
    // showMallets(0) / showMallets(n > 0).
    void showMallets(int n);
    void clearLines();

    // RotorKeyboard: what the Rotator generator plays and lights on.
    void playBars(const std::vector<int>& bars) override;
    void lightBar(int bar, Color c) override;
    void unlightBar(int bar) override;
    void setChordLine(const std::string& text) override;
    void setNotesLine(const std::string& text) override;

    // This keyboard's Rotator play, to install as myapp.playRotor. Valid while the controller
    // lives.
    RotorPlay rotorOperation() { return rotor_.operation(); }
    RotatorGenerator& rotor() { return rotor_; }

    // State, for the view and for tests.
    const Instrument& instrument() const { return inst_; }
    const BarLayout& bar(int position) const { return layout_[static_cast<size_t>(position - 1)]; }
    double barWidth() const { return barWidth_; }
    std::optional<Color> light(int bar) const;  // nullopt = unlit
    bool lit(int bar) const { return light(bar).has_value(); }
    std::vector<int> litBars() const;
    int currentBar() const { return current_; }
    const std::array<int, 4>& chordNotes() const { return chordNotes_; }  // 0 = empty slot
    const std::array<MalletState, 4>& mallets() const { return mallets_; }
    const std::string& chordLine() const { return chordLine_; }
    const std::string& notesLine() const { return notesLine_; }
    SampleId sample(int bar) const;
    int missingSamples() const { return missing_; }

    // Called after every change of the state above.
    std::function<void()> onChange;

private:
    const ChordMap& map() const;
    std::vector<int> intervals() const;
    void coachEvent(const PlayInput& in);
    void sequencerEvent(const PlayInput& in);
    void releaseOff(double timeMs);
    // Sounds bar t by the family (single note, Rotator, voicing); fills slots_.
    void soundByFamily(int t, const PlayInput& in);
    void playVoicing(int t);
    void singleNote(int t, const PlayInput& in);
    void rotorTouch(int t);
    void malletOneFor(const std::vector<int>& L);
    // Unlights the current bar, the chord notes and the Rotator's voices, and forgets them.
    void darkenNote();
    // The surface's side of a note that sounded on t (a slide when the event moved).
    void noteSounded(int t, double timeMs, bool slide);
    void noteEndedOnBar(double timeMs);
    void noteEndedOff(double timeMs);
    void changed();
    void unlightRaw(int bar);
    void hideAllMallets();
    class Batch;

    const LookState& look_;
    SelectionState& sel_;
    RotatorState& rot_;
    KeyboardMode mode_;
    AudioOut* audio_;
    const Instrument& inst_;
    struct Geometry;
    std::unique_ptr<Geometry> geom_;
    std::array<BarLayout, kBars> layout_{};
    double barWidth_ = 0;
    KeyboardInputs in_;
    std::array<std::optional<Color>, kBars> lights_{};
    std::array<SampleId, kBars> samples_{};
    int missing_ = 0;
    int current_ = 0;
    bool touchPlayed_ = false;  // the Coach's touch now down has played a bar
    std::array<int, 4> chordNotes_{};
    std::array<MalletState, 4> mallets_{};
    std::string chordLine_, notesLine_;
    RotatorGenerator rotor_;
    NoteListener* listener_ = nullptr;
    int noteBar_ = 0;
    ChordNoteSlots slots_{};
    float gain_ = 1;  // the level of what the event being handled plays
    int batch_ = 0;  // > 0 while one touch event runs: changes are reported once at its end
    bool dirty_ = false;
};

}  // namespace hm
