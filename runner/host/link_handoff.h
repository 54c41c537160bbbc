#pragma once
// A second start that carries a link hands it to the running instance before it ends: through
// the instance's local endpoint (engine/deep_link_endpoint.h). A start without a link sends
// nothing.

#include "engine/deep_link_endpoint.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvomesh {

// The first argument that is a link of the application (the app scheme or https).
std::optional<std::string> FindDeepLink(const std::vector<std::string> &arguments);

// Writes the link to the running instance's endpoint; false when nobody listens there, the link
// is too long to be one of ours, or (Windows) the pipe's server is not this user's own process in
// this session or does not take the link in time.
bool HandDeepLinkToRunningInstance(const std::string &link);

#ifdef _WIN32
// The same with the check of the pipe's server given (tests stand in a server of another user).
bool HandDeepLinkToRunningInstance(const std::string &link, bool (*serverIsOurs)(HANDLE pipe));
// Whether the pipe's server process runs as this user in this logon session.
bool PipeServerIsOurs(HANDLE pipe);
bool IsProcessOfThisUserAndSession(DWORD processId);
#endif

} // namespace zelvomesh
