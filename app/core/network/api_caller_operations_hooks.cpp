/*
 * Installs into backendHooks() a removeDeviceSelf that forwards the network record to the shared
 * ApiCaller.
 */
#include "core/network/api_caller_operations_hooks.h"

#include "core/security/identity_hooks.h"
#include "core/network/api_caller.h"

namespace zelvo {

void installBackendOperationHooks()
{
    backendHooks().removeDeviceSelf = [](const ZelvoNetworkModelPtr &network) {
        return ApiCaller::shared().removeDeviceSelf(network);
    };
}

} // namespace zelvo
