/*
 * Computes and names the user's role in the current network. updateUserRole starts from device and
 * raises it to admin on the listing's flag. It raises it to hubAdmin when this device's
 * groupAdminIDs names any loaded group, and to owner when the setup's ownerID equals the user id,
 * which wins over the rest. The result replaces AppState::userRole, which isNetworkAdmin then
 * reads.
 */
#include "core/state/user_role.h"

#include "core/state/app_state.h"
#include "core/utils/translations.h"

#include <algorithm>

namespace Utils {

QString roleDisplayText(ZelvomeshRole role)
{
    switch (role.value()) {
    case ZelvomeshRole::owner:
        return getString("role_owner");
    case ZelvomeshRole::hubAdmin:
        return getString("role_hub_admin");
    case ZelvomeshRole::admin:
        return getString("role_admin");
    case ZelvomeshRole::device:
        break;
    }
    // Device, and any value outside the cases above, falls through to the device text.
    return getString("role_device");
}

void updateUserRole(bool isNetworkAdmin)
{
    const auto &network = AppState::userCurrentNetwork;
    const NetworkSetupResponsePtr setup = network ? network->networkSetupResponse : nullptr;
    const std::optional<QString> myDeviceID =
        setup ? std::optional<QString>(setup->deviceID) : std::nullopt;

    ZelvomeshRole role = ZelvomeshRole::device;
    if (isNetworkAdmin)
        role = ZelvomeshRole::admin;

    if (AppState::userDevices && myDeviceID) {
        const auto &devices = AppState::userDevices->devices;
        const auto me = std::find_if(devices.cbegin(), devices.cend(), [&](const DevicePtr &d) {
            return d && d->deviceID == *myDeviceID;
        });
        // Only an object is searched; groupAdminIDs in any other form grants nothing.
        if (me != devices.cend() && (*me)->groupAdminIDs && (*me)->groupAdminIDs->is_object()
            && AppState::allGroups) {
            const Json &adminOf = *(*me)->groupAdminIDs;
            for (const auto &group : *AppState::allGroups) {
                // Keys are group ids. For example, {"g1": ...} with g1 among allGroups gives
                // hubAdmin, even over the admin flag.
                if (group && adminOf.contains(group->groupID.toStdString()))
                    role = ZelvomeshRole::hubAdmin;
            }
        }
    }

    // An owner id or user id that is missing makes no one the owner.
    if (setup && myDeviceID && setup->ownerID && AppState::userID
        && *setup->ownerID == *AppState::userID)
        role = ZelvomeshRole::owner;

    AppState::userRole = role;
}

void updateUserRole(const Json &isNetworkAdmin)
{
    // Anything but a boolean, such as the string "true" or the number 1, counts as false.
    updateUserRole(isNetworkAdmin.is_boolean() && isNetworkAdmin.get<bool>());
}

bool isNetworkAdmin()
{
    return AppState::userRole == ZelvomeshRole::owner || AppState::userRole == ZelvomeshRole::admin;
}

bool isThisMyDevice(const Device &device)
{
    const auto &network = AppState::userCurrentNetwork;
    if (!network || !network->deviceID)
        return false;
    return device.deviceID == *network->deviceID;
}

bool isThisMyDevice(const DevicePtr &device)
{
    // A null pointer is never this device.
    return device && isThisMyDevice(*device);
}

} // namespace Utils
