/*
 * Checks that the current network has a setup record with a device id. Also offers a task that is
 * already finished.
 */
#include "screens/devices/devices_state.h"

#include "core/state/app_state.h"

namespace DevicesState {

bool hasCurrentSetup()
{
    const ZelvoNetworkModelPtr &network = AppState::userCurrentNetwork;
    return network && network->networkSetupResponse && !network->networkSetupResponse->deviceID.isEmpty();
}

QCoro::Task<> done() { co_return; }

} // namespace DevicesState
