#pragma once
// A second start that carries a link hands it to the running instance before it ends: through
// the instance's local endpoint (engine/deep_link_endpoint.h). A start without a link sends
// nothing.

#include <optional>
#include <string>
#include <vector>

namespace zelvomesh {

// The first argument that is a link of the application (the app scheme or https).
std::optional<std::string> FindDeepLink(const std::vector<std::string> &arguments);

// Writes the link to the running instance's endpoint; false when nobody listens there or the
// link is too long to be one of ours.
bool HandDeepLinkToRunningInstance(const std::string &link);

} // namespace zelvomesh
