#pragma once
// Hidden child processes with a time-out.

#include <cstdint>
#include <string>

namespace zelvo::platform {

// Exit code read from a child that has not ended yet.
inline constexpr std::uint32_t kStillActive = 259;

struct ChildRun {
    bool started = false;
    // The system error when the start failed.
    std::uint32_t error = 0;
    // kStillActive when the child still ran at the end of the wait.
    std::uint32_t exitCode = 0;
};

class Processes {
public:
    virtual ~Processes() = default;

    // Starts the whole command line (no application name, no shell, no inherited handles, no
    // window), waits up to timeoutMs and reads the exit code. A child that still runs is left
    // running.
    virtual ChildRun runHidden(const std::string &commandLine, std::uint32_t timeoutMs) = 0;
};

} // namespace zelvo::platform
