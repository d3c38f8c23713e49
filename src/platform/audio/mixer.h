#pragma once
// The mixing core shared by the device callback, the silent fallback and offline rendering.
// process() runs on the audio side: it never allocates, locks, waits, does I/O or logs. All
// its storage is sized in the constructor; commands come in and events go out through two
// fixed SPSC rings.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/limiter.h"
#include "platform/audio/sample_data.h"
#include "platform/audio/spsc_queue.h"

namespace hm::audio {

struct Command {
    enum Type : uint8_t { Play, StopAll, StopChannel, Volume, Reserve, Release };
    Type type = Play;
    int channel = 0;        // Play: 0 = any free; Stop/Volume: 1..N (Volume 0 = all)
    float value = 1.0f;     // Play: gain; Volume: volume; Reserve: count
    int64_t startFrame = -1;  // Play: < 0 as soon as possible
    VoiceId voice = 0;
    const SampleData* sample = nullptr;
};

struct Event {
    enum Type : uint8_t { Started, Ended, Released };
    Type type = Ended;
    VoiceId voice = 0;
    const SampleData* sample = nullptr;
    int channel = 0;   // 1-based
    int64_t frame = 0;
};

struct MixerConfig {
    int channels = 256;
    int commandCapacity = 1024;
    int scheduleCapacity = 1024;  // plays waiting for a future frame
    int fadeFrames = 144;         // 3 ms at 48 kHz: stolen and stopped voices fade, no click
    int maxBlock = 1024;          // frames mixed in one pass; longer process() calls are split
    float busGain = 1.0f;         // every play's gain is scaled by it (the engine's headroom)
    LimiterConfig limiter;
};

class Mixer {
public:
    explicit Mixer(const MixerConfig& cfg);

    // UI side.
    bool send(const Command& c) { return commands_.push(c); }
    // Queues a command that the mixer takes only at the next publish(), with the others staged.
    bool stage(const Command& c) { return commands_.stage(c); }
    void publish() { commands_.publish(); }
    bool receive(Event& e) { return events_.pop(e); }
    int channels() const { return static_cast<int>(channels_.size()); }
    // Events that could not be delivered because the event ring was full.
    int64_t lostEvents() const { return lost_.load(std::memory_order_relaxed); }
    // Voices cut to make room for a new one, and scheduled plays that started after their frame.
    int64_t steals() const { return steals_.load(std::memory_order_relaxed); }
    int64_t lateStarts() const { return late_.load(std::memory_order_relaxed); }
    int64_t limitedFrames() const { return limited_.load(std::memory_order_relaxed); }

    // Audio side: mixes the next n frames (stereo, interleaved) into out, overwriting it.
    // n may be 0 (commands are still taken); out may then be null.
    void process(float* out, int n);
    int64_t frame() const { return frame_.load(std::memory_order_acquire); }

private:
    struct Voice {
        const SampleData* s = nullptr;
        int64_t pos = 0;
        float gain = 1.0f;
        VoiceId id = 0;     // 0 on a fading tail: its end was already reported
        uint64_t order = 0;
        int fadeLeft = 0;   // > 0: fading out
        int channel = 0;
    };
    struct Channel {
        Voice main;
        Voice tail;          // the voice it replaced or stopped, fading out
        float volume = 1.0f;  // at the start of the block
        float target = 1.0f;
    };
    struct Scheduled {
        int64_t start;
        uint64_t seq;
        Command cmd;
    };

    void processBlock(float* out, int n);
    void emit(const Event& e);
    void handle(const Command& c, int64_t blockStart, int64_t blockEnd);
    int freeChannel() const;
    void start(const Command& c, int64_t atFrame);
    void retire(Channel& ch, int64_t atFrame);      // main -> fading tail, end reported
    void endVoice(Voice& v, int64_t atFrame);       // report and clear
    void cancel(Scheduled& s, int64_t atFrame);
    template <class Pred>
    void cancelScheduled(Pred pred, int64_t atFrame);
    // Mixes frames [a, b) of the current block of n frames.
    void mixSegment(int a, int b, int n);
    void mixVoice(Voice& v, int a, int b, int n, float vol0, float vol1, bool fading);

    std::vector<Channel> channels_;
    std::vector<Scheduled> pending_;  // capacity fixed; size used as a counter
    size_t pendingCount_ = 0;
    std::vector<Scheduled> block_;    // plays starting inside the current block
    size_t blockCount_ = 0;
    SpscQueue<Command> commands_;
    SpscQueue<Event> events_;
    // The block is mixed into planes: mono voices into one bus, stereo voices into two, so
    // that every voice loop runs over contiguous floats.
    std::vector<float> mono_, left_, right_;
    bool stereoUsed_ = false;
    Limiter limiter_;
    int reserved_ = 0;
    int fadeFrames_;
    int maxBlock_;
    float busGain_;
    uint64_t order_ = 0;
    uint64_t seq_ = 0;
    int64_t blockStart_ = 0;
    std::atomic<int64_t> frame_{0};
    std::atomic<int64_t> lost_{0};
    std::atomic<int64_t> steals_{0};
    std::atomic<int64_t> late_{0};
    std::atomic<int64_t> limited_{0};
};

}  // namespace hm::audio
