#pragma once
// The names shown for devices and networks.

#include "models/device.h"

#include <QString>

namespace Utils {

// The user's local nickname of the device, else its device name, else its own nickname; a
// private VPN server shows its region ("Frankfurt - DE") when the region is known.
QString getUserSavedDeviceName(const Device &device);
// The display part of a network's friendly name. A name of two parts "<id>|<name>||<id>|<name>"
// shows the part that is not this device's; "No Name" for an empty name; empty without a
// current network.
QString getUserNameFromGroupName(const QString &name);
// The upper-case first letter of the network's display name, "Z" when it has none. `count` is
// not used.
QString getInitials(const QString &name, int count = 1);

} // namespace Utils
