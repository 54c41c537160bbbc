/*
 * Provides the default TunnelControl through the seam's fallback: one function-local instance
 * whose calls forward to the tunnel manager's functions.
 */
#include "shell/tunnel_control.h"

#include "core/tunnels/vpn_manager.h"

namespace {

class ManagerTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override { co_await Utils::stopAllTunnels(); }
    QCoro::Task<> shutDown() override { co_await Utils::shutDownTunnels(); }
};

} // namespace

template <>
TunnelControl &zelvo::Seam<TunnelControl>::fallback()
{
    static ManagerTunnels manager;
    return manager;
}
