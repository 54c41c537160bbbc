#pragma once
// The narrow view of the operating system that the runner's tunnel plugin works through.
// win32/ implements it with the Windows API, posix/ stands in for it on other systems.

#include "platform/clock.h"
#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/service_manager.h"
#include "platform/system_text.h"

namespace zelvo::platform {

struct Platform {
    Environment &environment;
    Files &files;
    Processes &processes;
    ServiceManager &services;
    Elevation &elevation;
    SystemText &systemText;
    Clock &clock;
};

// The platform of the running system, alive until the process ends.
Platform &systemPlatform();

} // namespace zelvo::platform
