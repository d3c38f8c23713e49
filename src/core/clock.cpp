/*
 * Measures time on the steady clock, which changes to the wall clock do not move.
 */
#include "core/clock.h"

#include <chrono>

namespace hm {

int64_t SteadyClock::monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyClock::SteadyClock() : startNs_(monotonicNs()) {}
// The fraction is kept: 1500000 ns gives 1.5 ms.
double SteadyClock::nowMs() const { return static_cast<double>(monotonicNs() - startNs_) / 1e6; }

}  // namespace hm
