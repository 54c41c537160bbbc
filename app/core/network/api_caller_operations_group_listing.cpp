/*
 * Reads a "listNetworkGroups" reply into a GroupListing without touching shared state, then
 * applies that listing to AppState. There are two readers. One works on a document kept parsed and
 * falls back to the plain reader when it throws json::NeedsPlainRead. The other works on plain
 * Json values. Both check in the same order: first the removal answer, then the "groups" map, the
 * hubs, the de-duplicated devices, the admin flag and the network data. applyGroupListing has to
 * run after a reader. It swaps the new hubs and devices into AppState and frees the old ones on a
 * worker.
 */
#include "core/network/api_caller_operations_group_listing.h"

#include "core/base/off_thread.h"
#include "core/state/user_role.h"
#include "core/events/app_notifier.h"
#include "models/json_dom.h"

#include <QSet>

#include <utility>

namespace zelvo {

namespace {

// A device in several hubs is listed once, as the first hub lists it.
DeviceListPtr devicesOf(const GroupList &hubs)
{
    // Example: hub A lists d1 and d2, and hub B lists d2 and d3. The result is d1, d2, d3, where
    // d2 is hub A's record and B's copy is skipped by the set of seen ids.
    auto list = std::make_shared<DeviceList>();
    QSet<QString> seen;
    for (const auto &hub : hubs) {
        // A hub whose devices map is null adds nothing.
        if (!hub->devices)
            continue;
        for (const auto &[_, device] : *hub->devices) {
            // Null entries are skipped. A null entry is never marked as seen, so it can't hide a
            // later device.
            if (device && !seen.contains(device->deviceID)) {
                seen.insert(device->deviceID);
                list->devices.append(device);
            }
        }
    }
    return list;
}

// The listing's own keys, the last of a key given twice winning as among the JSON values.
struct ListingKeys {
    // Each pointer stays null when its key is absent. Otherwise it points into values, so it lives
    // only as long as this object.
    const json::DomElement *found = nullptr;
    const json::DomElement *deviceID = nullptr;
    const json::DomElement *groups = nullptr;
    const json::DomElement *isNetworkAdmin = nullptr;
    const json::DomElement *networkData = nullptr;
    // Slot i holds the value named by names[i] and is reached through targets[i]. The three arrays
    // must stay in the same order.
    json::DomElement values[5];

    explicit ListingKeys(json::DomElement reply)
    {
        static constexpr std::string_view names[] = {"found", "deviceID", "groups", "isNetworkAdmin", "networkData"};
        const json::DomElement **targets[] = {&found, &deviceID, &groups, &isNetworkAdmin, &networkData};
        // value_unsafe takes for granted that the reply is an object. The only caller checks
        // root->is_object() first.
        const simdjson::dom::object object = reply.get_object().value_unsafe();
        // Every field is scanned, so a key that appears again overwrites the earlier slot. That
        // gives the last-wins rule.
        for (const auto field : object)
            for (std::size_t i = 0; i < std::size(names); ++i)
                if (field.key == names[i]) {
                    values[i] = field.value;
                    *targets[i] = &values[i];
                }
    }
};

GroupListing readDom(json::DomElement reply, const QString &thisDeviceID)
{
    GroupListing listing;
    const ListingKeys keys(reply);
    // A removal needs "found" to be the boolean false and "deviceID" to be text equal to this
    // device's id. Then nothing else is read.
    if (keys.found && keys.found->is_bool() && !keys.found->get_bool().value_unsafe() && keys.deviceID
        && keys.deviceID->is_string() && json::dom::qtext(json::dom::textOf(*keys.deviceID)) == thisDeviceID) {
        listing.removed = true;
        return listing;
    }
    // Without a "groups" object, hasGroups stays false, and applyGroupListing then changes
    // nothing.
    if (!keys.groups || !keys.groups->is_object())
        return listing;
    listing.hasGroups = true;

    const simdjson::dom::object groups = keys.groups->get_object().value_unsafe();
    json::dom::requireUniqueKeys(groups);
    try {
        auto hubs = std::make_shared<GroupList>();
        hubs->reserve(qsizetype(groups.size()));
        // Each map key becomes the hub's groupID, assigned after fromDom has read the record.
        for (const auto field : groups) {
            GroupModelPtr hub = GroupModel::fromDom(field.value);
            hub->groupID = json::dom::qtext(field.key);
            hubs->append(std::move(hub));
        }
        listing.hubs = hubs;
    } catch (const json::NeedsPlainRead &) {
        throw;
    } catch (...) {
        listing.error = std::current_exception();
        return listing;
    }
    // An empty groups map leaves devices null, so applying it keeps the old AppState::userDevices.
    if (!listing.hubs->isEmpty())
        listing.devices = devicesOf(*listing.hubs);

    // Only the boolean true grants admin. A missing key, text or a number all give false.
    listing.isNetworkAdmin = keys.isNetworkAdmin && keys.isNetworkAdmin->is_bool()
        && keys.isNetworkAdmin->get_bool().value_unsafe();
    if (keys.networkData && !keys.networkData->is_null()) {
        // Small: read from its JSON values.
        const Json data = json::valueOf(*keys.networkData, false);
        try {
            // A network-data record that fails to read is held apart, so the hubs already read are
            // kept.
            listing.networkData = NetworkDataModel::fromJson(data);
        } catch (...) {
            listing.networkDataError = std::current_exception();
        }
    }
    return listing;
}

} // namespace

// Mirrors readDom on plain values, with the same order of checks and the same split of failures
// into error and networkDataError.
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

    if (!listing.hubs->isEmpty())
        listing.devices = devicesOf(*listing.hubs);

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

GroupListing readGroupListing(json::Document &reply, const QString &thisDeviceID)
{
    // The kept-parsed path is tried only for an object root. A NeedsPlainRead from readDom is
    // swallowed so the plain read below runs instead.
    if (const json::DomElement *root = reply.root(); root && root->is_object()) {
        try {
            return readDom(*root, thisDeviceID);
        } catch (const json::NeedsPlainRead &) {
        }
    }
    // The document's JSON values are taken out here, which uses the document up.
    const Json values = reply.takeJson();
    return readGroupListing(values, thisDeviceID);
}

// The order matters. A removal clears userDevices and announces it. A listing with no groups
// returns null. A hub read error is rethrown before anything in AppState changes. Only after that
// are the hubs and devices swapped in.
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
    // This stays null when the listing has no devices, and userDevices then keeps its current
    // list.
    DeviceListPtr oldDevices;
    if (listing.devices)
        oldDevices = std::exchange(AppState::userDevices, listing.devices);
    zelvo::releaseOffThread(std::move(oldHubs), std::move(oldDevices));
    // This is thrown after the hubs are installed, so the network data and the user role keep
    // their old values.
    if (listing.networkDataError)
        std::rethrow_exception(listing.networkDataError);
    if (listing.networkData)
        AppState::currentNetworkData = listing.networkData;

    Utils::updateUserRole(listing.isNetworkAdmin);
    return listing.hubs;
}

// Reads and applies on the calling thread in one step.
std::shared_ptr<GroupList> applyGroupListing(const Json &reply, const QString &thisDeviceID)
{
    return applyGroupListing(readGroupListing(reply, thisDeviceID));
}

} // namespace zelvo
