#pragma once
// Reading a group listing ("listNetworkGroups") into AppState: the hubs, the device list built
// from them, the network's data and the user's role.

#include "core/state/app_state.h"
#include "models/json.h"

#include <QString>

#include <memory>

namespace zelvo {

// The hubs now in AppState::allGroups, or null when the reply says this device was removed
// from the network (userDevices is then cleared and the removal announced) or carries no
// "groups" map (nothing changes). Throws ModelReadError on a record that does not read; what
// was replaced before it stays replaced.
std::shared_ptr<GroupList> applyGroupListing(const Json &reply, const QString &thisDeviceID);

} // namespace zelvo
