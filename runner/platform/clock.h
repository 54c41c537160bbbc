#pragma once
// Wall clock, tick count and blocking sleep of the runner (the runner has no event loop of its
// own here: its plugin calls block the platform thread).

#include <cstdint>
#include <ctime>

namespace zelvo::platform {

class Clock {
public:
    virtual ~Clock() = default;

    virtual std::tm localNow() = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual std::uint32_t tickCountMs() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
};

} // namespace zelvo::platform
