#pragma once
// What the app sounds, sent on as MIDI notes: an AudioOut in front of the real one that knows
// which samples are bars, drums and clicks. A bar's note-on goes out when its sample starts
// (at its due time when it has one); its note-off when the bar goes dark on the keyboard, or
// just before the same bar sounds again. Drums and the click go out on channel 10 when asked,
// each a short note. Everything else passes through untouched.
#include <array>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/clock.h"
#include "platform/audio/audio.h"
#include "platform/services/midi.h"

namespace hm {

struct EchoNote {
    enum class Kind { Bar, Percussion } kind = Kind::Bar;
    int note = 0;  // MIDI note
};

class MidiEcho : public AudioOut {
public:
    static constexpr int kBarChannel = 0;           // "channel 1"
    static constexpr double kPercussionMs = 30;     // length of a drum or click note

    // lookaheadMs: how long after its due time a scheduled play sounds (the engine's).
    MidiEcho(AudioOut& inner, const Clock& clock, double lookaheadMs);
    ~MidiEcho() override;

    // Samples are known by their resource name ("audio/notes/vibe/12.wav"), loaded as
    // resourceDir + "/" + name (as Folders::resource makes it).
    void setResourceDir(std::string dir);
    void addSample(const std::string& resourceName, EchoNote note);

    // Where the notes go (null: nowhere). Changing it ends the sounding notes first.
    void setMidi(MidiService* midi);
    // The click and the drums on channel 10.
    void setPercussion(bool on) { percussion_ = on; }
    bool percussion() const { return percussion_; }

    // After the keyboard changed: the note of every bar that is dark now ends.
    void syncLights(const std::function<bool(int bar)>& lit);
    // Every sounding bar's note ends now.
    void allNotesOff();
    // The bars whose note is on (1..37), for tests.
    std::vector<int> sounding() const;

    // AudioOut.
    SampleId load(const std::string& path) override;
    void release(SampleId id) override;
    VoiceId play(SampleId id, const PlayOptions& opts = {}) override;
    void setChannelVolume(int channel, float volume) override;
    void reserveChannels(int n) override;
    void stopAll() override;
    void stopChannel(int channel) override;
    bool isPlaying(VoiceId v) const override;
    void beginBatch() override;
    void endBatch() override;
    void pump() override;
    bool hasDevice() const override;
    int sampleRate() const override;
    double lookaheadMs() const override;
    double outputLatencyMs() const override;

    AudioOut& inner() { return inner_; }

private:
    struct On {
        bool on = false;
        double due = 0;   // when its note-on goes out
        double lead = 0;  // how far ahead of its play call that was
    };
    void noteOff(int note, double due);

    AudioOut& inner_;
    const Clock& clock_;
    double lookahead_;
    MidiService* midi_ = nullptr;
    bool percussion_ = false;
    std::string resourceDir_;
    std::unordered_map<std::string, EchoNote> byName_;
    std::unordered_map<SampleId, EchoNote> byId_;
    std::array<On, 128> on_{};
};

}  // namespace hm
