#pragma once
// What the network page asks of the tunnel manager and the gateway check: the core's by
// default; tests install a fake so that no tunnel or ping leaves the machine.

#include "models/wg_config_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class PageTunnels {
public:
    virtual ~PageTunnels() = default;

    // The tunnel manager's answer, else the gateway ping.
    virtual QCoro::Task<bool> isVPNConnected() = 0;
    // True when the tunnel came up.
    virtual QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config) = 0;
    // The current network's gateway answers a ping.
    virtual QCoro::Task<bool> getTunnelConnected() = 0;
    virtual QCoro::Task<bool> stopTunnel(std::optional<QString> networkID) = 0;

    static PageTunnels &instance();
    // Not owned; nullptr restores the core's.
    static void setInstance(PageTunnels *tunnels);
};
