#pragma once
// MIDI ports: listening to controllers and sending what the app plays to another program.
// The desktop implementation (platform/midi) speaks to ALSA's sequencer or a JACK server
// through RtMidi; tests use RecordingMidi. Nothing here blocks the UI thread: ports are found,
// opened and written to by the service's own threads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hm {

// One channel message (note on and off, controller, program, pitch bend...). System messages
// (clock, sense, SysEx) never reach the app.
struct MidiMessage {
    uint8_t status = 0;  // with the channel in the low four bits
    uint8_t data1 = 0, data2 = 0;
    int size = 0;         // 1..3 bytes in use
    double timeMs = 0;    // when it arrived, on the app's clock
    // The input port it came from, as the service numbers the ports it listens to (from 1, a
    // new number each time a port is opened); 0 when not told.
    int port = 0;

    int kind() const { return status & 0xF0; }
    int channel() const { return status & 0x0F; }  // 0..15
    // The bytes alone: the time and the port are not compared.
    bool operator==(const MidiMessage& o) const {
        return status == o.status && data1 == o.data1 && data2 == o.data2 && size == o.size;
    }

    static MidiMessage noteOn(int channel, int note, int velocity);
    static MidiMessage noteOff(int channel, int note);
    static MidiMessage controller(int channel, int number, int value);
    // A channel message from raw bytes; size 0 when the bytes are not one.
    static MidiMessage fromBytes(const unsigned char* bytes, size_t n, double timeMs = 0);
};

inline constexpr int kNoteOn = 0x90, kNoteOff = 0x80, kControlChange = 0xB0;
inline constexpr int kSustainPedal = 64;
inline constexpr int kDrumChannel = 9;  // "channel 10"

struct MidiPortList {
    std::vector<std::string> inputs;   // ports the app can listen to
    std::vector<std::string> outputs;  // ports the app can send to
};

class MidiService {
public:
    virtual ~MidiService() = default;

    // "ALSA" or "JACK": the MIDI system in use; "" while there is none.
    virtual std::string systemName() const = 0;
    // The ports of the system as last seen (the service looks again every half second).
    virtual MidiPortList ports() const = 0;

    // Listens to the input port named `port` (its full name, or a part of it, letter case
    // aside), or, when empty, to every input port there is and every one that appears later.
    // The app's own ports are never listened to. Messages reach onMessage on the UI thread,
    // in the order they arrived. A port listened to that goes away (unplugged, or the MIDI
    // system stopped) is told to onGone, after its last message, with its number and the time
    // it was first missed: what it held down is to be let go. Calling again replaces all.
    virtual void listen(const std::string& port, std::function<void(const MidiMessage&)> onMessage,
                        std::function<void(int port, double timeMs)> onGone = {}) = 0;
    // Sends to the output port named `port` (matched as above), connecting it when it
    // appears; "" sends nowhere.
    virtual void setOutput(const std::string& port) = 0;
    // Sends a message at dueMs on the app's clock (at once when that has passed). Messages go
    // out in the order of their due times, and in the order given when those are equal. Never
    // blocks; safe from the UI thread only.
    virtual void send(const MidiMessage& m, double dueMs) = 0;
};

// Port names as the player may give them: the full name, or a part of it, letter case aside.
// The index in `names` of the first port that matches (an exact match first), or -1.
int matchPort(const std::vector<std::string>& names, const std::string& wanted);

// A port name safe to show and print: control characters become '?', at most 80 characters.
std::string printablePortName(const std::string& name);

}  // namespace hm
