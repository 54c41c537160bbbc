#include "shell/tunnel_control.h"

namespace {

class NoTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override { co_return; }
};

TunnelControl *g_installed = nullptr;

} // namespace

TunnelControl &TunnelControl::instance()
{
    static NoTunnels fallback;
    return g_installed ? *g_installed : fallback;
}

void TunnelControl::setInstance(TunnelControl *control) { g_installed = control; }
