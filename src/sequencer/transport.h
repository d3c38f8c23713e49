#pragma once
// The Sequencer's transport: four states (stopped, playing, armed, recording), the play and
// record clocks driven by one tick(nowMs) call per frame, the metronome click on the reserved
// channels 1 and 2, the Beat Box step, the loop and the bar limit. It owns the score, the
// recorder and the score player. The screen reads display() each frame and shows it.
//
// Every sound of a tick (click, drums, score notes) is scheduled at that tick's due time, not
// at the frame in which it is processed, so a late frame moves nothing the player hears.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "state/myapp.h"
#include "rhythm/patterns.h"
#include "sequencer/clock.h"
#include "sequencer/midi_files.h"
#include "sequencer/player.h"
#include "sequencer/recorder.h"
#include "sequencer/score.h"

namespace hm {

class AudioOut;
class Clock;
class PreferenceStore;
class SoundListener;
struct Folders;

enum class TransportState { Stopped, Playing, Armed, Recording };
enum class ClockKind { None, Play, Record };  // the per-frame handler registered, if any

inline constexpr const char* kSourcePlay = "Play";
inline constexpr const char* kSourceBeatBox = "BeatBox";
inline constexpr const char* kSourceStop = "Stop";
inline constexpr int64_t kOpenEndTick = 1000000;  // playing without a score

inline constexpr const char* kClickDownbeat = "audio/metronome/707_RIM_2.wav";
inline constexpr const char* kClickBeat = "audio/metronome/DrumulatorBlock_2.wav";
inline constexpr int kDownbeatChannel = 1;
inline constexpr int kBeatChannel = 2;
// The click as General MIDI's percussion notes: hi and low wood block.
inline constexpr int kClickDownbeatNote = 76;
inline constexpr int kClickBeatNote = 77;

inline constexpr Color kTransportGreen{0, 1, 0, 1};
inline constexpr Color kTransportRed{1, 0, 0, 1};

struct Readout {
    std::string text;
    Color color{1, 1, 1, 1};
    bool visible = false;
};

// A beat lamp: shown fully opaque at a flash and faded out by the screen over fadeMs.
struct BeatLamp {
    bool visible = false;
    double fadeMs = 0;
    int64_t flashes = 0;  // grows at every flash, so the screen sees each one
};

struct TransportDisplay {
    Readout holdText, barText, beatText, pageText, bpmText;
    // Grows at every rewrite of bpmText: the metronome settings and the Beat Box write the
    // readout too, so a rewrite with the same text as last time must still be shown.
    int64_t bpmTextWrites = 0;
    BeatLamp redLamp, greenLamp;
    bool warning = false;          // the following tick is overdue already
    std::string playGlyph = "d";   // PLAYbtn: "d" play, "i" stop
    std::string recGlyph = "j";    // RECbtn: "j" record, "i" stop
};

class Transport : public RecordHost {
public:
    // audio and store may be null (a silent, unstored transport, e.g. for a render).
    Transport(AppState& myapp, const Clock& clock, AudioOut* audio, PreferenceStore* store);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Loads the two click samples, reserves channels 1 and 2 for them at full volume.
    // Returns "" or the missing samples' files (the clock then runs without them).
    std::string loadClick(const Folders& folders);
    // Releases the two click samples (the screen is going away). Safe to call twice.
    void releaseClick();
    SampleId downbeatSample() const { return downbeat_; }
    SampleId beatSample() const { return beatSample_; }

    // The transport's buttons. source is the pressed control ("Play", "BeatBox") or "Stop".
    bool onStartPlay(const std::string& source);
    bool onStartRec();
    // The per-frame handler: runs the registered clock, if any.
    void tick(double nowMs);

    // Switches of the Sequencer screen. setClick stores "playClick" when store is true.
    void setClick(bool on, bool store);
    bool clickOn() const { return click_; }
    void setLoop(bool on) { loop_ = on; }
    bool loopOn() const { return loop_; }

    // Told every click and drum the transport plays (the stream of what sounded); null: nobody.
    void setSounded(SoundListener* sounded) { sounded_ = sounded; }

    // Hooks for the screen: close an open chord picker before acting on PLAY or REC; register
    // or unregister the per-frame handler.
    std::function<void()> closePicker;
    std::function<void(ClockKind)> onClockChanged;

    // How long after its due time the player hears a tick's sound: the audio engine's
    // lookahead plus the device's own output latency. A touch's event time, less this, is the
    // due time of the tick the player was hearing, which is the tick the touch is stored at.
    void setOutputLatencyMs(double ms) { outputLatencyMs_ = ms; }
    double outputLatencyMs() const { return outputLatencyMs_; }

    // RecordHost: the keyboard's touch handler drives the recorder, which reads these.
    bool recordingMode() const override;
    void noteBeganOnBar(std::optional<double> eventMs) override;
    void noteBeganOnBar() { noteBeganOnBar(std::nullopt); }
    // With an event time: the nearest tick to (eventMs - output latency) on the clock's grid of
    // due times, counted on the recording's time line. Without: MetroMTick.
    int64_t recordTick(std::optional<double> eventMs) const override;
    int quantizeGrid() const override;
    Score* recordingScore() override;

    // A file read with readMidiLoadFile (on any thread) is put in place, on the UI thread: the
    // score, the demo file's pattern, the tempo and the tempo readout; the player is rewound.
    // Nothing changes unless the transport is stopped. A refused file leaves midiFile2Play
    // naming the piece still in memory ("" for a recording).
    LoadOutcome applyLoadedFile(const std::string& fileName, MidiLoad load,
                                const std::function<void(int pattern)>& choosePattern);

    TransportState state() const { return state_; }
    bool isPlay() const { return state_ == TransportState::Playing; }
    ClockKind activeClock() const { return clock_; }
    const std::string& playSource() const { return source_; }
    int64_t mTick() const { return mTick_; }
    int64_t metroMTick() const { return metroMTick_; }
    int64_t endTick() const { return endTick_; }
    int beatCounter() const { return beatCounter_; }
    int64_t barCounter() const { return barCounter_; }
    bool recordingStarted() const { return recStarted_; }
    double nextDue() const { return pacer_.nextDue(); }
    const TransportDisplay& display() const { return display_; }
    // The tempo readout after bpm or the signature changed elsewhere.
    void refreshBpmText();

    std::optional<Score>& score() { return score_; }
    const std::optional<Score>& score() const { return score_; }
    ScorePlayer& player() { return player_; }
    Recorder& recorder() { return recorder_; }

private:
    void startPlaying(const std::string& source);
    void stopPlaying();
    void arm();
    void stopRecording();
    void startClock(ClockKind kind);
    void stopClock();
    void beat(double dueMs);
    void hideReadouts();
    void storeClick();
    // Ticks from the next tick's due time to the due time heard at eventMs, to the nearest.
    int64_t ticksFromNextDue(double eventMs) const;

    AppState& app_;
    const Clock& clock_src_;
    AudioOut* audio_;
    PreferenceStore* store_;
    SoundListener* sounded_ = nullptr;

    std::optional<Score> score_;
    ScorePlayer player_;
    Recorder recorder_;
    LedRun leds_;
    TickPacer pacer_;
    TransportDisplay display_;

    TransportState state_ = TransportState::Stopped;
    ClockKind clock_ = ClockKind::None;
    std::string source_;
    int64_t mTick_ = 0;
    int64_t metroMTick_ = 0;
    int64_t endTick_ = 0;
    int beatCounter_ = 0;
    int64_t barCounter_ = 0;
    bool recStarted_ = false;
    bool click_ = false;
    bool loop_ = true;
    double outputLatencyMs_ = 0;
    bool playsScore_ = false;  // playing with the source "Play" and a piece to play
    std::string pieceFile_;    // the file the score was loaded from; "" for a recording
    SampleId downbeat_ = 0;
    SampleId beatSample_ = 0;
};

}  // namespace hm
