#pragma once
// The keyboard's behaviour without drawing: bar lights, the current bar, the chord-note list,
// the four mallets, the chord name and notes lines, and the handling of each playing event.
// A view draws this state after every change (onChange); a test drives it directly.
// It is the bar surface the Rotator and the score player play on, and it tells the stream of
// what sounded every note it sounds, from its start until it goes dark.
// Each input (the pointer, the computer keys, each MIDI port, the listener) keeps its own
// touch: a touch that begins while another holds a note takes the keyboard over, and the
// touch it took over then ends without changing what the keyboard shows. A strike (the Coach
// listening) takes the keyboard over too, and holds no touch.
// The Coach's keyboard and the Sequencer's differ (KeyboardMode): the Sequencer's has sharp
// names only, no mallets, no Hold, its own chord name line, and its screen-wide release also
// darkens what the score player lit (onReleaseOff).
#include <array>
#include <concepts>
#include <functional>
#include <map>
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
#include "instrument/bar_surface.h"
#include "instrument/instruments.h"
#include "instrument/sounded.h"
#include "listening/recognition.h"
#include "platform/audio/audio.h"
#include "rotator/generator.h"

namespace hm {

class Clock;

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

class KeyboardController : public BarSurface {
public:
    // Loads the instrument's 37 samples at once (a missing file leaves its bar silent and is
    // reported once). W and H: the content size the geometry is built for.
    KeyboardController(KeyboardSlices app, AudioOut* audio, const Folders* folders, double W, double H,
                       KeyboardMode mode = KeyboardMode::Coach);
    ~KeyboardController() override;
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // Ends what still sounds and releases the 37 samples; the keyboard then plays nothing.
    // Safe to call twice.
    void dispose();

    KeyboardInputs& inputs() { return in_; }
    const KeyboardInputs& inputs() const { return in_; }

    KeyboardMode mode() const { return mode_; }
    // The effective switches: always off on the Sequencer's keyboard.
    bool holdOn() const { return mode_ == KeyboardMode::Coach && in_.hold; }
    bool malletsOn() const { return mode_ == KeyboardMode::Coach && in_.mallets; }
    bool flatsOn() const { return mode_ == KeyboardMode::Coach && in_.flats; }

    // The one entry for every way of playing (touches, MIDI notes, computer keys, heard
    // strikes), each event from its own input (BarEvent::source).
    void play(const BarEvent& event);
    // The chord-map entry the last strike sounds exactly, if any (forgotten when a touch plays
    // or the lines are cleared).
    const std::optional<ChordEntry>& heardEntry() const { return heard_; }
    // Under the notes line, for a strike the chord map has no entry for: the nearest one and the
    // notes that differ ("nearest: D Minor 7 Chord 1, C# for C"); else empty.
    const std::string& nearestLine() const { return nearestLine_; }

    // Where the notes it sounds are told (null: nowhere), and the clock that stamps what
    // happens outside a playing event. Both must outlive the controller or be unset first.
    void setSoundStream(SoundStream* stream) { stream_ = stream; }
    void setClock(const Clock* clock) { clock_ = clock; }
    // The note the playing sounds now (the last touch's), or null.
    const BarNote* playedNote() const;
    // Every note sounding now, oldest first.
    std::vector<BarNote> soundingNotes() const;
    // Forgets the current bar and the chord-note slots, darkening them; a sounding note ends
    // as dropped. The Sequencer's picker does this when it closes.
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

    // BarSurface: what the Rotator generator and the score player play and light on.
    void soundBars(const std::vector<int>& bars, const SoundCue& cue) override;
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
    // An input's touch: the bar it is on, whether it sounded a bar, and whether another touch
    // has taken the keyboard over since.
    struct Touch {
        int bar = 0;
        bool played = false;
        bool displaced = false;
    };
    // A note that sounds: how many of its bars still do, and why it is ending.
    struct Live {
        BarNote note;
        int bars = 0;
        std::optional<NoteEnd> end;
    };

    const ChordMap& map() const;
    std::vector<int> intervals() const;
    void touchOnBar(const BarEvent& in);
    void dispatch(const BarEvent& in, TouchPhase phase, Touch& touch);
    void coachEvent(const BarEvent& in, TouchPhase phase, Touch& touch);
    void sequencerEvent(const BarEvent& in, TouchPhase phase);
    void releaseOff();
    // Sounds bar t by the family (single note, Rotator, voicing).
    void soundByFamily(int t, const BarEvent& in);
    void playVoicing(int t);
    void singleNote(int t, const BarEvent& in);
    void showStrike(const BarEvent& in);
    std::string nearestText(const Recognition& r) const;
    void rotorTouch(int t);
    void malletOneFor(const std::vector<int>& L);
    // Unlights the current bar, the chord notes and the Rotator's voices, and forgets them.
    void darkenNote();
    // The played note is let go by its touch for this reason; it ends as it goes dark.
    void letGo(NoteEnd how);
    // The sound of bar b stops (it went dark, or is struck again).
    void stopBar(int b);
    double now() const;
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
    std::array<int, 4> chordNotes_{};
    std::array<MalletState, 4> mallets_{};
    std::string chordLine_, notesLine_, nearestLine_;
    std::optional<ChordEntry> heard_;
    std::vector<int> struckLit_;  // bars a strike lit that are neither the current bar nor chord notes
    bool strikeShown_ = false;    // the keyboard shows a strike (until a touch takes it over)
    RotatorGenerator rotor_;
    // The inputs' touches, and the input whose touch holds the keyboard (0 = none).
    std::map<int, Touch> touches_;
    int owner_ = 0;
    // What sounds: each bar's note (its id, 0 = silent), the notes by id, the played one.
    SoundStream* stream_ = nullptr;
    const Clock* clock_ = nullptr;
    std::array<int, kBars> soundOf_{};
    std::map<int, Live> live_;
    int played_ = 0;
    int lastId_ = 0;
    // The event being handled: its input, time and level.
    const BarEvent* event_ = nullptr;
    double eventMs_ = -1;
    float gain_ = 1;
    bool disposed_ = false;
    int batch_ = 0;  // > 0 while one touch event runs: changes are reported once at its end
    bool dirty_ = false;
};

}  // namespace hm
