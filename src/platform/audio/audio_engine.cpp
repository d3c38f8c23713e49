/*
 * Plays decoded samples through a mixer that is driven by the device's callback, by the clock when
 * there is no device, or by renderFrames() offline. Calls such as play() become Commands for the
 * mixer; its Events come back through drain(), which closes voices and frees released samples.
 * Plays whose sample is still decoding wait in a list until serviceLoads() can send them.
 * Completion callbacks are only queued along the way and run in pump(), so the owner has to call
 * it regularly.
 */
#include "platform/audio/audio_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <unordered_map>

#include "core/clock.h"
#include "core/log.h"
#include "platform/audio/device.h"
#include "platform/audio/frame_clock.h"
#include "platform/audio/mixer.h"
#include "platform/samples/sample_loader.h"
#include "platform/samples/wav_file.h"

namespace hm {

using audio::Command;
using audio::Event;
using audio::SampleData;
using audio::SampleLoader;

namespace {

constexpr double kFramesPerMs = AudioEngine::kSampleRate / 1000.0;
// The fixed lookahead, used offline and in silent mode; with a device the measured one in
// Impl::lookahead takes its place.
constexpr int64_t kLookaheadFrames = static_cast<int64_t>(AudioEngine::kLookaheadMs * kFramesPerMs);
constexpr float kMaxGain = 16.0f;
// A callback that starts this soon (in buffer periods) after the previous one returned is the
// same pull of the device; only the first callback of a pull tells when the device asked.
constexpr double kSamePullGap = 0.25;
// Even when callbacks follow each other without a gap, the 16th in a row is taken as the start of
// a new pull, so the frame clock keeps getting observations.
constexpr int kMaxCallbacksPerPull = 16;
// Pulls watched before the lookahead is fixed, and the margin it keeps on top.
constexpr int kSettlePulls = 32;
constexpr double kLookaheadMarginMs = 1.0;

// With nothing asked, half the cores within 1..4: 12 cores give 4, 2 give 1.
// hardware_concurrency() may return 0 when it can't tell, which also gives 1.
int loadThreadsFor(int asked) {
    if (asked > 0) return asked;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 4);
}

}  // namespace

// The engine's state, shared by two threads in device mode. The callback uses the mixer,
// frameClock, the two atomics and the fields marked for the audio thread, and reads cfg and clock,
// which stay as the constructor set them. The maps and lists belong to the calling side; touching
// them from the callback would be a data race.
struct AudioEngine::Impl {
    // What moves time forward: calls to renderFrames() in Offline, the device's callback in
    // Device, the clock read by pump() in Silent.
    enum class Mode { Offline, Device, Silent };

    struct Sample {
        std::shared_ptr<SampleLoader::Item> item;
        std::unique_ptr<SampleData> data;  // once the item is ready
        bool reported = false;             // a failure was logged
    };
    // A play whose sample is still being decoded.
    struct Deferred {
        Command cmd;
        SampleId id;
        double dueMs;
    };

    Config cfg;
    Mode mode = Mode::Offline;
    audio::Mixer mixer;
    SteadyClock ownClock;
    const Clock* clock = nullptr;
    SampleLoader loader;

    std::unordered_map<SampleId, Sample> samples;
    std::vector<SampleId> loading;  // samples whose data is not made yet
    std::vector<std::unique_ptr<SampleData>> retiring;  // freed once the mixer lets go
    std::vector<Deferred> deferred;
    SampleId nextSample = 1;
    // Voices not yet ended, waiting ones included, each with its onComplete, which may be empty.
    // Being in this map is what isPlaying() reports.
    std::unordered_map<VoiceId, std::function<void()>> live;
    std::vector<std::function<void()>> finished;
    VoiceId nextVoice = 1;

    // Offline
    std::vector<float> output;
    // The mixer frame that output's first sample belongs to.
    int64_t outputStart = 0;
    std::vector<Start> startLog;
    std::vector<float> scratch;

    // Device
    audio::Device* device = nullptr;
    audio::FrameClock frameClock;
    int latencyFrames = 0;
    int deviceBuffer = 0;
    std::atomic<double> lookahead{kLookaheadMs};
    std::atomic<bool> settled{true};
    // Audio thread only.
    double lastReturnMs = -1e300;
    // The mixer frame at which the latest pull began; -1 before the first callback.
    int64_t pullFrame = -1;
    int callbacksInPull = 0;
    int64_t largestPull = 0;
    int pulls = 0;

    // Silent
    double silentStartMs = 0;

    int batchDepth = 0;

    explicit Impl(const Config& c)
        : cfg(c),
          mixer(mixerConfig(c)),
          loader(kSampleRate, loadThreadsFor(c.loadThreads)),
          frameClock(kFramesPerMs, 4.0 * std::max(64, c.bufferFrames) / kFramesPerMs + 5.0) {
        cfg.bufferFrames = std::clamp(cfg.bufferFrames, 16, 8192);
        clock = cfg.clock ? cfg.clock : &ownClock;
        // Two floats per frame, for stereo. renderChunked() never asks for more than bufferFrames
        // at a time, so a chunk always fits.
        scratch.resize(static_cast<size_t>(2 * cfg.bufferFrames));
    }

    static audio::MixerConfig mixerConfig(const Config& c) {
        audio::MixerConfig m;
        m.channels = std::max(1, c.channels);
        m.commandCapacity = std::max(16, c.commandCapacity);
        m.scheduleCapacity = std::max(16, c.scheduleCapacity);
        m.fadeFrames = static_cast<int>(3 * kFramesPerMs);
        m.maxBlock = std::clamp(c.bufferFrames, 256, 8192);
        m.busGain = kMixGain;
        m.limiter.threshold = kLimiterThreshold;
        m.limiter.rate = kSampleRate;
        return m;
    }

    // The device's thread. Never allocates, locks, waits, does I/O or logs.
    static void render(void* user, float* out, int frames) {
        auto* self = static_cast<Impl*>(user);
        self->observeCallback(frames);
        self->mixer.process(out, frames);
        self->lastReturnMs = self->clock->nowMs();
    }

    // Finds where each pull of the device begins and feeds that moment to the frame clock. The
    // distance in mixer frames between two such starts is the size of a pull, which sets the
    // lookahead while it is still being settled.
    void observeCallback(int frames) {
        const double now = clock->nowMs();
        const int64_t frame = mixer.frame();
        const double periodMs = frames / kFramesPerMs;
        // For a 10 ms buffer, a callback starting less than 2.5 ms after the last one returned
        // belongs to the same pull. On the very first call lastReturnMs is hugely negative, so
        // that one counts as a start.
        if (now - lastReturnMs < kSamePullGap * periodMs && ++callbacksInPull < kMaxCallbacksPerPull) return;
        callbacksInPull = 0;
        if (pullFrame >= 0 && !settled.load(std::memory_order_relaxed)) {
            largestPull = std::max(largestPull, frame - pullFrame);
            const bool done = ++pulls >= kSettlePulls;
            lookahead.store(lookaheadFor(largestPull), std::memory_order_relaxed);
            // Stored after the lookahead, with release order, so a thread that sees true through
            // lookaheadSettled() also sees the final lookahead.
            if (done) settled.store(true, std::memory_order_release);
        }
        pullFrame = frame;
        frameClock.observe(frame, now);
    }

    // Long enough that a play handed over frameLatenessMs after its due time still reaches the
    // mixer before the callback that takes its frame: a pull asks for all its frames at once,
    // so that callback can come a whole pull before the frame is asked for on time.
    double lookaheadFor(int64_t pullFrames) const {
        // With frameLatenessMs at 5 and a pull lasting 10 ms, this gives 5 + 10 + 1 = 16 ms.
        return cfg.frameLatenessMs + static_cast<double>(pullFrames) / kFramesPerMs + kLookaheadMarginMs;
    }

    void openDevice() {
        if (!cfg.device) {
            goSilent();
            return;
        }
        device = cfg.device;
        audio::DeviceFormat format;
        format.rate = kSampleRate;
        format.bufferFrames = cfg.bufferFrames;
        format.name = cfg.deviceName;
        std::string why;
        if (!device->open(format, &Impl::render, this, why)) {
            logLine("audio: " + why);
            device = nullptr;
            goSilent();
            return;
        }
        // What the callback reads is set before it first runs.
        latencyFrames = std::max(0, device->latencyFrames());
        deviceBuffer = std::max(1, device->bufferFrames());
        settled.store(false);
        // A first estimate that takes one device buffer as the pull; observeCallback() replaces it
        // with the largest pull measured.
        lookahead.store(lookaheadFor(deviceBuffer));
        mode = Mode::Device;
        device->start();
    }

    void closeDevice() {
        if (device) device->close();
        device = nullptr;
    }

    void goSilent() {
        mode = Mode::Silent;
        silentStartMs = clock->nowMs();
        tellPlayer("NoSoundDevice");
    }

    // Runs the mixer in pieces of at most bufferFrames: 1200 frames with a buffer of 512 go as
    // 512, 512 and 176. Draining after each piece keeps events from piling up over a long render.
    // A count of zero or less does nothing.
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
        // Counted from the start of silence rather than from the last call, so rounding errors
        // don't add up.
        int64_t target = std::llround((clock->nowMs() - silentStartMs) * kFramesPerMs);
        renderChunked(target - mixer.frame(), false);
    }

    // Moves the callback to finished instead of running it, because this is reached from inside
    // play(), isPlaying() and loops over deferred, where user code could change the lists being
    // walked. A voice that is no longer live is ignored.
    void ended(VoiceId voice) {
        auto it = live.find(voice);
        if (it == live.end()) return;
        if (it->second) finished.push_back(std::move(it->second));
        live.erase(it);
    }

    void drain() {
        Event e;
        while (mixer.receive(e)) {
            switch (e.type) {
                case Event::Started:
                    if (mode == Mode::Offline || cfg.logStarts)
                        startLog.push_back(Start{e.sample->id, e.channel, e.frame});
                    break;
                case Event::Ended: ended(e.voice); break;
                case Event::Released:
                    // The mixer no longer reads this sample, so its data can be freed now and not
                    // before.
                    std::erase_if(retiring, [&](const auto& p) { return p.get() == e.sample; });
                    break;
            }
        }
    }

    // Inside a batch the command is staged and waits for endBatch(). False means the command was
    // dropped, and the caller has to undo what it recorded for it.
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

    // The mixer frame for a due time, or -1 to start as soon as possible. Offline times count from
    // frame 0, silent ones from silentStartMs, and device times go through the frame clock; until
    // that has something to go by, a scheduled play starts at once.
    int64_t startFrameFor(double dueMs) const {
        if (dueMs < 0) return -1;
        switch (mode) {
            case Mode::Offline: return std::llround(dueMs * kFramesPerMs) + kLookaheadFrames;
            case Mode::Silent: return std::llround((dueMs - silentStartMs) * kFramesPerMs) + kLookaheadFrames;
            case Mode::Device: {
                if (!frameClock.valid()) return -1;
                // The frame the device asks for, on time, a lookahead after the due time; it is
                // heard latencyFrames later.
                return std::llround(frameClock.frameAt(dueMs + lookahead.load(std::memory_order_relaxed)));
            }
        }
        return -1;
    }

    // Makes the data of samples that finished decoding and hands their waiting plays over.
    void serviceLoads() {
        if (loading.empty()) return;
        std::erase_if(loading, [&](SampleId id) {
            auto it = samples.find(id);
            // The sample was released while it was still decoding.
            if (it == samples.end()) return true;
            Sample& s = it->second;
            if (s.item->ready()) {
                s.data = std::make_unique<SampleData>(SampleData::view(id, s.item->pcm));
                return true;
            }
            if (s.item->failed()) {
                if (!s.reported) logLine("audio: cannot load \"" + s.item->path + "\": " + s.item->error);
                s.reported = true;
                return true;
            }
            return false;
        });
        // Done after the loop above, so a play whose sample has just become ready goes out in this
        // same call.
        std::erase_if(deferred, [&](Deferred& d) {
            auto it = samples.find(d.id);
            if (it == samples.end() || it->second.item->failed()) {
                ended(d.cmd.voice);
                return true;
            }
            if (!it->second.data) return false;
            d.cmd.sample = it->second.data.get();
            // Worked out now rather than in play(), so it follows the frame clock and lookahead as
            // they are at the handover.
            d.cmd.startFrame = startFrameFor(d.dueMs);
            if (!send(d.cmd)) ended(d.cmd.voice);
            return true;
        });
    }

    template <class Pred>
    void cancelDeferred(Pred pred) {
        // These plays never reached the mixer, so no command is needed; ended() still queues their
        // onComplete.
        std::erase_if(deferred, [&](const Deferred& d) {
            if (!pred(d)) return false;
            ended(d.cmd.voice);
            return true;
        });
    }
};

AudioEngine::AudioEngine() : AudioEngine(Config{}) {}

AudioEngine::AudioEngine(const Config& cfg) : impl_(std::make_unique<Impl>(cfg)) {
    if (!cfg.offline) impl_->openDevice();
}

AudioEngine::~AudioEngine() {
    // The callback must be finished before anything it reads goes away.
    impl_->closeDevice();
}

// Returns an id while decoding may still be going on; a failure after that is logged by
// serviceLoads(). Offline it waits for the decoder, so a render doesn't depend on how fast the
// loader's threads are.
SampleId AudioEngine::load(const std::string& path) {
    Impl& s = *impl_;
    s.drain();
    std::string why;
    auto item = s.loader.request(path, why);
    if (!item) {
        logLine("audio: cannot load \"" + path + "\": " + why);
        return 0;
    }
    if (s.mode == Impl::Mode::Offline) s.loader.wait(*item);
    if (item->failed()) {
        logLine("audio: cannot load \"" + path + "\": " + item->error);
        return 0;
    }
    const SampleId id = s.nextSample++;
    Impl::Sample& rec = s.samples[id];
    rec.item = std::move(item);
    if (rec.item->ready())
        rec.data = std::make_unique<SampleData>(SampleData::view(id, rec.item->pcm));
    else
        s.loading.push_back(id);
    return id;
}

void AudioEngine::release(SampleId id) {
    Impl& s = *impl_;
    auto it = s.samples.find(id);
    if (it == s.samples.end()) return;
    // A waiting play would otherwise look for a sample that is gone.
    s.cancelDeferred([&](const Impl::Deferred& d) { return d.id == id; });
    if (it->second.data) {
        Command c;
        c.type = Command::Release;
        c.sample = it->second.data.get();
        if (!s.send(c)) {
            // Kept until the engine goes; nothing may free it under the mixer.
            s.retiring.push_back(std::move(it->second.data));
            s.samples.erase(it);
            return;
        }
        s.retiring.push_back(std::move(it->second.data));
    }
    s.samples.erase(it);
}

VoiceId AudioEngine::play(SampleId id, const PlayOptions& opts) {
    Impl& s = *impl_;
    s.drain();
    // Sends waiting plays whose samples are ready before this one, which keeps them in the order
    // they were asked for.
    s.serviceLoads();
    auto it = s.samples.find(id);
    if (it == s.samples.end()) {
        if (id != 0) logLine("audio: play of unknown sample " + std::to_string(id));
        return 0;
    }
    if (it->second.item->failed()) return 0;  // said when its decoding failed
    if (opts.channel < 0 || opts.channel > s.mixer.channels()) {
        logLine("audio: no channel " + std::to_string(opts.channel));
        return 0;
    }
    Command c;
    c.type = Command::Play;
    c.channel = opts.channel;
    c.value = std::isfinite(opts.gain) ? std::clamp(opts.gain, 0.0f, kMaxGain) : 0.0f;
    c.voice = s.nextVoice++;
    // Recorded before the command is sent, so that the voice's Ended event finds it.
    s.live.emplace(c.voice, opts.onComplete);
    if (!it->second.data) {
        // The caller gets a real voice id at once, and isPlaying() is true for it during the wait.
        s.deferred.push_back(Impl::Deferred{c, id, opts.dueMs});
        return c.voice;
    }
    c.sample = it->second.data.get();
    c.startFrame = s.startFrameFor(opts.dueMs);
    if (!s.send(c)) {
        // The onComplete is dropped without being run: a play that returns 0 has nothing to
        // complete.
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
    // Leaves at least one channel for plays that name none: of 8 channels, 7 at most can be
    // reserved.
    c.value = static_cast<float>(std::clamp(n, 0, impl_->mixer.channels() - 1));
    impl_->send(c);
}

void AudioEngine::stopAll() {
    // Without this, plays waiting for their sample would start after the stop, once it was
    // decoded.
    impl_->cancelDeferred([](const Impl::Deferred&) { return true; });
    Command c;
    c.type = Command::StopAll;
    impl_->send(c);
}

void AudioEngine::stopChannel(int channel) {
    // Compares the channel asked for, so a waiting play on channel 0 (any free one) survives the
    // stop of a numbered channel.
    impl_->cancelDeferred([&](const Impl::Deferred& d) { return d.cmd.channel == channel; });
    Command c;
    c.type = Command::StopChannel;
    c.channel = channel;
    impl_->send(c);
}

void AudioEngine::beginBatch() { ++impl_->batchDepth; }

void AudioEngine::endBatch() {
    Impl& s = *impl_;
    if (s.batchDepth == 0) return;
    // Only the outermost end publishes, so nested batches reach the mixer as one.
    if (--s.batchDepth == 0) s.mixer.publish();
}

bool AudioEngine::isPlaying(VoiceId v) const {
    // Takes in pending events first so the answer is current. Callbacks of voices found ended are
    // queued here, not run. In silent mode time doesn't advance until pump().
    impl_->drain();
    impl_->serviceLoads();
    return impl_->live.count(v) != 0;
}

void AudioEngine::pump() {
    Impl& s = *impl_;
    // Comes before drain() and the callbacks, so voices that ran out since the last frame are
    // reported in this same call.
    if (s.mode == Impl::Mode::Silent) s.advanceSilent();
    s.drain();
    s.serviceLoads();
    std::vector<std::function<void()>> done;
    // Swapped out first because a callback may call back into the engine and add to finished; what
    // it adds runs on the next pump().
    done.swap(s.finished);
    for (auto& f : done) f();
}

bool AudioEngine::hasDevice() const { return impl_->mode == Impl::Mode::Device; }
int AudioEngine::channels() const { return impl_->mixer.channels(); }
int64_t AudioEngine::frameForDueMs(double ms) const { return impl_->startFrameFor(ms); }

double AudioEngine::lookaheadMs() const {
    return impl_->mode == Impl::Mode::Device ? impl_->lookahead.load(std::memory_order_relaxed) : kLookaheadMs;
}

double AudioEngine::outputLatencyMs() const {
    const Impl& s = *impl_;
    if (s.mode != Impl::Mode::Device) return 0;
    // A play can arrive anywhere within a buffer and waits half of one on average: a latency of
    // 480 frames and a buffer of 480 make 720 frames.
    return (s.latencyFrames + s.deviceBuffer / 2.0) / kFramesPerMs;
}

bool AudioEngine::lookaheadSettled() const {
    return impl_->mode != Impl::Mode::Device || impl_->settled.load(std::memory_order_acquire);
}

bool AudioEngine::sampleReady(SampleId id) const {
    auto it = impl_->samples.find(id);
    return it != impl_->samples.end() && it->second.item->ready();
}

int AudioEngine::pendingLoads() const { return impl_->loader.pending(); }
int64_t AudioEngine::steals() const { return impl_->mixer.steals(); }
int64_t AudioEngine::lateStarts() const { return impl_->mixer.lateStarts(); }
int64_t AudioEngine::limitedFrames() const { return impl_->mixer.limitedFrames(); }

void AudioEngine::renderFrames(int64_t n) {
    Impl& s = *impl_;
    if (s.mode != Impl::Mode::Offline) return;
    s.renderChunked(n, s.cfg.keepOutput);
}

void AudioEngine::renderUntilMs(double ms) {
    // ms is a position from the start of the render, not a length; one already passed gives a
    // negative count and renders nothing.
    renderFrames(std::llround(ms * kFramesPerMs) - framesRendered());
}

int64_t AudioEngine::framesRendered() const { return impl_->mixer.frame(); }
const std::vector<float>& AudioEngine::output() const { return impl_->output; }
int64_t AudioEngine::outputStart() const { return impl_->outputStart; }

void AudioEngine::clearOutput() {
    impl_->output.clear();
    // Keeps positions in output tied to mixer frames: with keepOutput on, frame f starts at index
    // 2 * (f - outputStart).
    impl_->outputStart = impl_->mixer.frame();
}

const std::vector<AudioEngine::Start>& AudioEngine::starts() const { return impl_->startLog; }

bool AudioEngine::writeWav(const std::string& path, std::string* why) const {
    std::string reason;
    if (audio::writeStereoWav(path, impl_->output, kSampleRate, reason)) return true;
    logLine("audio: cannot write " + path + (reason.empty() ? "" : ": " + reason));
    if (why) *why = reason;
    return false;
}

}  // namespace hm
