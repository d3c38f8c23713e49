/*
 * Plays a score through the transport on a virtual clock, without waiting for real time, and hands
 * the sound of an offline engine to a sink in chunks. SoundFileWriter encodes interleaved stereo
 * into a temporary file that takes the target's place only in commit. renderScore never commits,
 * so that step is left to its caller, and a writer discarded or destroyed before it drops the
 * temporary. A writer is opened, written and then committed, and may be opened again afterwards.
 */
#include "render.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "state/myapp.h"
#include "harmony/notes.h"
#include "instrument/instruments.h"
#include "platform/audio/audio_engine.h"
#include "core/atomic_file.h"
#include "core/clock.h"
#include "rhythm/patterns.h"
#include "sequencer/midi_files.h"
#include "sequencer/transport.h"
#include "terminal.h"

namespace hm {

namespace fs = std::filesystem;

// Goes by the last extension of the file name alone, in either case: "take.1.WAV" is WAV, while
// ".wav" is a hidden file without an extension and gives no format.
std::optional<SoundFormat> soundFormatFor(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "wav") return SoundFormat::Wav;
    if (ext == "flac") return SoundFormat::Flac;
    if (ext == "ogg") return SoundFormat::Vorbis;
    if (ext == "mp3") return SoundFormat::Mp3;
    return std::nullopt;
}

const char* soundFormatName(SoundFormat f) {
    switch (f) {
        case SoundFormat::Wav: return "WAV";
        case SoundFormat::Flac: return "FLAC";
        case SoundFormat::Vorbis: return "Ogg Vorbis";
        case SoundFormat::Mp3: return "MP3";
    }
    return "?";
}

// What one open file owns. The encoder is closed before the descriptor it writes through, and the
// AtomicFile member goes last, after the destructor's body, so the temporary is already closed
// when it is removed.
struct SoundFileWriter::File {
    explicit File(const std::string& target) : out(target) {}
    ~File() {
        if (sf) sf_close(sf);
        if (fd >= 0) ::close(fd);
    }
    AtomicFile out;  // removes the temporary unless committed
    int fd = -1;
    SNDFILE* sf = nullptr;
};

SoundFileWriter::SoundFileWriter() = default;
SoundFileWriter::~SoundFileWriter() { discard(); }

namespace {

std::string systemError(int err) { return std::strerror(err); }

// A WAV header counts at most 4 GiB, a little over six hours; longer renders are RF64, the same
// format with larger counts. The margin is several minutes, far more than a render can run past
// its expected length before it is stopped.
constexpr int64_t kWavLimitBytes = 4'200'000'000;

// A frame is 4 bytes here, two channels of 16 bits: 1,050,000,000 expected frames still give WAV,
// one more gives RF64.
int sndfileFormat(SoundFormat f, int64_t expectedFrames) {
    switch (f) {
        case SoundFormat::Wav:
            return (expectedFrames * 4 > kWavLimitBytes ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
        case SoundFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case SoundFormat::Vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

}  // namespace

bool SoundFileWriter::open(const std::string& target, SoundFormat format, int64_t expectedFrames) {
    discard();
    error_.clear();
    target_ = target;
    std::error_code ec;
    // A folder can't be replaced by a file, so it is refused before any sound is written.
    if (fs::is_directory(target, ec)) {
        error_ = systemError(EISDIR);
        return false;
    }
    // Stays local until every step has worked: an early return destroys it, and file_ never holds
    // a half-opened file.
    auto f = std::make_unique<File>(target);
    // New, never a file that is already there; the mode of the file it replaces comes at commit.
    f->fd = ::open(f->out.tempPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f->fd < 0) {
        error_ = systemError(errno);
        return false;
    }

    SF_INFO info{};
    info.samplerate = AudioEngine::kSampleRate;
    info.channels = 2;
    info.format = sndfileFormat(format, expectedFrames);
    // SF_FALSE leaves the descriptor ours after sf_close, which is why File and commit close it
    // themselves.
    f->sf = sf_open_fd(f->fd, SFM_WRITE, &info, SF_FALSE);
    if (!f->sf) {
        // Without a handle, libsndfile keeps the reason for a failed open under the null one.
        error_ = sf_strerror(nullptr);
        return false;  // the File closes and removes what was made
    }
    // Samples beyond full scale are held at the limit when converted to integers; otherwise they
    // could wrap round and crackle.
    sf_command(f->sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format == SoundFormat::Mp3) {
        // The encoder's default is a thin constant rate; a variable rate near 0.2 keeps the bars'
        // attacks clean at little more size.
        int mode = SF_BITRATE_MODE_VARIABLE;
        double level = 0.2;
        sf_command(f->sf, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(f->sf, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    file_ = std::move(f);
    return true;
}

bool SoundFileWriter::write(const float* interleaved, int64_t frames) {
    if (!file_) {
        if (error_.empty()) error_ = "the file is not open";
        return false;
    }
    // Cleared so that a value found after a short write comes from this call; a system reason such
    // as a full disk is then preferred to the library's own text.
    errno = 0;
    const sf_count_t n = sf_writef_float(file_->sf, interleaved, static_cast<sf_count_t>(frames));
    if (n == frames) return true;
    error_ = errno ? systemError(errno) : sf_strerror(file_->sf);
    return false;
}

// Closing the encoder comes first, as it may still write buffered sound and complete the header;
// then the descriptor, whose close can report a late write error; only then is the target
// replaced. The first error is the one kept, and a failure at any step leaves the target
// unreplaced. Either way the writer is closed afterwards.
bool SoundFileWriter::commit() {
    if (!file_) {
        if (error_.empty()) error_ = "the file is not open";
        return false;
    }
    errno = 0;
    bool ok = sf_close(file_->sf) == 0;
    file_->sf = nullptr;
    if (!ok) error_ = errno ? systemError(errno) : "the encoder could not finish the file";
    // The close stands before the test of ok, so it happens even after a failed encoder.
    if (::close(file_->fd) != 0 && ok) {
        ok = false;
        error_ = systemError(errno);
    }
    file_->fd = -1;
    std::string why;
    if (ok && !file_->out.commit(&why)) {
        ok = false;
        error_ = why;
    }
    file_.reset();
    return ok;
}

std::string SoundFileWriter::tempPath() const { return file_ ? file_->out.tempPath() : std::string(); }

void SoundFileWriter::discard() { file_.reset(); }

namespace {

// Sounds the score's notes on the offline engine at their ticks' due times.
class RenderKeyboard : public PlayerKeyboard {
public:
    RenderKeyboard(AudioOut& audio, const std::vector<SampleId>& bars) : audio_(audio), bars_(bars) {}
    // Positions count from 1, so bar 1 is bars_[0]; positions outside the loaded bars are silently
    // skipped.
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

}  // namespace

// With ticks of 2 ms, an end at tick 960 and 2 loops this is 2 * 960 * 2 = 3840 ms, plus 2 ms for
// the first tick, plus the ring-out. A loop count below 1 counts as 1.
double expectedRenderMs(const Score& score, int loops) {
    const double tickMs = fileTempo(score.tempo()).tickMs;
    // The first tick sounds one tick after the start; loops follow each other seamlessly.
    const double end = static_cast<double>(std::max<int64_t>(score.endTick(), 0));
    return std::max(loops, 1) * end * tickMs + tickMs + kRingOutMs;
}

int64_t expectedRenderFrames(const Score& score, int loops) {
    return std::llround(expectedRenderMs(score, loops) * (AudioEngine::kSampleRate / 1000.0));
}

// Checks the input, sets up a state of its own, loads the samples, then steps the transport until
// it stops and lets the last notes ring. Failures before the playing loop leave the sink
// untouched; later ones may leave part of the sound in it.
RenderStatus renderScore(const Score& score, const std::string& fileName, const RenderOptions& opts,
                         const Folders& folders, AudioSink& sink, const RenderHooks& hooks, RenderReport& report,
                         std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folders.resourceDir, ec)) {
        error = "resource folder " + folders.resourceDir +
                " not found; set HARMOLIN_RESOURCES to the folder that holds audio/";
        return RenderStatus::Failed;
    }
    // With no length the transport would run as it does without a piece, until stopped.
    if (score.endTick() <= 0) {
        error = fileName + " is empty (no notes, no length): nothing to render";
        return RenderStatus::Failed;
    }
    const int loops = std::max(opts.loops, 1);
    const double totalMs = expectedRenderMs(score, loops);
    // The limit includes the ring-out, but the message gives the length of the music without it.
    if (totalMs > kMaxRenderMs) {
        error = fileName + " would take " + clockText(totalMs - kRingOutMs) +
                (loops > 1 ? " with " + std::to_string(loops) + " loops" : "") + "; renders are limited to " +
                clockText(kMaxRenderMs);
        return RenderStatus::Failed;
    }

    AppState app;
    app.beat = defaultPattern();
    app.playBB = opts.drums;
    // A pattern asked for wins over the one tied to the file name; 0 from both keeps the default
    // beat set above.
    const int pattern = opts.pattern ? opts.pattern : app.demoPatternFor(fileName);
    if (pattern) chooseFactoryPattern(app, pattern);
    // Applied after the pattern, so a kit asked for has the last word; the file's tempo follows
    // for the same reason.
    if (opts.kit) app.drumSetIdx = opts.kit;
    applyFileTempo(app, fileTempo(score.tempo()));

    AudioEngine::Config cfg;
    cfg.offline = true;
    AudioEngine engine(cfg);
    std::vector<std::string> missing;
    // Failed loads are collected rather than ending the work, so the message can give their number
    // along with the first.
    auto load = [&](const std::string& name) {
        SampleId id = engine.load(folders.resource(name));
        if (id == 0) missing.push_back(folders.resource(name));
        return id;
    };
    const Instrument& inst = instrumentFor(opts.instrument);
    std::vector<SampleId> bars;
    for (int b = 1; b <= kBars; ++b) bars.push_back(load(sampleName(inst, b)));
    // drumSetIdx counts from 1, the arrays from 0.
    const size_t kit = static_cast<size_t>(app.drumSetIdx - 1);
    if (opts.drums)
        for (size_t d = 0; d < app.drumSources.size(); ++d)
            app.drumSetSounds[kit][d] = load(app.bbPath + app.drumSets[kit] + "/" + app.drumSources[d]);

    VirtualClock clock;
    Transport transport(app, clock, &engine, nullptr);
    // Loaded only when it will be heard, so missing click samples can't stop a render without it.
    if (opts.click) {
        std::string clickErr = transport.loadClick(folders);
        if (!clickErr.empty()) missing.push_back(clickErr);
    }
    if (!missing.empty()) {
        error = "missing samples (" + std::to_string(missing.size()) + "), first: " + missing.front();
        return RenderStatus::Failed;
    }
    report.bpm = app.bpm;
    report.signature = app.signature().id;
    report.pattern = pattern ? factoryPatternName(pattern) : "4/4 Beat";
    report.kit = app.drumSets[kit];
    report.instrument = inst.name;
    report.frames = 0;

    // At least 1, since with a chunk of 0 renderUntil would ask for 0 frames again and again and
    // never reach its target.
    const int64_t chunk = std::max<int64_t>(hooks.chunkFrames, 1);
    int64_t kept = 0;
    auto flush = [&]() {
        if (kept == 0) return true;
        const auto& o = engine.output();
        if (!sink.write(o.data(), kept)) return false;
        // Counted only once the sink has taken them, so after a failure or interruption the report
        // still holds what was really written.
        report.frames += kept;
        engine.clearOutput();
        kept = 0;
        if (hooks.progress) hooks.progress(clock.nowMs(), totalMs);
        return true;
    };
    // Renders up to the frame of ms, never keeping more than one chunk in the engine.
    auto renderUntil = [&](double ms) {
        // Taken from the whole time since the start, not added up step by step, so rounding can't
        // build up into drift.
        const int64_t target = std::llround(ms * (AudioEngine::kSampleRate / 1000.0));
        while (engine.framesRendered() < target) {
            // With a chunk of 1000, 900 frames kept and 800 due, this renders 100, flushes, then
            // renders the other 700.
            const int64_t n = std::min(target - engine.framesRendered(), chunk - kept);
            engine.renderFrames(n);
            kept += n;
            if (kept >= chunk && !flush()) return false;
        }
        return true;
    };
    auto writeFailed = [&]() {
        error = sink.error();
        return RenderStatus::WriteFailed;
    };
    // Relaxed order is enough: the flag stands alone and no other data is read on the strength of
    // it.
    auto interrupted = [&]() { return hooks.interrupted && hooks.interrupted->load(std::memory_order_relaxed); };

    transport.setClick(opts.click, false);
    transport.setLoop(loops > 1);
    RenderKeyboard keyboard(engine, bars);
    transport.player().setKeyboard(&keyboard);
    transport.score() = score;
    transport.onStartPlay(kSourcePlay);
    // Looping is otherwise turned off only when the tick falls back, which may never happen in a
    // piece without length.
    if (transport.endTick() <= 0) transport.setLoop(false);
    const double frameMs = 1000.0 / 60.0;
    int passes = 1;
    int64_t lastTick = transport.mTick();
    if (hooks.progress) hooks.progress(0, totalMs);
    while (transport.state() == TransportState::Playing) {
        if (interrupted()) {
            error = "interrupted";
            return RenderStatus::Interrupted;
        }
        // A minute of virtual time beyond the expected end, so a transport that never stops can't
        // fill the disk.
        if (clock.nowMs() > totalMs + 60000) {
            error = "the piece did not end where expected, at " + clockText(totalMs - kRingOutMs);
            return RenderStatus::Failed;
        }
        // The transport ticks before the sound is rendered, so the notes it plays in this step
        // reach the engine ahead of the frames up to now.
        clock.advance(frameMs);
        transport.tick(clock.nowMs());
        // A tick lower than the last one means a new pass has begun. With 3 loops the second fall
        // makes passes 3, looping goes off, and the third pass plays to its end and stops.
        if (transport.mTick() < lastTick && ++passes == loops) transport.setLoop(false);
        lastTick = transport.mTick();
        if (!renderUntil(clock.nowMs())) return writeFailed();
        engine.pump();
    }
    report.pieceMs = clock.nowMs();
    const double endMs = clock.nowMs() + kRingOutMs;
    // Only the engine runs on here, not the transport. Steps of at most a second let an
    // interruption be noticed, and the same rounding as in renderUntil makes the last step land
    // exactly on the end.
    while (engine.framesRendered() < std::llround(endMs * (AudioEngine::kSampleRate / 1000.0))) {
        if (interrupted()) {
            error = "interrupted";
            return RenderStatus::Interrupted;
        }
        clock.set(std::min(endMs, clock.nowMs() + 1000));
        if (!renderUntil(clock.nowMs())) return writeFailed();
        engine.pump();
    }
    // Writes the last, partly filled chunk, which renderUntil leaves in the engine.
    if (!flush()) return writeFailed();
    return RenderStatus::Done;
}

}  // namespace hm
