#pragma once
// The millisecond clock: monotonic, a real number. Virtual in tests.
namespace hm {
class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};
}  // namespace hm
