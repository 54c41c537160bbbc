#pragma once
// The user's role in the current network, which decides the administration features offered.

#include "models/device.h"
#include "models/enums.h"
#include "models/json.h"

namespace Utils {

// Recomputes AppState::userRole after a group listing; the argument is the listing's
// "isNetworkAdmin". The Json form counts only the boolean true.
void updateUserRole(bool isNetworkAdmin);
void updateUserRole(const Json &isNetworkAdmin);

// The role as the user reads it, in the system language ("Owner", "Владелец"); the role's
// toString stays the certificate's English form.
QString roleDisplayText(ZelvomeshRole role);

// The role is owner or admin.
bool isNetworkAdmin();

// The device is this device in the current network.
bool isThisMyDevice(const Device &device);
bool isThisMyDevice(const DevicePtr &device);

} // namespace Utils
