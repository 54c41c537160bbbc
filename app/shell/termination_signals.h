#pragma once
// A request to end from outside (SIGTERM, SIGINT, SIGHUP) takes the tray's "Exit" path, so that
// tunnels stop before the process goes. The request runs on the event loop; a second signal while
// it runs ends the process at once. Nothing on a platform without these signals.

#include <functional>

namespace TerminationSignals {

// Once per process; `onRequest` runs on the thread of the event loop that is running.
void install(std::function<void()> onRequest);

} // namespace TerminationSignals
