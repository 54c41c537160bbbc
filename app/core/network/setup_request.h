#pragma once
// The network-creation request of this device.

#include "models/network_setup_response.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace Utils {

// This device's id and public keys (making and storing a key pair when there is none) with the
// given network name. Fails outward when the keys or the device record cannot be had; the calling
// operation catches.
QCoro::Task<NetworkSetupRequest> getSetupRequestData(QString networkName);

} // namespace Utils
