/*
 * Builds this device's network-creation request. The stored curve key pair supplies the two public
 * keys, and a new pair is made and saved when none is stored. The loaded device record supplies
 * the id.
 */
#include "core/network/setup_request.h"

#include "core/security/identity.h"
#include "models/device.h"

#include <stdexcept>

QCoro::Task<NetworkSetupRequest> Utils::getSetupRequestData(QString networkName)
{
    CurveKeyModelPtr keys = Utils::getUserCurveKeys();
    if (!keys)
        keys = Utils::generateAndSaveCurveKeys();
    // Generation can fail too. The throw ends this task and reaches createNetwork's catch.
    if (!keys)
        throw std::runtime_error("no device key pair");
    const DevicePtr me = co_await Device::loadThisDeviceAsync();
    NetworkSetupRequest request;
    request.deviceID = me->deviceID;
    request.edPubKey = keys->edPubKey;
    request.wgPubKey = keys->wgPubKey;
    request.networkName = networkName;
    co_return request;
}
