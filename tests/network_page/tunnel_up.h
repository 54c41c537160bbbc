#pragma once
// The network page's tunnel calls, all answering that the tunnel is up: the page's refreshes
// wait for nothing and start nothing.

#include "screens/network_page/page_tunnels.h"

class TunnelUp final : public PageTunnels {
public:
    QCoro::Task<bool> isVPNConnected() override { co_return true; }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr) override { co_return true; }
    QCoro::Task<bool> getTunnelConnected() override { co_return true; }
    QCoro::Task<bool> stopTunnel(std::optional<QString>) override { co_return true; }
};
