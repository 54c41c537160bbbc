#include "shell/tunnel_control.h"

#include "core/tunnels/vpn_manager.h"

namespace {

class ManagerTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override { co_await Utils::stopAllTunnels(); }
};

TunnelControl *g_installed = nullptr;

} // namespace

TunnelControl &TunnelControl::instance()
{
    static ManagerTunnels manager;
    return g_installed ? *g_installed : manager;
}

void TunnelControl::setInstance(TunnelControl *control) { g_installed = control; }
