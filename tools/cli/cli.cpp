#include "cli.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/myapp.h"
#include "app/utils.h"
#include "harmony/chordsmap.h"
#include "harmony/notes.h"
#include "keyboard/instruments.h"
#include "platform/sdl/audio_engine.h"
#include "core/clock.h"
#include "core/folders.h"
#include "rhythm/patterns.h"
#include "rotator/generator.h"
#include "sequencer/midi_files.h"
#include "sequencer/smf.h"
#include "sequencer/transport.h"

namespace hm {

namespace {

constexpr const char* kUsage =
    "usage: harmolin-cli COMMAND ...\n"
    "  chords                                   every family, type, disposition and intervals\n"
    "  voicing BAR FAMILY TYPE DISP [--lang en|it] [--flats]\n"
    "                                           chord name line, notes line, sounded MIDI notes\n"
    "  rotator BAR PRESET TOUCHES [--lang en|it]\n"
    "                                           one line per touch: the step, then the notes line\n"
    "  midi dump FILE                           the score as read: position, kind, tick, fields\n"
    "  midi render FILE OUT.wav [--kit N] [--pattern N] [--click] [--instrument 1|2|3]\n"
    "                                           renders the file offline with our samples\n"
    "  --help                                   this text\n"
    "BAR is 1..37 (1 = the low F, MIDI 53); indices are 1-based, as in the picker.\n"
    "Resources are read from $HARMOLIN_RESOURCES or the build's resource folder.\n";

struct BadArgs {
    std::string message;
};

int toInt(const std::string& s, const char* what, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi)
        throw BadArgs{std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ", got \"" + s + "\""};
    return v;
}

// Splits positional arguments from --options; options with a value take the next argument.
struct Parsed {
    std::vector<std::string> positional;
    std::string lang = "en";
    bool flats = false, click = false;
    int kit = 0, pattern = 0, instrument = 1;
};
Parsed parse(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& allowed) {
    Parsed p;
    auto allowedOpt = [&](const std::string& o) {
        for (const auto& a : allowed)
            if (a == o) return true;
        return false;
    };
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            p.positional.push_back(a);
            continue;
        }
        if (!allowedOpt(a)) throw BadArgs{"unknown option " + a};
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw BadArgs{a + " needs a value"};
            return args[++i];
        };
        if (a == "--flats") p.flats = true;
        else if (a == "--click") p.click = true;
        else if (a == "--lang") {
            p.lang = value();
            if (p.lang != "en" && p.lang != "it") throw BadArgs{"--lang must be en or it"};
        } else if (a == "--kit") p.kit = toInt(value(), "--kit", 1, 7);
        else if (a == "--pattern") p.pattern = toInt(value(), "--pattern", 1, factoryPatternCount());
        else if (a == "--instrument") p.instrument = toInt(value(), "--instrument", 1, 3);
    }
    return p;
}
void expectCount(const Parsed& p, size_t n, const char* command) {
    if (p.positional.size() != n)
        throw BadArgs{std::string(command) + " takes " + std::to_string(n) + " arguments, got " +
                      std::to_string(p.positional.size())};
}

std::string signedInterval(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

int cmdChords(std::ostream& out) {
    const ChordMap& m = chordsmap("en");
    for (size_t f = 0; f < m.families.size(); ++f) {
        const Family& fam = m.families[f];
        for (size_t t = 0; t < fam.types.size(); ++t)
            for (size_t d = 0; d < fam.types[t].dispositions.size(); ++d) {
                const Disposition& disp = fam.types[t].dispositions[d];
                std::string intervals;
                for (int v : disp.intervals) intervals += (intervals.empty() ? "" : " ") + signedInterval(v);
                out << f + 1 << '\t' << t + 1 << '\t' << d + 1 << '\t' << fam.name << '\t' << fam.types[t].name
                    << '\t' << disp.name << '\t' << intervals << '\n';
            }
    }
    return 0;
}

int cmdVoicing(const Parsed& p, std::ostream& out) {
    expectCount(p, 4, "voicing");
    const int barPos = toInt(p.positional[0], "BAR", 1, kBars);
    const ChordMap& m = chordsmap(p.lang);
    const int f = toInt(p.positional[1], "FAMILY", 1, static_cast<int>(m.families.size()));
    if (f == kFamilyRotator) throw BadArgs{"family 2 is the Rotator: use harmolin-cli rotator"};
    const int t = toInt(p.positional[2], "TYPE", 1, static_cast<int>(m.family(f)->types.size()));
    const int d = toInt(p.positional[3], "DISP", 1, static_cast<int>(m.type(f, t)->dispositions.size()));
    const Disposition& disp = *m.disposition(f, t, d);
    Voicing v = voice(barPos, disp.intervals);
    if (f == kFamilySingleNote)
        out << singleNoteLine(barPos, p.lang, p.flats) << '\n';
    else
        out << chordNameLine(barPos, m.type(f, t)->name, disp.name, p.lang, p.flats) << '\n';
    out << notesLine(v, p.lang, p.flats) << '\n';
    std::string midi;
    for (int b : v.sounded()) midi += (midi.empty() ? "" : " ") + std::to_string(b + kMidiBase);
    out << midi << '\n';
    return 0;
}

int cmdRotator(const Parsed& p, std::ostream& out) {
    expectCount(p, 3, "rotator");
    AppState app;
    const int barPos = toInt(p.positional[0], "BAR", 1, kBars);
    const int preset = toInt(p.positional[1], "PRESET", 1, static_cast<int>(app.factoryPresets.size()));
    const int touches = toInt(p.positional[2], "TOUCHES", 1, 1000);
    const PresetBody& body = app.factoryPresets[static_cast<size_t>(preset - 1)].body;
    int step = 0;
    for (int i = 0; i < touches; ++i) {
        step = nextRotorStep(step);
        RotorChord c = rotorChord(barPos, body, step, true, true, true, p.lang);
        out << step << '\t' << c.notes << '\n';
    }
    return 0;
}

const char* kindName(EventKind k) {
    switch (k) {
        case EventKind::ProgramChange: return "program";
        case EventKind::SetTempo: return "tempo";
        case EventKind::InstrumentName: return "instrument";
        case EventKind::TrackName: return "track";
        case EventKind::NoticeText: return "notice";
        case EventKind::Text: return "text";
        case EventKind::Note: return "note";
        case EventKind::EndMarker: return "end";
    }
    return "?";
}

// Reads a MIDI file; on failure writes the reason to err.
std::optional<Score> readScore(const std::string& path, std::ostream& err) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        err << "cannot read " << path << "\n";
        return std::nullopt;
    }
    auto r = readSmf(*bytes);
    if (!r.score) {
        err << path << ": " << r.error << "\n";
        return std::nullopt;
    }
    return r.score;
}

int cmdDump(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 2, "midi dump");
    auto score = readScore(p.positional[1], err);
    if (!score) return 1;
    size_t pos = 0;
    for (const auto& e : score->events) {
        out << ++pos << '\t' << kindName(e.kind) << '\t' << e.tick;
        switch (e.kind) {
            case EventKind::ProgramChange: out << "\tchannel=" << e.channel << " program=" << e.program; break;
            case EventKind::SetTempo: out << "\ttempo=" << e.tempo; break;
            case EventKind::Note:
                out << "\tduration=" << e.duration << " channel=" << e.channel << " pitch=" << e.pitch
                    << " velocity=" << e.velocity;
                break;
            case EventKind::EndMarker: break;
            default: out << "\ttext=" << e.text; break;
        }
        out << '\n';
    }
    return 0;
}

class VirtualClock : public Clock {
public:
    double now = 0;
    double nowMs() const override { return now; }
};

// Sounds the score's notes on the offline engine at their ticks' due times.
class RenderKeyboard : public PlayerKeyboard {
public:
    RenderKeyboard(AudioOut& audio, const std::vector<SampleId>& bars) : audio_(audio), bars_(bars) {}
    void playBar(int pos, double dueMs) override {
        if (pos < 1 || pos > static_cast<int>(bars_.size())) return;
        PlayOptions o;
        o.dueMs = dueMs;
        audio_.play(bars_[static_cast<size_t>(pos - 1)], o);
    }
    void light(int, Color) override {}
    void unlight(int) override {}

private:
    AudioOut& audio_;
    const std::vector<SampleId>& bars_;
};

int cmdRender(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 3, "midi render");
    const std::string& file = p.positional[1];
    const std::string& wav = p.positional[2];
    auto score = readScore(file, err);
    if (!score) return 1;

    Folders folders{defaultResourceDir(), defaultDocumentsDir()};
    AppState app;
    app.beat = defaultPattern();
    app.playBB = true;
    const std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    const int pattern = p.pattern ? p.pattern : app.demoPatternFor(base);
    if (pattern) chooseFactoryPattern(app, pattern);
    if (p.kit) app.drumSetIdx = p.kit;
    app.setBpm(bpmForTempo(score->tempo()));

    AudioEngine::Config cfg;
    cfg.offline = true;
    AudioEngine engine(cfg);
    std::vector<std::string> missing;
    auto load = [&](const std::string& name) {
        SampleId id = engine.load(folders.resource(name));
        if (id == 0) missing.push_back(folders.resource(name));
        return id;
    };
    const Instrument& inst = instrumentFor(p.instrument);
    std::vector<SampleId> bars;
    for (int b = 1; b <= kBars; ++b) bars.push_back(load(sampleName(inst, b)));
    const size_t kit = static_cast<size_t>(app.drumSetIdx - 1);
    for (size_t d = 0; d < app.drumSources.size(); ++d)
        app.drumSetSounds[kit][d] = load(app.bbPath + app.drumSets[kit] + "/" + app.drumSources[d]);

    VirtualClock clock;
    Transport transport(app, clock, &engine, nullptr);
    if (p.click) {
        std::string clickErr = transport.loadClick(folders);
        if (!clickErr.empty()) missing.push_back(clickErr);
    }
    if (!missing.empty()) {
        err << "missing samples (" << missing.size() << "), first: " << missing.front() << "\n";
        return 1;
    }
    transport.setClick(p.click, false);
    transport.setLoop(false);
    RenderKeyboard keyboard(engine, bars);
    transport.player().setKeyboard(&keyboard);
    transport.score() = *score;
    transport.onStartPlay(kSourcePlay);
    const double frameMs = 1000.0 / 60.0;
    const double limitMs = 30.0 * 60 * 1000;  // never more than half an hour
    while (transport.state() == TransportState::Playing && clock.now < limitMs) {
        clock.now += frameMs;
        transport.tick(clock.now);
        engine.renderUntilMs(clock.now);
        engine.pump();
    }
    engine.renderUntilMs(clock.now + 3000);  // let the last notes ring
    if (!engine.writeWav(wav)) {
        err << "cannot write " << wav << "\n";
        return 1;
    }
    out << "rendered " << base << ": " << std::lround(clock.now) << " ms at " << app.bpm << " bpm "
        << app.signature().id << ", pattern " << (pattern ? factoryPatternName(pattern) : "4/4 Beat") << ", kit "
        << app.drumSets[kit] << ", " << inst.name << (p.click ? ", click" : "") << "\n";
    return 0;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw BadArgs{"no command"};
        const std::string& cmd = args[0];
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            out << kUsage;
            return 0;
        }
        if (cmd == "chords") {
            expectCount(parse(args, 1, {}), 0, "chords");
            return cmdChords(out);
        }
        if (cmd == "voicing") return cmdVoicing(parse(args, 1, {"--lang", "--flats"}), out);
        if (cmd == "rotator") return cmdRotator(parse(args, 1, {"--lang"}), out);
        if (cmd == "midi") {
            if (args.size() < 2) throw BadArgs{"midi needs dump or render"};
            if (args[1] == "dump") return cmdDump(parse(args, 1, {}), out, err);
            if (args[1] == "render")
                return cmdRender(parse(args, 1, {"--kit", "--pattern", "--click", "--instrument"}), out, err);
            throw BadArgs{"midi needs dump or render, got \"" + args[1] + "\""};
        }
        throw BadArgs{"unknown command \"" + cmd + "\""};
    } catch (const BadArgs& e) {
        err << "harmolin-cli: " << e.message << "\n" << kUsage;
        return 2;
    }
}

}  // namespace hm
