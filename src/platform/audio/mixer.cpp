#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace hm::audio {

namespace {
size_t eventCapacity(const MixerConfig& c) {
    // Every voice in flight (playing, scheduled or still queued) yields at most a start and
    // an end; each release yields one acknowledgement. The UI drains the ring at every play,
    // so this bound keeps it from ever filling.
    return 4 * static_cast<size_t>(c.channels + c.scheduleCapacity + c.commandCapacity);
}
}  // namespace

Mixer::Mixer(const MixerConfig& cfg)
    : channels_(static_cast<size_t>(std::max(1, cfg.channels))),
      pending_(static_cast<size_t>(std::max(1, cfg.scheduleCapacity))),
      block_(static_cast<size_t>(std::max(1, cfg.scheduleCapacity + cfg.commandCapacity))),
      commands_(static_cast<size_t>(std::max(1, cfg.commandCapacity))),
      events_(eventCapacity(cfg)),
      fadeFrames_(std::max(1, cfg.fadeFrames)) {
    for (size_t i = 0; i < channels_.size(); ++i) {
        channels_[i].main.channel = static_cast<int>(i) + 1;
        channels_[i].tail.channel = static_cast<int>(i) + 1;
    }
}

void Mixer::emit(const Event& e) {
    if (!events_.push(e)) lost_.fetch_add(1, std::memory_order_relaxed);
}

void Mixer::endVoice(Voice& v, int64_t atFrame) {
    if (v.id) emit(Event{Event::Ended, v.id, v.s, v.channel, atFrame});
    v.s = nullptr;
    v.id = 0;
    v.fadeLeft = 0;
}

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

template <class Pred>
void Mixer::cancelScheduled(Pred pred, int64_t atFrame) {
    auto sweep = [&](std::vector<Scheduled>& list, size_t& count) {
        for (size_t i = 0; i < count;) {
            if (pred(list[i].cmd)) {
                cancel(list[i], atFrame);
                list[i] = list[--count];
            } else {
                ++i;
            }
        }
    };
    sweep(pending_, pendingCount_);
    sweep(block_, blockCount_);
}

void Mixer::start(const Command& c, int64_t atFrame) {
    int n = channels();
    int idx = -1;
    if (c.channel >= 1 && c.channel <= n) {
        idx = c.channel - 1;
    } else {
        for (int i = reserved_; i < n; ++i)
            if (!channels_[static_cast<size_t>(i)].main.s) {
                idx = i;
                break;
            }
        if (idx < 0) {  // every free channel busy: the oldest voice gives way
            uint64_t oldest = UINT64_MAX;
            for (int i = reserved_; i < n; ++i) {
                const Voice& v = channels_[static_cast<size_t>(i)].main;
                if (v.order < oldest) {
                    oldest = v.order;
                    idx = i;
                }
            }
        }
    }
    Channel& ch = channels_[static_cast<size_t>(idx)];
    retire(ch, atFrame);
    Voice& v = ch.main;
    v.s = c.sample;
    v.pos = 0;
    v.gain = c.value;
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
            if (c.startFrame <= blockStart) {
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
            reserved_ = std::clamp(static_cast<int>(c.value), 0, n - 1);
            break;
        case Command::Release:
            for (auto& ch : channels_) {
                if (ch.main.s == c.sample) endVoice(ch.main, blockStart);
                if (ch.tail.s == c.sample) endVoice(ch.tail, blockStart);
            }
            cancelScheduled([&](const Command& p) { return p.sample == c.sample; }, blockStart);
            emit(Event{Event::Released, 0, c.sample, 0, blockStart});
            break;
    }
}

bool Mixer::mixVoice(Voice& v, float* out, int a, int b, int n, float vol0, float vol1, bool fading) {
    const SampleData& s = *v.s;
    int64_t left = s.frames - v.pos;
    int count = static_cast<int>(std::min<int64_t>(b - a, std::max<int64_t>(left, 0)));
    if (fading) count = std::min(count, v.fadeLeft);
    float dv = (vol1 - vol0) / static_cast<float>(n);
    float g = v.gain * (vol0 + dv * static_cast<float>(a));
    float dg = v.gain * dv;
    float f = 1.0f, df = 0.0f;
    if (fading) {
        f = static_cast<float>(v.fadeLeft) / static_cast<float>(fadeFrames_);
        df = 1.0f / static_cast<float>(fadeFrames_);
    }
    float* o = out + 2 * a;
    if (s.channels == 1) {
        const float* d = s.data.data() + v.pos;
        if (fading) {
            for (int i = 0; i < count; ++i, g += dg, f -= df) {
                float x = d[i] * g * f;
                o[2 * i] += x;
                o[2 * i + 1] += x;
            }
        } else {
            for (int i = 0; i < count; ++i, g += dg) {
                float x = d[i] * g;
                o[2 * i] += x;
                o[2 * i + 1] += x;
            }
        }
    } else {
        const float* d = s.data.data() + 2 * v.pos;
        if (fading) {
            for (int i = 0; i < count; ++i, g += dg, f -= df) {
                o[2 * i] += d[2 * i] * g * f;
                o[2 * i + 1] += d[2 * i + 1] * g * f;
            }
        } else {
            for (int i = 0; i < count; ++i, g += dg) {
                o[2 * i] += d[2 * i] * g;
                o[2 * i + 1] += d[2 * i + 1] * g;
            }
        }
    }
    v.pos += count;
    if (fading) v.fadeLeft -= count;
    bool alive = v.pos < s.frames && (!fading || v.fadeLeft > 0);
    if (!alive) endVoice(v, blockStart_ + a + count);
    return alive;
}

void Mixer::mixSegment(float* out, int a, int b, int n) {
    if (b <= a) return;
    for (auto& ch : channels_) {
        if (ch.main.s) mixVoice(ch.main, out, a, b, n, ch.volume, ch.target, false);
        if (ch.tail.s) mixVoice(ch.tail, out, a, b, n, ch.volume, ch.target, true);
    }
}

void Mixer::process(float* out, int n) {
    const int64_t F = frame_.load(std::memory_order_relaxed);
    const int64_t end = F + n;
    blockStart_ = F;
    if (n > 0) std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(n));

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
    // A scheduled start earlier than this block (it arrived late) starts at once.
    std::sort(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(blockCount_),
              [](const Scheduled& x, const Scheduled& y) {
                  return x.start != y.start ? x.start < y.start : x.seq < y.seq;
              });

    int pos = 0;
    for (size_t i = 0; i < blockCount_; ++i) {
        int at = static_cast<int>(std::clamp<int64_t>(block_[i].start - F, 0, n));
        mixSegment(out, pos, at, n);
        pos = std::max(pos, at);
        start(block_[i].cmd, F + pos);
    }
    blockCount_ = 0;
    mixSegment(out, pos, n, n);

    for (auto& ch : channels_) ch.volume = ch.target;
    for (int i = 0; i < 2 * n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    frame_.store(end, std::memory_order_release);
}

}  // namespace hm::audio
