#include "core/network/api_caller_operations_group_listing.h"

#include "core/base/off_thread.h"
#include "core/state/user_role.h"
#include "core/events/app_notifier.h"

#include <QSet>

#include <utility>

namespace zelvo {

GroupListing readGroupListing(const Json &reply, const QString &thisDeviceID)
{
    GroupListing listing;
    const auto found = reply.find("found");
    const auto deviceID = reply.find("deviceID");
    if (found != reply.end() && found->is_boolean() && !found->get<bool>() && deviceID != reply.end()
        && deviceID->is_string() && QString::fromStdString(deviceID->get<std::string>()) == thisDeviceID) {
        listing.removed = true;
        return listing;
    }

    const auto groups = reply.find("groups");
    if (groups == reply.end() || !groups->is_object())
        return listing;
    listing.hasGroups = true;

    try {
        auto hubs = std::make_shared<GroupList>();
        hubs->reserve(qsizetype(groups->size()));
        for (auto it = groups->begin(); it != groups->end(); ++it) {
            GroupModelPtr hub = GroupModel::fromJson(it.value());
            hub->groupID = QString::fromStdString(it.key());
            hubs->append(std::move(hub));
        }
        listing.hubs = hubs;
    } catch (...) {
        listing.error = std::current_exception();
        return listing;
    }

    if (!listing.hubs->isEmpty()) {
        // A device in several hubs is listed once, as the first hub lists it.
        auto list = std::make_shared<DeviceList>();
        QSet<QString> seen;
        for (const auto &hub : *listing.hubs) {
            if (!hub->devices)
                continue;
            for (const auto &[_, device] : *hub->devices) {
                if (device && !seen.contains(device->deviceID)) {
                    seen.insert(device->deviceID);
                    list->devices.append(device);
                }
            }
        }
        listing.devices = list;
    }

    const auto admin = reply.find("isNetworkAdmin");
    listing.isNetworkAdmin = admin != reply.end() && admin->is_boolean() && admin->get<bool>();
    const auto data = reply.find("networkData");
    if (data != reply.end() && !data->is_null()) {
        try {
            listing.networkData = NetworkDataModel::fromJson(*data);
        } catch (...) {
            listing.networkDataError = std::current_exception();
        }
    }
    return listing;
}

std::shared_ptr<GroupList> applyGroupListing(GroupListing listing)
{
    if (listing.removed) {
        AppState::userDevices = nullptr;
        AppNotifier::shared().notifyMyDeviceWasRemovedFromNetwork();
        return nullptr;
    }
    if (!listing.hasGroups)
        return nullptr;
    if (listing.error)
        std::rethrow_exception(listing.error);

    // The old listing may hold thousands of records: they are freed on a worker.
    auto oldHubs = std::exchange(AppState::allGroups, listing.hubs);
    DeviceListPtr oldDevices;
    if (listing.devices)
        oldDevices = std::exchange(AppState::userDevices, listing.devices);
    zelvo::releaseOffThread(std::move(oldHubs), std::move(oldDevices));
    if (listing.networkDataError)
        std::rethrow_exception(listing.networkDataError);
    if (listing.networkData)
        AppState::currentNetworkData = listing.networkData;

    Utils::updateUserRole(listing.isNetworkAdmin);
    return listing.hubs;
}

std::shared_ptr<GroupList> applyGroupListing(const Json &reply, const QString &thisDeviceID)
{
    return applyGroupListing(readGroupListing(reply, thisDeviceID));
}

} // namespace zelvo
