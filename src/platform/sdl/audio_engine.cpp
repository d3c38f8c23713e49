/*
 * Loads sound files as 48 kHz float samples and turns calls into commands for a mixer, which runs
 * in the SDL callback, by the clock when there is no device, or on request offline. Commands go
 * out through send(), and the mixer's answers come back as events that drain() applies to the live
 * voices, the start log and the retiring samples. Completions gathered there run only from pump().
 * Both sides share sample data by raw pointer, so a sample is freed only once the mixer reports it
 * released, or with the engine after the device is closed.
 */
#include "platform/sdl/audio_engine.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <unordered_map>

#include "core/log.h"
#include "platform/audio/frame_clock.h"
#include "platform/audio/mixer.h"
#include "platform/audio/resampler.h"

namespace hm {

using audio::Command;
using audio::Event;
using audio::SampleData;

namespace {

constexpr double kFramesPerMs = AudioEngine::kSampleRate / 1000.0;
// At 48 frames per millisecond, 24 ms of lookahead is 1152 frames.
constexpr int64_t kLookaheadFrames = static_cast<int64_t>(AudioEngine::kLookaheadMs * kFramesPerMs);
constexpr float kMaxGain = 16.0f;
// Longest sample accepted, so a damaged header cannot ask for gigabytes.
constexpr int64_t kMaxSampleSeconds = 30 * 60;

// Decodes a whole file to float at its own rate: mono stays mono, two or more channels give
// the first two.
bool decode(const std::string& path, SampleData& out, int& rate, std::string& why) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    // At least one channel is required because load() divides by the channel count.
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
        sf_close(f);
        why = "unsupported format";
        return false;
    }
    const int inCh = info.channels;
    const int outCh = std::min(inCh, 2);
    // The limit is checked against frames actually decoded, not the header's count. At 44100 Hz it
    // is 1800 * 44100 = 79,380,000 frames.
    const int64_t limit = kMaxSampleSeconds * info.samplerate;
    std::vector<float> chunk(static_cast<size_t>(4096 * inCh));
    std::vector<float>& data = out.data;
    data.clear();
    int64_t frames = 0;
    for (;;) {
        sf_count_t got = sf_readf_float(f, chunk.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < outCh; ++c) data.push_back(chunk[static_cast<size_t>(i * inCh + c)]);
        frames += got;
        if (frames > limit) {
            sf_close(f);
            why = "longer than " + std::to_string(kMaxSampleSeconds / 60) + " minutes";
            return false;
        }
    }
    // The error has to be read before sf_close, which frees the handle that holds it.
    int err = sf_error(f);
    sf_close(f);
    // A file that breaks off with an error part way keeps the frames read so far; it is refused
    // only if it gave none.
    if (err != SF_ERR_NO_ERROR && frames == 0) {
        why = sf_error_number(err);
        return false;
    }
    // A damaged float file may hold NaN or infinities; one of them would poison the whole mix.
    for (float& x : data)
        if (!std::isfinite(x)) x = 0.0f;
    out.channels = outCh;
    rate = info.samplerate;
    return true;
}

}  // namespace

struct AudioEngine::Impl {
    enum class Mode { Offline, Device, Silent };

    Config cfg;
    Mode mode = Mode::Offline;
    audio::Mixer mixer;
    SteadyClock ownClock;
    const Clock* clock = nullptr;

    // Held by pointer so that a sample's address stays the same when the map grows or ownership
    // moves to retiring; the mixer's commands and events carry that address.
    std::unordered_map<SampleId, std::unique_ptr<SampleData>> samples;
    std::vector<std::unique_ptr<SampleData>> retiring;  // freed once the mixer lets go
    SampleId nextSample = 1;
    // Completion of each voice not yet reported ended. An empty function is stored too, because
    // isPlaying() goes by the presence of the key.
    std::unordered_map<VoiceId, std::function<void()>> live;
    // Completions of ended voices, waiting for the next pump().
    std::vector<std::function<void()>> finished;
    VoiceId nextVoice = 1;

    // Offline
    std::vector<float> output;
    // Frame number of the first frame kept in output; clearOutput() moves it on.
    int64_t outputStart = 0;
    std::vector<Start> startLog;
    std::vector<float> scratch;

    // Device
    SDL_AudioDeviceID device = 0;
    bool sdlAudioInit = false;
    audio::FrameClockEstimator estimator;
    // Both are written by the audio callback and read by startFrameFor() on the UI thread.
    // haveMapping is stored last, with release order, so whoever sees it true also sees an offset.
    std::atomic<double> offset{0};
    std::atomic<bool> haveMapping{false};

    // Silent
    double silentStartMs = 0;

    int batchDepth = 0;

    // The initialisers run before the clamp in the body, so they put their own floors under the
    // raw configuration. With 256-frame buffers the estimator's second argument is 4 * 256 + 480 =
    // 1504.
    explicit Impl(const Config& c)
        : cfg(c),
          mixer(audio::MixerConfig{std::max(1, c.channels), std::max(16, c.commandCapacity),
                                   std::max(16, c.scheduleCapacity),
                                   static_cast<int>(3 * kFramesPerMs)}),
          estimator(kFramesPerMs, 4.0 * std::max(64, c.bufferFrames) + 10 * kFramesPerMs) {
        cfg.bufferFrames = std::clamp(cfg.bufferFrames, 16, 8192);
        clock = cfg.clock ? cfg.clock : &ownClock;
        scratch.resize(static_cast<size_t>(2 * cfg.bufferFrames));
    }

    // Runs on SDL's audio thread. The mixer's frame is read before process() moves it on, which
    // pairs the clock reading with the first frame of this buffer. len is in bytes: 2048 bytes are
    // 256 stereo frames.
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        int frames = len / static_cast<int>(2 * sizeof(float));
        self->estimator.observe(self->mixer.frame(), self->clock->nowMs());
        self->offset.store(self->estimator.offset(), std::memory_order_relaxed);
        self->haveMapping.store(true, std::memory_order_release);
        self->mixer.process(reinterpret_cast<float*>(stream), frames);
    }

    void openDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logLine(std::string("audio: ") + SDL_GetError());
            goSilent();
            return;
        }
        // Set before the device is opened, so the destructor balances SDL_InitSubSystem even if
        // the opening fails.
        sdlAudioInit = true;
        SDL_AudioSpec want{}, have{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(cfg.bufferFrames);
        want.callback = &Impl::callback;
        want.userdata = this;
        const char* name = cfg.deviceName.empty() ? nullptr : cfg.deviceName.c_str();
        // No allowed changes: SDL converts and re-buffers, so the callback always sees our format.
        device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (device == 0) {
            logLine(std::string("audio: ") + SDL_GetError());
            goSilent();
            return;
        }
        mode = Mode::Device;
        // SDL opens a device paused; the callback starts with this call.
        SDL_PauseAudioDevice(device, 0);
    }

    void goSilent() {
        mode = Mode::Silent;
        silentStartMs = clock->nowMs();
        notice("No audio device: running silently");
    }

    // Mixes n frames in pieces that fit scratch, 600 frames going as 256, 256 and 88, and handles
    // the events after each piece so they do not pile up over a long render. Zero or negative n
    // does nothing.
    void renderChunked(int64_t n, bool keep) {
        while (n > 0) {
            int chunk = static_cast<int>(std::min<int64_t>(n, cfg.bufferFrames));
            mixer.process(scratch.data(), chunk);
            if (keep) output.insert(output.end(), scratch.begin(), scratch.begin() + 2 * chunk);
            n -= chunk;
            drain();
        }
    }

    // Brings the silent engine's voices up to the clock.
    void advanceSilent() {
        // The target is counted from the silent start rather than from the last call, so rounding
        // does not add up. At 100.5 ms it is frame 4824; a mixer at 4800 then renders 24 frames.
        int64_t target = std::llround((clock->nowMs() - silentStartMs) * kFramesPerMs);
        renderChunked(target - mixer.frame(), false);
    }

    // Takes in every event waiting from the mixer. Completions are moved to finished instead of
    // being called, because this also runs inside load(), play(), send() and isPlaying(), where a
    // callback could re-enter the engine half way through.
    void drain() {
        Event e;
        while (mixer.receive(e)) {
            switch (e.type) {
                case Event::Started:
                    if (mode == Mode::Offline) startLog.push_back(Start{e.sample->id, e.channel, e.frame});
                    break;
                case Event::Ended: {
                    auto it = live.find(e.voice);
                    if (it != live.end()) {
                        if (it->second) finished.push_back(std::move(it->second));
                        live.erase(it);
                    }
                    break;
                }
                case Event::Released:
                    std::erase_if(retiring, [&](const auto& p) { return p.get() == e.sample; });
                    break;
            }
        }
    }

    // Inside a batch a command is staged for endBatch() to publish; otherwise, or when staging is
    // full, it goes straight to the queue. If the queue is full too, the offline and silent modes
    // empty it and try once more, while with a device the command is dropped and false returned,
    // since only the callback may run the mixer there.
    bool send(const Command& c) {
        if (batchDepth > 0) {
            if (mixer.stage(c)) return true;
            mixer.publish();  // full: hand over what is staged rather than drop the command
        }
        if (mixer.send(c)) return true;
        if (mode != Mode::Device) {
            // Same thread as the mixer: let it take what is queued, without advancing time.
            mixer.process(nullptr, 0);
            drain();
            return mixer.send(c);
        }
        logLine("audio: command queue full");
        return false;
    }

    // Converts a due time to a mixer frame, lookahead included. Offline, 1000 ms gives 48000 +
    // 1152 = 49152; in silent mode begun at 500 ms it gives 24000 + 1152 = 25152. The result is -1
    // for a negative due time, and with a device until the first callback has supplied a mapping.
    int64_t startFrameFor(double dueMs) const {
        if (dueMs < 0) return -1;
        double frame = 0;
        switch (mode) {
            case Mode::Offline: frame = std::round(dueMs * kFramesPerMs); break;
            case Mode::Silent: frame = std::round((dueMs - silentStartMs) * kFramesPerMs); break;
            case Mode::Device:
                if (!haveMapping.load(std::memory_order_acquire)) return -1;
                frame = std::round(dueMs * kFramesPerMs + offset.load(std::memory_order_relaxed));
                break;
        }
        return static_cast<int64_t>(frame) + kLookaheadFrames;
    }
};

AudioEngine::AudioEngine() : AudioEngine(Config{}) {}

AudioEngine::AudioEngine(const Config& cfg) : impl_(std::make_unique<Impl>(cfg)) {
    if (!cfg.offline) impl_->openDevice();
}

AudioEngine::~AudioEngine() {
    // The callback must be finished before anything it reads goes away.
    if (impl_->device) SDL_CloseAudioDevice(impl_->device);
    if (impl_->sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns 0 on failure, which cannot clash with a sample because ids begin at 1. Draining first
// frees retired samples the mixer has already let go, before memory is taken for a new one.
SampleId AudioEngine::load(const std::string& path) {
    Impl& s = *impl_;
    s.drain();
    auto data = std::make_unique<SampleData>();
    int rate = 0;
    std::string why;
    if (!decode(path, *data, rate, why)) {
        logLine("audio: cannot load \"" + path + "\": " + why);
        return 0;
    }
    if (rate != kSampleRate) data->data = audio::resample(data->data, data->channels, rate, kSampleRate);
    // data holds interleaved floats, so 96000 of them in stereo are 48000 frames.
    data->frames = static_cast<int64_t>(data->data.size()) / data->channels;
    data->id = s.nextSample++;
    SampleId id = data->id;
    s.samples.emplace(id, std::move(data));
    return id;
}

// The sample leaves the map at once, so later plays of the id are refused, but its memory waits in
// retiring for the Released event. The mixer may answer before the push_back below; the event
// still waits until this thread next drains, so it finds its entry.
void AudioEngine::release(SampleId id) {
    Impl& s = *impl_;
    auto it = s.samples.find(id);
    if (it == s.samples.end()) return;
    Command c;
    c.type = Command::Release;
    c.sample = it->second.get();
    if (!s.send(c)) return;  // kept until the engine goes; nothing may free it under the mixer
    s.retiring.push_back(std::move(it->second));
    s.samples.erase(it);
}

VoiceId AudioEngine::play(SampleId id, const PlayOptions& opts) {
    Impl& s = *impl_;
    s.drain();
    auto it = s.samples.find(id);
    if (it == s.samples.end()) {
        if (id != 0) logLine("audio: play of unknown sample " + std::to_string(id));
        return 0;
    }
    // With 32 channels, 0 to 32 pass and 33 is refused. The channel really taken comes back in the
    // Started event.
    if (opts.channel < 0 || opts.channel > s.mixer.channels()) {
        logLine("audio: no channel " + std::to_string(opts.channel));
        return 0;
    }
    Command c;
    c.type = Command::Play;
    c.channel = opts.channel;
    // Finiteness is tested first because clamp would hand a NaN through. An infinite gain
    // therefore becomes 0, not kMaxGain.
    c.value = std::isfinite(opts.gain) ? std::clamp(opts.gain, 0.0f, kMaxGain) : 0.0f;
    c.startFrame = s.startFrameFor(opts.dueMs);
    c.voice = s.nextVoice++;
    c.sample = it->second.get();
    // Entered before sending and taken out again if the send fails, so a play that returned 0
    // never runs its onComplete.
    s.live.emplace(c.voice, opts.onComplete);
    if (!s.send(c)) {
        s.live.erase(c.voice);
        return 0;
    }
    return c.voice;
}

void AudioEngine::setChannelVolume(int channel, float volume) {
    Command c;
    c.type = Command::Volume;
    c.channel = channel;
    c.value = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    impl_->send(c);
}

void AudioEngine::reserveChannels(int n) {
    Command c;
    c.type = Command::Reserve;
    // At most channels - 1 can be reserved, 31 of 32, so one channel is left over.
    c.value = static_cast<float>(std::clamp(n, 0, impl_->mixer.channels() - 1));
    impl_->send(c);
}

void AudioEngine::stopAll() {
    Command c;
    c.type = Command::StopAll;
    impl_->send(c);
}

void AudioEngine::stopChannel(int channel) {
    Command c;
    c.type = Command::StopChannel;
    c.channel = channel;
    impl_->send(c);
}

void AudioEngine::beginBatch() { ++impl_->batchDepth; }

// Batches nest: only the outermost end publishes the staged commands. An end without a begin is
// ignored.
void AudioEngine::endBatch() {
    Impl& s = *impl_;
    if (s.batchDepth == 0) return;
    if (--s.batchDepth == 0) s.mixer.publish();
}

// Draining first means a voice whose end is already reported counts as finished, though its
// completion still waits for pump(). A voice counts as playing from play() on, even before its
// start frame.
bool AudioEngine::isPlaying(VoiceId v) const {
    impl_->drain();
    return impl_->live.count(v) != 0;
}

void AudioEngine::pump() {
    Impl& s = *impl_;
    if (s.mode == Impl::Mode::Silent) s.advanceSilent();
    s.drain();
    std::vector<std::function<void()>> done;
    // Swapped out first, so a callback may call play() or pump() without disturbing the loop.
    // Completions gathered meanwhile wait for the next pump().
    done.swap(s.finished);
    for (auto& f : done) f();
}

bool AudioEngine::hasDevice() const { return impl_->mode == Impl::Mode::Device; }
int AudioEngine::channels() const { return impl_->mixer.channels(); }
int64_t AudioEngine::frameForDueMs(double ms) const { return impl_->startFrameFor(ms); }

void AudioEngine::renderFrames(int64_t n) {
    Impl& s = *impl_;
    // Outside offline mode the mixer is driven by the callback or by advanceSilent(), so this must
    // not advance it.
    if (s.mode != Impl::Mode::Offline) return;
    s.renderChunked(n, s.cfg.keepOutput);
}

// Renders the difference to an absolute frame; a time already passed gives a negative count and
// renders nothing.
void AudioEngine::renderUntilMs(double ms) {
    renderFrames(std::llround(ms * kFramesPerMs) - framesRendered());
}

int64_t AudioEngine::framesRendered() const { return impl_->mixer.frame(); }
const std::vector<float>& AudioEngine::output() const { return impl_->output; }
int64_t AudioEngine::outputStart() const { return impl_->outputStart; }

void AudioEngine::clearOutput() {
    impl_->output.clear();
    impl_->outputStart = impl_->mixer.frame();
}

const std::vector<AudioEngine::Start>& AudioEngine::starts() const { return impl_->startLog; }

bool AudioEngine::writeWav(const std::string& path) const {
    namespace fs = std::filesystem;
    fs::path target(path);
    std::random_device rd;
    // The temporary file sits in the target's own directory, because a rename cannot cross file
    // systems. The random suffix keeps two writers from sharing a name.
    fs::path tmp = target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(rd()));
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) {
        logLine("audio: cannot write " + path + ": " + sf_strerror(nullptr));
        return false;
    }
    // Without clipping, a mix beyond full scale would wrap round in the conversion to 16 bits.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto& out = impl_->output;
    sf_count_t frames = static_cast<sf_count_t>(out.size() / 2);
    bool ok = sf_writef_float(f, out.data(), frames) == frames;
    ok = (sf_close(f) == 0) && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, target, ec);
    // A failed write, close or rename all end here, and the temporary file is removed.
    if (!ok || ec) {
        logLine("audio: cannot write " + path);
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace hm
