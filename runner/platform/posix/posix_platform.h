#pragma once
// This machine's stand-in for the runner's platform: the service table of service_table.h, child
// processes by posix_spawn with Windows command-line splitting, tunnel configurations in the
// state folder's "wg" (the user's own, 0700, its owner checked), no firewall (the system folder is
// the state folder's "system", which holds no netsh), no elevation, message boxes on standard
// error, and the administrator test true for root. Error codes are the Windows codes the plugin
// compares against.

#include "platform/platform.h"

#include <memory>
#include <string>

namespace zelvo::platform::posix {

struct PosixOptions {
    // Empty: the running program's path.
    std::string programPath;
    // Empty: runnerStateFolder().
    std::string stateFolder;
};

class PosixPlatform {
public:
    explicit PosixPlatform(PosixOptions options = {});
    ~PosixPlatform();

    Platform &platform();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvo::platform::posix
