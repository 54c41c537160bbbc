/*
 * Supplies the tunnel calls the network page makes, through one object chosen at call time: the
 * pointer passed to setInstance if one is set, else a built-in default that forwards each call to
 * the matching Utils function.
 */
#include "screens/network_page/page_tunnels.h"

#include "core/reachability/reachability.h"
#include "core/tunnels/vpn_manager.h"

namespace {

class CoreTunnels final : public PageTunnels {
public:
    QCoro::Task<bool> isVPNConnected() override { return Utils::isVPNConnected(); }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config) override
    {
        return Utils::startTunnelWithConfig(std::move(config));
    }
    QCoro::Task<bool> getTunnelConnected() override { return Utils::getTunnelConnected(); }
    QCoro::Task<bool> stopTunnel(std::optional<QString> networkID) override
    {
        return Utils::stopTunnel(std::move(networkID));
    }
};

// Not owned. Null means instance() returns its function-local default, so clearing it takes effect
// on the next call.
PageTunnels *g_installed = nullptr;

} // namespace

PageTunnels &PageTunnels::instance()
{
    static CoreTunnels core;
    return g_installed ? *g_installed : core;
}

void PageTunnels::setInstance(PageTunnels *tunnels) { g_installed = tunnels; }
