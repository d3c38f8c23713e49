/*
 * Turns play, stop, volume and release commands into limited, interleaved stereo and reports
 * starts and ends as events. process() splits a request into blocks; processBlock() gathers the
 * plays due in the block, takes the new commands, then mixes the stretches between start frames
 * and passes the result to the limiter. A channel holds one main voice and one fading tail, so a
 * replaced or stopped voice moves to the tail instead of breaking off. Voice state belongs to the
 * audio side alone; the sender learns of it through the event ring and the atomic counters.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace hm::audio {

namespace {

// With the default config this is 4 * (256 + 1024 + 1024) = 9216, which the ring rounds up to
// 16384 slots.
size_t eventCapacity(const MixerConfig& c) {
    // Every voice in flight (playing, scheduled or still queued) yields at most a start and
    // an end; each release yields one acknowledgement. The UI drains the ring at every play,
    // so this bound keeps it from ever filling.
    return 4 * static_cast<size_t>(c.channels + c.scheduleCapacity + c.commandCapacity);
}

// The voice loops. Each gain is computed from the frame index rather than accumulated, so
// the compiler can run them over several frames at once.
void addConstant(float* __restrict o, const float* __restrict d, int n, float g) {
    for (int i = 0; i < n; ++i) o[i] += d[i] * g;
}

void addRamp(float* __restrict o, const float* __restrict d, int n, float g0, float dg) {
    for (int i = 0; i < n; ++i) o[i] += d[i] * (g0 + dg * static_cast<float>(i));
}

// Multiplies two straight lines, the channel's volume ramp and the fade-out. With 144 fade frames
// the fade factor runs from 1 at the first frame to 1/144 at the last.
void addFade(float* __restrict o, const float* __restrict d, int n, float g0, float dg, float f0, float df) {
    for (int i = 0; i < n; ++i) {
        const float k = static_cast<float>(i);
        o[i] += d[i] * ((g0 + dg * k) * (f0 - df * k));
    }
}

// dg is exactly 0 when the channel's volume equals its target, so the cheapest loop serves a
// steady channel.
void addVoice(float* o, const float* d, int n, float g0, float dg, bool fading, float f0, float df) {
    if (fading)
        addFade(o, d, n, g0, dg, f0, df);
    else if (dg != 0.0f)
        addRamp(o, d, n, g0, dg);
    else
        addConstant(o, d, n, g0);
}

}  // namespace

Mixer::Mixer(const MixerConfig& cfg)
    : channels_(static_cast<size_t>(std::max(1, cfg.channels))),
      pending_(static_cast<size_t>(std::max(1, cfg.scheduleCapacity))),
      block_(static_cast<size_t>(std::max(1, cfg.scheduleCapacity + cfg.commandCapacity))),
      commands_(static_cast<size_t>(std::max(1, cfg.commandCapacity))),
      events_(eventCapacity(cfg)),
      mono_(static_cast<size_t>(std::max(16, cfg.maxBlock))),
      left_(mono_.size()),
      right_(mono_.size()),
      limiter_(cfg.limiter),
      fadeFrames_(std::max(1, cfg.fadeFrames)),
      maxBlock_(static_cast<int>(mono_.size())),
      busGain_(cfg.busGain) {
    for (size_t i = 0; i < channels_.size(); ++i) {
        channels_[i].main.channel = static_cast<int>(i) + 1;
        channels_[i].tail.channel = static_cast<int>(i) + 1;
    }
}

// With the ring full the event is dropped and counted, since the audio side must not wait.
void Mixer::emit(const Event& e) {
    if (!events_.push(e)) lost_.fetch_add(1, std::memory_order_relaxed);
}

void Mixer::endVoice(Voice& v, int64_t atFrame) {
    if (v.id) emit(Event{Event::Ended, v.id, v.s, v.channel, atFrame});
    v.s = nullptr;
    v.id = 0;
    v.fadeLeft = 0;
}

// The end is reported at the cut, not when the fade is over. The tail keeps its position and
// sample pointer and goes on reading the sample data until the fade or the sample ends, or a
// Release clears it.
void Mixer::retire(Channel& ch, int64_t atFrame) {
    if (!ch.main.s) return;
    if (ch.main.id) emit(Event{Event::Ended, ch.main.id, ch.main.s, ch.main.channel, atFrame});
    ch.tail = ch.main;  // a tail already fading is cut: it is nearly silent by now
    ch.tail.id = 0;
    ch.tail.fadeLeft = fadeFrames_;
    ch.main.s = nullptr;
    ch.main.id = 0;
}

void Mixer::cancel(Scheduled& s, int64_t atFrame) {
    emit(Event{Event::Ended, s.cmd.voice, s.cmd.sample, s.cmd.channel, atFrame});
}

// Sweeps both lists because processBlock() may already have moved a waiting play into block_ when
// the command that cancels it is handled. Each play dropped gets an Ended without a Started.
template <class Pred>
void Mixer::cancelScheduled(Pred pred, int64_t atFrame) {
    auto sweep = [&](std::vector<Scheduled>& list, size_t& count) {
        for (size_t i = 0; i < count;) {
            if (pred(list[i].cmd)) {
                cancel(list[i], atFrame);
                // The last entry fills the hole and i stays, so that entry is tested next. This
                // loses the order, which the seq numbers restore in the sort.
                list[i] = list[--count];
            } else {
                ++i;
            }
        }
    };
    sweep(pending_, pendingCount_);
    sweep(block_, blockCount_);
}

// Channels below reserved_ are never handed out here; only a play that names one gets it. Returns
// -1 when every other channel has a main voice.
int Mixer::freeChannel() const {
    const int n = channels();
    int idle = -1;
    for (int i = reserved_; i < n; ++i) {
        const Channel& ch = channels_[static_cast<size_t>(i)];
        if (ch.main.s) continue;
        if (!ch.tail.s) return i;  // nothing at all: best
        if (idle < 0) idle = i;    // only a fading tail, which a new voice would cut
    }
    return idle;
}

void Mixer::start(const Command& c, int64_t atFrame) {
    const int n = channels();
    int idx = -1;
    if (c.channel >= 1 && c.channel <= n) {
        idx = c.channel - 1;
    } else {
        idx = freeChannel();
        if (idx < 0) {
            // Every free channel rings: the quietest voice gives way (the oldest among equals).
            float quietest = 0;
            uint64_t order = UINT64_MAX;
            for (int i = reserved_; i < n; ++i) {
                const Channel& ch = channels_[static_cast<size_t>(i)];
                const Voice& v = ch.main;
                // v.s cannot be null here: freeChannel() found a main voice on each of these
                // channels. A gain of 0.5, a volume of 1 and a coming peak of 0.4 give a level of
                // 0.2.
                const float level = v.gain * ch.target * v.s->levelAt(v.pos);
                if (idx < 0 || level < quietest || (level == quietest && v.order < order)) {
                    quietest = level;
                    order = v.order;
                    idx = i;
                }
            }
            steals_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    Channel& ch = channels_[static_cast<size_t>(idx)];
    retire(ch, atFrame);
    Voice& v = ch.main;
    v.s = c.sample;
    v.pos = 0;
    v.gain = c.value * busGain_;
    v.id = c.voice;
    v.order = ++order_;
    v.fadeLeft = 0;
    emit(Event{Event::Started, c.voice, c.sample, idx + 1, atFrame});
}

void Mixer::handle(const Command& c, int64_t blockStart, int64_t blockEnd) {
    int n = channels();
    switch (c.type) {
        case Command::Play:
            if (!c.sample) break;
            // For a block of frames 1024 to 2047: start -1 plays at once, 1000 plays at once and
            // counts as late, 1500 goes to block_, and 3000 waits in pending_. If block_ is full,
            // 1500 waits in pending_ too and starts in a later block.
            if (c.startFrame <= blockStart) {
                if (c.startFrame >= 0 && c.startFrame < blockStart) late_.fetch_add(1, std::memory_order_relaxed);
                start(c, blockStart);
            } else if (c.startFrame < blockEnd && blockCount_ < block_.size()) {
                block_[blockCount_++] = Scheduled{c.startFrame, ++seq_, c};
            } else if (pendingCount_ < pending_.size()) {
                pending_[pendingCount_++] = Scheduled{c.startFrame, ++seq_, c};
            } else {
                start(c, blockStart);  // no room to wait: early rather than never
            }
            break;
        case Command::StopAll:
            for (auto& ch : channels_) retire(ch, blockStart);
            cancelScheduled([](const Command&) { return true; }, blockStart);
            break;
        case Command::StopChannel:
            if (c.channel >= 1 && c.channel <= n) {
                retire(channels_[static_cast<size_t>(c.channel - 1)], blockStart);
                // Compares the channel asked for, so a waiting play for any free channel (0) is
                // left alone.
                cancelScheduled([&](const Command& p) { return p.channel == c.channel; }, blockStart);
            }
            break;
        case Command::Volume: {
            float v = std::clamp(c.value, 0.0f, 1.0f);
            if (c.channel == 0) {
                for (auto& ch : channels_) ch.target = v;
            } else if (c.channel >= 1 && c.channel <= n) {
                channels_[static_cast<size_t>(c.channel - 1)].target = v;
            }
            break;
        }
        case Command::Reserve:
            // At most n - 1 are reserved, so start() has at least one channel to steal from.
            reserved_ = std::clamp(static_cast<int>(c.value), 0, n - 1);
            break;
        case Command::Release:
            // Voices of the sample are cut without a fade, because its owner may free the data
            // after the acknowledgement. Released must therefore stay the last step, after main
            // voices, tails and waiting plays have let go.
            for (auto& ch : channels_) {
                if (ch.main.s == c.sample) endVoice(ch.main, blockStart);
                if (ch.tail.s == c.sample) endVoice(ch.tail, blockStart);
            }
            cancelScheduled([&](const Command& p) { return p.sample == c.sample; }, blockStart);
            emit(Event{Event::Released, 0, c.sample, 0, blockStart});
            break;
    }
}

void Mixer::mixVoice(Voice& v, int a, int b, int n, float vol0, float vol1, bool fading) {
    const SampleData& s = *v.s;
    const int64_t left = s.frames - v.pos;
    int count = static_cast<int>(std::min<int64_t>(b - a, std::max<int64_t>(left, 0)));
    if (fading) count = std::min(count, v.fadeLeft);
    // The volume ramp spans the whole block, and a segment joins it at its own offset. Going from
    // 0 to 1 over 480 frames, a segment starting at a = 240 begins at 0.5, so cutting the block
    // into segments leaves no step.
    const float dv = (vol1 - vol0) / static_cast<float>(n);
    const float g0 = v.gain * (vol0 + dv * static_cast<float>(a));
    const float dg = v.gain * dv;
    float f0 = 1.0f, df = 0.0f;
    if (fading) {
        f0 = static_cast<float>(v.fadeLeft) / static_cast<float>(fadeFrames_);
        df = 1.0f / static_cast<float>(fadeFrames_);
    }
    if (s.channels == 1) {
        addVoice(mono_.data() + a, s.plane[0] + v.pos, count, g0, dg, fading, f0, df);
    } else {
        // The stereo planes are cleared only when the block meets its first stereo voice, and over
        // all n frames rather than [a, b), since processBlock() later reads them whole.
        if (!stereoUsed_) {
            std::memset(left_.data(), 0, sizeof(float) * static_cast<size_t>(n));
            std::memset(right_.data(), 0, sizeof(float) * static_cast<size_t>(n));
            stereoUsed_ = true;
        }
        addVoice(left_.data() + a, s.plane[0] + v.pos, count, g0, dg, fading, f0, df);
        addVoice(right_.data() + a, s.plane[1] + v.pos, count, g0, dg, fading, f0, df);
    }
    v.pos += count;
    if (fading) v.fadeLeft -= count;
    const bool alive = v.pos < s.frames && (!fading || v.fadeLeft > 0);
    if (!alive) endVoice(v, blockStart_ + a + count);
}

void Mixer::mixSegment(int a, int b, int n) {
    // Plays on the same frame give empty stretches. An n of 0 also ends here, before mixVoice()
    // divides by n.
    if (b <= a) return;
    for (auto& ch : channels_) {
        if (ch.main.s) mixVoice(ch.main, a, b, n, ch.volume, ch.target, false);
        if (ch.tail.s) mixVoice(ch.tail, a, b, n, ch.volume, ch.target, true);
    }
}

void Mixer::process(float* out, int n) {
    if (n <= 0) {
        processBlock(nullptr, 0);
        return;
    }
    for (int done = 0; done < n;) {
        // With maxBlock_ at 1024, a call for 2500 frames runs as 1024, 1024 and 452.
        const int len = std::min(maxBlock_, n - done);
        processBlock(out + 2 * static_cast<ptrdiff_t>(done), len);
        done += len;
    }
}

void Mixer::processBlock(float* out, int n) {
    const int64_t F = frame_.load(std::memory_order_relaxed);
    const int64_t end = F + n;
    blockStart_ = F;
    stereoUsed_ = false;
    if (n > 0) std::memset(mono_.data(), 0, sizeof(float) * static_cast<size_t>(n));

    // Scheduled plays that fall in this block, then the new commands in the order sent.
    blockCount_ = 0;
    for (size_t i = 0; i < pendingCount_;) {
        if (pending_[i].start < end && blockCount_ < block_.size()) {
            block_[blockCount_++] = pending_[i];
            pending_[i] = pending_[--pendingCount_];
        } else {
            ++i;
        }
    }
    Command c;
    while (commands_.pop(c)) handle(c, F, end);
    // Two plays for the same channel and frame must start in the order they were sent, so that the
    // later one replaces the earlier; seq decides that.
    std::sort(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(blockCount_),
              [](const Scheduled& x, const Scheduled& y) {
                  return x.start != y.start ? x.start < y.start : x.seq < y.seq;
              });

    int pos = 0;
    for (size_t i = 0; i < blockCount_; ++i) {
        int at = static_cast<int>(std::clamp<int64_t>(block_[i].start - F, 0, n));
        // Everything before the new start is mixed first, so a voice it cuts sounds up to that
        // very frame. With starts at 100 and 600 in a block of 1024, the stretches are 0-100,
        // 100-600 and 600-1024.
        mixSegment(pos, at, n);
        pos = std::max(pos, at);
        start(block_[i].cmd, F + pos);
    }
    blockCount_ = 0;
    mixSegment(pos, n, n);

    // Only now, since every segment of the block needs the same two ends of the ramp.
    for (auto& ch : channels_) ch.volume = ch.target;
    if (n > 0) {
        const float* l = mono_.data();
        const float* r = mono_.data();
        if (stereoUsed_) {
            float* __restrict L = left_.data();
            float* __restrict R = right_.data();
            const float* __restrict M = mono_.data();
            for (int i = 0; i < n; ++i) {
                L[i] += M[i];
                R[i] += M[i];
            }
            l = L;
            r = R;
        }
        limiter_.process(l, r, out, n);
        // The limiter's own count is a plain integer; the atomic copy is what other threads may
        // read.
        limited_.store(limiter_.limitedFrames(), std::memory_order_relaxed);
    }
    // Stored last, with release order, so a reader of frame() that sees the new value also sees
    // the writes made before it.
    frame_.store(end, std::memory_order_release);
}

}  // namespace hm::audio
