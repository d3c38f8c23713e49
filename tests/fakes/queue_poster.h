#pragma once
// The UI thread of a test without a frame loop: posted work runs when the test drains it.
#include <functional>
#include <mutex>
#include <vector>

#include "core/post.h"

namespace hm::test {

struct QueuePoster : UiPoster {
    std::mutex m;
    std::vector<std::function<void()>> q;
    void post(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(m);
        q.push_back(std::move(fn));
    }
    void drain() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(m);
            now.swap(q);
        }
        for (auto& fn : now) fn();
    }
};

}  // namespace hm::test
