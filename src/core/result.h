#pragma once
// The outcome of an operation that can fail for a reason the player may be told.
#include <string>

namespace hm {
struct ServiceResult {
    bool ok = false;
    std::string reason;
    explicit operator bool() const { return ok; }
    static ServiceResult success() { return {true, {}}; }
    static ServiceResult failure(std::string why) { return {false, std::move(why)}; }
};
}  // namespace hm
