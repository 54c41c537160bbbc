#pragma once
// What the start screen and network creation ask of the tunnel manager and the gateway check:
// the core's by default; tests install a fake so that no tunnel or ping leaves the machine.

#include "models/wg_config_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

class OnboardingTunnels {
public:
    virtual ~OnboardingTunnels() = default;

    // The current network's gateway answers a ping.
    virtual QCoro::Task<bool> getTunnelConnected() = 0;
    // True when the tunnel came up.
    virtual QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config) = 0;
    virtual QCoro::Task<bool> stopTunnel(QString networkID) = 0;
    virtual QCoro::Task<bool> stopAllTunnels() = 0;

    static OnboardingTunnels &instance();
    // Not owned; nullptr restores the core's.
    static void setInstance(OnboardingTunnels *tunnels);
};
