#pragma once
// System error texts and the debugger output.

#include <cstdint>
#include <string>

namespace zelvo::platform {

class SystemText {
public:
    virtual ~SystemText() = default;

    // The system's text for an error code in UTF-8, with its line end; empty when there is none.
    virtual std::string errorMessage(std::uint32_t code) = 0;
    virtual void debugOutput(const std::string &text) = 0;
};

} // namespace zelvo::platform
