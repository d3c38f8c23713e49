/*
 * Turns one call per frame into the ticks that drive the metronome, the Beat Box, score playback
 * and the time line of a recording. The buttons go through startPlaying, arm and the two stop
 * methods, which reset counters and readouts and start or stop the pacer; tick then handles at
 * most one due tick per call. mTick_ is the place in the piece and returns to 0 at a loop, while
 * metroMTick_ runs on and numbers the ticks of a recording. All of them share this state without
 * locking, so the calls belong on one thread.
 */
#include "sequencer/transport.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/folders.h"
#include "core/store.h"
#include "instrument/sounded.h"
#include "platform/audio/audio.h"
#include "text/translations.h"

namespace hm {

Transport::Transport(AppState& myapp, const Clock& clock, AudioOut* audio, PreferenceStore* store)
    : app_(myapp), clock_src_(clock), audio_(audio), store_(store), recorder_(*this) {}

std::string Transport::loadClick(const Folders& folders) {
    if (!audio_) return "";
    audio_->reserveChannels(2);
    audio_->setChannelVolume(kDownbeatChannel, 1.0f);
    audio_->setChannelVolume(kBeatChannel, 1.0f);
    // An id of 0 means that the sample did not load: its path is returned, and beat later skips
    // that click while the lamps still flash. When both fail, the paths are joined by a comma.
    downbeat_ = audio_->load(folders.resource(kClickDownbeat));
    beatSample_ = audio_->load(folders.resource(kClickBeat));
    std::string missing;
    if (downbeat_ == 0) missing = kClickDownbeat;
    if (beatSample_ == 0) missing += (missing.empty() ? "" : ", ") + std::string(kClickBeat);
    return missing;
}

void Transport::releaseClick() {
    if (!audio_) return;
    // Zeroing each id after its release makes a second call do nothing and keeps beat from playing
    // a released sample.
    for (SampleId* id : {&downbeat_, &beatSample_}) {
        if (*id != 0) audio_->release(*id);
        *id = 0;
    }
}

bool Transport::onStartPlay(const std::string& source) {
    if (closePicker) closePicker();
    if (source == kSourceStop) {
        if (state_ == TransportState::Playing) stopPlaying();
        return true;
    }
    if (state_ == TransportState::Armed || state_ == TransportState::Recording) return true;
    // While playing, either source stops the clock, so pressing BeatBox during a piece ends it
    // rather than switching over. source_ takes the new name even then; Stop, handled above,
    // leaves it alone.
    source_ = source;
    if (state_ == TransportState::Stopped)
        startPlaying(source);
    else
        stopPlaying();
    return true;
}

bool Transport::onStartRec() {
    if (closePicker) closePicker();
    switch (state_) {
        case TransportState::Playing: break;
        case TransportState::Stopped: arm(); break;
        case TransportState::Armed:
        case TransportState::Recording: stopRecording(); break;
    }
    return true;
}

void Transport::setClick(bool on, bool store) {
    click_ = on;
    if (store) storeClick();
}

void Transport::storeClick() {
    if (store_) store_->save("playClick", Value(click_));
}

bool Transport::recordingMode() const {
    return state_ == TransportState::Armed || state_ == TransportState::Recording;
}

int Transport::quantizeGrid() const { return app_.quantizeGrid(); }

Score* Transport::recordingScore() { return recordingMode() && score_ ? &*score_ : nullptr; }

int64_t Transport::ticksFromNextDue(double eventMs) const {
    // Negative when the touch belongs to a tick before the next due one. At 120 bpm a tick lasts
    // 31.25 ms: a touch at 1000 with 40 ms latency and the next tick due at 1022.5 gives -62.5 /
    // 31.25 = -2.
    return std::llround((eventMs - outputLatencyMs_ - pacer_.nextDue()) / app_.tempoMS);
}

int64_t Transport::recordTick(std::optional<double> eventMs) const {
    if (!eventMs || !pacer_.running()) return metroMTick_;
    return metroMTick_ + ticksFromNextDue(*eventMs);
}

// Only the first note while armed starts the recording. For a touch two ticks before the next due
// one, metroMTick_ becomes 2, and recordTick for the same touch then gives 2 - 2 = 0. mTick_ is
// not moved, so the click keeps its beat.
void Transport::noteBeganOnBar(std::optional<double> eventMs) {
    if (state_ != TransportState::Armed || recStarted_) return;
    // The touched tick becomes tick 0 of the recording; the clock may not have reached it yet,
    // or may have passed it, by the time the touch is handled.
    metroMTick_ = eventMs && pacer_.running() ? -ticksFromNextDue(*eventMs) : 0;
    recStarted_ = true;
    state_ = TransportState::Recording;
    display_.holdText.text = text("HoldRec", app_.language);
    display_.holdText.color = kTransportRed;
    display_.pageText.text = text("TransportRecording", app_.language);
    display_.pageText.color = kTransportRed;
    display_.beatText.color = kTransportRed;
}

LoadOutcome Transport::applyLoadedFile(const std::string& fileName, MidiLoad load,
                                       const std::function<void(int pattern)>& choosePattern) {
    if (state_ != TransportState::Stopped) return {};
    LoadOutcome out = applyMidiLoad(app_, score_, fileName, std::move(load), choosePattern);
    if (out.loaded) {
        pieceFile_ = fileName;
        player_.rewind(*score_);
        refreshBpmText();
    } else {
        // The piece in memory is still the one before: PLAY must not name the refused file.
        app_.midiFile2Play = pieceFile_;
    }
    return out;
}

void Transport::refreshBpmText() {
    display_.bpmText.text = tempoText(app_);
    display_.bpmText.visible = true;
    ++display_.bpmTextWrites;
}

void Transport::startClock(ClockKind kind) {
    pacer_.start(clock_src_.nowMs(), app_.tempoMS);
    clock_ = kind;
    if (onClockChanged) onClockChanged(kind);
}

void Transport::stopClock() {
    pacer_.stop();
    darkenBeatBoxStep(app_, leds_);
    clock_ = ClockKind::None;
    if (onClockChanged) onClockChanged(ClockKind::None);
}

void Transport::hideReadouts() {
    display_.redLamp.visible = false;
    display_.greenLamp.visible = false;
    // bpmText is not in this list, so the tempo stays on screen after a stop.
    for (Readout* r : {&display_.pageText, &display_.holdText, &display_.barText, &display_.beatText}) {
        r->text.clear();
        r->visible = false;
    }
    display_.warning = false;
}

void Transport::startPlaying(const std::string& source) {
    recorder_.clear();
    state_ = TransportState::Playing;
    app_.beatCnt = 0;
    barCounter_ = 0;
    app_.rotorCnt = 0;
    refreshBpmText();
    beatCounter_ = 0;
    mTick_ = 0;
    metroMTick_ = 0;
    display_.holdText = {text("HoldPlay", app_.language), kTransportGreen, true};
    display_.barText.text = "1";
    display_.barText.visible = true;
    display_.beatText = {"1", kTransportGreen, true};
    display_.playGlyph = "i";
    display_.pageText.color = kTransportGreen;
    display_.pageText.visible = true;
    display_.warning = false;
    // A recording stopped before its first tick has nothing to play or loop over: it plays as
    // no score does, the clock, click and Beat Box running until stopped.
    const bool hasPiece = score_ && score_->endTick() > 0;
    // Only PLAY with a score longer than zero ticks gets a real end. The other cases run to
    // kOpenEndTick, which at 120 bpm is 1000000 * 31.25 ms, more than eight hours.
    playsScore_ = source == kSourcePlay && hasPiece;
    if (playsScore_) {
        display_.pageText.text = app_.midiFile2Play.empty() ? text("PlayingNew", app_.language)
                                                            : textWith("PlayingMidi", app_.language, {app_.midiFile2Play});
        endTick_ = score_->endTick();
        player_.rewind(*score_);
    } else if (source == kSourcePlay) {
        display_.pageText.text = text("TouchToPlay", app_.language);
        endTick_ = kOpenEndTick;
    } else {
        display_.pageText.text = text("PlayingBeatBox", app_.language);
        endTick_ = kOpenEndTick;
    }
    startClock(ClockKind::Play);
}

void Transport::stopPlaying() {
    state_ = TransportState::Stopped;
    beatCounter_ = 0;
    mTick_ = 0;
    metroMTick_ = 0;
    if (score_) player_.rewind(*score_);
    hideReadouts();
    display_.playGlyph = "d";
    stopClock();
    app_.rotorCnt = 0;
    player_.release();
}

void Transport::arm() {
    // The recording replaces the piece in memory, so both names are cleared: PLAY then shows the
    // text for an unnamed piece, and a refused load puts back an empty name.
    app_.midiFile2Play.clear();
    pieceFile_.clear();
    recorder_.clear();
    app_.rotorCnt = 0;
    app_.beatCnt = 0;
    barCounter_ = 0;
    score_ = Score::newRecording(app_.beat_len_ms);
    recStarted_ = false;
    state_ = TransportState::Armed;
    display_.warning = false;
    refreshBpmText();
    beatCounter_ = 0;
    mTick_ = 0;
    metroMTick_ = 0;
    endTick_ = 0;
    display_.holdText = {text("HoldArm", app_.language), kGold, true};
    display_.barText = {"1", kGold, true};
    display_.beatText = {"1", kGold, true};
    display_.recGlyph = "i";
    display_.pageText = {text("ArmReady", app_.language), kGold, true};
    click_ = true;
    storeClick();
    startClock(ClockKind::Record);
}

void Transport::stopRecording() {
    // With a bar limit the score closes at the limit even when stopped sooner: 2 bars of 4/4 end
    // at 2 * 64 = 128. metroMTick_ has to be read here, before it is zeroed below.
    const int64_t end = app_.stopRecAfter > 0 ? int64_t{app_.stopRecAfter} * app_.ticksPerBar() : metroMTick_;
    // A bar still held (a chord through the automatic stop) ends here, or at the limit.
    recorder_.finishHeld(std::min(end, metroMTick_));
    if (score_) score_->close(end, app_.beat_len_ms);
    state_ = TransportState::Stopped;
    beatCounter_ = 0;
    mTick_ = 0;
    metroMTick_ = 0;
    hideReadouts();
    display_.recGlyph = "j";
    click_ = false;
    storeClick();
    stopClock();
    app_.rotorCnt = 0;
}

void Transport::beat(double dueMs) {
    // tick has already stepped beatCounter_, which runs 1, 2, 3, 0 in 4/4: 1 is the downbeat and 0
    // the last beat.
    const bool downbeat = beatCounter_ == 1;
    if (downbeat) {
        display_.redLamp.visible = true;
        display_.redLamp.fadeMs = 250;
        ++display_.redLamp.flashes;
        display_.greenLamp.visible = false;
    } else {
        display_.redLamp.visible = false;
        display_.greenLamp.visible = true;
        display_.greenLamp.fadeMs = 150;
        ++display_.greenLamp.flashes;
    }
    if (!click_ || !audio_) return;
    const SampleId id = downbeat ? downbeat_ : beatSample_;
    if (id == 0) return;
    PlayOptions opts;
    opts.channel = downbeat ? kDownbeatChannel : kBeatChannel;
    opts.dueMs = dueMs;
    audio_->play(id, opts);
    if (sounded_) sounded_->drumStruck(DrumHit{downbeat ? kClickDownbeatNote : kClickBeatNote, dueMs, 1});
}

void Transport::tick(double nowMs) {
    if (clock_ == ClockKind::None) return;
    const bool playClock = clock_ == ClockKind::Play;
    // The end is tested before the pacer, so the frame after the last tick releases the notes and
    // wraps or stops without waiting for another due time.
    if (playClock && mTick_ >= endTick_) {
        player_.release();
        if (!loop_) {
            stopPlaying();
            return;
        }
        // Only the place in the piece goes back. beatCounter_, barCounter_ and metroMTick_ run on,
        // so the bar readout keeps climbing through repeats.
        mTick_ = 0;
        if (score_) player_.rewind(*score_);
    }
    if (!pacer_.isDue(nowMs) || (playClock && mTick_ >= endTick_)) return;
    const double due = pacer_.nextDue();

    const BarSignature& sig = app_.signature();
    const int ticksPerBeat = app_.res / sig.subdivisions;
    if (ticksPerBeat > 0 && mTick_ % ticksPerBeat == 0) {
        beatCounter_ = (beatCounter_ + 1) % sig.beats;
        const int shown = beatCounter_ == 0 ? sig.beats : beatCounter_;
        display_.beatText.text = std::to_string(shown);
        if (shown == 1) {
            ++barCounter_;
            display_.barText.text = std::to_string(barCounter_);
        }
        // Beats follow mTick_, which noteBeganOnBar may have left offset from metroMTick_, so the
        // limit can fall between two beats and needs >=. Testing before beat leaves the click
        // after the limit unplayed, and the return keeps the counters that stopRecording reset
        // from being advanced below.
        if (!playClock && recStarted_ && app_.stopRecAfter > 0 &&
            metroMTick_ >= int64_t{app_.stopRecAfter} * app_.ticksPerBar()) {
            stopRecording();
            return;
        }
        beat(due);
    }
    if (playClock && playsScore_ && score_) player_.playTick(*score_, mTick_, due);
    // Four of the sixteen ticks in a quarter note make a sixteenth, one Beat Box step. This runs
    // on the record clock too.
    if (mTick_ % 4 == 0) runBeatBoxStep(app_, audio_, leds_, due, sounded_);
    display_.warning = pacer_.isLagging(nowMs, app_.tempoMS);
    ++mTick_;
    ++metroMTick_;
    pacer_.advance(app_.tempoMS);
}

}  // namespace hm
