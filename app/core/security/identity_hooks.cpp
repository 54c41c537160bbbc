#include "core/security/identity_hooks.h"

namespace zelvo {

TunnelHooks &tunnelHooks()
{
    static TunnelHooks hooks;
    return hooks;
}

BackendHooks &backendHooks()
{
    static BackendHooks hooks;
    return hooks;
}

void startStoppingAllTunnels()
{
    if (tunnelHooks().stopAllTunnels) {
        // A task that is let go runs on to its end by itself.
        [[maybe_unused]] auto running = tunnelHooks().stopAllTunnels();
    }
}

} // namespace zelvo
