/*
 * Draws a repeatable plan of strikes, turns it into a MIDI file or a rendered WAV, and scores what
 * a listener reported against it. The plan is the shared currency: planStrikes builds it, planMidi
 * and renderOwn both consume it, and writeTruth saves it as text. readHeard parses that same text
 * form, for saved truths as well as for the listener's answers, and judge matches the two by time
 * before it compares notes. Note lists must be ascending throughout, since judge compares them
 * element by element, and each strike needs one velocity per note before it can be rendered.
 */
#include "recordings.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>

#include "harmony/notes.h"
#include "listening/recognition.h"
#include "sequencer/smf.h"

namespace hm::rec {

namespace {

// Nothing here resamples: the samples, the room's delays, the mix and the written WAV share this
// rate, and readMono refuses files at another.
constexpr int kRate = 48000;
// Onsets on a grid of 75 ms.
constexpr int64_t kQuarterUs = 1200000;
// A sixteenth of the 1.2 s quarter note, which is exactly 30 of planMidi's 2.5 ms ticks.
constexpr double kTickS = 0.075;

// Rounds to the nearest grid step: 0.80 s is 10.67 steps, so it becomes 11, or 0.825 s.
int64_t ticksOf(double s) { return std::llround(s / kTickS); }

// Draws the lowest note first and the others from above it, so base stays the lowest. The span
// allows at most 18 further notes; a larger n would keep the loop below from ending. planStrikes
// asks for 1 to 3.
std::vector<int> randomSet(std::mt19937& rng, int n) {
    // Within an octave and a half, as two hands reach.
    constexpr int kSpan = 18;
    // The upper bound leaves n - 1 bars free above base: for three notes, base is at most
    // kMidiBase + kBars - 2.
    std::uniform_int_distribution<int> low(kMidiBase + 1, kMidiBase + kBars - (n - 1));
    const int base = low(rng);
    const int top = std::min(base + kSpan, kMidiBase + kBars);
    std::vector<int> s{base};
    std::uniform_int_distribution<int> up(base + 1, top);
    // A note drawn twice is thrown away and drawn again, so the set ends with n different notes.
    while (static_cast<int>(s.size()) < n) {
        const int m = up(rng);
        if (std::find(s.begin(), s.end(), m) == s.end()) s.push_back(m);
    }
    std::sort(s.begin(), s.end());
    return s;
}

}  // namespace

std::vector<PlannedStrike> planStrikes(const PlanOptions& o) {
    // One generator serves every draw in turn, so adding, removing or reordering a draw changes
    // the rest of the plan for a given seed.
    std::mt19937 rng(o.seed);
    const std::vector<ChordEntry>& entries = allEntries();
    std::uniform_int_distribution<size_t> pickEntry(0, entries.size() - 1);
    std::uniform_int_distribution<int> pickKind(0, 99);
    std::uniform_int_distribution<int> velocity(o.velocityLow, o.velocityHigh);
    const ChordMap& map = chordsmap("en");
    std::vector<PlannedStrike> plan;
    for (int i = 0; i < o.count; ++i) {
        PlannedStrike s;
        // On the MIDI file's grid, so the file and the truth agree to the sample.
        s.onsetS = static_cast<double>(ticksOf(o.firstS + i * o.everyS)) * kTickS;
        const int kind = pickKind(rng);
        // One draw from 0 to 99 is cut into ranges. With the default 6, 6 and 6, 0 to 5 gives one
        // note, 6 to 11 two, 12 to 17 three, and 18 to 99 a voicing from the chord entries.
        if (kind < o.singles + o.pairs + o.triples) {
            const int n = kind < o.singles ? 1 : kind < o.singles + o.pairs ? 2 : 3;
            s.notes = randomSet(rng, n);
            // A random set may happen to form a chord, so it gets the name of its best
            // recognition, or "-" when there is none.
            const Recognition r = recognise(s.notes);
            s.name = r.best() ? entryNameLine(*r.best(), map, false) : "-";
        } else {
            const ChordEntry& e = entries[pickEntry(rng)];
            s.notes = entryNotes(e);
            s.name = entryNameLine(e, map, false);
        }
        for (size_t k = 0; k < s.notes.size(); ++k) s.velocities.push_back(velocity(rng));
        plan.push_back(std::move(s));
    }
    return plan;
}

std::string planMidi(const std::vector<PlannedStrike>& plan, const PlanOptions& o, int program) {
    // Format 0 at 480 ticks a quarter note of 1.2 s, so a tick is 2.5 ms: fluidsynth starts a
    // note late or early by part of a tick at coarse resolutions.
    constexpr int kTpq = 480;
    // Must agree with kQuarterUs, which the tempo event carries; if only one is changed, the file
    // plays at other times than the truth states.
    constexpr double kTick = 1.2 / kTpq;
    struct Ev {
        int64_t tick;
        int order;  // note-offs before note-ons on the same tick
        std::string bytes;
    };
    std::vector<Ev> evs;
    for (const PlannedStrike& s : plan) {
        // With the defaults the first strike at 0.75 s starts at tick 300 and ends, 1.2 s later,
        // at tick 780.
        const int64_t on = std::llround(s.onsetS / kTick), off = std::llround((s.onsetS + o.heldS) / kTick);
        for (size_t k = 0; k < s.notes.size(); ++k) {
            evs.push_back({on, 1, std::string{'\x90', static_cast<char>(s.notes[k]), static_cast<char>(s.velocities[k])}});
            evs.push_back({off, 0, std::string{'\x80', static_cast<char>(s.notes[k]), '\x40'}});
        }
    }
    // The file stores time as unsigned steps from the previous event, so events must be in time
    // order. Offs come first on a shared tick so that the end of one note can't cut off a new
    // strike of the same pitch.
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string track;
    // Tempo, then the program.
    appendVarLen(track, 0);
    track += std::string{'\xFF', '\x51', '\x03'};
    // The tempo is three bytes, high byte first: 1200000 microseconds is 12 4F 80 in hex.
    track += static_cast<char>((kQuarterUs >> 16) & 0xFF);
    track += static_cast<char>((kQuarterUs >> 8) & 0xFF);
    track += static_cast<char>(kQuarterUs & 0xFF);
    appendVarLen(track, 0);
    // The mask keeps the program within 0 to 127, since a data byte with its top bit set would
    // read as a status byte.
    track += std::string{'\xC0', static_cast<char>(program & 0x7F)};
    int64_t at = 0;
    for (const Ev& e : evs) {
        // The first event of the default plan waits 300 ticks, the other notes of that strike 0,
        // and their note-offs come 480 ticks later.
        appendVarLen(track, static_cast<uint32_t>(e.tick - at));
        at = e.tick;
        track += e.bytes;
    }
    // Room for the last strike to ring out.
    appendVarLen(track, static_cast<uint32_t>(std::llround(2.0 / kTick)));
    // End of track. The string is built from a list of characters because its last byte is zero,
    // which would end a plain C string early.
    track += std::string{'\xFF', '\x2F', '\x00'};
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
    };
    // Header of 6 bytes: format 0, one track, then 480 ticks a quarter as the bytes 01 E0.
    std::string file = "MThd" + be32(6) + std::string{0, 0, 0, 1} + static_cast<char>(kTpq >> 8) +
                       static_cast<char>(kTpq & 0xFF);
    // The chunk states its length ahead of its data, so the track has to be complete before this
    // point.
    file += "MTrk" + be32(static_cast<uint32_t>(track.size())) + track;
    return file;
}

namespace {

// A small room: four parallel combs into two all-passes (Schroeder), mixed in quietly.
std::vector<float> smallRoom(const std::vector<float>& dry) {
    // A feedback delay: the sample written now comes out again buf.size() steps later. The
    // low-pass in the loop (damp) makes high frequencies die away faster than low ones.
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float feedback;
        float damp = 0.25f, last = 0;
        float step(float x) {
            // The old sample must be read before the same slot is overwritten, otherwise the delay
            // would be lost.
            float y = buf[pos];
            last = y * (1 - damp) + last * damp;
            buf[pos] = x + last * feedback;
            pos = (pos + 1) % buf.size();
            return y;
        }
    };
    // Smears the echoes of the combs in time, so they sound less like separate repeats.
    struct AllPass {
        std::vector<float> buf;
        size_t pos = 0;
        float step(float x) {
            float b = buf[pos];
            float y = -x + b;
            buf[pos] = x + b * 0.5f;
            pos = (pos + 1) % buf.size();
            return y;
        }
    };
    // Delays of a room a few metres across; a reverberation time of about 0.4 s.
    const int combMs[] = {29, 37, 41, 44};
    std::vector<Comb> combs;
    for (int ms : combMs) {
        const double d = ms / 1000.0;
        // The feedback is chosen so that a loop falls by 60 dB in 0.4 s whatever its length: for
        // 29 ms it is 10^(-0.2175), about 0.61 a pass. The values fill buf, pos and feedback by
        // position, so the order of the fields matters.
        combs.push_back(Comb{std::vector<float>(static_cast<size_t>(d * kRate), 0.0f), 0,
                             static_cast<float>(std::pow(10.0, -3.0 * d / 0.4))});
    }
    AllPass a1{std::vector<float>(static_cast<size_t>(0.005 * kRate), 0.0f)};
    AllPass a2{std::vector<float>(static_cast<size_t>(0.0017 * kRate), 0.0f)};
    const float wet = 0.18f;
    // The result is as long as the input, so reverberation past the end is cut. renderOwn leaves 2
    // s after the last strike's hold for it.
    std::vector<float> out(dry.size());
    for (size_t n = 0; n < dry.size(); ++n) {
        float s = 0;
        for (Comb& c : combs) s += c.step(dry[n]);
        // The factor 0.25 averages the four combs; it has to follow their number.
        s = a2.step(a1.step(s * 0.25f));
        out[n] = dry[n] + wet * s;
    }
    return out;
}

// Pink noise (Kellet's filter on white noise) of the given RMS.
std::vector<float> roomNoise(size_t n, double rms, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> white(0, 1);
    std::vector<float> out(n);
    float b0 = 0, b1 = 0, b2 = 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const float w = white(rng);
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        out[i] = b0 + b1 + b2 + w * 0.1848f;
        sum += static_cast<double>(out[i]) * out[i];
    }
    // The filter changes the level of the white noise, so the RMS is measured afterwards and
    // scaled to the wanted one. The max avoids dividing by zero when n is 0, and silence gets gain
    // 0.
    const double now = std::sqrt(sum / std::max<size_t>(n, 1));
    const float g = now > 0 ? static_cast<float>(rms / now) : 0;
    for (float& v : out) v *= g;
    return out;
}

bool readMono(const std::string& path, std::vector<float>& out, std::string& error) {
    // libsndfile expects the info struct zeroed before a file is opened for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.samplerate != kRate) {
        sf_close(f);
        error = path + " is not at 48 kHz";
        return false;
    }
    // Frames are interleaved, so sample c of frame i sits at i * channels + c. The channels are
    // averaged, not summed, which keeps a stereo file at the level of a mono one.
    std::vector<float> inter(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    out.assign(static_cast<size_t>(info.frames), 0.0f);
    for (sf_count_t i = 0; i < info.frames; ++i) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c) s += inter[static_cast<size_t>(i * info.channels + c)];
        out[static_cast<size_t>(i)] = s / static_cast<float>(info.channels);
    }
    return true;
}

}  // namespace

// Mixes the samples of all notes, then adds the room, then the noise, then limits the peak. The
// order matters: the noise is set against the level of the reverberated playing and isn't
// reverberated itself.
bool renderOwn(const std::vector<PlannedStrike>& plan, const PlanOptions& po, const OwnRenderOptions& o,
               const std::string& resourceDir, const std::string& wavPath, std::string& error) {
    static const char* folders[] = {"vibe2", "vibe", "marimba"};
    // Instrument numbers outside 1 to 3 are clamped: 0 plays as 1 and 7 as 3.
    const std::string dir = resourceDir + "/audio/notes/" + folders[std::clamp(o.instrument, 1, 3) - 1] + "/";
    // Indexed by bar number from 1, with slot 0 left empty, so note kMidiBase + 1 finds bar 1.
    std::vector<std::vector<float>> samples(kBars + 1);
    for (int b = 1; b <= kBars; ++b)
        if (!readMono(dir + std::to_string(b) + ".wav", samples[static_cast<size_t>(b)], error)) return false;
    // Takes the last strike in the plan as the latest one. With 60 default strikes it starts at
    // 89.25 s, so the file lasts 92.45 s.
    const double endS = plan.empty() ? 1.0 : plan.back().onsetS + po.heldS + 2.0;
    std::vector<float> mix(static_cast<size_t>(endS * kRate), 0.0f);
    // As the app plays a bar: its velocity's level on the square law, 3 dB down in the mix.
    const float mixGain = 0.70710678f;
    for (const PlannedStrike& s : plan) {
        const size_t at = static_cast<size_t>(std::llround(s.onsetS * kRate));
        for (size_t k = 0; k < s.notes.size(); ++k) {
            const std::vector<float>& smp = samples[static_cast<size_t>(s.notes[k] - kMidiBase)];
            // Velocity 100 gives 0.787, squared 0.62, and a gain of about 0.44 with the mix
            // factor.
            const float v = static_cast<float>(s.velocities[k]) / 127.0f;
            const float g = v * v * mixGain;
            // The bar is let go after heldS with a short fade, as a damper pedal would.
            const size_t held = static_cast<size_t>(po.heldS * kRate), fade = kRate / 10;
            // Stops at whichever comes first: the end of the sample, of the mix, or of the 100 ms
            // fade after the hold. Writing adds to the mix, so overlapping notes sum.
            for (size_t i = 0; i < smp.size() && at + i < mix.size() && i < held + fade; ++i) {
                const float f = i < held ? 1.0f : 1.0f - static_cast<float>(i - held) / static_cast<float>(fade);
                mix[at + i] += g * f * smp[i];
            }
        }
    }
    std::vector<float> out = o.reverb ? smallRoom(mix) : mix;
    if (o.noiseDb <= 0) {
        double sum = 0;
        for (float v : out) sum += static_cast<double>(v) * v;
        const double rms = std::sqrt(sum / std::max<size_t>(out.size(), 1));
        // At -30 dB the noise has about 0.032 times the RMS of the whole mix, its pauses included.
        const std::vector<float> noise = roomNoise(out.size(), rms * std::pow(10.0, o.noiseDb / 20.0), o.seed);
        for (size_t i = 0; i < out.size(); ++i) out[i] += noise[i];
    }
    // Only loud mixes are scaled, down to a peak of 0.95, so the 16-bit file doesn't clip. Playing
    // and noise shrink together, which keeps their ratio.
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0.95f)
        for (float& v : out) v *= 0.95f / peak;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(wavPath.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = "cannot write " + wavPath + ": " + sf_strerror(nullptr);
        return false;
    }
    sf_writef_float(f, out.data(), static_cast<sf_count_t>(out.size()));
    // Closing finishes the file and can itself fail, so its result counts towards success.
    if (sf_close(f) != 0) {
        error = "cannot write " + wavPath;
        return false;
    }
    return true;
}

namespace {
std::string notesText(const std::vector<int>& notes) {
    std::string s;
    for (int n : notes) s += (s.empty() ? "" : " ") + std::to_string(n);
    return s;
}
}  // namespace

void writeTruth(const std::vector<PlannedStrike>& plan, std::ostream& out) {
    for (const PlannedStrike& s : plan) {
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", s.onsetS);
        out << t << '\t' << notesText(s.notes) << '\t' << s.name << '\n';
    }
}

// Each line is split at its first two tabs; the rest is the name, even if it holds more tabs. One
// bad line discards the whole result. Empty lines are skipped but still counted, so the numbers in
// messages match the file.
std::optional<std::vector<HeardStrike>> readHeard(std::istream& in, std::string* error) {
    std::vector<HeardStrike> out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        // Without a first tab, b becomes npos as well, so the single test below covers either tab
        // being absent.
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) {
            if (error) *error = "line " + std::to_string(n) + " is not onset, notes and name: " + line;
            return std::nullopt;
        }
        HeardStrike h;
        // std::stod throws on text without a number and on values out of range.
        try {
            h.onsetS = std::stod(line.substr(0, a));
        } catch (...) {
            if (error) *error = "line " + std::to_string(n) + " has no onset: " + line;
            return std::nullopt;
        }
        std::istringstream notes(line.substr(a + 1, b - a - 1));
        for (int m; notes >> m;) h.notes.push_back(m);
        h.name = line.substr(b + 1);
        out.push_back(std::move(h));
    }
    return out;
}

// Each planned strike ends as exactly one of missed, wrong notes, late or exact, so those four add
// up to strikes. Invented strikes are counted on top. Names aren't compared.
Judgement judge(const std::vector<PlannedStrike>& plan, const std::vector<HeardStrike>& heard) {
    Judgement j;
    j.strikes = static_cast<int>(plan.size());
    // Each heard strike goes to the planned one nearest in time, when it is within 100 ms.
    constexpr double kNearS = 0.100;
    std::vector<int> owner(heard.size(), -1);
    for (size_t h = 0; h < heard.size(); ++h) {
        double best = kNearS;
        for (size_t p = 0; p < plan.size(); ++p) {
            const double d = std::fabs(heard[h].onsetS - plan[p].onsetS);
            // best starts at the limit and shrinks, so a strike exactly as near to two planned
            // ones goes to the later in the plan. One with nothing near keeps owner -1 and is
            // counted as invented at the end.
            if (d <= best) {
                best = d;
                owner[h] = static_cast<int>(p);
            }
        }
    }
    for (size_t p = 0; p < plan.size(); ++p) {
        const PlannedStrike& s = plan[p];
        std::vector<size_t> mine;
        for (size_t h = 0; h < heard.size(); ++h)
            if (owner[h] == static_cast<int>(p)) mine.push_back(h);
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", s.onsetS);
        if (mine.empty()) {
            ++j.missed;
            j.faults.push_back(std::string(at) + " missed: " + notesText(s.notes));
            continue;
        }
        // The first heard is the strike; more heard around it are invented.
        const HeardStrike& h = heard[mine.front()];
        j.invented += static_cast<int>(mine.size()) - 1;
        for (size_t k = 1; k < mine.size(); ++k)
            j.faults.push_back(std::string(at) + " invented a second strike: " + notesText(heard[mine[k]].notes));
        const double err = std::fabs(h.onsetS - s.onsetS);
        if (h.notes != s.notes) {
            ++j.wrongNotes;
            j.faults.push_back(std::string(at) + " heard " + notesText(h.notes) + " for " + notesText(s.notes));
            continue;
        }
        // Measured only once the notes match, and before the tolerance test, so late strikes count
        // towards the worst onset too.
        j.worstOnsetMs = std::max(j.worstOnsetMs, err * 1000);
        // The tiny margin keeps an onset off by exactly 20 ms, such as 0.770 for 0.750, from
        // counting as late through floating-point rounding.
        if (err > kOnsetToleranceS + 1e-9) {
            ++j.late;
            j.faults.push_back(std::string(at) + " onset off by " + std::to_string(std::lround(err * 1000)) + " ms");
            continue;
        }
        ++j.exact;
    }
    for (size_t h = 0; h < heard.size(); ++h)
        if (owner[h] < 0) {
            ++j.invented;
            char at[32];
            std::snprintf(at, sizeof at, "%.3f", heard[h].onsetS);
            j.faults.push_back(std::string(at) + " invented: " + notesText(heard[h].notes));
        }
    return j;
}

// For 60 strikes with 57 exact and 3 invented it prints 95.0 % exact and 5.0 invented in 100; an
// empty plan gives 0 for both.
std::string summary(const Judgement& j) {
    char s[256];
    std::snprintf(s, sizeof s,
                  "%d strikes: %.1f %% exact (notes and onset within 20 ms), %d wrong notes, %d late, %d missed, "
                  "%d invented (%.1f in 100), worst onset %.1f ms",
                  j.strikes, 100.0 * j.exactShare(), j.wrongNotes, j.late, j.missed, j.invented, j.inventedPer100(),
                  j.worstOnsetMs);
    return s;
}

}  // namespace hm::rec
