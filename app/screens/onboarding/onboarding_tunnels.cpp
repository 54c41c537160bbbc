/*
 * Sends the onboarding tunnel calls to the installed implementation, or else to a static one that
 * forwards each call to the matching Utils tunnel function.
 */
#include "screens/onboarding/onboarding_tunnels.h"

#include "core/reachability/reachability.h"
#include "core/tunnels/vpn_manager.h"

namespace {

class CoreTunnels final : public OnboardingTunnels {
public:
    QCoro::Task<bool> getTunnelConnected() override { return Utils::getTunnelConnected(); }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config) override
    {
        return Utils::startTunnelWithConfig(std::move(config));
    }
    QCoro::Task<bool> stopTunnel(QString networkID) override { return Utils::stopTunnel(std::move(networkID)); }
    QCoro::Task<bool> stopAllTunnels() override { return Utils::stopAllTunnels(); }
};

OnboardingTunnels *g_installed = nullptr;

} // namespace

OnboardingTunnels &OnboardingTunnels::instance()
{
    // Built on first use and kept for the process. The installed pointer is read on every call, so
    // setInstance takes effect at once.
    static CoreTunnels core;
    return g_installed ? *g_installed : core;
}

void OnboardingTunnels::setInstance(OnboardingTunnels *tunnels) { g_installed = tunnels; }
