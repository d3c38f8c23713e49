#include "sequencer/smf.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace hm {

namespace {

constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

void appendU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void appendU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

int metaTextType(EventKind k) {
    switch (k) {
        case EventKind::Text: return 0x01;
        case EventKind::NoticeText: return 0x02;
        case EventKind::TrackName: return 0x03;
        case EventKind::InstrumentName: return 0x04;
        default: return -1;
    }
}

// One event of the written track, before delta times.
struct Out {
    int64_t tick;
    enum { Channel, Meta } type;
    uint8_t status = 0;  // channel events
    std::string data;    // channel: data bytes; meta: type, length and body
};

Out channelOut(int64_t tick, uint8_t status, std::initializer_list<int> data) {
    Out o{tick, Out::Channel, status, {}};
    for (int b : data) o.data.push_back(static_cast<char>(b & 0x7F));
    return o;
}

Out metaOut(int64_t tick, int type, std::string_view body) {
    Out o{tick, Out::Meta, 0, {}};
    o.data.push_back(static_cast<char>(type));
    appendVarLen(o.data, static_cast<uint32_t>(std::min<std::size_t>(body.size(), kMaxVarLen)));
    o.data.append(body);
    return o;
}

}  // namespace

void appendVarLen(std::string& out, uint32_t value) {
    value = std::min(value, kMaxVarLen);
    char buf[4];
    int n = 0;
    buf[n++] = static_cast<char>(value & 0x7F);
    while ((value >>= 7) != 0) buf[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n > 0) out.push_back(buf[--n]);
}

namespace {

// The note-off tick written for each note. A file does not say which note-off closes which
// note-on: a reader pairs them first in, first out. Where notes of one channel and pitch
// overlap, their ends are handed out in that order (the earliest start gets the earliest end),
// so the file means the same sounds and reads back to exactly the score it was written from.
std::vector<int64_t> noteOffTicks(const Score& score) {
    const auto& ev = score.events;
    std::vector<int64_t> off(ev.size(), 0);
    std::map<int, std::vector<std::size_t>> byKey;  // (channel, pitch) -> notes in score order
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].kind != EventKind::Note) continue;
        off[i] = std::max(ev[i].tick, ev[i].tick + ev[i].duration);
        byKey[(ev[i].channel & 0x0F) * 128 + (ev[i].pitch & 0x7F)].push_back(i);
    }
    for (auto& [key, notes] : byKey) {
        if (notes.size() < 2) continue;
        std::stable_sort(notes.begin(), notes.end(),
                         [&](std::size_t a, std::size_t b) { return ev[a].tick < ev[b].tick; });
        std::vector<int64_t> ends;
        for (std::size_t i : notes) ends.push_back(off[i]);
        std::sort(ends.begin(), ends.end());
        for (std::size_t k = 0; k < notes.size(); ++k) off[notes[k]] = ends[k];
    }
    return off;
}

}  // namespace

std::string writeSmf(const Score& score) {
    const std::vector<int64_t> offTicks = noteOffTicks(score);
    std::vector<Out> outs;
    outs.reserve(score.events.size() * 2 + 1);
    int64_t endTick = 0;
    for (std::size_t i = 0; i < score.events.size(); ++i) {
        const ScoreEvent& e = score.events[i];
        const int64_t tick = std::max<int64_t>(0, e.tick);
        switch (e.kind) {
            case EventKind::ProgramChange:
                outs.push_back(channelOut(tick, static_cast<uint8_t>(0xC0 | (e.channel & 0x0F)),
                                          {e.program}));
                break;
            case EventKind::SetTempo: {
                const auto t = static_cast<uint32_t>(std::clamp<int64_t>(e.tempo, 0, 0xFFFFFF));
                const char body[3] = {static_cast<char>(t >> 16), static_cast<char>((t >> 8) & 0xFF),
                                      static_cast<char>(t & 0xFF)};
                outs.push_back(metaOut(tick, 0x51, std::string_view(body, 3)));
                break;
            }
            case EventKind::Text:
            case EventKind::NoticeText:
            case EventKind::TrackName:
            case EventKind::InstrumentName:
                outs.push_back(metaOut(tick, metaTextType(e.kind), e.text));
                break;
            case EventKind::Note: {
                const auto ch = static_cast<uint8_t>(e.channel & 0x0F);
                outs.push_back(channelOut(tick, 0x90 | ch, {e.pitch, e.velocity}));
                outs.push_back(channelOut(std::max(tick, offTicks[i]), 0x80 | ch, {e.pitch, e.velocity}));
                break;
            }
            case EventKind::EndMarker:
                endTick = std::max(endTick, tick);
                break;
        }
    }
    // Events of one tick keep the order in which they arose from the walk.
    std::stable_sort(outs.begin(), outs.end(),
                     [](const Out& a, const Out& b) { return a.tick < b.tick; });
    // Exactly one End of Track, after everything else: a note ending after the end marker
    // moves it later rather than being cut.
    if (!outs.empty()) endTick = std::max(endTick, outs.back().tick);

    std::string track;
    int64_t last = 0;
    int running = -1;
    auto delta = [&](int64_t tick) {
        appendVarLen(track, static_cast<uint32_t>(std::min<int64_t>(tick - last, kMaxVarLen)));
        last = tick;
    };
    for (const Out& o : outs) {
        delta(o.tick);
        if (o.type == Out::Meta) {
            track.push_back(static_cast<char>(0xFF));
            running = -1;  // a meta event ends the run
        } else if (o.status != running) {
            track.push_back(static_cast<char>(o.status));
            running = o.status;
        }
        track += o.data;
    }
    delta(endTick);
    track += "\xFF\x2F";
    track.push_back('\0');

    std::string out = "MThd";
    appendU32(out, 6);
    appendU16(out, 0);
    appendU16(out, 1);
    appendU16(out, static_cast<uint32_t>(std::clamp(score.ticksPerQuarter, 1, 0x7FFF)));
    out += "MTrk";
    appendU32(out, static_cast<uint32_t>(track.size()));
    out += track;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Ticks beyond this are refused, so that rescaling never overflows.
constexpr int64_t kMaxTick = int64_t{1} << 40;

struct Bytes {
    std::string_view s;
    std::size_t pos = 0;
    std::size_t left() const { return s.size() - pos; }
    bool u8(uint8_t& v) {
        if (pos >= s.size()) return false;
        v = static_cast<uint8_t>(s[pos++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[pos++]);
        return true;
    }
    bool u16(uint32_t& v) {
        if (left() < 2) return false;
        v = (static_cast<uint8_t>(s[pos]) << 8) | static_cast<uint8_t>(s[pos + 1]);
        pos += 2;
        return true;
    }
    // At most four bytes, as the standard allows.
    bool varLen(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!u8(b)) return false;
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool take(std::size_t n, std::string_view& out) {
        if (left() < n) return false;
        out = s.substr(pos, n);
        pos += n;
        return true;
    }
};

// An event as found in a track, ticks still in the file's division.
struct Raw {
    enum Type { NoteOn, NoteOff, Kept } type;
    int64_t tick;
    int channel = 0;
    int pitch = 0;
    int velocity = 0;
    ScoreEvent kept;  // for Kept
};

struct TrackResult {
    std::vector<Raw> events;
    int64_t endTick = 0;
    std::string error;
};

TrackResult parseTrack(std::string_view body) {
    TrackResult r;
    Bytes b{body};
    int64_t tick = 0;
    int running = -1;
    while (b.left() > 0) {
        uint32_t delta;
        if (!b.varLen(delta)) {
            r.error = "Damaged MIDI file: bad delta time";
            return r;
        }
        tick += delta;
        if (tick > kMaxTick) {
            r.error = "Damaged MIDI file: track too long";
            return r;
        }
        uint8_t status;
        if (!b.u8(status)) break;
        if (status < 0x80) {
            if (running < 0) {
                r.error = "Damaged MIDI file: data byte without a status";
                return r;
            }
            --b.pos;  // running status: this byte is the first data byte
            status = static_cast<uint8_t>(running);
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            std::string_view data;
            if (!b.u8(type) || !b.varLen(len) || !b.take(len, data)) {
                r.error = "Damaged MIDI file: bad meta event";
                return r;
            }
            if (type == 0x2F) {
                r.endTick = tick;
                return r;
            }
            ScoreEvent e;
            e.tick = tick;
            bool keep = true;
            switch (type) {
                case 0x01: e.kind = EventKind::Text; break;
                case 0x02: e.kind = EventKind::NoticeText; break;
                case 0x03: e.kind = EventKind::TrackName; break;
                case 0x04: e.kind = EventKind::InstrumentName; break;
                case 0x51:
                    keep = data.size() == 3;
                    e.kind = EventKind::SetTempo;
                    if (keep)
                        e.tempo = (static_cast<uint8_t>(data[0]) << 16) |
                                  (static_cast<uint8_t>(data[1]) << 8) | static_cast<uint8_t>(data[2]);
                    keep = keep && e.tempo > 0;
                    break;
                default: keep = false;
            }
            if (keep && e.kind != EventKind::SetTempo) e.text = std::string(data);
            if (keep) r.events.push_back(Raw{Raw::Kept, tick, 0, 0, 0, std::move(e)});
            // Running status is kept across meta events: the standard cancels it, but a file
            // that relies on it is still read the way its writer meant.
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            std::string_view data;
            if (!b.varLen(len) || !b.take(len, data)) {
                r.error = "Damaged MIDI file: bad system exclusive event";
                return r;
            }
            running = -1;
            continue;
        }
        if (status >= 0xF0) {
            r.error = "Damaged MIDI file: unexpected status byte";
            return r;
        }
        running = status;
        const int kind = status & 0xF0;
        const int nData = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        uint8_t d[2] = {0, 0};
        for (int i = 0; i < nData; ++i) {
            if (!b.u8(d[i]) || d[i] >= 0x80) {
                r.error = "Damaged MIDI file: bad channel event";
                return r;
            }
        }
        const int ch = status & 0x0F;
        if (kind == 0x90 && d[1] > 0) {
            r.events.push_back(Raw{Raw::NoteOn, tick, ch, d[0], d[1], {}});
        } else if (kind == 0x80 || kind == 0x90) {
            r.events.push_back(Raw{Raw::NoteOff, tick, ch, d[0], 0, {}});
        } else if (kind == 0xC0) {
            ScoreEvent e;
            e.kind = EventKind::ProgramChange;
            e.tick = tick;
            e.channel = ch;
            e.program = d[0];
            r.events.push_back(Raw{Raw::Kept, tick, ch, 0, 0, std::move(e)});
        }
    }
    // The chunk ended without an End of Track: it ends at its last event.
    r.endTick = tick;
    return r;
}

}  // namespace

SmfReadResult readSmf(std::string_view bytes) {
    SmfReadResult result;
    auto refuse = [&](std::string msg) {
        result.error = std::move(msg);
        return result;
    };
    Bytes b{bytes};
    std::string_view id;
    uint32_t headerLen;
    if (!b.take(4, id) || id != "MThd" || !b.u32(headerLen) || headerLen < 6)
        return refuse("Not a MIDI file");
    std::string_view header;
    if (!b.take(headerLen, header)) return refuse("Damaged MIDI file: header cut short");
    const auto u16at = [&](std::size_t i) {
        return (static_cast<uint8_t>(header[i]) << 8) | static_cast<uint8_t>(header[i + 1]);
    };
    const int format = u16at(0);
    const int declaredTracks = u16at(2);
    const int division = u16at(4);
    if (format > 2) return refuse("Unknown MIDI file format " + std::to_string(format));
    if (division & 0x8000) return refuse("MIDI files with SMPTE timing are not supported");
    if (division == 0) return refuse("Damaged MIDI file: zero ticks per quarter note");
    if (declaredTracks == 0) return refuse("MIDI file without tracks");

    const int wanted = format == 1 ? declaredTracks : 1;
    std::vector<TrackResult> tracks;
    while (b.left() > 0 && static_cast<int>(tracks.size()) < wanted) {
        uint32_t len;
        if (!b.take(4, id) || !b.u32(len)) return refuse("Damaged MIDI file: chunk cut short");
        std::string_view body;
        if (!b.take(len, body)) return refuse("Damaged MIDI file: chunk runs past the end");
        if (id != "MTrk") continue;  // unknown chunks are skipped, as the standard asks
        tracks.push_back(parseTrack(body));
        if (!tracks.back().error.empty()) return refuse(tracks.back().error);
    }
    if (tracks.empty()) return refuse("MIDI file without tracks");

    // Merge the tracks by tick; within a tick, track order then file order.
    std::vector<Raw> merged;
    int64_t endTick = 0;
    for (auto& t : tracks) {
        endTick = std::max(endTick, t.endTick);
        for (auto& e : t.events) merged.push_back(std::move(e));
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Raw& a, const Raw& b) { return a.tick < b.tick; });

    const auto scale = [division](int64_t t) {
        return division == kTicksPerQuarter ? t : (t * kTicksPerQuarter + division / 2) / division;
    };

    Score score;
    score.saved = true;
    // Each note stands where its note-on stood, so notes come in order of their starts.
    std::map<int, std::deque<std::size_t>> open;  // (channel, pitch) -> indices of open notes
    std::vector<int64_t> rawEnd;                  // file-division end of each event's note
    for (Raw& r : merged) {
        if (r.type == Raw::Kept) {
            r.kept.tick = scale(r.kept.tick);
            score.events.push_back(std::move(r.kept));
            rawEnd.push_back(-1);
        } else if (r.type == Raw::NoteOn) {
            open[r.channel * 128 + r.pitch].push_back(score.events.size());
            score.events.push_back(ScoreEvent::note(r.tick, 0, r.pitch, r.channel, r.velocity));
            rawEnd.push_back(-1);
        } else {
            auto it = open.find(r.channel * 128 + r.pitch);
            if (it == open.end() || it->second.empty()) continue;  // an off without an on
            rawEnd[it->second.front()] = r.tick;
            it->second.pop_front();
        }
    }
    int64_t lastEnd = scale(endTick);
    for (std::size_t i = 0; i < score.events.size(); ++i) {
        ScoreEvent& e = score.events[i];
        if (e.kind != EventKind::Note) continue;
        // A note never released lasts to the End of Track.
        const int64_t end = scale(rawEnd[i] >= 0 ? rawEnd[i] : endTick);
        e.tick = scale(e.tick);
        e.duration = std::max<int64_t>(1, end - e.tick);
        lastEnd = std::max(lastEnd, e.end());
    }
    // Every delta time of the score must fit the standard's variable-length quantity again.
    if (lastEnd > kMaxVarLen) return refuse("MIDI file too long");
    score.events.push_back(ScoreEvent::endMarker(lastEnd));
    result.score = std::move(score);
    return result;
}

}  // namespace hm
