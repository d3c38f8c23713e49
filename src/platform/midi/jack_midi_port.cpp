/*
 * Carries MIDI between the app and a JACK server through one client with one port. open() sets the
 * fields the callbacks read before it activates the client; from then on JACK calls process() once
 * a cycle. An input hands its events straight to the receiver there, while an output drains the
 * ring that send() fills. The ring takes one writer and one reader, so two threads must not be in
 * send() at once. shutdown() sets gone_, which ends the destructor's waits early.
 */
#include "platform/midi/jack_midi_port.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace hm {

namespace {
// A JACK ring keeps one byte free, so 16383 are usable: a 3-byte message takes 7 with its size,
// which leaves room for 2340 of them.
constexpr size_t kQueueBytes = 16384;

jack_ringbuffer_t* ring(void* q) { return static_cast<jack_ringbuffer_t*>(q); }
}  // namespace

std::unique_ptr<JackMidiPort> JackMidiPort::open(const std::string& clientName, const std::string& portName,
                                                 Direction direction, Receiver receiver, void* user, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return std::unique_ptr<JackMidiPort>();
    };
    // Owned from here on, so a failed step only has to return: the destructor closes the client
    // and frees the ring, and skips its waits because active_ is still false.
    std::unique_ptr<JackMidiPort> p(new JackMidiPort());
    p->direction_ = direction;
    p->receiver_ = receiver;
    p->user_ = user;
    jack_status_t status{};
    p->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!p->client_) return fail("no JACK server answers");
    if (direction == Direction::Out) {
        p->queue_ = jack_ringbuffer_create(kQueueBytes);
        if (!p->queue_) return fail("no memory for the output's queue");
    }
    // Everything before the client runs: the port list is never changed while it does.
    p->port_ = jack_port_register(p->client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                  direction == Direction::In ? JackPortIsInput : JackPortIsOutput, 0);
    if (!p->port_) return fail("JACK refused the port " + portName);
    jack_on_shutdown(p->client_, &JackMidiPort::shutdown, p.get());
    if (jack_set_process_callback(p->client_, &JackMidiPort::process, p.get()) != 0 || jack_activate(p->client_) != 0)
        return fail("the JACK client could not start");
    p->active_ = true;
    return p;
}

JackMidiPort::~JackMidiPort() {
    if (active_ && queue_ && !gone_) {
        // What was sent goes out: the queue empties in a cycle, and the cycle after that one
        // begins only once the first has reached every port.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (jack_ringbuffer_read_space(ring(queue_)) > 0 && !gone_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The ring can be seen empty while process() is still in the cycle that emptied it. With
        // cycles_ at 41 then, that cycle makes it 42 and the next one 43, which ends the wait.
        // Both waits share the one-second limit.
        const unsigned long drained = cycles_;
        while (cycles_ < drained + 2 && !gone_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closed before the ring is freed, since process() may read the ring until then.
    if (client_) jack_client_close(client_);
    if (queue_) jack_ringbuffer_free(ring(queue_));
}

int JackMidiPort::process(unsigned frames, void* self) {
    auto* p = static_cast<JackMidiPort*>(self);
    void* buffer = jack_port_get_buffer(p->port_, frames);
    if (p->direction_ == Direction::In) {
        const uint32_t n = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < n; ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, buffer, i) == 0 && e.size > 0 && p->receiver_)
                p->receiver_(e.buffer, e.size, p->user_);
        }
    } else {
        // Needed even when nothing is queued, or old events could go out again.
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* q = ring(p->queue_);
        uint32_t size = 0;
        while (jack_ringbuffer_read_space(q) >= sizeof size) {
            jack_ringbuffer_peek(q, reinterpret_cast<char*>(&size), sizeof size);
            // send() writes the size and the bytes in two steps, so the size can show up alone. It
            // was only peeked at, so the message stays whole for the next cycle.
            if (jack_ringbuffer_read_space(q) < sizeof size + size) break;
            jack_ringbuffer_read_advance(q, sizeof size);
            // Each event gets frame 0, which keeps the order of the queue. One that doesn't fit is
            // dropped, and skipping its bytes leaves the ring at the next size.
            if (jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, size))
                jack_ringbuffer_read(q, reinterpret_cast<char*>(out), size);
            else
                jack_ringbuffer_read_advance(q, size);  // the cycle's buffer is full
        }
    }
    ++p->cycles_;
    return 0;
}

void JackMidiPort::shutdown(void* self) { static_cast<JackMidiPort*>(self)->gone_ = true; }

std::vector<std::string> JackMidiPort::peers() const {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        direction_ == Direction::In ? JackPortIsOutput : JackPortIsInput);
    if (!ports) return names;
    for (const char** n = ports; *n; ++n) names.emplace_back(*n);
    jack_free(ports);
    return names;
}

bool JackMidiPort::connect(const std::string& other) {
    const char* mine = jack_port_name(port_);
    // JACK takes the source first and the destination second, so the direction decides which side
    // this port is on.
    const int rc = direction_ == Direction::In ? jack_connect(client_, other.c_str(), mine)
                                               : jack_connect(client_, mine, other.c_str());
    // Ports that are already connected count as success.
    return rc == 0 || rc == EEXIST;
}

bool JackMidiPort::disconnect(const std::string& other) {
    const char* mine = jack_port_name(port_);
    return (direction_ == Direction::In ? jack_disconnect(client_, other.c_str(), mine)
                                        : jack_disconnect(client_, mine, other.c_str())) == 0;
}

bool JackMidiPort::send(const unsigned char* bytes, size_t size) {
    if (!queue_ || size == 0) return false;
    jack_ringbuffer_t* q = ring(queue_);
    const uint32_t n = static_cast<uint32_t>(size);
    // Room for size and bytes is checked together, so a message is queued whole or not at all.
    if (jack_ringbuffer_write_space(q) < sizeof n + size) return false;
    jack_ringbuffer_write(q, reinterpret_cast<const char*>(&n), sizeof n);
    jack_ringbuffer_write(q, reinterpret_cast<const char*>(bytes), size);
    return true;
}

}  // namespace hm
