// harmolin_assetgen: writes every generated sound and picture into the resource folder.
//   harmolin_assetgen --out DIR --font-sans FILE --font-bold FILE [--only PREFIX]
//   harmolin_assetgen --out DIR --icon NAME --sizes 16,32,...   (the icon theme's files of the app icon)
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "jobs.h"

namespace hm::gen {

// Folder errors are swallowed in ec, so the path comes back either way and a job finds out when it
// opens the file. With outDir "res", "a/b.png" creates res/a and returns "res/a/b.png".
std::string prepare(const Settings& s, const std::string& relative) {
    std::filesystem::path p = std::filesystem::path(s.outDir) / relative;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    return p.string();
}

namespace {
// The affinity mask counts the CPUs this process may run on, which can be fewer than the machine
// has. hardware_concurrency may return 0, hence the floor of 1.
unsigned usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}
}  // namespace

}  // namespace hm::gen

int main(int argc, char** argv) {
    using namespace hm::gen;
    Settings s;
    std::string only, icon;
    std::vector<int> sizes;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--out") s.outDir = v;
        else if (k == "--font-sans") s.fontSans = v;
        else if (k == "--font-bold") s.fontBold = v;
        else if (k == "--only") only = v;
        else if (k == "--icon") icon = v;
        else if (k == "--sizes") {
            // For "16,32" the first comma is at 2, giving 16 and at = 3; the second search finds
            // none, so comma becomes 5, giving 32, and at = 6 ends the loop.
            for (size_t at = 0; at < v.size();) {
                size_t comma = v.find(',', at);
                if (comma == std::string::npos) comma = v.size();
                const int n = std::atoi(v.substr(at, comma - at).c_str());
                // atoi gives 0 for an empty or non-numeric item, so the lower bound refuses those
                // too.
                if (n < 8 || n > 1024) {
                    std::fprintf(stderr, "harmolin_assetgen: --sizes needs sizes from 8 to 1024, not %s\n", v.c_str());
                    return 2;
                }
                sizes.push_back(n);
                at = comma + 1;
            }
        }
        else {
            std::fprintf(stderr, "harmolin_assetgen: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (s.outDir.empty() || (icon.empty() && (s.fontSans.empty() || s.fontBold.empty())) ||
        (!icon.empty() && sizes.empty())) {
        std::fprintf(stderr,
                     "usage: harmolin_assetgen --out DIR --font-sans FILE --font-bold FILE [--only PREFIX]\n"
                     "       harmolin_assetgen --out DIR --icon NAME --sizes 16,32,...\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    if (!icon.empty()) {
        addIconJobs(jobs, s, icon, sizes);
    } else {
        addSoundJobs(jobs, s);
        addImageJobs(jobs, s);
    }
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (!only.empty())
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.name.rfind(only, 0) != 0; }),
                   jobs.end());
    // A long job started last would leave the other threads idle while it finishes.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex printLock;
    auto worker = [&] {
        // The atomic increment hands an index to one thread alone, and jobs no longer changes by
        // now, so the list needs no lock.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            std::string err;
            bool ok = false;
            // An exception escaping a thread would end the whole process; caught here, it counts
            // as one failed job and the worker goes on.
            try {
                ok = jobs[i].run(err);
            } catch (const std::exception& e) {
                err = e.what();
            }
            if (!ok) {
                ++failures;
                std::lock_guard<std::mutex> l(printLock);
                std::fprintf(stderr, "harmolin_assetgen: %s: %s\n", jobs[i].name.c_str(), err.c_str());
            }
        }
    };
    unsigned n = std::min<unsigned>(usableCores(), static_cast<unsigned>(std::max<std::size_t>(1, jobs.size())));
    std::vector<std::thread> pool;
    // Starts at 1 because the main thread is a worker too: 8 cores and 3 jobs give n = 3, two pool
    // threads and this one.
    for (unsigned k = 1; k < n; ++k) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("harmolin_assetgen: %zu jobs on %u threads in %.2f s, %d failed\n", jobs.size(), n, secs,
                failures.load());
    return failures ? 1 : 0;
}
