#pragma once
// A MIDI service that records what the app asks of it and hands the test's messages to the
// listener, as the real one does on the UI thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/midi.h"

namespace hm::test {

class RecordingMidi : public MidiService {
public:
    struct Sent {
        MidiMessage m;
        double dueMs;
    };
    std::string system = "JACK";
    MidiPortList portList;
    std::string listenedTo = "-";  // "-" until listen() is called
    std::string output;
    std::vector<Sent> sent;
    std::function<void(const MidiMessage&)> handler;
    std::function<void(int, double)> goneHandler;

    std::string systemName() const override { return system; }
    MidiPortList ports() const override { return portList; }
    void listen(const std::string& port, std::function<void(const MidiMessage&)> fn,
                std::function<void(int, double)> onGone) override {
        listenedTo = port;
        handler = std::move(fn);
        goneHandler = std::move(onGone);
    }
    void setOutput(const std::string& port) override { output = port; }
    void send(const MidiMessage& m, double dueMs) override { sent.push_back({m, dueMs}); }

    // A message from a controller, as if it had just arrived.
    void receive(const MidiMessage& m) {
        if (handler) handler(m);
    }
    // The input port numbered `port` has gone, first missed at timeMs.
    void gone(int port, double timeMs) {
        if (goneHandler) goneHandler(port, timeMs);
    }
    // "on 60 v127 @10", "off 60 @20", "cc 64 127 @0" with the channel when it is not 0: "ch9 on 42 ...".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Sent& s : sent) out.push_back(describe(s.m, s.dueMs));
        return out;
    }
    static std::string describe(const MidiMessage& m, double dueMs) {
        std::string t;
        if (m.channel() != 0) t = "ch" + std::to_string(m.channel()) + " ";
        char at[32];
        std::snprintf(at, sizeof at, " @%g", dueMs);
        switch (m.kind()) {
        case kNoteOn: return t + "on " + std::to_string(m.data1) + " v" + std::to_string(m.data2) + at;
        case kNoteOff: return t + "off " + std::to_string(m.data1) + at;
        case kControlChange: return t + "cc " + std::to_string(m.data1) + " " + std::to_string(m.data2) + at;
        default: return t + "other" + at;
        }
    }
};

}  // namespace hm::test
