/*
 * Hands out shared items for sample files and fills them on worker threads. request opens the
 * file, puts its item in cache_ and the open handle in queue_; run takes the jobs in order and
 * decode publishes the result through the item's state. mutex_ guards the queue, the cache, the
 * thread list and the use clock, while decoding runs outside it.
 */
#include "platform/samples/sample_loader.h"

#include <sndfile.h>

#include <algorithm>

#include "platform/samples/resampler.h"

namespace hm::audio {

namespace fs = std::filesystem;

SampleLoader::SampleLoader(int rate, int workers, std::size_t cacheBytes)
    : rate_(rate), workers_(std::max(1, workers)), cacheBytes_(cacheBytes) {}

// A decode under way is finished before its thread joins; jobs still queued are dropped. Their
// files are closed last, when no worker can touch queue_ any more.
SampleLoader::~SampleLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
    for (Job& j : queue_) sf_close(static_cast<SNDFILE*>(j.file));
}

std::size_t SampleLoader::cachedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& [key, item] : cache_)
        if (item->ready()) total += item->pcm->bytes();
    return total;
}

std::shared_ptr<SampleLoader::Item> SampleLoader::request(const std::string& path, std::string& why) {
    std::error_code ec;
    const fs::path p(path);
    const auto size = fs::file_size(p, ec);
    if (ec || path.empty()) {
        why = ec ? ec.message() : "no file name";
        return nullptr;
    }
    const auto mtime = fs::last_write_time(p, ec);
    // Normalised so that "snd/../a.wav" and "a.wav" share one entry.
    std::string key = fs::absolute(p, ec).lexically_normal().string();
    if (ec) key = path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            Item& known = *it->second;
            if (known.size == size && known.mtime == mtime && !known.failed()) {
                known.lastUse = ++useClock_;
                return it->second;
            }
            // Only the cache's reference goes; whoever holds the old item keeps its sound.
            cache_.erase(it);  // changed on disk, or failed before: read it again
        }
    }

    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
        sf_close(f);
        why = "unsupported format";
        return nullptr;
    }
    // At 48000 Hz the limit is 1800 * 48000 = 86400000 frames. decode() checks again while
    // reading, as the header may be wrong.
    if (info.frames > kMaxSampleSeconds * info.samplerate) {
        sf_close(f);
        why = "longer than " + std::to_string(kMaxSampleSeconds / 60) + " minutes";
        return nullptr;
    }

    auto item = std::make_shared<Item>();
    item->path = path;
    item->size = size;
    item->mtime = mtime;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        item->lastUse = ++useClock_;
        cache_[key] = item;
        // The job now owns the open file; decode() closes it, or the destructor if no worker takes
        // it.
        queue_.push_back(Job{item, f, info.channels, info.samplerate, info.frames});
        pending_.fetch_add(1, std::memory_order_relaxed);
        // Threads start on demand: with 4 workers allowed, 1 running and 3 jobs queued, two more
        // are added.
        while (static_cast<int>(threads_.size()) < std::min<int>(workers_, static_cast<int>(queue_.size())))
            threads_.emplace_back([this] { run(); });
        // The new item is still pending, so it can't be evicted here and its bytes count only at a
        // later request.
        evict();
    }
    work_.notify_one();
    return item;
}

void SampleLoader::wait(const Item& item) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !item.pending(); });
}

void SampleLoader::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        decode(job);
        {
            // The lock also matters for wait(): decode() has changed the state without it, and
            // passing through it here keeps the notification from falling between a waiter's test
            // and its sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.fetch_sub(1, std::memory_order_relaxed);
        }
        done_.notify_all();
    }
}

void SampleLoader::decode(Job& job) {
    auto* f = static_cast<SNDFILE*>(job.file);
    Item& item = *job.item;
    auto fail = [&](std::string why) {
        // Written before the release store, so a reader that sees Failed also sees the whole text;
        // pcm and Ready work the same way.
        item.error = std::move(why);
        item.state.store(Item::Failed, std::memory_order_release);
    };
    const int inCh = job.channels;
    const int outCh = std::min(inCh, 2);  // two or more channels give the first two
    const int64_t limit = kMaxSampleSeconds * job.rate;
    std::vector<float> chunk(static_cast<size_t>(4096 * inCh));
    std::vector<float> data;
    data.reserve(static_cast<size_t>(std::clamp<int64_t>(job.frames, 0, limit) * outCh));
    int64_t frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(f, chunk.data(), 4096);
        if (got <= 0) break;
        if (inCh == outCh) {
            data.insert(data.end(), chunk.begin(), chunk.begin() + got * inCh);
        } else {
            for (sf_count_t i = 0; i < got; ++i)
                for (int c = 0; c < outCh; ++c) data.push_back(chunk[static_cast<size_t>(i * inCh + c)]);
        }
        frames += got;
        if (frames > limit) {
            sf_close(f);
            return fail("longer than " + std::to_string(kMaxSampleSeconds / 60) + " minutes");
        }
    }
    const int err = sf_error(f);
    sf_close(f);
    // A read error after some good frames keeps what was decoded; only an error with nothing read
    // fails the item.
    if (err != SF_ERR_NO_ERROR && frames == 0) return fail(sf_error_number(err));
    std::vector<float> converted;
    std::string why;
    if (job.rate != rate_) {
        if (!resample(data, outCh, job.rate, rate_, converted, why)) return fail(why);
    } else {
        converted.swap(data);
    }
    item.pcm = Pcm::fromInterleaved(converted.data(), static_cast<int64_t>(converted.size()) / outCh, outCh);
    item.state.store(Item::Ready, std::memory_order_release);
}

// A use count of 1 means that only the cache holds the item. When every ready item is held
// elsewhere it gives up, so the total may stay above the limit.
void SampleLoader::evict() {
    std::size_t total = 0;
    for (const auto& [key, item] : cache_)
        if (item->ready()) total += item->pcm->bytes();
    while (total > cacheBytes_) {
        // The least recently asked-for file that nobody holds any more.
        auto victim = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.use_count() == 1 && it->second->ready() &&
                (victim == cache_.end() || it->second->lastUse < victim->second->lastUse))
                victim = it;
        if (victim == cache_.end()) return;
        total -= victim->second->pcm->bytes();
        cache_.erase(victim);
    }
}

}  // namespace hm::audio
