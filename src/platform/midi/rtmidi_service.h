#pragma once
// The desktop MIDI service: RtMidi on ALSA's sequencer or on a JACK server.
//
// Threads: a scanner looks at the system every half second (finds it, lists its ports,
// opens every input port wanted and closes those that went away, connects the output when
// it appears); a sender writes the queued messages at their due times; RtMidi's own threads
// receive, stamp each message on the app's clock and post it onto the UI thread.
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/post.h"
#include "platform/services/midi.h"

namespace hm {

enum class MidiApi { Auto, Alsa, Jack, None };

// "alsa", "jack", "none"; anything else (or nothing) is Auto.
MidiApi midiApiFromName(const std::string& name);
// The choice in $HARMOLIN_MIDI_API.
MidiApi midiApiFromEnvironment();

class RtMidiService : public MidiService {
public:
    struct Config {
        // Auto: ALSA's sequencer when the machine has one, else a running JACK server.
        MidiApi api = MidiApi::Auto;
        const Clock* clock = nullptr;  // the app's clock (read on RtMidi's threads)
        UiPoster* poster = nullptr;    // the road onto the UI thread
        std::string clientName = "Harmolin";  // also how the app's own ports are known
        double scanMs = 500;
        // Told once when there is no MIDI system at all (the app shows it; null: nobody).
        bool tellWhenMissing = true;
    };

    explicit RtMidiService(Config cfg);
    ~RtMidiService() override;
    RtMidiService(const RtMidiService&) = delete;
    RtMidiService& operator=(const RtMidiService&) = delete;

    std::string systemName() const override;
    MidiPortList ports() const override;
    void listen(const std::string& port, std::function<void(const MidiMessage&)> onMessage,
                std::function<void(int port, double timeMs)> onGone = {}) override;
    void setOutput(const std::string& port) override;
    void send(const MidiMessage& m, double dueMs) override;

    // For tools and tests (blocks): waits until the scanner has looked at the system once
    // more, so what it found and opened is in place. False on time-out.
    bool waitForScan(double timeoutMs);
    // The names of the input ports being listened to, and the output port connected ("" none).
    std::vector<std::string> listening() const;
    std::string connectedOutput() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// For the command line: the system there now and its ports (blocks briefly).
struct MidiSystemReport {
    std::string system;  // "ALSA", "JACK", or "" when there is none
    MidiPortList ports;
};
MidiSystemReport probeMidiSystem(MidiApi api, const std::string& clientName = "Harmolin");

}  // namespace hm
