#include "keyboard/keyboard_controller.h"

#include "core/log.h"
#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "app/translations.h"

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


}  // namespace

KeyboardController::KeyboardController(AppState& app, AudioOut* audio, const Folders* folders,
                                       double W, double H)
    : app_(app),
      audio_(audio),
      inst_(instrumentFor(app.kbdType)),
      geom_(std::make_unique<Geometry>(Geometry{keyboardGeometry(W, H, app.device)})),
      mallets_(fromModel(createMallets(H))),
      rotor_(app, *this, [this](int bar) {
          clearLit(bar);
          showMallets(0);
      }) {
    barWidth_ = geom_->g.width;
    for (int i = 1; i <= kBars; ++i) {
        const BarGeometry& b = geom_->g.at(i);
        layout_[idx(i)] = BarLayout{box(b.bar), box(b.light), b.isSharp};
    }
    app_.keyWidth = barWidth_;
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

const ChordMap& KeyboardController::map() const { return chordsmap(app_.language); }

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
    for (int b : bars) {
        SampleId id = sample(b);
        if (id != 0) audio_->play(id);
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
    if (in_.mallets) hideAllMallets();
    changed();
}

void KeyboardController::unlightAll() {
    Batch batch(*this);
    lights_.fill(std::nullopt);
    if (in_.mallets) hideAllMallets();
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
    mallets_[0].visible = in_.mallets && L.size() < 4;
}

void KeyboardController::singleNote(int t, double touchY) {
    current_ = t;
    lightBar(t, kTouchColor);
    playBars({t});
    if (in_.mallets) {
        mallets_[0] = fromModel(Mallets{singleNoteMallet(toModel(mallets_)[0], geom_->g, t, touchY)})[0];
        mallets_[0].visible = true;
    }
    setChordLine(singleNoteLine(t, app_.language, in_.flats));
}

void KeyboardController::rotorTouch(int t) {
    advanceRotor(app_);
    const PresetBody& p = app_.rotCurrentPreset;
    if (app_.playRotor)
        app_.playRotor(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    else
        rotor_.play(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    current_ = t;
}

void KeyboardController::playVoicing(int t) {
    const ChordType* type = map().type(in_.family, in_.type);
    const Disposition* disp = map().disposition(in_.family, in_.type, in_.disposition);
    std::vector<int> L = disp ? disp->intervals : std::vector<int>{};
    setChordLine(type && disp ? chordNameLine(t, type->name, disp->name, app_.language, in_.flats)
                              : std::string{});
    Voicing v = voice(t, L);
    // The touched bar and every chord note start together.
    playBars(v.sounded());
    for (size_t k = 0; k < chordNotes_.size(); ++k) {
        chordNotes_[k] = v.slots[k];
        if (v.slots[k] != 0) lightBar(v.slots[k], kGold);
    }
    if (in_.mallets && !L.empty()) mallets_ = fromModel(placeMallets(toModel(mallets_), geom_->g, v));
    setNotesLine(hm::notesLine(v, app_.language, in_.flats));
}

void KeyboardController::barTouch(int t, TouchPhase phase, double touchY) {
    if (!isBar(t)) return;
    Batch batch(*this);
    const int f = in_.family;
    switch (phase) {
    case TouchPhase::Began:
        if (in_.hold) clearLit(t);
        if (f == kFamilySingleNote) {
            singleNote(t, touchY);
        } else if (f == kFamilyRotator) {
            rotorTouch(t);
        } else {
            clearLit(current_);
            current_ = t;
            lightBar(t, kTouchColor);
            malletOneFor(intervals());
            playVoicing(t);
        }
        break;
    case TouchPhase::Moved:
        lightBar(t, kTouchColor);
        if (t == current_) break;  // a wobble on the touched bar plays nothing again
        unlightRaw(current_);
        current_ = t;
        if (f == kFamilySingleNote) {
            singleNote(t, touchY);
        } else if (f == kFamilyRotator) {
            clearLit(t);
            rotorTouch(t);
        } else {
            clearLit(t);
            lightBar(t, kTouchColor);
            malletOneFor(intervals());
            playVoicing(t);
        }
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        current_ = t;
        if (!in_.hold) {
            clearLit(t);
            clearLines();
        }
        break;
    }
}

void KeyboardController::screenRelease() {
    if (in_.hold) return;
    Batch batch(*this);
    clearLit();
    clearLines();
}

}  // namespace hm
