#include "keyboard/keyboard_controller.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "text/translations.h"

namespace hm {

struct KeyboardController::Geometry {
    KeyboardGeometry g;
};

namespace {
size_t idx(int bar) { return static_cast<size_t>(bar - 1); }

Mallets toModel(const std::array<MalletState, 4>& m) {
    Mallets out;
    for (size_t k = 0; k < 4; ++k) out[k] = MalletPose{m[k].visible, m[k].x, m[k].y, m[k].rotation};
    return out;
}
std::array<MalletState, 4> fromModel(const Mallets& m) {
    std::array<MalletState, 4> out;
    for (size_t k = 0; k < 4; ++k) out[k] = MalletState{m[k].visible, m[k].x, m[k].y, m[k].rotation};
    return out;
}
Box box(const hm::BarBox& r) { return Box{r.x, r.y, r.w, r.h}; }

// The level of the notes an event starts: its velocity, kept inside 0..1 (a value that is no
// number plays at full level rather than not at all).
float gainOf(float velocity) {
    if (std::isnan(velocity)) return 1;
    return std::clamp(velocity, 0.0f, 1.0f);
}


}  // namespace

KeyboardController::KeyboardController(KeyboardSlices app, AudioOut* audio, const Folders* folders,
                                       double W, double H, KeyboardMode mode)
    : look_(app.look),
      sel_(app.selection),
      rot_(app.rotator),
      mode_(mode),
      audio_(audio),
      inst_(instrumentFor(app.selection.kbdType)),
      geom_(std::make_unique<Geometry>(Geometry{keyboardGeometry(W, H, app.look.device)})),
      mallets_(fromModel(createMallets(H))),
      rotor_(RotorSlices(app.rotator, app.look), *this,
             mode == KeyboardMode::Coach ? RotatorGenerator::Release([this](int bar) {
                 clearLit(bar);
                 showMallets(0);
             })
                                         : RotatorGenerator::Release{}) {
    barWidth_ = geom_->g.width;
    for (int i = 1; i <= kBars; ++i) {
        const BarGeometry& b = geom_->g.at(i);
        layout_[idx(i)] = BarLayout{box(b.bar), box(b.light), b.isSharp};
    }
    if (mode_ == KeyboardMode::Coach) sel_.keyWidth = barWidth_;
    if (!audio_) return;
    for (int i = 1; i <= kBars; ++i) {
        std::string name = sampleName(inst_, i);
        SampleId id = folders ? audio_->load(folders->resource(name)) : 0;
        samples_[idx(i)] = id;
        if (id == 0) ++missing_;
    }
    if (missing_ > 0)
        notice("The " + inst_.name + " is missing " + std::to_string(missing_) +
               " of its 37 note samples in " + inst_.sampleDir + "; those bars stay silent.");
}

KeyboardController::~KeyboardController() { dispose(); }

void KeyboardController::dispose() {
    if (!audio_) return;
    for (auto& id : samples_) {
        if (id != 0) audio_->release(id);
        id = 0;
    }
    audio_ = nullptr;
}

// Changes made inside one touch event (or one clear) are reported once, at its end.
class KeyboardController::Batch {
public:
    explicit Batch(KeyboardController& k) : k_(k) { ++k_.batch_; }
    ~Batch() {
        if (--k_.batch_ == 0 && k_.dirty_) {
            k_.dirty_ = false;
            if (k_.onChange) k_.onChange();
        }
    }

private:
    KeyboardController& k_;
};

void KeyboardController::changed() {
    dirty_ = true;
    if (batch_ > 0) return;
    dirty_ = false;
    if (onChange) onChange();
}

const ChordMap& KeyboardController::map() const { return chordsmap(look_.language); }

std::vector<int> KeyboardController::intervals() const {
    const Disposition* d = map().disposition(in_.family, in_.type, in_.disposition);
    return d ? d->intervals : std::vector<int>{};
}

std::optional<Color> KeyboardController::light(int bar) const {
    if (!isBar(bar)) return std::nullopt;
    return lights_[idx(bar)];
}

std::vector<int> KeyboardController::litBars() const {
    std::vector<int> out;
    for (int i = 1; i <= kBars; ++i)
        if (lights_[idx(i)]) out.push_back(i);
    return out;
}

SampleId KeyboardController::sample(int bar) const { return isBar(bar) ? samples_[idx(bar)] : 0; }

void KeyboardController::playBars(const std::vector<int>& bars) {
    if (!audio_) return;
    // One batch for the whole chord: the mixer takes its notes together, in one audio frame.
    AudioBatch batch(*audio_);
    PlayOptions o;
    o.gain = gain_;
    for (int b : bars) {
        SampleId id = sample(b);
        if (id != 0) audio_->play(id, o);
    }
}

void KeyboardController::lightBar(int bar, Color c) {
    if (!isBar(bar)) return;
    lights_[idx(bar)] = c;
    changed();
}

void KeyboardController::unlightRaw(int bar) {
    if (isBar(bar)) lights_[idx(bar)].reset();
}

void KeyboardController::unlightBar(int bar) {
    unlightRaw(bar);
    changed();
}

void KeyboardController::setChordLine(const std::string& text) {
    chordLine_ = text;
    changed();
}

void KeyboardController::setNotesLine(const std::string& text) {
    notesLine_ = text;
    changed();
}

void KeyboardController::clearLines() {
    chordLine_.clear();
    notesLine_.clear();
    changed();
}

void KeyboardController::clearLit(int b) {
    Batch batch(*this);
    unlightRaw(current_);
    for (int v : rotor_.lastVoices()) unlightRaw(v);
    rotor_.forgetVoices();
    if (isBar(b)) {
        unlightRaw(b);
        for (int i = b + 3; i <= kBars; ++i) unlightRaw(i);
    }
    for (int& n : chordNotes_) {
        unlightRaw(n);
        n = 0;
    }
    if (malletsOn()) hideAllMallets();
    changed();
}

void KeyboardController::unlightAll() {
    Batch batch(*this);
    lights_.fill(std::nullopt);
    if (malletsOn()) hideAllMallets();
    changed();
}

void KeyboardController::hideAllMallets() {
    for (auto& m : mallets_) m.visible = false;
}

void KeyboardController::showMallets(int n) {
    for (auto& m : mallets_) m.visible = n > 0;
    changed();
}

void KeyboardController::malletOneFor(const std::vector<int>& L) {
    mallets_[0].visible = malletsOn() && L.size() < 4;
}

void KeyboardController::singleNote(int t, const PlayInput& in) {
    current_ = t;
    slots_ = {};
    lightBar(t, kTouchColor);
    playBars({t});
    if (malletsOn()) {
        const BarLayout& b = bar(t);
        const double y = in.touchY ? *in.touchY : b.bar.y + b.bar.h / 2;
        mallets_[0] = fromModel(Mallets{singleNoteMallet(toModel(mallets_)[0], geom_->g, t, y)})[0];
        mallets_[0].visible = true;
    }
    setChordLine(singleNoteLine(t, look_.language, flatsOn()));
}

void KeyboardController::rotorTouch(int t) {
    advanceRotor(rot_);
    const PresetBody& p = rot_.rotCurrentPreset;
    const int before = rotor_.chordCount();
    if (rot_.playRotor)
        rot_.playRotor(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    else
        rotor_.play(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    current_ = t;
    // The chord notes are this keyboard's Rotator's voices, when it was the one that played.
    slots_ = {};
    if (rotor_.chordCount() != before) {
        const auto v = rotor_.lastVoices();
        slots_ = {v[0], v[1], v[2], 0};
    }
}

void KeyboardController::playVoicing(int t) {
    const ChordType* type = map().type(in_.family, in_.type);
    const Disposition* disp = map().disposition(in_.family, in_.type, in_.disposition);
    std::vector<int> L = disp ? disp->intervals : std::vector<int>{};
    std::string line;
    if (type && disp) {
        // The Sequencer's line has one blank after the note's name.
        line = mode_ == KeyboardMode::Coach
                   ? chordNameLine(t, type->name, disp->name, look_.language, flatsOn())
                   : noteName(kMidiBase + t, look_.language, false) + " " + type->name + "  " +
                         disp->name;
    }
    setChordLine(line);
    Voicing v = voice(t, L);
    // The touched bar and every chord note start together.
    playBars(v.sounded());
    for (size_t k = 0; k < chordNotes_.size(); ++k) {
        chordNotes_[k] = v.slots[k];
        if (v.slots[k] != 0) lightBar(v.slots[k], kGold);
    }
    slots_ = chordNotes_;
    if (malletsOn() && !L.empty()) mallets_ = fromModel(placeMallets(toModel(mallets_), geom_->g, v));
    setNotesLine(hm::notesLine(v, look_.language, flatsOn()));
}

void KeyboardController::darkenNote() {
    unlightRaw(current_);
    for (int v : rotor_.lastVoices()) unlightRaw(v);
    rotor_.forgetVoices();
    for (int& n : chordNotes_) {
        unlightRaw(n);
        n = 0;
    }
    changed();
}

void KeyboardController::noteSounded(int t, double timeMs, bool slide) {
    const int from = noteBar_;
    noteBar_ = t;
    if (!listener_) return;
    if (from != 0 && slide) {
        listener_->noteMoved(from, t, timeMs, slots_);
        return;
    }
    // A new note while one sounds (a note-on over a held one) ends the held one first.
    if (from != 0) listener_->noteEnded(from, timeMs);
    listener_->noteBegan(t, timeMs, slots_);
}

void KeyboardController::noteEndedOnBar(double timeMs) {
    const int ended = noteBar_;
    noteBar_ = 0;
    slots_ = {};
    if (ended != 0 && listener_) listener_->noteEnded(ended, timeMs);
}

void KeyboardController::play(const PlayInput& in) {
    if (in.bar == 0) {
        if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Cancelled) releaseOff(in.timeMs);
        return;
    }
    if (!isBar(in.bar)) return;
    Batch batch(*this);
    gain_ = gainOf(in.velocity);
    if (mode_ == KeyboardMode::Coach)
        coachEvent(in);
    else
        sequencerEvent(in);
    gain_ = 1;
}

void KeyboardController::coachEvent(const PlayInput& in) {
    const int t = in.bar;
    const int f = in_.family;
    switch (in.phase) {
    case TouchPhase::Began:
        if (holdOn()) clearLit(t);
        if (f != kFamilySingleNote && f != kFamilyRotator) {
            clearLit(current_);
            current_ = t;
            lightBar(t, kTouchColor);
            malletOneFor(intervals());
        }
        soundByFamily(t, in);
        noteSounded(t, in.timeMs, false);
        touchPlayed_ = true;
        break;
    case TouchPhase::Moved:
        lightBar(t, kTouchColor);
        // A wobble on the bar this touch played plays nothing again; a touch that began off the
        // bars and slides onto the bar played last plays it like any other bar it enters.
        if (t == current_ && touchPlayed_) break;
        touchPlayed_ = true;
        unlightRaw(current_);
        current_ = t;
        if (f == kFamilySingleNote) {
            singleNote(t, in);
        } else if (f == kFamilyRotator) {
            clearLit(t);
            rotorTouch(t);
        } else {
            clearLit(t);
            lightBar(t, kTouchColor);
            malletOneFor(intervals());
            playVoicing(t);
        }
        noteSounded(t, in.timeMs, true);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        current_ = t;
        touchPlayed_ = false;
        if (!holdOn()) {
            clearLit(t);
            clearLines();
        }
        noteEndedOnBar(in.timeMs);
        break;
    }
}

void KeyboardController::soundByFamily(int t, const PlayInput& in) {
    const int f = in_.family;
    if (f == kFamilySingleNote) {
        singleNote(t, in);
    } else if (f == kFamilyRotator) {
        rotorTouch(t);
    } else {
        playVoicing(t);
    }
}

void KeyboardController::sequencerEvent(const PlayInput& in) {
    const int t = in.bar;
    switch (in.phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved: {
        const bool slide = in.phase == TouchPhase::Moved;
        if (slide) {
            lightBar(t, kTouchColor);
            if (t == current_) break;
        }
        // The previous chord goes dark before the next one (and the Rotator's next step) sounds.
        if (current_ != 0) darkenNote();
        current_ = t;
        lightBar(t, kTouchColor);
        soundByFamily(t, in);
        noteSounded(t, in.timeMs, slide);
        break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        unlightRaw(t);
        darkenNote();
        current_ = 0;
        clearLines();
        noteEndedOnBar(in.timeMs);
        break;
    }
}

void KeyboardController::releaseOff(double timeMs) {
    Batch batch(*this);
    touchPlayed_ = false;
    bool cleared = false;
    if (mode_ == KeyboardMode::Sequencer) {
        darkenNote();
        current_ = 0;
        clearLines();
        cleared = true;
    } else if (!holdOn()) {
        clearLit();
        clearLines();
        cleared = true;
    }
    if (cleared && onReleaseOff) onReleaseOff();
    noteEndedOff(timeMs);
}

void KeyboardController::dropNote(double timeMs) {
    Batch batch(*this);
    darkenNote();
    current_ = 0;
    noteEndedOff(timeMs);
}

void KeyboardController::noteEndedOff(double timeMs) {
    const bool sounding = noteBar_ != 0;
    noteBar_ = 0;
    slots_ = {};
    if (sounding && listener_) listener_->releasedOff(timeMs);
}

}  // namespace hm
