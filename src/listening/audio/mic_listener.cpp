/*
 * Turns blocks of microphone sound into strikes by running them through a BarListener, with each
 * strike's time tied to the app's clock. Blocks enter at received(), which either analyses them at
 * once on the calling thread or queues them for a worker. Both routes meet in listen(), which
 * keeps the clock estimate, feeds the listener and passes what it heard to deliver(). Notes the
 * app plays take the same fork, so the BarListener is used by one thread at a time. The mutex
 * guards the two queues and the quit flag.
 */
#include "listening/audio/mic_listener.h"

#include <algorithm>

#include "harmony/notes.h"

namespace hm {

namespace {
// A device's blocks come late by however long its thread waited; the earliest start they
// imply is the true one. The estimate may climb back this fast, for a device clock that runs
// slow against the app's.
constexpr double kRelaxMsPerSecond = 0.2;
// More than a second of sound waiting means the listening has fallen behind: the oldest goes.
constexpr size_t kMaxBlocks = 200;
}  // namespace

MicListener::MicListener(UiPoster* ui, AudioInput& input, std::string device, const Clock& clock,
                         const AudioOut* audio)
    : ui_(ui), clock_(clock), audio_(audio), input_(input), device_(std::move(device)) {}

// The flag falls first, so strikes already posted find it false and leave the object alone. stop()
// then joins the worker, which still uses the members.
MicListener::~MicListener() {
    alive_->store(false);
    stop();
}

bool MicListener::start(int instrument, std::string& why) {
    stop();
    BarListenerOptions o;
    o.instrument = instrument;
    listener_ = std::make_unique<BarListener>(o);
    frames_ = 0;
    startMs_ = 0;
    onCaller_ = input_.deliversOnCaller();
    quit_ = false;
    // The worker starts before the input opens and sleeps until a block arrives. The listener and
    // counters are set before that, so it can read them without the lock; if opening fails, stop()
    // joins it.
    if (!onCaller_) worker_ = std::thread([this] { work(); });
    if (!input_.open(device_, [this](const float* s, size_t n, double endMs) { received(s, n, endMs); }, why)) {
        stop();
        return false;
    }
    open_ = true;
    return true;
}

void MicListener::stop() {
    if (open_) input_.close();
    open_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss the wake between testing its condition
        // and going to sleep.
        quit_ = true;
        blocks_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Reset after the join, or the worker's last block could overwrite the silence.
    level_.store(-120.0f);
}

void MicListener::noteStarted(const BarNote& note) {
    if (!open_) return;
    // Heard when the engine sounds it: at once, or a lookahead after its due time; then the
    // device's output latency.
    const double now = clock_.nowMs();
    const double lookahead = audio_ ? audio_->lookaheadMs() : 0;
    // With now 1000, due 990, a lookahead of 30 and an output latency of 20, the note starts at
    // 1020 and is heard at 1040. A negative due time means now.
    const double starts = note.dueMs < 0 ? now : std::max(now, note.dueMs + lookahead);
    const double heard = starts + (audio_ ? audio_->outputLatencyMs() : 0);
    for (int bar : note.bars) engineSounded(kMidiBase + bar, heard, note.velocity);
}

void MicListener::engineSounded(int midi, double soundMs, float level) {
    if (onCaller_) {
        if (listener_) listener_->engineSounded(midi, soundMs, level);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    played_.push_back(Played{midi, soundMs, level});
}

void MicListener::received(const float* samples, size_t n, double endMs) {
    if (onCaller_) {
        listen(samples, n, endMs);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks_.size() >= kMaxBlocks) blocks_.pop_front();
        // The samples are copied because the worker reads them after this call has returned.
        blocks_.push_back(Block{std::vector<float>(samples, samples + n), endMs});
    }
    wake_.notify_one();
}

void MicListener::listen(const float* samples, size_t n, double endMs) {
    // Counts back from the block's end over all the sound so far. With blocks of 480 samples, a
    // first one ending at 1000 gives a start of 990; a second ending at 1012 gives 992, which the
    // minimum below holds to 990.002.
    const double start = endMs - static_cast<double>(frames_ + static_cast<int64_t>(n)) * 1000.0 / BarListener::kRate;
    if (frames_ == 0) {
        startMs_ = start;
        listener_->restart(start);
    } else {
        const double relaxed = startMs_ + kRelaxMsPerSecond * static_cast<double>(n) / BarListener::kRate;
        const double next = std::min(start, relaxed);
        if (std::abs(next - startMs_) > 0.5) listener_->retime(next);
        startMs_ = next;
    }
    frames_ += static_cast<int64_t>(n);
    listener_->feed(samples, n);
    level_.store(listener_->levelDb(), std::memory_order_relaxed);
    std::vector<Strike> heard = listener_->take();
    if (!heard.empty()) deliver(std::move(heard));
}

void MicListener::deliver(std::vector<Strike> strikes) {
    if (onCaller_) {
        for (const Strike& s : strikes)
            if (onStrike) onStrike(s);
        return;
    }
    if (!ui_) return;
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    // The check and the use of this are safe from a concurrent destructor only if the object is
    // destroyed on the thread that runs the posted work.
    ui_->post([this, alive, strikes = std::move(strikes)] {
        auto a = alive.lock();
        if (!a || !a->load()) return;
        for (const Strike& s : strikes)
            if (onStrike) onStrike(s);
    });
}

void MicListener::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !blocks_.empty(); });
        // Tested before the queue, so stopping does not wait for a backlog to be analysed.
        if (quit_) return;
        Block b = std::move(blocks_.front());
        blocks_.pop_front();
        std::vector<Played> played;
        played.swap(played_);
        // Analysis runs unlocked so the input can go on queueing. The app's notes are handed over
        // before the block, so the listener knows of them when it hears it.
        lock.unlock();
        for (const Played& p : played) listener_->engineSounded(p.midi, p.ms, p.level);
        listen(b.samples.data(), b.samples.size(), b.endMs);
        lock.lock();
    }
}

}  // namespace hm
