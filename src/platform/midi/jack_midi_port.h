#pragma once
// One JACK client of the app's own with one MIDI port, that listens to other programs' ports
// or sends to them. The port is registered before the client is activated and is never
// unregistered; the client is closed instead. JACK's library walks a client's list of ports
// on its notification thread, without a lock, each time a client of the server starts or
// stops (the latency callback), and unregistering a port of an active client frees a node of
// that list under the walk. Closing the client stops its notification thread first.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace hm {

class JackMidiPort {
public:
    enum class Direction { In, Out };
    // Called on JACK's process thread with each message that reaches an input port.
    using Receiver = void (*)(const unsigned char* bytes, size_t size, void* user);

    // Opens a client named `clientName` (JACK makes it unique) with the port `portName`.
    // Null, with why set, when there is no server or the client cannot run.
    static std::unique_ptr<JackMidiPort> open(const std::string& clientName, const std::string& portName,
                                              Direction direction, Receiver receiver, void* user, std::string* why);
    // Waits up to a second for queued messages to go out, then closes the client.
    ~JackMidiPort();
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    // Other programs' ports this one can meet: their outputs for an input, their inputs for
    // an output ("client:port").
    std::vector<std::string> peers() const;
    // Connects this port with another program's port, or disconnects it. False when JACK
    // refuses (no such port).
    bool connect(const std::string& other);
    bool disconnect(const std::string& other);
    // An output's message, sent in JACK's next cycle. False when it cannot be queued.
    bool send(const unsigned char* bytes, size_t size);

private:
    JackMidiPort() = default;
    static int process(unsigned frames, void* self);
    static void shutdown(void* self);

    _jack_client* client_ = nullptr;
    _jack_port* port_ = nullptr;
    Direction direction_ = Direction::In;
    Receiver receiver_ = nullptr;
    void* user_ = nullptr;
    void* queue_ = nullptr;  // an output's jack_ringbuffer_t: [size as uint32][bytes]...
    bool active_ = false;
    std::atomic<unsigned long> cycles_{0};
    std::atomic<bool> gone_{false};
};

}  // namespace hm
