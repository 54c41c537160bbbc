#pragma once
// Calls from the stores and the network records into the tunnel manager and the backend
// operations, which install them at start-up (tunnelHooks().stopTunnel = &Utils::stopTunnel, ...).
// A hook left empty does nothing and reports false.

#include "models/zelvo_network_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zelvo {

struct TunnelHooks {
    // Utils::stopTunnel: stops one network's tunnel (the current network's when no id is given).
    std::function<QCoro::Task<bool>(std::optional<QString> networkID)> stopTunnel;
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
