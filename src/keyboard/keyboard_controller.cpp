#include "keyboard/keyboard_controller.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/log.h"
#include "harmony/geometry.h"
#include "harmony/mallets.h"
#include "text/translations.h"

namespace hm {

// Declared in the header and completed here, so the harmony types stay behind a pointer.
struct KeyboardController::Geometry {
    KeyboardGeometry g;
};

namespace {
// Bars count from 1 and arrays from 0: bar 1 is index 0, bar 37 is index 36. Bar 0 would wrap to a
// huge index, so callers check isBar or loop from 1.
size_t idx(int bar) { return static_cast<size_t>(bar - 1); }

// The harmony functions take their own pose type, so poses are copied across in slot order and
// fromModel copies the results back.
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
    // clamp would hand a NaN back unchanged, since comparisons with it are false, so it is caught
    // first.
    if (std::isnan(velocity)) return 1;
    return std::clamp(velocity, 0.0f, 1.0f);
}


}  // namespace

// Instrument, geometry and mode are fixed here for the controller's life. audio may be null:
// nothing is loaded or played, while lights and lines still work. With audio but no folders, every
// sample counts as missing.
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
                 // clearLit hides the mallets only while their switch is on; showMallets(0) after
                 // it hides them either way.
                 clearLit(bar);
                 showMallets(0);
             })
                                         : RotatorGenerator::Release{}) {
    barWidth_ = geom_->g.width;
    for (int i = 1; i <= kBars; ++i) {
        const BarGeometry& b = geom_->g.at(i);
        layout_[idx(i)] = BarLayout{box(b.bar), box(b.light), b.isSharp};
    }
    // The selection state is shared, so a Sequencer keyboard leaves the stored width as it found
    // it.
    if (mode_ == KeyboardMode::Coach) sel_.keyWidth = barWidth_;
    if (!audio_) return;
    for (int i = 1; i <= kBars; ++i) {
        std::string name = sampleName(inst_, i);
        // Id 0 stands for a sample that is not there: playBars skips it and dispose does not
        // release it.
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
    if (disposed_) return;
    disposed_ = true;
    // What still sounds ends with the keyboard.
    for (int b = 1; b <= kBars; ++b) stopBar(b);
    played_ = 0;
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
    // With clearLit called inside play, batch_ goes 1, 2, 1, 0 and onChange runs at 0. dirty_ is
    // reset before the callback, so a change made inside it gets its own report.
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

// An unknown selection gives an empty list, which malletOneFor counts as fewer than four notes.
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

double KeyboardController::now() const {
    if (eventMs_ >= 0) return eventMs_;
    return clock_ ? clock_->nowMs() : 0;
}

void KeyboardController::soundBars(const std::vector<int>& bars, const SoundCue& cue) {
    std::vector<int> valid;
    for (int b : bars)
        if (isBar(b)) valid.push_back(b);
    if (valid.empty()) return;
    if (audio_) {
        // One batch for the whole chord: the mixer takes its notes together, in one audio frame.
        AudioBatch batch(*audio_);
        PlayOptions o;
        o.gain = gain_;
        o.dueMs = cue.dueMs;
        for (int b : valid) {
            SampleId id = sample(b);
            if (id != 0) audio_->play(id, o);
        }
    }
    const bool played = cue.origin == NoteOrigin::Played;
    // A new note of the playing: the one before it is let go.
    if (played) letGo(NoteEnd::Lifted);
    Live live;
    BarNote& n = live.note;
    n.id = stream_ ? stream_->newNoteId() : ++lastId_;
    n.origin = cue.origin;
    n.source = played && event_ ? event_->source : 0;
    n.bars = valid;
    if (played) n.slots = cue.slots;
    n.timeMs = now();
    n.dueMs = cue.dueMs;
    n.velocity = gain_;
    // A bar that still sounds for another note is struck again: that sound stops first.
    for (int b : valid)
        if (soundOf_[idx(b)] != 0) stopBar(b);
    for (int b : valid) {
        if (soundOf_[idx(b)] == n.id) continue;  // two voices on one bar: one sound
        soundOf_[idx(b)] = n.id;
        ++live.bars;
    }
    const int id = n.id;
    live_.emplace(id, std::move(live));
    if (played) played_ = id;
    if (stream_) stream_->noteStarted(live_.at(id).note);
}

void KeyboardController::stopBar(int b) {
    if (!isBar(b)) return;
    const int id = soundOf_[idx(b)];
    if (id == 0) return;
    soundOf_[idx(b)] = 0;
    const auto it = live_.find(id);
    if (it == live_.end()) return;
    const double t = now();
    if (stream_) stream_->barStopped(it->second.note, b, t);
    if (--it->second.bars > 0) return;
    const Live done = std::move(it->second);
    live_.erase(it);
    if (played_ == id) played_ = 0;
    NoteEnd how = done.note.origin == NoteOrigin::Played ? NoteEnd::Cleared : NoteEnd::Released;
    if (done.end) how = *done.end;
    if (stream_) stream_->noteEnded(done.note, t, how);
}

void KeyboardController::letGo(NoteEnd how) {
    if (played_ == 0) return;
    if (auto it = live_.find(played_); it != live_.end() && !it->second.end) it->second.end = how;
    played_ = 0;
}

const BarNote* KeyboardController::playedNote() const {
    const auto it = live_.find(played_);
    return it == live_.end() ? nullptr : &it->second.note;
}

std::vector<BarNote> KeyboardController::soundingNotes() const {
    std::vector<BarNote> out;
    for (const auto& [id, l] : live_) out.push_back(l.note);
    return out;
}

void KeyboardController::lightBar(int bar, Color c) {
    if (!isBar(bar)) return;
    lights_[idx(bar)] = c;
    changed();
}

void KeyboardController::unlightRaw(int bar) {
    if (!isBar(bar)) return;
    lights_[idx(bar)].reset();
    stopBar(bar);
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
    nearestLine_.clear();
    heard_.reset();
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
    for (int n : struckLit_) unlightRaw(n);
    struckLit_.clear();
    if (malletsOn()) hideAllMallets();
    changed();
}

void KeyboardController::unlightAll() {
    Batch batch(*this);
    for (int i = 1; i <= kBars; ++i) unlightRaw(i);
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

// Three intervals or fewer show the first mallet, four hide it. It runs before playVoicing, so
// placeMallets starts from this flag.
void KeyboardController::malletOneFor(const std::vector<int>& L) {
    mallets_[0].visible = malletsOn() && L.size() < 4;
}

void KeyboardController::singleNote(int t, const BarEvent& in) {
    current_ = t;
    lightBar(t, kTouchColor);
    soundBars({t}, SoundCue{});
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
    if (rot_.playRotor)
        rot_.playRotor(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    else
        rotor_.play(t, p.parallel, p.voice1, p.voice2, TouchPhase::Began, true);
    current_ = t;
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
    SoundCue cue;
    cue.slots = v.slots;
    soundBars(v.sounded(), cue);
    for (size_t k = 0; k < chordNotes_.size(); ++k) {
        chordNotes_[k] = v.slots[k];
        if (v.slots[k] != 0) lightBar(v.slots[k], kGold);
    }
    if (malletsOn() && !L.empty()) mallets_ = fromModel(placeMallets(toModel(mallets_), geom_->g, v));
    setNotesLine(hm::notesLine(v, look_.language, flatsOn()));
}

void KeyboardController::darkenNote() {
    for (int n : struckLit_) unlightRaw(n);
    struckLit_.clear();
    unlightRaw(current_);
    for (int v : rotor_.lastVoices()) unlightRaw(v);
    rotor_.forgetVoices();
    for (int& n : chordNotes_) {
        unlightRaw(n);
        n = 0;
    }
    changed();
}

void KeyboardController::play(const BarEvent& in) {
    if (in.bar != 0 && !isBar(in.bar)) return;
    Batch batch(*this);
    const BarEvent* outer = event_;
    const double outerMs = eventMs_;
    const float outerGain = gain_;
    event_ = &in;
    eventMs_ = in.timeMs;
    gain_ = gainOf(in.velocity);
    if (in.strike) {
        showStrike(in);
    } else if (in.bar != 0) {
        touchOnBar(in);
    } else if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Cancelled) {
        // Off the keyboard: the screen-wide release, unless another input holds the keyboard.
        const auto it = touches_.find(in.source);
        const bool displaced = it != touches_.end() && it->second.displaced;
        if (it != touches_.end()) touches_.erase(it);
        const bool other = owner_ != 0 && owner_ != in.source;
        if (!displaced && !other) {
            owner_ = 0;
            releaseOff();
        }
    }
    event_ = outer;
    eventMs_ = outerMs;
    gain_ = outerGain;
}

void KeyboardController::touchOnBar(const BarEvent& in) {
    const int t = in.bar;
    const int s = in.source;
    Touch& me = touches_[s];
    // This input's touch takes the keyboard over: a new stroke, the note sounding now let go.
    auto takeOver = [&] {
        for (auto& [source, other] : touches_)
            if (source != s) other.displaced = true;
        // A note whose touch is still down goes dark first: the Coach clears a note only as
        // its touch ends, and that end will now change nothing.
        const bool held = played_ != 0;
        letGo(NoteEnd::Lifted);
        // So does a strike shown: it holds no touch.
        if ((held || strikeShown_) && mode_ == KeyboardMode::Coach) clearLit(current_);
        strikeShown_ = false;
        heard_.reset();
        nearestLine_.clear();
        owner_ = s;
        me = Touch{t, false, false};
        dispatch(in, TouchPhase::Began, me);
    };
    switch (in.phase) {
    case TouchPhase::Began: takeOver(); break;
    case TouchPhase::Moved:
        if (me.displaced) {
            // The keyboard was taken over: a wobble on its own bar plays nothing, another bar
            // is a new stroke.
            if (!(me.played && me.bar == t)) takeOver();
            break;
        }
        // A touch that began off the bars, reaching them while another holds the keyboard.
        if (owner_ != 0 && owner_ != s) {
            takeOver();
            break;
        }
        owner_ = s;
        dispatch(in, TouchPhase::Moved, me);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        const bool displaced = me.displaced || (owner_ != 0 && owner_ != s);
        if (!displaced) {
            dispatch(in, in.phase, me);
            owner_ = 0;
        }
        touches_.erase(s);
        break;
    }
    }
}

void KeyboardController::dispatch(const BarEvent& in, TouchPhase phase, Touch& touch) {
    if (mode_ == KeyboardMode::Coach)
        coachEvent(in, phase, touch);
    else
        sequencerEvent(in, phase);
    if (phase == TouchPhase::Began || phase == TouchPhase::Moved) {
        touch.bar = in.bar;
        touch.played = true;
    }
}

void KeyboardController::coachEvent(const BarEvent& in, TouchPhase phase, Touch& touch) {
    const int t = in.bar;
    const int f = in_.family;
    switch (phase) {
    case TouchPhase::Began:
        if (holdOn()) clearLit(t);
        if (f != kFamilySingleNote && f != kFamilyRotator) {
            clearLit(current_);
            current_ = t;
            lightBar(t, kTouchColor);
            malletOneFor(intervals());
        }
        soundByFamily(t, in);
        break;
    case TouchPhase::Moved:
        lightBar(t, kTouchColor);
        // A wobble on the bar this touch played plays nothing again; a touch that began off the
        // bars and slides onto the bar played last plays it like any other bar it enters.
        if (t == touch.bar && touch.played) break;
        letGo(NoteEnd::Slid);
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
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        current_ = t;
        // With Hold on the chord stays lit, and sounds, until the next touch clears it.
        letGo(NoteEnd::Lifted);
        if (!holdOn()) {
            clearLit(t);
            clearLines();
        }
        break;
    }
}

// A strike listened to takes the keyboard over: what was lit goes dark, its new notes sound
// alone, as played, and the keyboard shows the chord-map entry it sounds (lit as its voicing,
// named, its mallets placed), or else its notes and the nearest entry. It stays shown until
// the next strike or touch. A strike that grows note by note keeps its earlier notes sounding.
void KeyboardController::showStrike(const BarEvent& in) {
    const BarStrike& s = *in.strike;
    std::vector<int> bars;
    for (int b : s.bars)
        if (isBar(b) && std::find(bars.begin(), bars.end(), b) == bars.end()) bars.push_back(b);
    std::sort(bars.begin(), bars.end());
    if (bars.empty()) return;
    for (auto& [source, touch] : touches_) touch.displaced = true;
    owner_ = 0;
    letGo(NoteEnd::Lifted);
    strikeShown_ = true;
    // Darkened: what the last touch or strike lit, except the bars struck now.
    std::vector<int> lit = struckLit_;
    lit.push_back(current_);
    for (int n : chordNotes_) lit.push_back(n);
    for (int v : rotor_.lastVoices()) lit.push_back(v);
    rotor_.forgetVoices();
    for (int b : lit) {
        if (!isBar(b)) continue;
        if (std::find(bars.begin(), bars.end(), b) != bars.end()) lights_[idx(b)].reset();
        else unlightRaw(b);
    }
    struckLit_.clear();
    chordNotes_ = {};
    current_ = 0;
    if (malletsOn()) hideAllMallets();
    std::vector<int> sounding;
    for (int b : s.sounding)
        if (isBar(b)) sounding.push_back(b);
    if (!sounding.empty()) soundBars(sounding, SoundCue{});
    std::vector<int> notes;
    for (int b : bars) notes.push_back(kMidiBase + b);
    const Recognition r = recognise(notes);
    const std::string& lang = look_.language;
    nearestLine_.clear();
    if (const ChordEntry* e = r.best()) {
        heard_ = *e;
        const Voicing v = entryVoicing(*e);
        current_ = e->bar;
        lightBar(e->bar, kTouchColor);
        for (size_t k = 0; k < chordNotes_.size(); ++k) {
            chordNotes_[k] = v.slots[k];
            if (v.slots[k] != 0) lightBar(v.slots[k], kGold);
        }
        const Disposition* d = map().disposition(e->family, e->type, e->disposition);
        malletOneFor(d ? d->intervals : std::vector<int>{});
        if (malletsOn() && d) mallets_ = fromModel(placeMallets(toModel(mallets_), geom_->g, v));
        setChordLine(entryNameLine(*e, map(), flatsOn()));
        setNotesLine(hm::notesLine(v, lang, flatsOn()));
        return;
    }
    heard_.reset();
    current_ = bars.front();
    lightBar(current_, kTouchColor);
    std::string names;
    for (int b : bars) {
        if (b != current_) {
            struckLit_.push_back(b);
            lightBar(b, kGold);
        }
        names += (names.empty() ? "" : " - ") + noteName(kMidiBase + b, lang, flatsOn());
    }
    if (bars.size() == 1) {
        setChordLine(singleNoteLine(current_, lang, flatsOn()));
    } else {
        setChordLine(text("NotInMap", lang));
        nearestLine_ = nearestText(r);
    }
    setNotesLine(names);
}

// "nearest: D Minor 7 Chord 1, C# for C": the entry's name with single blanks, then each
// note played for another, played and not wanted ("with E"), wanted and not played ("without E").
std::string KeyboardController::nearestText(const Recognition& r) const {
    if (!r.nearest) return "";
    const std::string& lang = look_.language;
    const ChordEntry& e = *r.nearest;
    const ChordType* t = map().type(e.family, e.type);
    const Disposition* d = map().disposition(e.family, e.type, e.disposition);
    if (!t || !d) return "";
    std::string out = text("Nearest", lang) + hm::bar(e.bar).name(lang, flatsOn()) + " " + t->name + " " + d->name;
    auto name = [&](int midi) { return noteName(midi, lang, flatsOn()); };
    for (const NoteChange& c : r.changes) {
        out += ", ";
        if (c.played && c.wanted) out += name(c.played) + text("NoteFor", lang) + name(c.wanted);
        else if (c.played) out += text("NoteWith", lang) + name(c.played);
        else out += text("NoteWithout", lang) + name(c.wanted);
    }
    return out;
}

void KeyboardController::soundByFamily(int t, const BarEvent& in) {
    const int f = in_.family;
    if (f == kFamilySingleNote) {
        singleNote(t, in);
    } else if (f == kFamilyRotator) {
        rotorTouch(t);
    } else {
        playVoicing(t);
    }
}

void KeyboardController::sequencerEvent(const BarEvent& in, TouchPhase phase) {
    const int t = in.bar;
    switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved: {
        const bool slide = phase == TouchPhase::Moved;
        if (slide) {
            lightBar(t, kTouchColor);
            if (t == current_) break;
        }
        letGo(slide ? NoteEnd::Slid : NoteEnd::Lifted);
        // The previous chord goes dark before the next one (and the Rotator's next step) sounds.
        if (current_ != 0) darkenNote();
        current_ = t;
        lightBar(t, kTouchColor);
        soundByFamily(t, in);
        break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        letGo(NoteEnd::Lifted);
        unlightRaw(t);
        darkenNote();
        current_ = 0;
        clearLines();
        break;
    }
}

void KeyboardController::releaseOff() {
    Batch batch(*this);
    letGo(NoteEnd::Dropped);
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
}

void KeyboardController::dropNote(double timeMs) {
    Batch batch(*this);
    const double outerMs = eventMs_;
    eventMs_ = timeMs;
    letGo(NoteEnd::Dropped);
    darkenNote();
    current_ = 0;
    eventMs_ = outerMs;
}

}  // namespace hm
