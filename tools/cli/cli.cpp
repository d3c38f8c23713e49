/*
 * Runs one command of the command-line tool and turns its outcome into an exit status. runCli
 * picks the command from the leading words, parse sorts the remaining words into positionals and
 * options using the list that command allows, and a cmd function checks the values, calls the
 * music code and prints. Results go to out and complaints to err, so output can be piped. A
 * mistake in the arguments is thrown as BadArgs from wherever it is noticed and ends in runCli as
 * a message, the usage text and status 2. A failure while working, such as an unreadable MIDI
 * file, is reported by the command itself, which returns 1.
 */
#include "cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "state/myapp.h"
#include "text/translations.h"
#include "core/file_copy.h"
#include "charts/arrangement.h"
#include "charts/musicxml.h"
#include "core/atomic_file.h"
#include "sequencer/recorder.h"
#include "harmony/chordsmap.h"
#include "harmony/notes.h"
#include "manual/help_page.h"
#include "platform/store/practice_sqlite.h"
#include "practice/csv.h"
#include "core/folders.h"
#include "core/version.h"
#include "program.h"
#include "render.h"
#include "rhythm/patterns.h"
#include "rotator/generator.h"
#include "sequencer/midi_files.h"
#include "sequencer/smf.h"
#include "listen.h"
#include "listening/audio/bar_listener.h"
#include "platform/samples/sound_file_input.h"
#include "terminal.h"

namespace hm {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLoops = 10000;

// Does not derive from std::exception, so a handler for that type would not take it; runCli
// catches it by its own type.
struct BadArgs {
    std::string message;
};

// Reads a decimal number that must fill the whole string and lie in lo..hi, both ends included;
// what names the value in the message.
int toInt(const std::string& s, const char* what, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that does not fit, so "12x" leaves p short of the
    // end. It also takes no leading blank or plus sign, and sets ec for empty text or a number too
    // big for int.
    if (ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi)
        throw BadArgs{std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ", got \"" + printable(s) + "\""};
    return v;
}

// Splits positional arguments from --options; options with a value take the next argument.
// After "--" every argument is positional.
struct Parsed {
    std::vector<std::string> positional;
    std::string lang = "en";
    bool flats = false, click = false, noDrums = false;
    // kit and pattern are numbered from 1 on the command line, so 0 can only mean the option was
    // not given.
    int kit = 0, pattern = 0, instrument = 1, loops = 1;
    // The default instrument 1 is also a valid choice, so a flag is needed to tell it from an
    // explicit one; cmdListen falls back to a different number.
    bool instrumentGiven = false;
    std::string start, title;
    bool melody = false, loop = false;
    // bpm 0 is likewise not given: a chart then gets 120 and a MIDI file its own tempo.
    int sign = 0, bpm = 0;  // sign 0: not given (4/4, or a demo file's own)
    std::string documents;
};
// from is the index just past the command words. Options and positionals may be mixed in any
// order, and a repeated option keeps its last value. A new option needs both a branch in the chain
// below and a place in the allowed list of its command; listed without a branch, it would be
// accepted and ignored.
Parsed parse(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& allowed) {
    Parsed p;
    auto allowedOpt = [&](const std::string& o) {
        for (const auto& a : allowed)
            if (a == o) return true;
        return false;
    };
    bool optionsEnded = false;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A single dash does not make an option, so "-5" is positional and is left to the range
        // check of the command.
        if (optionsEnded || a.rfind("--", 0) != 0) {
            p.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!allowedOpt(a)) throw BadArgs{"unknown option " + printable(a)};
        // Steps i onto the value, so the loop does not see it again as an argument. The value is
        // taken as it stands, even with leading dashes: "--title --loop" sets the title to
        // "--loop". The reference a still names the option afterwards, as it is bound to the
        // element and not to i.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw BadArgs{a + " needs a value"};
            return args[++i];
        };
        if (a == "--flats") p.flats = true;
        else if (a == "--click") p.click = true;
        else if (a == "--no-drums") p.noDrums = true;
        else if (a == "--lang") {
            p.lang = value();
            if (p.lang != "en" && p.lang != "it") throw BadArgs{"--lang must be en or it"};
        } else if (a == "--kit") p.kit = toInt(value(), "--kit", 1, 7);
        else if (a == "--pattern") p.pattern = toInt(value(), "--pattern", 1, factoryPatternCount());
        else if (a == "--instrument") {
            p.instrument = toInt(value(), "--instrument", 1, 3);
            p.instrumentGiven = true;
        }
        else if (a == "--loops") p.loops = toInt(value(), "--loops", 1, kMaxLoops);
        else if (a == "--start") p.start = value();
        else if (a == "--title") p.title = value();
        else if (a == "--melody") p.melody = true;
        else if (a == "--loop") p.loop = true;
        else if (a == "--sign") p.sign = toInt(value(), "--sign", 1, 11);
        else if (a == "--bpm") p.bpm = toInt(value(), "--bpm", 30, 200);
        else if (a == "--documents") p.documents = value();
    }
    return p;
}
// what: the arguments the command needs, as the message names them.
void expectCount(const Parsed& p, size_t n, const char* command, const char* what) {
    const size_t got = p.positional.size();
    if (got == n) return;
    // what is not used in this case, so callers that expect nothing may pass any text for it.
    if (n == 0) throw BadArgs{std::string(command) + " takes no arguments, got " + std::to_string(got)};
    throw BadArgs{std::string(command) + " needs " + what + ", got " + (got == 0 ? "none" : std::to_string(got))};
}

// Zero gets no sign: -3, 0 and 4 come out as "-3", "0" and "+4".
std::string signedInterval(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

// Prints a tab-separated line per disposition, with its family, type and disposition numbers
// first. They count from 1, as the FAMILY, TYPE and DISP arguments of cmdVoicing do, so a line can
// be copied into that command.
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

// The arguments have to be checked from left to right, because the upper limit of TYPE depends on
// the family and that of DISP on the type. Those checks are also what lets the map lookups be
// dereferenced without a null test. Prints three lines: the name, the notes and their MIDI
// numbers.
int cmdVoicing(const Parsed& p, std::ostream& out) {
    expectCount(p, 4, "voicing", "BAR FAMILY TYPE DISP");
    const int barPos = toInt(p.positional[0], "BAR", 1, kBars);
    const ChordMap& m = chordsmap(p.lang);
    const int f = toInt(p.positional[1], "FAMILY", 1, static_cast<int>(m.families.size()));
    // Family 2 passes the range check above, so it has to be turned away by hand, with a pointer
    // to the command that handles it.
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
    // Bars count from the instrument's first one; adding kMidiBase turns them into MIDI numbers.
    for (int b : v.sounded()) midi += (midi.empty() ? "" : " ") + std::to_string(b + kMidiBase);
    out << midi << '\n';
    return 0;
}

// Plays the given number of touches on one bar and prints the step and notes of each.
int cmdRotator(const Parsed& p, std::ostream& out) {
    expectCount(p, 3, "rotator", "BAR PRESET TOUCHES");
    AppState app;
    const int barPos = toInt(p.positional[0], "BAR", 1, kBars);
    const int preset = toInt(p.positional[1], "PRESET", 1, static_cast<int>(app.factoryPresets.size()));
    const int touches = toInt(p.positional[2], "TOUCHES", 1, 1000);
    // Presets are numbered from 1 for the user and from 0 in the list.
    const PresetBody& body = app.factoryPresets[static_cast<size_t>(preset - 1)].body;
    int step = 0;
    for (int i = 0; i < touches; ++i) {
        // The step advances before the chord is built, so the first line shows the step that
        // follows 0 and not step 0 itself.
        step = nextRotorStep(step);
        RotorChord c = rotorChord(barPos, body, step, true, true, true, p.lang);
        out << step << '\t' << c.notes << '\n';
    }
    return 0;
}

// These words are the second column of the dump. The switch has no default, so compilers that
// check enum switches can point out a kind added without a name; "?" is left for a value outside
// the enum.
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

// Reads a MIDI file; on failure writes the reason to err. A file larger than any MIDI file the
// Sequencer plays is refused by its size, before it is read.
std::optional<Score> readScore(const std::string& path, std::ostream& err) {
    // Returns the empty result as well as printing, so a failed check below is a single return
    // statement.
    auto cannotRead = [&](const std::string& why) -> std::optional<Score> {
        err << "cannot read " << printable(path) << ": " << why << "\n";
        return std::nullopt;
    };
    std::error_code ec;
    // The error_code form does not throw: a missing path comes back as a status that exists()
    // denies.
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return cannotRead(std::strerror(ENOENT));
    if (fs::is_directory(st)) return cannotRead(std::strerror(EISDIR));
    // Pipes and devices stop here, since the size test that follows needs a regular file.
    if (!fs::is_regular_file(st)) return cannotRead("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return cannotRead(ec.message());
    if (size > kMaxMidiFileBytes) {
        err << printable(midiFileTooLarge(path, size)) << "\n";
        return std::nullopt;
    }
    // Cleared first so that an error number left by an earlier call is not given as the reason; if
    // the read fails and errno is still 0, the text is "read error".
    errno = 0;
    auto bytes = readWholeFile(path);
    if (!bytes) return cannotRead(errno ? std::strerror(errno) : "read error");
    MidiLoad load = readMidiLoad(*bytes, path);
    if (!load.score) {
        err << printable(load.error) << "\n";
        return std::nullopt;
    }
    // score is a member of load, which a plain return would copy; the move avoids duplicating the
    // events.
    return std::move(load.score);
}

// Tab-separated lines: a position counted from 1, the kind, the tick, then the fields that kind
// uses.
int cmdDump(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 1, "midi dump", "one file");
    auto score = readScore(p.positional[0], err);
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
            // Reached by the four kinds that carry words: instrument name, track name, notice and
            // text.
            default: out << "\ttext=" << printable(e.text); break;
        }
        out << '\n';
    }
    return 0;
}

// Renders through a writer that is committed only after the renderer reports Done; the other
// outcomes return before that point. Problems with the file names are settled before any sound is
// made.
int cmdRender(const Parsed& p, const CliEnv& env, std::ostream& out, std::ostream& err) {
    expectCount(p, 2, "midi render", "a MIDI file and an output file");
    const std::string& file = p.positional[0];
    const std::string& target = p.positional[1];
    // The format follows from the target's ending. Testing it first makes a wrong ending a usage
    // error, before the MIDI file is read or the target opened.
    const auto format = soundFormatFor(target);
    if (!format)
        throw BadArgs{"the output file must end in .wav, .flac, .ogg or .mp3, got \"" + printable(target) + "\""};
    auto score = readScore(file, err);
    if (!score) return 1;
    // The name without its folders: in "a/b.mid" the last slash is at 1, so the text from 2 on is
    // "b.mid". Without a slash the whole argument is kept.
    const std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);

    SoundFileWriter writer;
    // Hands back status 1, so that callers can report and leave in one statement.
    auto cannotWrite = [&](const std::string& why) {
        err << "cannot write " << printable(target) << ": " << printable(why) << "\n";
        return 1;
    };
    if (!writer.open(target, *format, expectedRenderFrames(*score, p.loops))) return cannotWrite(writer.error());

    RenderOptions opts;
    opts.kit = p.kit;
    opts.pattern = p.pattern;
    opts.instrument = p.instrument;
    opts.loops = p.loops;
    opts.click = p.click;
    opts.drums = !p.noDrums;
    // The hook below holds this bar by reference, so it has to outlive the renderScore call.
    ProgressBar bar(err, env.progressBar);
    RenderHooks hooks;
    hooks.progress = [&](double done, double total) { bar.update(done, total); };
    hooks.interrupted = env.interrupted;
    RenderReport report;
    std::string error;
    const RenderStatus status =
        renderScore(*score, base, opts, Folders{defaultResourceDir(), defaultDocumentsDir()}, writer, hooks, report, error);
    // The bar shares err with the messages, so it is finished before any of them is printed.
    bar.finish();
    switch (status) {
        case RenderStatus::Done: break;
        case RenderStatus::WriteFailed: return cannotWrite(error);
        case RenderStatus::Interrupted:
            writer.discard();
            err << "interrupted: " << printable(target) << " was left as it was\n";
            return kExitInterrupted;
        case RenderStatus::Failed: err << printable(error) << "\n"; return 1;
    }
    // Committing can fail too, so the "rendered" line waits until it has succeeded.
    if (!writer.commit()) return cannotWrite(writer.error());
    out << "rendered " << printable(base) << " to " << printable(target) << " (" << soundFormatName(*format)
        << "): " << std::lround(report.pieceMs) << " ms at " << report.bpm << " bpm " << report.signature;
    if (opts.drums) out << ", pattern " << report.pattern << ", kit " << report.kit;
    else out << ", no drums";
    out << ", " << report.instrument << (opts.click ? ", click" : "");
    if (opts.loops > 1) out << ", " << opts.loops << " loops";
    out << "\n";
    // Notes off the keyboard are a remark and not a failure: it goes to err and the status stays
    // 0. The verbs follow the count, as in "1 of the 40 notes of x lies" and "3 of the 40 notes of
    // x lie".
    if (report.dropped > 0)
        err << report.dropped << " of the " << report.notes << " notes of " << printable(base)
            << (report.dropped == 1 ? " lies" : " lie") << " off the keyboard (MIDI " << kLowestPitch << " to "
            << kHighestPitch << ") and " << (report.dropped == 1 ? "was" : "were") << " left out: "
            << pitchesText(report.lowestDropped, report.highestDropped) << "\n";
    return 0;
}

int cmdListen(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 1, "listen", "one sound file");
    const std::string& file = p.positional[0];
    std::error_code ec;
    // A folder gets the system's own wording. For a missing file the error_code form simply
    // answers false, and readSoundMono reports it below.
    if (fs::is_directory(file, ec)) {
        err << "cannot read " << printable(file) << ": " << std::strerror(EISDIR) << "\n";
        return 1;
    }
    std::vector<float> mono;
    std::string why;
    // The samples are requested at BarListener::kRate; a different rate here would no longer agree
    // with the listener's.
    if (!readSoundMono(file, BarListener::kRate, mono, why)) {
        err << "cannot read " << printable(file) << ": " << printable(why) << "\n";
        return 1;
    }
    // Without --instrument: the gold vibraphone, the instrument most players bring.
    for (const Strike& s : listenTo(mono, p.instrumentGiven ? p.instrument : 2))
        out << strikeLine(s, p.lang, p.flats) << '\n';
    return 0;
}


// The chart's text: the argument itself, or the file it names when it ends in .txt.
// The chart commands speak English, as the rest of the command line does.
std::string englishText(const std::string& key) { return text(key, "en"); }

std::string chartText(const std::string& arg) {
    // The length test keeps size() - 4 from wrapping round on short text, and leaves a bare ".txt"
    // to be read as a chart. The ending is case-sensitive. A file that cannot be read counts as a
    // bad argument, so it ends with status 2.
    if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".txt") == 0) {
        const auto t = readWholeFile(arg);
        if (!t) throw BadArgs{"cannot read the chart file " + printable(arg)};
        return *t;
    }
    return arg;
}

charts::Meter meterOfSign(int sign) {
    const AppState app;
    // Signatures count from 1: sign 1 is index 0, and 0 for not given stands in for the third
    // entry, index 2.
    const BarSignature& b = app.bar[static_cast<size_t>((sign > 0 ? sign : 3) - 1)];
    return charts::meterOf(b.beats, b.subdivisions);
}

// Turns "5:3:2:1" into bar 5, family 3, type 2, disposition 1. The wide limits given to toInt only
// keep the numbers sane; whether they name a real voicing that fits is for candidateAt to decide.
charts::Candidate startVoicing(const std::string& spec) {
    std::vector<int> v;
    std::stringstream ss(spec);
    std::string part;
    while (std::getline(ss, part, ':')) v.push_back(toInt(part, "--start", -1000, 1000));
    if (v.size() != 4) throw BadArgs{"--start needs BAR:FAMILY:TYPE:DISP, got \"" + printable(spec) + "\""};
    auto c = charts::candidateAt(v[0], v[1], v[2], v[3]);
    if (!c) throw BadArgs{"--start " + printable(spec) + " is not a voicing that fits the keyboard"};
    return *c;
}

// Tells the chart's problems on err; true when there were some.
bool tellProblems(const charts::Arranged& a, std::ostream& err) {
    const auto lines = charts::problems(a, englishText);
    for (const std::string& l : lines) err << "harmolin-cli: " << l << '\n';
    return !lines.empty();
}

// Prints what could be voiced even when the chart has problems. The problems follow on err and
// make the status 1, so a script can tell a partial result from a full one.
int cmdChartVoice(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 1, "chart voice", "the CHART");
    charts::VoiceOptions o;
    o.melody = p.melody;
    o.loop = p.loop;
    if (!p.start.empty()) o.start = startVoicing(p.start);
    const charts::Chart chart = charts::parseChart(chartText(p.positional[0]), meterOfSign(p.sign));
    const charts::Arranged a = charts::arrange(chart, o);
    const ChordMap& m = chordsmap("en");
    for (size_t i = 0; i < a.chords.size(); ++i) {
        // The voicings run parallel to a.chords, with an empty slot where a chord has none; such a
        // chord gets no line.
        const auto& v = a.voiced.chords[i];
        if (!v) continue;
        const charts::Candidate& c = v->candidate;
        // Spelling follows the root as written: "F#" gives sharps, while "Bb" and a plain "C" give
        // flats.
        const bool flats = a.chords[i].symbol.rootName.find('#') == std::string::npos;
        std::string notes;
        for (int n : c.notes) notes += (notes.empty() ? "" : " ") + std::to_string(n);
        out << a.chords[i].text << '\t'
            << chordNameLine(c.bar, m.type(c.family, c.type)->name,
                             m.disposition(c.family, c.type, c.disposition)->name, "en", flats)
            << '\t' << notes << '\t' << charts::travelText(v->travelIn) << '\n';
    }
    return tellProblems(a, err) ? 1 : 0;
}

int cmdChartMusicXml(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 2, "chart musicxml", "IN.mid or CHART, and OUT.musicxml");
    const std::string& in = p.positional[0];
    const std::string& outPath = p.positional[1];
    charts::Piece piece;
    bool problems = false;
    // The ending decides between a recorded take and chart text. The length tests come first so
    // that the subtractions cannot wrap on a short argument.
    const bool midi = (in.size() > 4 && in.compare(in.size() - 4, 4, ".mid") == 0) ||
                      (in.size() > 5 && in.compare(in.size() - 5, 5, ".midi") == 0);
    if (midi) {
        const auto bytes = readWholeFile(in);
        if (!bytes) {
            err << "harmolin-cli: cannot read " << printable(in) << '\n';
            return 1;
        }
        SmfReadResult r = readSmf(*bytes);
        if (!r.score) {
            err << "harmolin-cli: " << printable(in) << ": " << r.error << '\n';
            return 1;
        }
        std::vector<charts::PieceNote> notes;
        // Only the notes are carried over; the length and tempo are taken from the score
        // separately below.
        for (const ScoreEvent& e : r.score->events)
            if (e.kind == EventKind::Note) notes.push_back({e.tick, e.duration, e.pitch});
        // What the user gives wins over what the file offers: --bpm over its tempo, --sign over
        // the signature looked up by file name, --title over the name without its ending.
        piece = charts::pieceOfTake(std::move(notes), r.score->endTick(),
                                    p.bpm > 0 ? p.bpm : charts::bpmOfTempo(r.score->tempo()),
                                    meterOfSign(p.sign > 0 ? p.sign : demoSignatureFor(AppState{}, fs::path(in).filename().string())),
                                    p.title.empty() ? fs::path(in).stem().string() : p.title);
    } else {
        const charts::Chart chart = charts::parseChart(chartText(in), meterOfSign(p.sign));
        const charts::Arranged a = charts::arrange(chart, {});
        // Remembered instead of stopping here: the piece is still written from what was arranged,
        // and the command then returns 1.
        problems = tellProblems(a, err);
        piece = charts::pieceOf(a, p.bpm > 0 ? p.bpm : 120, p.title);
    }
    std::string why;
    const std::string doc = charts::writeMusicXml(piece, &why);
    // An empty document means the writer failed and left its reason in why. The test comes first,
    // so an existing output file is not replaced by an empty one.
    if (doc.empty() || !writeFileAtomically(outPath, doc, &why)) {
        err << "harmolin-cli: cannot write " << printable(outPath) << ": " << why << '\n';
        return 1;
    }
    out << "wrote " << printable(outPath) << ": " << piece.notes.size() << " notes, " << piece.harmonies.size()
        << " chord symbols\n";
    return problems ? 1 : 0;
}


// The practice record of the documents folder (--documents, else $HARMOLIN_DOCUMENTS, else the
// user's) as CSV: a header row, then a row per card.
int cmdPracticeExport(const Parsed& p, std::ostream& out, std::ostream& err) {
    expectCount(p, 1, "practice export", "the CSV file to write");
    const std::string& outPath = p.positional[0];
    const std::string documents = p.documents.empty() ? defaultDocumentsDir() : p.documents;
    const std::string store = (fs::path(documents) / SqlitePracticeStore::kFileName).string();
    std::string why;
    const auto rows = readPracticeFile(store, why);
    // An empty optional is a failed read, while an empty list is a valid record without cards,
    // which still produces a CSV.
    if (!rows) {
        err << "harmolin-cli: cannot read the practice record " << printable(store) << ": " << why << '\n';
        return 1;
    }
    if (!writeFileAtomically(outPath, practice::csvOf(*rows), &why)) {
        err << "harmolin-cli: cannot write " << printable(outPath) << ": " << why << '\n';
        return 1;
    }
    out << "wrote " << printable(outPath) << ": " << rows->size() << (rows->size() == 1 ? " card" : " cards");
    // Names the folder that was searched, so that a mistaken --documents shows up.
    if (rows->empty()) out << " (no practice is recorded in " << printable(documents) << ")";
    out << '\n';
    return 0;
}

}  // namespace


// Returns 0 for success, 1 for a failure at work and 2 for bad arguments; an interrupted render
// returns kExitInterrupted, and the two device listings pass on what runBeside returns. Exceptions
// other than BadArgs go through to the caller.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliEnv& env) {
    try {
        if (args.empty()) throw BadArgs{"no command"};
        const std::string& cmd = args[0];
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            out << manual::formatText(manual::cliPage());
            return 0;
        }
        if (cmd == "--version") {
            // An empty list makes parse refuse options, and the count of 0 refuses everything
            // else.
            expectCount(parse(args, 1, {}), 0, "--version", "nothing more");
            out << "harmolin-cli " << kVersion << "\n";
            return 0;
        }
        if (cmd == "chords") {
            expectCount(parse(args, 1, {}), 0, "chords", "");
            return cmdChords(out);
        }
        if (cmd == "voicing") return cmdVoicing(parse(args, 1, {"--lang", "--flats"}), out);
        if (cmd == "rotator") return cmdRotator(parse(args, 1, {"--lang"}), out);
        if (cmd == "listen") return cmdListen(parse(args, 1, {"--instrument", "--lang", "--flats"}), out, err);
        if (cmd == "audio") {
            // The size is tested first, here and in the commands below, because args[1] may not
            // exist.
            if (args.size() < 2 || args[1] != "devices")
                throw BadArgs{"audio needs devices" + (args.size() < 2 ? std::string() : ", got \"" + printable(args[1]) + "\"")};
            expectCount(parse(args, 2, {}), 0, "audio devices", "nothing more");
            // Listing needs SDL, which this program does not link: a helper next to it does it.
            return runBeside(kAudioDevicesProgram, out, err);
        }
        if (cmd == "midi") {
            if (args.size() < 2) throw BadArgs{"midi needs dump, render or ports"};
            if (args[1] == "dump") return cmdDump(parse(args, 2, {}), out, err);
            if (args[1] == "ports") {
                expectCount(parse(args, 2, {}), 0, "midi ports", "nothing more");
                // Listing needs the MIDI libraries (and with them JACK), which this program does
                // not link: a helper installed next to it does the listing.
                return runBeside(kMidiPortsProgram, out, err);
            }
            // Rendering is the one command given env, which holds its progress bar setting and its
            // interruption check.
            if (args[1] == "render")
                return cmdRender(parse(args, 2,
                                       {"--kit", "--pattern", "--click", "--no-drums", "--loops", "--instrument"}),
                                 env, out, err);
            throw BadArgs{"midi needs dump, render or ports, got \"" + printable(args[1]) + "\""};
        }
        if (cmd == "chart") {
            if (args.size() < 2) throw BadArgs{"chart needs voice or musicxml"};
            if (args[1] == "voice") return cmdChartVoice(parse(args, 2, {"--start", "--melody", "--loop", "--sign"}), out, err);
            if (args[1] == "musicxml")
                return cmdChartMusicXml(parse(args, 2, {"--bpm", "--sign", "--title"}), out, err);
            throw BadArgs{"chart needs voice or musicxml, got \"" + printable(args[1]) + "\""};
        }
        if (cmd == "practice") {
            if (args.size() < 2 || args[1] != "export")
                throw BadArgs{"practice needs export" +
                              (args.size() < 2 ? std::string() : ", got \"" + printable(args[1]) + "\"")};
            return cmdPracticeExport(parse(args, 2, {"--documents"}), out, err);
        }
        throw BadArgs{"unknown command \"" + printable(cmd) + "\""};
    } catch (const BadArgs& e) {
        // The usage comes from the same page as the help text, so the two are changed in one
        // place.
        err << "harmolin-cli: " << e.message << "\n" << manual::formatUsage(manual::cliPage());
        return 2;
    }
}

}  // namespace hm
