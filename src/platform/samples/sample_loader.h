#pragma once
// Decodes sample files and converts them to the engine's rate on worker threads, once: the
// result is kept for as long as the loader lives (the engine's, the whole process) and found
// again when the same unchanged file is asked for later, so a scene built a second time gets
// its sounds at once.
//
// request() runs on the caller's thread but only opens the file's header, so a file that is
// not audio is refused at once; the decoding and conversion happen on the workers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/samples/pcm.h"

namespace hm::audio {

class SampleLoader {
public:
    struct Item {
        enum State { Pending, Ready, Failed };
        std::atomic<int> state{Pending};
        std::shared_ptr<const Pcm> pcm;  // set before the state becomes Ready
        std::string error;               // set before the state becomes Failed
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type mtime{};
        uint64_t lastUse = 0;
        bool ready() const { return state.load(std::memory_order_acquire) == Ready; }
        bool failed() const { return state.load(std::memory_order_acquire) == Failed; }
        bool pending() const { return state.load(std::memory_order_acquire) == Pending; }
    };

    // Longest sample accepted, so a damaged header cannot ask for gigabytes.
    static constexpr int64_t kMaxSampleSeconds = 30 * 60;

    SampleLoader(int rate, int workers, std::size_t cacheBytes = std::size_t{1} << 30);
    ~SampleLoader();
    SampleLoader(const SampleLoader&) = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;

    // The file's item, already known or newly queued; null, with why, when it cannot be read.
    std::shared_ptr<Item> request(const std::string& path, std::string& why);
    // Blocks until the item is ready or has failed.
    void wait(const Item& item);
    int pending() const { return pending_.load(std::memory_order_relaxed); }
    std::size_t cachedBytes() const;

private:
    struct Job {
        std::shared_ptr<Item> item;
        void* file;  // SNDFILE*, opened by request()
        int channels, rate;
        int64_t frames;  // as the header says; some formats only estimate it
    };
    void run();
    void decode(Job& job);
    void evict();  // with mutex_ held

    const int rate_;
    const int workers_;
    const std::size_t cacheBytes_;
    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
    std::unordered_map<std::string, std::shared_ptr<Item>> cache_;
    uint64_t useClock_ = 0;
    std::atomic<int> pending_{0};
};

}  // namespace hm::audio
