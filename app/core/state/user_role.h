#pragma once
// The user's role in the current network, which decides the administration features offered.

#include "models/device.h"
#include "models/json.h"

namespace Utils {

// Recomputes AppState::userRole after a group listing; the argument is the listing's
// "isNetworkAdmin". The Json form counts only the boolean true.
void updateUserRole(bool isNetworkAdmin);
void updateUserRole(const Json &isNetworkAdmin);

// The role is owner or admin.
bool isNetworkAdmin();

// The device is this device in the current network.
bool isThisMyDevice(const Device &device);
bool isThisMyDevice(const DevicePtr &device);

} // namespace Utils
