#include "sequencer/smf.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <queue>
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

// The end marker's tick: where the recording ends and loops. None for a score without one.
std::optional<int64_t> endMarkerTick(const Score& score) {
    for (auto it = score.events.rbegin(); it != score.events.rend(); ++it)
        if (it->kind == EventKind::EndMarker) return std::max<int64_t>(0, it->tick);
    return std::nullopt;
}

// The note-off tick written for each note; -1 for a note that is not written. A file does not
// say which note-off closes which note-on: a reader pairs them first in, first out. Where notes
// of one channel and pitch overlap, their ends are handed out in that order (the earliest start
// gets the earliest end), so the file means the same sounds and reads back to exactly the score
// it was written from. With an end marker, a note that starts at or after it never plays and is
// left out, and a later note-off is moved onto it, so the track ends where the piece loops.
std::vector<int64_t> noteOffTicks(const Score& score, std::optional<int64_t> end) {
    const auto& ev = score.events;
    std::vector<int64_t> off(ev.size(), -1);
    std::map<int, std::vector<std::size_t>> byKey;  // (channel, pitch) -> notes in score order
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].kind != EventKind::Note) continue;
        const int64_t start = std::max<int64_t>(0, ev[i].tick);
        if (end && start >= *end) continue;
        off[i] = std::max(start, ev[i].tick + ev[i].duration);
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
    if (end)
        for (int64_t& t : off) t = std::min(t, *end);
    return off;
}

}  // namespace

std::string writeSmf(const Score& score) {
    const std::optional<int64_t> end = endMarkerTick(score);
    const std::vector<int64_t> offTicks = noteOffTicks(score, end);
    // Nothing stands after the end marker: the End of Track is at its tick.
    const auto at = [&](int64_t tick) {
        tick = std::max<int64_t>(0, tick);
        return end ? std::min(tick, *end) : tick;
    };
    std::vector<Out> outs;
    outs.reserve(score.events.size() * 2 + 1);
    for (std::size_t i = 0; i < score.events.size(); ++i) {
        const ScoreEvent& e = score.events[i];
        const int64_t tick = at(e.tick);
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
                if (offTicks[i] < 0) break;  // starts at or after the end: never plays
                const auto ch = static_cast<uint8_t>(e.channel & 0x0F);
                outs.push_back(channelOut(tick, 0x90 | ch, {e.pitch, e.velocity}));
                outs.push_back(channelOut(std::max(tick, offTicks[i]), 0x80 | ch, {e.pitch, e.velocity}));
                break;
            }
            case EventKind::EndMarker:
                break;
        }
    }
    // Events of one tick keep the order in which they arose from the walk.
    std::stable_sort(outs.begin(), outs.end(),
                     [](const Out& a, const Out& b) { return a.tick < b.tick; });
    // Exactly one End of Track, after everything else.
    const int64_t endTick = end ? *end : (outs.empty() ? 0 : outs.back().tick);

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
//
// Memory stays proportional to the file: a first pass counts what each track holds, so the
// score (and, for files of several tracks, one compact record per event) is allocated once at
// its exact size.

namespace {

// Ticks beyond this are refused, so that rescaling never overflows.
constexpr int64_t kMaxTick = int64_t{1} << 40;
// General MIDI's percussion channel (channel 10, counting from 1): its notes are drums, which
// the keyboard cannot play as bars.
constexpr int kDrumChannel = 9;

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

// Walks one track chunk and hands each event it keeps to the sink, ticks in the file's
// division: sink.noteOn(tick, channel, pitch, velocity), sink.noteOff(tick, channel, pitch),
// sink.kept(tick, kind, channel, program, tempo, text). Drum notes are passed over. Returns ""
// or the reason for refusing the file; endTick is the End of Track's tick (or the last event's).
template <class Sink>
std::string parseTrack(std::string_view body, Sink& sink, int64_t& endTick) {
    Bytes b{body};
    int64_t tick = 0;
    int running = -1;
    while (b.left() > 0) {
        uint32_t delta;
        if (!b.varLen(delta)) return "Damaged MIDI file: bad delta time";
        tick += delta;
        if (tick > kMaxTick) return "Damaged MIDI file: track too long";
        uint8_t status;
        if (!b.u8(status)) break;
        if (status < 0x80) {
            if (running < 0) return "Damaged MIDI file: data byte without a status";
            --b.pos;  // running status: this byte is the first data byte
            status = static_cast<uint8_t>(running);
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            std::string_view data;
            if (!b.u8(type) || !b.varLen(len) || !b.take(len, data)) return "Damaged MIDI file: bad meta event";
            if (type == 0x2F) {
                endTick = tick;
                return "";
            }
            switch (type) {
                case 0x01: sink.kept(tick, EventKind::Text, 0, 0, 0, data); break;
                case 0x02: sink.kept(tick, EventKind::NoticeText, 0, 0, 0, data); break;
                case 0x03: sink.kept(tick, EventKind::TrackName, 0, 0, 0, data); break;
                case 0x04: sink.kept(tick, EventKind::InstrumentName, 0, 0, 0, data); break;
                case 0x51:
                    if (data.size() == 3) {
                        const int64_t t = (static_cast<uint8_t>(data[0]) << 16) |
                                          (static_cast<uint8_t>(data[1]) << 8) | static_cast<uint8_t>(data[2]);
                        if (t > 0) sink.kept(tick, EventKind::SetTempo, 0, 0, t, {});
                    }
                    break;
                default: break;
            }
            // Running status is kept across meta events: the standard cancels it, but a file
            // that relies on it is still read the way its writer meant.
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            std::string_view data;
            if (!b.varLen(len) || !b.take(len, data)) return "Damaged MIDI file: bad system exclusive event";
            running = -1;
            continue;
        }
        if (status >= 0xF0) return "Damaged MIDI file: unexpected status byte";
        running = status;
        const int kind = status & 0xF0;
        const int nData = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        uint8_t d[2] = {0, 0};
        for (int i = 0; i < nData; ++i)
            if (!b.u8(d[i]) || d[i] >= 0x80) return "Damaged MIDI file: bad channel event";
        const int ch = status & 0x0F;
        const bool drum = ch == kDrumChannel;
        if (kind == 0x90 && d[1] > 0) {
            if (!drum) sink.noteOn(tick, ch, d[0], d[1]);
        } else if (kind == 0x80 || kind == 0x90) {
            if (!drum) sink.noteOff(tick, ch, d[0]);
        } else if (kind == 0xC0) {
            sink.kept(tick, EventKind::ProgramChange, ch, d[0], 0, {});
        }
    }
    // The chunk ended without an End of Track: it ends at its last event.
    endTick = tick;
    return "";
}

// Counts what a track gives, for allocating once.
struct CountSink {
    std::size_t notes = 0, offs = 0, others = 0;
    void noteOn(int64_t, int, int, int) { ++notes; }
    void noteOff(int64_t, int, int) { ++offs; }
    void kept(int64_t, EventKind, int, int, int64_t, std::string_view) { ++others; }
};

// Builds the score, ticks still in the file's division. A note stands where its note-on stood,
// so notes come in order of their starts; until its note-off is found its duration field holds
// -1, then the note-off's tick.
struct ScoreSink {
    Score& score;
    std::map<int, std::deque<std::size_t>> open;  // (channel, pitch) -> indices of open notes

    void noteOn(int64_t tick, int ch, int pitch, int velocity) {
        open[ch * 128 + pitch].push_back(score.events.size());
        score.events.push_back(ScoreEvent::note(tick, -1, pitch, ch, velocity));
    }
    void noteOff(int64_t tick, int ch, int pitch) {
        auto it = open.find(ch * 128 + pitch);
        if (it == open.end() || it->second.empty()) return;  // an off without an on
        score.events[it->second.front()].duration = tick;
        it->second.pop_front();
    }
    void kept(int64_t tick, EventKind kind, int ch, int program, int64_t tempo, std::string_view text) {
        ScoreEvent e;
        e.kind = kind;
        e.tick = tick;
        e.channel = ch;
        e.program = program;
        e.tempo = tempo;
        e.text = std::string(text);
        score.events.push_back(std::move(e));
    }
};

// The events of the tracks of a file with several tracks, kept until the tracks are merged:
// 16 bytes an event; what a kept event carries besides stands in a list of its own, its texts
// as views into the file's bytes.
struct TrackEvent {
    enum Type : uint8_t { NoteOn, NoteOff, Kept };
    int64_t tick;
    uint32_t kept;  // Kept: index into TrackEvents::kept
    Type type;
    uint8_t channel, pitch, velocity;
};
struct KeptEvent {
    int64_t tempo;
    std::string_view text;
    EventKind kind;
    int program;
};
struct TrackEvents {
    std::vector<TrackEvent> events;
    std::vector<KeptEvent> kept;
};

struct TrackSink {
    TrackEvents& out;
    void noteOn(int64_t tick, int ch, int pitch, int velocity) {
        out.events.push_back({tick, 0, TrackEvent::NoteOn, static_cast<uint8_t>(ch), static_cast<uint8_t>(pitch),
                              static_cast<uint8_t>(velocity)});
    }
    void noteOff(int64_t tick, int ch, int pitch) {
        out.events.push_back({tick, 0, TrackEvent::NoteOff, static_cast<uint8_t>(ch), static_cast<uint8_t>(pitch), 0});
    }
    void kept(int64_t tick, EventKind kind, int ch, int program, int64_t tempo, std::string_view text) {
        out.events.push_back({tick, static_cast<uint32_t>(out.kept.size()), TrackEvent::Kept,
                              static_cast<uint8_t>(ch), 0, 0});
        out.kept.push_back({tempo, text, kind, program});
    }
};

void replay(const TrackEvents& track, const TrackEvent& e, ScoreSink& sink) {
    switch (e.type) {
        case TrackEvent::NoteOn: sink.noteOn(e.tick, e.channel, e.pitch, e.velocity); break;
        case TrackEvent::NoteOff: sink.noteOff(e.tick, e.channel, e.pitch); break;
        case TrackEvent::Kept: {
            const KeptEvent& k = track.kept[e.kept];
            sink.kept(e.tick, k.kind, e.channel, k.program, k.tempo, k.text);
            break;
        }
    }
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

    // The track chunks to play, and what each holds.
    const int wanted = format == 1 ? declaredTracks : 1;
    std::vector<std::string_view> bodies;
    std::vector<CountSink> counts;
    int64_t endTick = 0;
    while (b.left() > 0 && static_cast<int>(bodies.size()) < wanted) {
        uint32_t len;
        if (!b.take(4, id) || !b.u32(len)) return refuse("Damaged MIDI file: chunk cut short");
        std::string_view body;
        if (!b.take(len, body)) return refuse("Damaged MIDI file: chunk runs past the end");
        if (id != "MTrk") continue;  // unknown chunks are skipped, as the standard asks
        CountSink count;
        int64_t trackEnd = 0;
        if (std::string err = parseTrack(body, count, trackEnd); !err.empty()) return refuse(err);
        endTick = std::max(endTick, trackEnd);
        bodies.push_back(body);
        counts.push_back(count);
    }
    if (bodies.empty()) return refuse("MIDI file without tracks");

    Score score;
    score.saved = true;
    std::size_t size = 1;  // the end marker
    for (const CountSink& c : counts) size += c.notes + c.others;
    score.events.reserve(size);
    ScoreSink sink{score, {}};
    int64_t ignored = 0;
    if (bodies.size() == 1) {
        parseTrack(bodies.front(), sink, ignored);
    } else {
        // Merged by tick; within a tick, track order then file order.
        std::vector<TrackEvents> tracks(bodies.size());
        for (std::size_t t = 0; t < bodies.size(); ++t) {
            tracks[t].events.reserve(counts[t].notes + counts[t].offs + counts[t].others);
            tracks[t].kept.reserve(counts[t].others);
            TrackSink ts{tracks[t]};
            parseTrack(bodies[t], ts, ignored);
        }
        using Head = std::pair<int64_t, std::size_t>;  // (tick, track)
        std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
        std::vector<std::size_t> next(tracks.size(), 0);
        for (std::size_t t = 0; t < tracks.size(); ++t)
            if (!tracks[t].events.empty()) heads.push({tracks[t].events[0].tick, t});
        while (!heads.empty()) {
            const std::size_t t = heads.top().second;
            heads.pop();
            const std::vector<TrackEvent>& tr = tracks[t].events;
            std::size_t& i = next[t];
            const int64_t tick = tr[i].tick;
            for (; i < tr.size() && tr[i].tick == tick; ++i) replay(tracks[t], tr[i], sink);
            if (i < tr.size()) heads.push({tr[i].tick, t});
        }
    }

    const auto scale = [division](int64_t t) {
        return division == kTicksPerQuarter ? t : (t * kTicksPerQuarter + division / 2) / division;
    };
    int64_t lastEnd = scale(endTick);
    for (ScoreEvent& e : score.events) {
        if (e.kind != EventKind::Note) {
            e.tick = scale(e.tick);
            continue;
        }
        // A note never released lasts to the End of Track.
        const int64_t end = scale(e.duration >= 0 ? e.duration : endTick);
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
