#pragma once
// The administrator test, message boxes and the elevated start.

#include <cstdint>
#include <string>

namespace zelvo::platform {

inline constexpr std::uint32_t kErrorCancelled = 1223;

enum class MessageIcon { Information, Warning, Error };

struct ElevatedRun {
    bool started = false;
    std::uint32_t error = 0;
};

class Elevation {
public:
    virtual ~Elevation() = default;

    // True when the Administrators group is enabled in the calling thread's effective token.
    virtual bool isAdministrator() = 0;
    // A modal box without owner and with one OK button; texts in UTF-8.
    virtual void showMessage(MessageIcon icon, const std::string &caption, const std::string &text) = 0;
    // Starts the program through the system's elevation prompt, hidden, and waits for it up to
    // waitMs when the system hands back its process. Error kErrorCancelled: the user declined.
    virtual ElevatedRun runElevated(const std::string &program, const std::string &parameters,
                                    std::uint32_t waitMs) = 0;
};

} // namespace zelvo::platform
