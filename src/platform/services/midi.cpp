/*
 * Builds and parses channel messages, and matches and cleans port names. The builders force their
 * arguments into range, while the parser rejects bad bytes by returning a default message, whose
 * size of 0 tells the caller to drop it. Port matching compares the names as given, not their
 * printable form.
 */
#include "platform/services/midi.h"

#include <algorithm>
#include <cctype>

namespace hm {

namespace {

uint8_t byte7(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); }
uint8_t statusOf(int kind, int channel) { return static_cast<uint8_t>(kind | (channel & 0x0F)); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Data bytes each channel message kind carries.
int dataBytes(int kind) {
    switch (kind) {
    case 0xC0:  // program change
    case 0xD0:  // channel pressure
        return 1;
    default: return 2;
    }
}

}  // namespace

MidiMessage MidiMessage::noteOn(int channel, int note, int velocity) {
    // Velocity is at least 1, because MIDI reads a note on with velocity 0 as a note off.
    return {statusOf(kNoteOn, channel), byte7(note), byte7(std::max(velocity, 1)), 3, 0};
}

MidiMessage MidiMessage::noteOff(int channel, int note) {
    return {statusOf(kNoteOff, channel), byte7(note), 0, 3, 0};
}

MidiMessage MidiMessage::controller(int channel, int number, int value) {
    return {statusOf(kControlChange, channel), byte7(number), byte7(value), 3, 0};
}

MidiMessage MidiMessage::fromBytes(const unsigned char* bytes, size_t n, double timeMs) {
    MidiMessage m;
    // The first byte must be a channel status: below 0x80 is data, from 0xF0 up is a system
    // message.
    if (!bytes || n == 0 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return m;
    const int need = dataBytes(bytes[0] & 0xF0);
    // Bytes beyond the message's own length are ignored.
    if (n < static_cast<size_t>(need) + 1) return m;
    for (int i = 1; i <= need; ++i)
        if (bytes[i] >= 0x80) return m;
    m.status = bytes[0];
    m.data1 = bytes[1];
    m.data2 = need == 2 ? bytes[2] : 0;
    m.size = need + 1;
    m.timeMs = timeMs;
    return m;
}

int matchPort(const std::vector<std::string>& names, const std::string& wanted) {
    if (wanted.empty()) return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return static_cast<int>(i);
    // Only after no exact match: otherwise "Synth" could pick an earlier "Synth 2".
    const std::string w = lower(wanted);
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]).find(w) != std::string::npos) return static_cast<int>(i);
    return -1;
}

std::string printablePortName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Past 80 bytes, continuation bytes still pass, so the cut waits for the next character's
        // first byte.
        if (out.size() >= 80 && (c & 0xC0) != 0x80) {  // never inside a UTF-8 character
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out;
}

}  // namespace hm
