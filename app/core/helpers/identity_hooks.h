#pragma once
// Calls from the stores and the network records into the tunnel manager and the backend
// operations, which install them at start-up. A hook left empty does nothing and reports false.

#include "models/zelvo_network_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zelvo {

struct TunnelHooks {
    // Utils::stopTunnel: stops one network's tunnel (an empty id means the current network).
    std::function<QCoro::Task<bool>(const QString &networkID)> stopTunnel;
    // Utils::stopAllTunnels: stops every tunnel; the stores start it without waiting for it.
    std::function<QCoro::Task<bool>()> stopAllTunnels;
};

struct BackendHooks {
    // ApiCaller::removeDeviceSelf: asks the backend to remove this device from the network.
    std::function<QCoro::Task<bool>(const ZelvoNetworkModelPtr &network)> removeDeviceSelf;
};

TunnelHooks &tunnelHooks();
BackendHooks &backendHooks();

// Starts Utils::stopAllTunnels through its hook without waiting for it.
void startStoppingAllTunnels();

} // namespace zelvo
