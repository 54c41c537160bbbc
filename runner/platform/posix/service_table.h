#pragma once
// This machine's stand-in for the service control manager: one file per service in a state
// folder, written by the stand-in WireGuard tool and read by the runner. A service here is its
// entry; "running" is a state the entry carries.

#include "platform/service_manager.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvo::platform::posix {

// The runner's state folder here: ZELVOMESH_RUNNER_STATE, else "zelvomesh/runner" in the user's
// state folder.
std::string runnerStateFolder();

struct ServiceRecord {
    std::string name;
    ServiceState state = ServiceState::Stopped;
    // The configuration file of a tunnel service.
    std::string config;
};

class ServiceTable {
public:
    explicit ServiceTable(std::string folder);
    // The "services" folder of runnerStateFolder().
    static ServiceTable standard();

    const std::string &folder() const { return folder_; }
    std::optional<ServiceRecord> find(const std::string &name) const;
    std::vector<ServiceRecord> list() const;
    // Creates or replaces the entry.
    bool put(const ServiceRecord &record);
    bool remove(const std::string &name);

    // A name that can be an entry file.
    static bool isValidName(const std::string &name);

private:
    std::string folder_;
};

} // namespace zelvo::platform::posix
