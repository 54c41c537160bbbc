#include "core/network/api_caller_operations_group_listing.h"

#include "core/state/user_role.h"
#include "core/events/app_notifier.h"

#include <QSet>

namespace zelvo {

std::shared_ptr<GroupList> applyGroupListing(const Json &reply, const QString &thisDeviceID)
{
    const auto found = reply.find("found");
    const auto deviceID = reply.find("deviceID");
    if (found != reply.end() && found->is_boolean() && !found->get<bool>() && deviceID != reply.end()
        && deviceID->is_string() && QString::fromStdString(deviceID->get<std::string>()) == thisDeviceID) {
        AppState::userDevices = nullptr;
        AppNotifier::shared().notifyMyDeviceWasRemovedFromNetwork();
        return nullptr;
    }

    const auto groups = reply.find("groups");
    if (groups == reply.end() || !groups->is_object())
        return nullptr;

    auto hubs = std::make_shared<GroupList>();
    hubs->reserve(qsizetype(groups->size()));
    for (auto it = groups->begin(); it != groups->end(); ++it) {
        GroupModelPtr hub = GroupModel::fromJson(it.value());
        hub->groupID = QString::fromStdString(it.key());
        hubs->append(std::move(hub));
    }
    AppState::allGroups = hubs;

    if (!hubs->isEmpty()) {
        // A device in several hubs is listed once, as the first hub lists it.
        auto list = std::make_shared<DeviceList>();
        QSet<QString> seen;
        for (const auto &hub : *hubs) {
            if (!hub->devices)
                continue;
            for (const auto &[_, device] : *hub->devices) {
                if (device && !seen.contains(device->deviceID)) {
                    seen.insert(device->deviceID);
                    list->devices.append(device);
                }
            }
        }
        AppState::userDevices = list;
    }

    const auto admin = reply.find("isNetworkAdmin");
    const bool isNetworkAdmin = admin != reply.end() && admin->is_boolean() && admin->get<bool>();
    const auto data = reply.find("networkData");
    if (data != reply.end() && !data->is_null())
        AppState::currentNetworkData = NetworkDataModel::fromJson(*data);

    Utils::updateUserRole(isNetworkAdmin);
    return hubs;
}

} // namespace zelvo
