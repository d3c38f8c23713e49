#pragma once
// A fixed-capacity single-producer single-consumer ring. push and pop never allocate, lock or
// wait, so the audio callback can use either end.
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace hm::audio {

template <class T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "items cross threads by plain copy");

public:
    explicit SpscQueue(size_t capacity) {
        size_t cap = 1;
        while (cap < capacity) cap <<= 1;
        buf_.resize(cap);
        mask_ = cap - 1;
    }

    // Producer side. False when full.
    bool push(const T& item) {
        if (!stage(item)) return false;
        publish();
        return true;
    }
    // Producer side: writes the item but keeps it from the consumer until publish(), so a
    // group of items reaches the consumer all at once.
    bool stage(const T& item) {
        size_t h = staged_;
        if (h - tail_.load(std::memory_order_acquire) > mask_) return false;
        buf_[h & mask_] = item;
        staged_ = h + 1;
        return true;
    }
    void publish() { head_.store(staged_, std::memory_order_release); }

    // Consumer side. False when empty.
    bool pop(T& out) {
        size_t t = tail_.load(std::memory_order_relaxed);
        if (t == head_.load(std::memory_order_acquire)) return false;
        out = buf_[t & mask_];
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }

    size_t capacity() const { return mask_ + 1; }

private:
    std::vector<T> buf_;
    size_t mask_ = 0;
    size_t staged_ = 0;  // producer only: one past the last item written
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace hm::audio
